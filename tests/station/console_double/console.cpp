/*
 * Models the console as a state machine fed one byte at a time, with replies gathering in a string
 * that the caller collects. A byte goes first to an awaited payload, then to a byte-mode handler,
 * and otherwise to the line reader. Finished lines that start with "TEST " change the model
 * itself; other commands are offered to the handlers in order of registration until one accepts.
 * One fault at a time can be armed, and it takes effect as a command arrives or as a reply is
 * sent.
 */
#include "console.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace console {

uint16_t Crc(const uint8_t* data, size_t size, uint16_t crc) {
  for (size_t i = 0; i < size; ++i) {
    crc = static_cast<uint16_t>(crc ^ (data[i] << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// The area must already reach offset + 1, as nothing here grows it. Only the low 16 bits are kept,
// so -1 is stored as FF FF.
void PutLe16(std::vector<uint8_t>& area, size_t offset, int value) {
  area[offset] = static_cast<uint8_t>(value);
  area[offset + 1] = static_cast<uint8_t>(value >> 8);
}

namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  return out;
}

std::string ToHex(const uint8_t* data, size_t size) {
  std::string out;
  char b[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(b, sizeof b, "%02X", data[i]);
    out += b;
  }
  return out;
}

const std::map<std::string, Fault> kFaults = {
    {"silent", Fault::Silent},   {"nak", Fault::Nak},         {"garbage", Fault::Garbage},
    {"hangup", Fault::Hangup},   {"crc", Fault::CrcBit},      {"flip", Fault::DataBit},
    {"cut", Fault::Cut},         {"repeat", Fault::RepeatPage}, {"sequence", Fault::WrongSequence}, {"sleep", Fault::Sleep}};

bool IsCommandFault(Fault f) {
  return f == Fault::Silent || f == Fault::Nak || f == Fault::Garbage || f == Fault::Hangup;
}

}  // namespace

Console::Console() {
  AddLoopFamily(handlers_, *this);
  AddHiLowFamily(handlers_, *this);
  AddMemoryFamily(handlers_, *this);
  AddStationFamily(handlers_, *this);
  AddArchiveFamily(handlers_, *this);
}

// An unknown name creates an empty area, so a PEEK of it answers with a bare line feed and a SET
// writes nothing.
std::vector<uint8_t>& Console::Area(const std::string& name) { return areas_[name]; }

std::string Console::TakeOutput() {
  std::string out;
  out.swap(out_);
  return out;
}

bool Console::TakeHangup() {
  bool h = hangup_;
  hangup_ = false;
  return h;
}

void Console::Feed(uint8_t byte) {
  // While a payload is awaited every byte counts as data, line feeds and test lines included,
  // until the full size has arrived.
  if (payload_done_) {
    payload_.push_back(byte);
    if (payload_.size() == payload_size_) {
      // The callback is taken out and the member cleared before the call, so the reader is already
      // back in its normal state when the callback runs.
      auto done = std::move(payload_done_);
      payload_done_ = nullptr;
      done(payload_);
    }
    return;
  }
  if (byte_mode_) {
    auto handler = byte_mode_;  // the handler may end its own mode
    if (handler(byte)) return;
    byte_mode_ = nullptr;
  }
  if (byte == '\n' || byte == '\r') {
    std::string line;
    line.swap(line_);
    // Test lines are handled before the mute check, so UNMUTE still gets through, and they stay
    // out of the log.
    if (line.rfind("TEST ", 0) == 0) {
      TestCommand(line.substr(5));
      return;
    }
    if (muted_) return;
    if (line.empty()) {
      if (byte != '\n') return;
      // With an argument of 2, two wake-ups go unanswered; the second disarms the fault and the
      // third gets its reply.
      if (fault_ == Fault::Sleep && fault_arg_ > 0) {
        if (--fault_arg_ == 0) fault_ = Fault::None;
        return;  // still asleep: this wake-up goes unanswered
      }
      drop_reply_ = false;
      SendText("\n\r");
      return;
    }
    Command(line);
    return;
  }
  if (byte == 0x06 || byte == 0x1B) return;  // stray acknowledge or cancel
  if (line_.size() < 200) line_ += static_cast<char>(byte);
}

void Console::Command(const std::string& line) {
  Log(line);
  drop_reply_ = false;
  refused_ = false;
  if (fault_ == Fault::Hangup && ConsumeCommandFault()) {
    fault_ = Fault::None;
    hangup_ = true;
    return;
  }
  // The handlers still run for a silenced command, so its effects on memory happen; only the
  // replies are dropped, until the next command or answered wake-up.
  if (fault_ == Fault::Silent && ConsumeCommandFault()) {
    fault_ = Fault::None;
    drop_reply_ = true;
  }
  for (Handler& h : handlers_)
    if (h(*this, line)) return;
  SendNak();
}

// Counts down the skips: with a skip of 2, two matching events pass and the third gets true. The
// caller must then disarm the fault itself, unlike with TakeBlockFault.
bool Console::ConsumeCommandFault() {
  if (!IsCommandFault(fault_)) return false;
  if (fault_skip_ > 0) {
    --fault_skip_;
    return false;
  }
  return true;
}

void Console::SendAck() {
  if (drop_reply_) return;
  if (fault_ == Fault::Nak && ConsumeCommandFault()) {
    fault_ = Fault::None;
    // The handler does not learn of the refusal and carries on, so SendBlock and ExpectPayload
    // check this flag and do nothing.
    refused_ = true;  // what would have followed the acknowledge does not happen
    out_ += '!';
    return;
  }
  if (fault_ == Fault::Garbage && ConsumeCommandFault()) {
    fault_ = Fault::None;
    // An argument of 3 puts 55 56 57 in front of the acknowledge, which still follows.
    for (int i = 0; i < fault_arg_; ++i) out_ += static_cast<char>(0x55 + i);
  }
  out_ += static_cast<char>(0x06);
}

void Console::SendNak() {
  if (!drop_reply_) out_ += '!';
}

void Console::SendText(const std::string& text) {
  if (!drop_reply_) out_ += text;
}

void Console::SendRaw(const uint8_t* data, size_t size) {
  if (!drop_reply_) out_.append(reinterpret_cast<const char*>(data), size);
}

bool Console::TakeBlockFault(Fault kind) {
  if (fault_ != kind) return false;
  if (fault_skip_ > 0) {
    --fault_skip_;
    return false;
  }
  fault_ = Fault::None;
  return true;
}

void Console::SendBlock(const uint8_t* data, size_t size) {
  if (refused_) return;
  std::vector<uint8_t> block(data, data + size);
  // The CRC is taken before any damage is done, so a flipped bit leaves data and CRC in
  // disagreement.
  uint16_t crc = Crc(data, size);
  block.push_back(static_cast<uint8_t>(crc >> 8));
  block.push_back(static_cast<uint8_t>(crc));
  if (fault_ == Fault::CrcBit || fault_ == Fault::DataBit || fault_ == Fault::Cut) {
    // The kind is copied because TakeBlockFault resets fault_ when it fires.
    Fault kind = fault_;
    int arg = fault_arg_;
    if (TakeBlockFault(kind)) {
      if (kind == Fault::CrcBit) block[block.size() - 1] ^= 0x01;
      // The remainder keeps the flipped bit within the data, away from the CRC bytes; size must
      // not be zero here.
      if (kind == Fault::DataBit) block[static_cast<size_t>(arg) % size] ^= 0x10;
      if (kind == Fault::Cut) block.resize(static_cast<size_t>(arg) < block.size() ? arg : block.size());
    }
  }
  SendRaw(block.data(), block.size());
}

void Console::ExpectPayload(size_t size, std::function<void(const std::vector<uint8_t>&)> done) {
  if (drop_reply_ || refused_) return;
  payload_.clear();
  payload_size_ = size;
  payload_done_ = std::move(done);
}

void Console::SetByteMode(std::function<bool(uint8_t)> handler) { byte_mode_ = std::move(handler); }

// TEST MUTE | UNMUTE
// TEST FAULT <kind> [arg] [skip]   one fault; `skip` matching events pass first (commands
//                                  for silent and hangup, acknowledges for nak and garbage,
//                                  blocks for crc, flip, cut, repeat and sequence);
//                                  "sleep N" leaves the next N wake-ups unanswered
// TEST RESET                       every memory area, the archive and the faults as at start
// TEST SEND <hex>                  sends the bytes at once
// TEST CLEAR                       disarms the fault
// TEST SET <area> <offset> <hex>   writes console memory (LOOP, HILOWS, EEPROM, CALED, TIME)
// TEST ARCHIVE ...                 see the archive family
// TEST PEEK <area> <offset> <len>  answers the bytes as hex and a line feed
// TEST LOG                         answers the commands received since the last LOG
void Console::TestCommand(const std::string& args) {
  std::istringstream in(args);
  std::string verb;
  in >> verb;
  // Assigning a new object also drops the mute, the log, a half-read payload and the byte mode,
  // and the constructor fills the areas afresh.
  if (verb == "RESET") {
    *this = Console();
    return;
  }
  if (verb == "MUTE") {
    muted_ = true;
  } else if (verb == "UNMUTE") {
    muted_ = false;
  } else if (verb == "FAULT") {
    std::string kind;
    int arg = 0, skip = 0;
    in >> kind >> arg >> skip;
    auto it = kFaults.find(kind);
    // An unknown kind disarms whatever was armed before.
    fault_ = it == kFaults.end() ? Fault::None : it->second;
    fault_arg_ = arg;
    fault_skip_ = skip;
  } else if (verb == "CLEAR") {
    fault_ = Fault::None;
  } else if (verb == "SET") {
    std::string area, hex;
    size_t offset = 0;
    in >> area >> std::hex >> offset >> hex;
    std::vector<uint8_t>& a = Area(area);
    std::vector<uint8_t> bytes = FromHex(hex);
    for (size_t i = 0; i < bytes.size() && offset + i < a.size(); ++i) a[offset + i] = bytes[i];
  } else if (verb == "PEEK") {
    std::string area;
    size_t offset = 0, len = 0;
    in >> area >> std::hex >> offset >> len;
    std::vector<uint8_t>& a = Area(area);
    // The offset is limited first so that the subtraction below cannot wrap. For an area of 99
    // bytes, offset 60 and length 10, both hex, leave 3 bytes.
    if (offset > a.size()) offset = a.size();
    if (len > a.size() - offset) len = a.size() - offset;
    // Answers go straight to the output, so they arrive even while a silent fault is dropping
    // replies.
    out_ += ToHex(a.data() + offset, len) + "\n";
  } else if (verb == "SEND") {
    std::string hex;
    in >> hex;
    std::vector<uint8_t> bytes = FromHex(hex);
    out_.append(bytes.begin(), bytes.end());
  } else if (verb == "LOG") {
    out_ += log_ + "\n";
    log_.clear();
  } else if (verb == "ARCHIVE") {
    std::string rest;
    std::getline(in, rest);
    // The rest keeps its leading space, so the handler sees the line as it was typed after TEST.
    for (Handler& h : handlers_)
      if (h(*this, "TEST ARCHIVE" + rest)) break;
  }
}

}  // namespace console
