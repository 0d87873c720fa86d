// BMP: 14-byte file header, 12-byte (OS/2) or 40-byte and longer (Windows)
// info header, palette, bottom-up rows padded to 4 bytes; 1, 4, 8, 24 and 32 bits.
#include <cstring>
#include <memory>
#include <new>

#include "render/frame/byte_fields.h"
#include "render/frame/picture_import.h"
#include "render/frame/picture_placement.h"
#include "render/frame/picture_readers.h"
#include "render/frame/row_source.h"
#include "render/frame/row_writer.h"

namespace {

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kRgbCompression = 0;
constexpr uint32_t kBitFieldsCompression = 3;
constexpr uint32_t kFileHeaderSize = 14;

// Delivers rows in file order, bottom row first: 4 rows are announced as 3, 2, 1, 0 and then -1.
// Each is read whole into a raw buffer, padding included, and widened to one 32-bit value per
// pixel.
class CBmpRowSource : public CRowSource {
 public:
  CBmpRowSource(int32_t rows, int32_t columns, int bits, const uint32_t* palette,
                uint32_t palette_size)
      : CRowSource(rows, columns, palette),
        palette_size_(palette_size),
        bits_(bits),
        raw_length_(static_cast<size_t>(BitmapStride(columns, bits))),
        rows_left_(rows) {
    next_row_ = rows - 1;
    raw_.reset(new (std::nothrow) uint8_t[raw_length_ ? raw_length_ : 1]);
    // A constructor cannot return a failure, so a missing raw buffer is signalled by giving up the
    // row buffer too.
    if (!raw_) row_buffer_.reset();
  }
  int32_t NextRowIndex() override { return next_row_ >= 0 ? next_row_-- : -1; }
  int IsBottomUp() override { return 1; }
  int ReadRow() override;

 private:
  uint32_t palette_size_;
  int bits_;
  std::unique_ptr<uint8_t[]> raw_;
  size_t raw_length_;
  int32_t rows_left_;
};

// Returns 1 for a decoded row, 0 at the end or on a failed read. The end mark is global, and while
// it is set nothing more is read.
int CBmpRowSource::ReadRow() {
  if (g_ImportEndMark != 0) return 0;
  if (rows_left_ <= 0) {
    g_ImportEndMark = 1;
    return 0;
  }
  --rows_left_;
  if (ImportReadBytes(raw_.get(), raw_length_) != 0) return 0;
  const uint8_t* in = raw_.get();
  uint32_t* out = row_buffer_.get();
  const int32_t n = columns_;
  switch (bits_) {
    // The leftmost pixel sits in the highest bit: pixel 9 is bit 6 of byte 1.
    case 1:
      for (int32_t x = 0; x < n; ++x)
        out[x] = PaletteColor(palette_, palette_size_, (in[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case 4:
      for (int32_t x = 0; x < n; ++x)
        out[x] = PaletteColor(palette_, palette_size_, (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
      break;
    case 8:
      for (int32_t x = 0; x < n; ++x) out[x] = PaletteColor(palette_, palette_size_, in[x]);
      break;
    // The first byte lands in bits 16 to 23: hex bytes 10, 20, 30 become 0x102030.
    case 24:
      for (int32_t x = 0; x < n; ++x, in += 3)
        out[x] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
      break;
    // The fourth byte is inverted, so a stored 255 gives a top byte of 0; palette entries keep
    // theirs unchanged.
    default:  // 32
      for (int32_t x = 0; x < n; ++x, in += 4)
        out[x] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2] |
                 uint32_t(255 - in[3]) << 24;
      break;
  }
  return 1;
}

}  // namespace

int ReadBmpStream(ImportTarget& target, int fit_mode) {
  // Takes the file header together with the 4-byte size of the info header. The reads below are
  // therefore 4 bytes short of their header (8 of 12, 36 of 40), and their offsets count from
  // after that size field.
  uint8_t start[18];
  if (ImportReadBytes(start, sizeof start) != 0) return 1;
  if (start[0] != 'B' || start[1] != 'M') return 2;
  ByteFields file(start, sizeof start);
  const uint32_t pixel_offset = file.U32(10);
  const uint32_t header_size = file.U32(14);

  int32_t width, height;
  int bits;
  uint32_t colors_used = 0, compression = kRgbCompression, entry_size;
  if (header_size == kCoreHeaderSize) {
    uint8_t h[8];
    if (ImportReadBytes(h, sizeof h) != 0) return 1;
    ByteFields core(h, sizeof h);
    width = core.S16(0);
    height = core.S16(2);
    bits = core.U16(6);
    entry_size = 3;
  } else if (header_size >= kInfoHeaderSize) {
    uint8_t h[36];
    if (ImportReadBytes(h, sizeof h) != 0) return 1;
    if (ImportSkipBytes(header_size - kInfoHeaderSize) != 0) return 1;
    ByteFields info(h, sizeof h);
    width = info.S16(0);
    height = info.S16(4);
    bits = info.U16(10);
    compression = info.U32(12);
    colors_used = info.U16(28);
    entry_size = 4;
  } else {
    return 2;
  }

  // Every pixel value has an entry: 2^bits, zero-filled past the file's own.
  uint32_t colors = 0, palette_size = 0;
  // Deeper pixels hold their colour directly and have no entries read here. The test also keeps
  // the shift within the 256 entries of the array.
  if (bits <= 8) {
    palette_size = 1u << bits;
    colors = colors_used != 0 ? colors_used : palette_size;
  }
  uint32_t palette[256] = {};
  // Entries beyond the palette size are read and dropped to keep the stream in step: of 20 entries
  // in a 4-bit file, 16 are kept.
  for (uint32_t i = 0; i < colors; ++i) {
    uint8_t e[4] = {};
    if (ImportReadBytes(e, entry_size) != 0) return 2;
    if (i < palette_size)
      palette[i] = uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | e[2] | uint32_t{e[3]} << 24;
  }

  const uint64_t palette_end =
      uint64_t{kFileHeaderSize} + header_size + uint64_t{colors} * entry_size;
  // Tested first because the unsigned difference below would wrap. With a 40-byte header and 256
  // colours the palette ends at 14 + 40 + 1024 = 1078.
  if (pixel_offset < palette_end) return 1;
  if (ImportSkipBytes(pixel_offset - palette_end) != 0) return 1;

  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 3;
  // Run-length and other coded rows are not read; bit fields over 32-bit
  // pixels are the plain B, G, R, A layout.
  if (compression != kRgbCompression && !(compression == kBitFieldsCompression && bits == 32))
    return 3;
  if (width < 1 || height < 1) return 1;  // top-down or empty
  CBmpRowSource source(height, width, bits, palette, palette_size);
  if (!source.IsValid()) return 3;
  return PlaceIntoTarget(target, source, height, width, 0xff000000u, fit_mode);
}

int ReadBmpFile(const char* path, ImportTarget& target, int fit_mode) {
  return ReadImportFile(path, "BMP", target, fit_mode, ReadBmpStream);
}
