// Builds page streams byte by byte so that tests read like the format:
//   PageStreamBuilder s;
//   s.RecordLine().Code(1).Word(40).EndLine().Body().Text("Hi").End();
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testing_support {

class PageStreamBuilder {
 public:
  PageStreamBuilder& Byte(int b);
  PageStreamBuilder& Bytes(std::initializer_list<int> bytes);
  PageStreamBuilder& Word(int w);         // big-endian
  PageStreamBuilder& Long(int32_t v);     // high word first
  PageStreamBuilder& Text(const std::string& text);      // raw bytes
  PageStreamBuilder& TextLine(const std::string& text);  // text and a line feed
  // 1 and the code byte (a setting code, or a record code before Record()).
  PageStreamBuilder& Code(int code);
  // 1, the code, its length by the code's framing and the body.
  PageStreamBuilder& Record(int code, const std::vector<uint8_t>& body);
  PageStreamBuilder& RecordLine();  // 13 (a record line follows)
  PageStreamBuilder& EndLine();     // 10
  PageStreamBuilder& Break();       // 13 10
  PageStreamBuilder& Body();        // 12 and the marker with its line feed
  PageStreamBuilder& End();         // 26
  // Record 66: a colour box of one opaque colour at every corner.
  PageStreamBuilder& SolidBox(int top, int left, int height, int width, int r, int g, int b);
  // A text line and its break, its ascent and descent given first as line metrics (code 63).
  PageStreamBuilder& MetricLine(const std::string& text, int ascent, int descent);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool WriteFile(const std::string& host_path) const;

  // Body helpers for Record().
  static std::vector<uint8_t> Words(std::initializer_list<int> words);

 private:
  std::vector<uint8_t> bytes_;
};

// A record body assembled field by field.
class RecordBodyBuilder {
 public:
  RecordBodyBuilder& Byte(int b);
  RecordBodyBuilder& Word(int w);
  RecordBodyBuilder& Long(int32_t v);
  RecordBodyBuilder& Le16(int v);
  RecordBodyBuilder& Le32(uint32_t v);
  RecordBodyBuilder& Text(const std::string& text);
  RecordBodyBuilder& Fill(size_t n, int b);
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  operator const std::vector<uint8_t>&() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace testing_support
