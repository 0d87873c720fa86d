// TGA: 18-byte header, image ID, colour map, then pixels of 1, 8, 16, 24 or
// 32 bits, raw or in run-length packets, rows top-down or bottom-up. Pixels
// are always placed left to right (the right-to-left bit is not used).
#include <memory>

#include "render/frame/byte_fields.h"
#include "render/frame/picture_import.h"
#include "render/frame/picture_placement.h"
#include "render/frame/picture_readers.h"
#include "render/frame/row_source.h"

namespace {

constexpr int kHeaderSize = 18;
constexpr uint8_t kTopDownBit = 0x20;
constexpr uint8_t kRunLengthType = 0x08;

// A 16-bit colour: 5 bits each of red (10-14), green (5-9) and blue (0-4);
// bit 15 set makes it clear.
uint32_t ConvertTga16Colors(uint32_t v) {
  // Repeating the top bits at the bottom spreads 0-31 over the full byte: 31 becomes 255 and 16
  // becomes 132.
  auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
  return widen(v >> 10 & 31) | widen(v >> 5 & 31) << 8 | widen(v & 31) << 16 |
         ((v & 0x8000) ? 0xff000000u : 0);
}

enum class TgaPixel { kBits1, kIndex8, kColor16, kColor24, kColor32 };

// Decodes rows in file order, while NextRowIndex tells where they belong in the picture. The two
// keep separate counters, so they stay matched only when called once each per row.
class CTgaRowSource : public CRowSource {
 public:
  CTgaRowSource(int32_t rows, int32_t columns, const uint32_t* palette, TgaPixel kind,
                bool run_length, uint8_t descriptor)
      : CRowSource(rows, columns, palette),
        kind_(kind),
        run_length_(run_length),
        rows_left_(rows) {
    // Without the top-down bit the first row in the file is the bottom one, so the index runs from
    // rows - 1 down to 0.
    row_step_ = (descriptor & kTopDownBit) ? 1 : -1;
    next_row_ = row_step_ > 0 ? 0 : rows - 1;
  }
  int32_t NextRowIndex() override {
    if (next_row_ < 0 || next_row_ >= rows_) return -1;
    int32_t row = next_row_;
    next_row_ += row_step_;
    return row;
  }
  int ReadRow() override;

 private:
  // Reads one unit of the file (a pixel, or a byte of 8 pixels) into value_.
  void DecodePixel();
  void NextUnit();

  TgaPixel kind_;
  bool run_length_;
  int32_t rows_left_;
  int32_t row_step_;
  uint32_t packet_left_ = 0;  // units left in the current packet, across rows
  // Whether the current packet repeats value_; like packet_left_ it must survive the end of a row.
  bool repeat_ = false;
  uint32_t value_ = 0;
};

void CTgaRowSource::DecodePixel() {
  switch (kind_) {
    case TgaPixel::kBits1:
      value_ = ImportReadByte();
      break;
    case TgaPixel::kIndex8:
      // Grey pictures come through here too, with the grey ramp from ReadTgaStream as palette.
      value_ = palette_[ImportReadByte()];
      break;
    case TgaPixel::kColor16: {
      // The low byte is read in its own statement because the operands of | have no fixed order of
      // evaluation.
      uint32_t lo = ImportReadByte();
      value_ = ConvertTga16Colors(lo | uint32_t{ImportReadByte()} << 8);
      break;
    }
    case TgaPixel::kColor24:
    case TgaPixel::kColor32: {
      // The preset 255 makes 24-bit pixels opaque, as the top byte of value_ holds 255 minus the
      // alpha.
      uint8_t p[4] = {0, 0, 0, 255};
      ImportReadBytes(p, kind_ == TgaPixel::kColor24 ? 3 : 4);
      value_ = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2] | uint32_t(255 - p[3]) << 24;
      break;
    }
  }
}

void CTgaRowSource::NextUnit() {
  if (!run_length_) {
    DecodePixel();
    return;
  }
  if (packet_left_ == 0) {
    uint8_t h = ImportReadByte();
    // The low seven bits hold the count less one: 0x83 is one unit repeated 4 times, 0x03 is 4
    // separate units.
    packet_left_ = (h & 0x7Fu) + 1;
    repeat_ = (h & 0x80) != 0;
    // A repeated unit is decoded once, at the packet's start, and value_ then serves until the
    // packet runs out.
    if (repeat_) DecodePixel();
  }
  if (!repeat_) DecodePixel();
  --packet_left_;
}

int CTgaRowSource::ReadRow() {
  if (g_ImportEndMark != 0) return 0;
  if (rows_left_ <= 0) {
    g_ImportEndMark = 1;
    return 0;
  }
  --rows_left_;
  uint32_t* out = row_buffer_.get();
  if (kind_ == TgaPixel::kBits1) {
    // A new row starts on a new byte, with the leftmost pixel in the top bit. For 10 columns two
    // bytes are read and the last 6 bits are dropped.
    for (int32_t x = 0; x < columns_; x += 8) {
      NextUnit();
      for (int32_t bit = 0; bit < 8 && x + bit < columns_; ++bit)
        out[x + bit] = (value_ & (0x80u >> bit)) ? 0xFFFFFFu : 0;
    }
  } else {
    for (int32_t x = 0; x < columns_; ++x) {
      NextUnit();
      out[x] = value_;
    }
  }
  // A row during which the end mark was set counts as not read.
  return g_ImportEndMark == 0 ? 1 : 0;
}

}  // namespace

// Returns 2 when the header or colour map cannot be read or used, 3 for another depth or an
// invalid source, 1 for a picture without rows or columns, and otherwise the result of
// PlaceIntoTarget.
int ReadTgaStream(ImportTarget& target, int fit_mode) {
  uint8_t h[kHeaderSize];
  if (ImportReadBytes(h, sizeof h) != 0) return 2;
  ByteFields header(h, sizeof h);
  const uint8_t map_type = h[1];
  const uint8_t image_type = h[2];
  const uint32_t map_first = header.U16(3);
  const uint32_t map_length = header.U16(5);
  const uint32_t map_entry_bits = h[7];
  const int32_t columns = header.U16(12);
  const int32_t rows = header.U16(14);
  const int depth = h[16];
  const uint8_t descriptor = h[17];
  // The image ID, whose length is the first header byte, lies between the header and the colour
  // map.
  if (ImportSkipBytes(h[0]) != 0) return 2;

  uint32_t palette[256];
  // The low two bits are the same for raw and run-length types, so colour-mapped types 1 and 9
  // both match.
  if ((image_type & 3) == 1) {
    // Keeps the writes below inside palette, which has 256 entries.
    if (map_first + map_length > 256) return 2;
    if (map_entry_bits != 16 && map_entry_bits != 24) return 2;
    // Pixel values outside the stored part of the map come out as 0.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0;
    for (uint32_t i = map_first; i < map_first + map_length; ++i) {
      uint8_t e[3] = {};
      if (ImportReadBytes(e, map_entry_bits / 8) != 0) return 2;
      palette[i] = map_entry_bits == 16 ? ConvertTga16Colors(e[0] | uint32_t{e[1]} << 8)
                                        : uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | e[2];
    }
  } else {
    // Value 128 becomes 0x808080, for example.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    if (depth == 1) palette[1] = 0xFFFFFF;
    // An unused colour map is passed over by whole bytes per entry.
    if (map_type != 0 && ImportSkipBytes(uint64_t{map_length} * ((map_entry_bits + 7) / 8)) != 0)
      return 2;
  }
  if (g_ImportEndMark != 0) return 2;

  TgaPixel kind;
  switch (depth) {
    case 1: kind = TgaPixel::kBits1; break;
    case 8: kind = TgaPixel::kIndex8; break;
    case 16: kind = TgaPixel::kColor16; break;
    case 24: kind = TgaPixel::kColor24; break;
    case 32: kind = TgaPixel::kColor32; break;
    default: return 3;
  }
  if (rows < 1 || columns < 1) return 1;
  CTgaRowSource source(rows, columns, palette, kind, (image_type & kRunLengthType) != 0,
                       descriptor);
  if (!source.IsValid()) return 3;
  return PlaceIntoTarget(target, source, rows, columns, 0xff000000u, fit_mode);
}

int ReadTgaFile(const char* path, ImportTarget& target, int fit_mode) {
  return ReadImportFile(path, "TGA", target, fit_mode, ReadTgaStream);
}
