/*
 * Appends stream bytes to a vector, with the writing calls returning the builder so that they
 * chain. Record bodies are assembled separately in a RecordBodyBuilder and handed to Record, which
 * adds the code and a length taken from the body's size. The order of calls is the order of bytes
 * and is not checked, so the caller must produce a sensible sequence. The result is read from
 * memory or written to a file.
 */
#include "support/page_stream_builder.h"

#include <fstream>

namespace testing_support {

PageStreamBuilder& PageStreamBuilder::Byte(int b) {
  bytes_.push_back(static_cast<uint8_t>(b));
  return *this;
}
PageStreamBuilder& PageStreamBuilder::Bytes(std::initializer_list<int> bytes) {
  for (int b : bytes) Byte(b);
  return *this;
}
PageStreamBuilder& PageStreamBuilder::Word(int w) { return Byte((w >> 8) & 0xFF).Byte(w & 0xFF); }
// The shift is done on the unsigned value, so negative numbers split cleanly: -2 becomes FF FF FF
// FE.
PageStreamBuilder& PageStreamBuilder::Long(int32_t v) {
  return Word(static_cast<int>(static_cast<uint32_t>(v) >> 16)).Word(v & 0xFFFF);
}
PageStreamBuilder& PageStreamBuilder::Text(const std::string& text) {
  for (unsigned char c : text) Byte(c);
  return *this;
}
PageStreamBuilder& PageStreamBuilder::TextLine(const std::string& text) { return Text(text).Byte(10); }
PageStreamBuilder& PageStreamBuilder::Code(int code) { return Byte(1).Byte(code); }
PageStreamBuilder& PageStreamBuilder::Record(int code, const std::vector<uint8_t>& body) {
  Code(code);
  const size_t n = body.size();
  // The code's range sets the width of the length: one byte below 128, two below 192, otherwise
  // three, high byte first. A 300-byte body is framed as 01 82 01 2C under code 130 and as 01 C8
  // 00 01 2C under code 200. The body must fit its field, so codes below 128 take at most 255
  // bytes.
  if (code < 128) {
    Byte(static_cast<int>(n));
  } else if (code < 192) {
    Word(static_cast<int>(n));
  } else {
    Byte(static_cast<int>(n >> 16)).Word(static_cast<int>(n & 0xFFFF));
  }
  bytes_.insert(bytes_.end(), body.begin(), body.end());
  return *this;
}
PageStreamBuilder& PageStreamBuilder::SolidBox(int top, int left, int height, int width, int r, int g, int b) {
  RecordBodyBuilder body;
  body.Word(top).Word(left).Word(height).Word(width);
  // The colour is repeated once per corner, giving a body of 8 + 16 = 24 bytes, within the
  // one-byte length of code 66.
  for (int i = 0; i < 4; ++i) body.Byte(r).Byte(g).Byte(b).Byte(255);
  return Record(66, body);
}
PageStreamBuilder& PageStreamBuilder::MetricLine(const std::string& text, int ascent, int descent) {
  // The metrics go in a record line of their own, closed by 10, before the text they apply to.
  return RecordLine().Code(63).Byte(0x14).Word(ascent).Word(descent).EndLine().Text(text).Break();
}
PageStreamBuilder& PageStreamBuilder::RecordLine() { return Byte(13); }
PageStreamBuilder& PageStreamBuilder::EndLine() { return Byte(10); }
PageStreamBuilder& PageStreamBuilder::Break() { return Byte(13).Byte(10); }
PageStreamBuilder& PageStreamBuilder::Body() { return Byte(12).Text("Pictavia \n"); }
PageStreamBuilder& PageStreamBuilder::End() { return Byte(26); }

bool PageStreamBuilder::WriteFile(const std::string& host_path) const {
  // Binary mode keeps each 10 from being expanded to 13 10 on Windows. If the file can't be
  // opened, the write does nothing and the result is false.
  std::ofstream out(host_path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  return static_cast<bool>(out);
}

std::vector<uint8_t> PageStreamBuilder::Words(std::initializer_list<int> words) {
  RecordBodyBuilder body;
  for (int w : words) body.Word(w);
  return body.bytes();
}

RecordBodyBuilder& RecordBodyBuilder::Byte(int b) {
  bytes_.push_back(static_cast<uint8_t>(b));
  return *this;
}
RecordBodyBuilder& RecordBodyBuilder::Word(int w) { return Byte((w >> 8) & 0xFF).Byte(w & 0xFF); }
RecordBodyBuilder& RecordBodyBuilder::Long(int32_t v) {
  return Word(static_cast<int>(static_cast<uint32_t>(v) >> 16)).Word(v & 0xFFFF);
}
// Low byte first, unlike Word: 0x1234 becomes 34 12, and Le32 turns 0x12345678 into 78 56 34 12.
RecordBodyBuilder& RecordBodyBuilder::Le16(int v) { return Byte(v & 0xFF).Byte((v >> 8) & 0xFF); }
RecordBodyBuilder& RecordBodyBuilder::Le32(uint32_t v) {
  return Le16(static_cast<int>(v & 0xFFFF)).Le16(static_cast<int>(v >> 16));
}
RecordBodyBuilder& RecordBodyBuilder::Text(const std::string& text) {
  for (unsigned char c : text) Byte(c);
  return *this;
}
RecordBodyBuilder& RecordBodyBuilder::Fill(size_t n, int b) {
  bytes_.insert(bytes_.end(), n, static_cast<uint8_t>(b));
  return *this;
}

}  // namespace testing_support
