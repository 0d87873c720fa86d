// A stand-in for the weather console: takes the bytes the library sends and
// produces the console's replies, with scripted faults. Test lines beginning
// with "TEST " set up memory, archive and faults (see console.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace console {

uint16_t Crc(const uint8_t* data, size_t size, uint16_t crc = 0);  // bitwise, 0x1021

enum class Fault { None, Silent, Nak, Garbage, Hangup, CrcBit, DataBit, Cut, RepeatPage, WrongSequence, Sleep };

class Console;
// A command family: answers the command lines it knows.
using Handler = std::function<bool(Console&, const std::string& line)>;

class Console {
 public:
  Console();
  // Feeds one received byte; replies are appended to `out`.
  void Feed(uint8_t byte);
  std::string TakeOutput();
  bool TakeHangup();

  // For handlers.
  void SendAck();  // the acknowledge, or what an armed command fault makes of it
  void SendNak();
  void SendText(const std::string& text);
  void SendBlock(const uint8_t* data, size_t size);  // data and its CRC, high byte first
  void SendRaw(const uint8_t* data, size_t size);
  // Takes the next `size` bytes (data and CRC) and passes them to `done`.
  void ExpectPayload(size_t size, std::function<void(const std::vector<uint8_t>&)> done);
  // Routes single bytes to `handler` until it returns false (the byte then goes
  // on to the command reader).
  void SetByteMode(std::function<bool(uint8_t)> handler);
  bool TakeBlockFault(Fault kind);  // consumes an armed block fault of this kind

  std::vector<uint8_t>& Area(const std::string& name);
  std::vector<std::vector<uint8_t>>& Archive() { return archive_; }
  void Log(const std::string& text) { log_ += (log_.empty() ? "" : "|") + text; }

 private:
  void Command(const std::string& line);
  void TestCommand(const std::string& args);
  bool ConsumeCommandFault();

  std::string line_;
  std::string out_;
  bool hangup_ = false;
  bool muted_ = false;
  bool drop_reply_ = false;
  bool refused_ = false;
  std::map<std::string, std::vector<uint8_t>> areas_;
  std::vector<std::vector<uint8_t>> archive_;
  std::vector<Handler> handlers_;
  std::string log_;

  size_t payload_size_ = 0;
  std::vector<uint8_t> payload_;
  std::function<void(const std::vector<uint8_t>&)> payload_done_;
  std::function<bool(uint8_t)> byte_mode_;

  Fault fault_ = Fault::None;
  int fault_arg_ = 0;
  int fault_skip_ = 0;
};

// Families; each source registers its own.
void AddLoopFamily(std::vector<Handler>& handlers, Console& console);
void AddHiLowFamily(std::vector<Handler>& handlers, Console& console);
void AddMemoryFamily(std::vector<Handler>& handlers, Console& console);
void AddStationFamily(std::vector<Handler>& handlers, Console& console);
void AddArchiveFamily(std::vector<Handler>& handlers, Console& console);

void PutLe16(std::vector<uint8_t>& area, size_t offset, int value);

}  // namespace console
