// PCX: 128-byte header, run-length coded lines of colour layers. Paletted
// pictures are placed as indices and turned into their palette colours once
// the rows are in (before any scaling, so that colours are scaled, not indices).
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

constexpr int kHeaderSize = 128;
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kRunLengthEncoding = 1;
constexpr uint8_t kPaletteMarker = 12;

enum class PcxLayout { kPlanar, kNibble, kByte };

// Hands out rows 0 to rows-1 in file order. ReadRow decodes one coded line into line_ and expands
// it into the inherited row_buffer_, one 32-bit value per pixel with red in the low byte. Paletted
// layouts put the raw index there instead, which CPcxRemap later replaces.
class CPcxRowSource : public CRowSource {
 public:
  CPcxRowSource(int32_t rows, int32_t columns, PcxLayout layout, int layers, int bytes_per_line)
      : CRowSource(rows, columns, nullptr),
        layout_(layout),
        layers_(layers),
        bytes_per_line_(bytes_per_line),
        line_length_(static_cast<size_t>(layers) * bytes_per_line),
        rows_left_(rows) {
    line_.reset(new (std::nothrow) uint8_t[line_length_ ? line_length_ : 1]);
    // DecodeLine writes through line_ without a check, so a failed allocation drops the row buffer
    // as well, and ReadPcxStream asks IsValid() before any row is read.
    if (!line_) row_buffer_.reset();
  }
  int32_t NextRowIndex() override { return next_row_ < rows_ ? next_row_++ : -1; }
  int ReadRow() override;

 private:
  bool DecodeLine();
  void ExpandLine();

  PcxLayout layout_;
  int layers_;
  int bytes_per_line_;
  std::unique_ptr<uint8_t[]> line_;
  size_t line_length_;
  int32_t rows_left_;
};

// One line in run-length coding; false when a run overshoots it (the line is
// then dropped) or the file ends.
bool CPcxRowSource::DecodeLine() {
  size_t at = 0;
  bool overshoot = false;
  while (at < line_length_) {
    uint8_t b = ImportReadByte();
    if (g_ImportEndMark != 0) return false;
    size_t count = 1;
    // A byte of 192 or more is a run: its low six bits are the count and the next byte is the
    // value, so C5 07 gives five bytes of 7. A literal value of 192 or more therefore has to be
    // coded as a run of one. C0 gives an empty run that uses up two bytes and writes nothing.
    if (b >= 192) {
      count = b & 63;
      b = ImportReadByte();
      if (g_ImportEndMark != 0) return false;
    }
    // The run is clipped so that memset stays inside line_: with 10 bytes per line, a run of 5 at
    // position 8 writes 2 bytes. The excess is not carried into the next line.
    if (count > line_length_ - at) {
      count = line_length_ - at;
      overshoot = true;
    }
    std::memset(line_.get() + at, b, count);
    at += count;
  }
  return !overshoot;
}

void CPcxRowSource::ExpandLine() {
  const uint8_t* in = line_.get();
  uint32_t* out = row_buffer_.get();
  const int32_t n = columns_;
  switch (layout_) {
    case PcxLayout::kPlanar:
      for (int32_t x = 0; x < n; ++x) {
        uint32_t index = 0;
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        // Layer i supplies bit i of the index. For x = 10 the mask is 0x20 in byte 1 of each
        // layer; if it is set in layers 0 and 2, the index is 5. Layers past the eighth are
        // ignored, as the index has to fit a byte.
        for (int i = 0; i < layers_ && i < 8; ++i)
          if (in[static_cast<size_t>(i) * bytes_per_line_ + (x >> 3)] & mask) index |= 1u << i;
        // The index travels in the blue position, because Remap takes the first byte of each
        // stored pixel as the index.
        out[x] = index << 16;
      }
      break;
    case PcxLayout::kNibble:
      for (int32_t x = 0; x < n; ++x) {
        uint32_t nibble = (x & 1) ? in[x >> 1] >> 4 : in[x >> 1] & 15u;
        // The nibble is copied into all three colour bytes, so 10 becomes 0x0A0A0A and Remap finds
        // the index in the first one.
        out[x] = nibble * 0x10101u;
      }
      break;
    case PcxLayout::kByte:
      if (layers_ == 3) {
        // Three 8-bit layers follow one another within a line, red then green then blue. They give
        // final colours: the depth is 24, so colors is 0 and CPcxRemap leaves the pixels alone.
        const uint8_t* g = in + bytes_per_line_;
        const uint8_t* b = g + bytes_per_line_;
        for (int32_t x = 0; x < n; ++x)
          out[x] = uint32_t{in[x]} | uint32_t{g[x]} << 8 | uint32_t{b[x]} << 16;
      } else {
        for (int32_t x = 0; x < n; ++x) out[x] = uint32_t{in[x]} << 16;
      }
      break;
  }
}

int CPcxRowSource::ReadRow() {
  if (g_ImportEndMark != 0) return 0;
  if (rows_left_ <= 0) {
    // A mark of 1 stops further reading without counting as a failure, since PlaceImportedImage
    // reports only negative marks. BuildPalette clears it again to read on.
    g_ImportEndMark = 1;
    return 0;
  }
  // The line is counted before it is decoded, so a dropped line still uses up its row and the
  // lines after it keep their places.
  --rows_left_;
  if (!DecodeLine()) return 0;
  ExpandLine();
  return 1;
}

// Reads the palette that follows the rows (or takes the header's or a grey
// ramp) and turns every index of the written bitmap into its colour.
class CPcxRemap : public CPlacedRowsHook {
 public:
  // The header palette is kept by pointer, so the caller's header bytes must outlive the
  // placement. ReadPcxStream holds them on its stack for that long.
  CPcxRemap(uint32_t colors, const uint8_t* header_palette, bool header_usable)
      : colors_(colors), header_(header_palette), header_usable_(header_usable) {}

  void OnRowsPlaced(uint8_t* pixels, const ImportBitmapInfo& info) override {
    // Zero colours means the rows already hold real colours. A negative mark means the rows were
    // cut short, so no palette can follow them.
    if (colors_ == 0 || g_ImportEndMark < 0) return;
    if (!BuildPalette()) {
      // The hook runs before PlaceImportedImage looks at the end mark, so this turns into its
      // result 2.
      g_ImportEndMark = -1;
      return;
    }
    Remap(pixels, info);
  }

 private:
  bool BuildPalette();
  void Remap(uint8_t* pixels, const ImportBitmapInfo& info) const;

  uint32_t colors_;
  const uint8_t* header_;
  bool header_usable_;
  uint32_t palette_[256] = {};
};

bool CPcxRemap::BuildPalette() {
  if (g_ImportEndMark > 0) g_ImportEndMark = 0;  // set past the last row
  uint8_t marker = ImportReadByte();
  if (g_ImportEndMark == 0 && marker == kPaletteMarker) {
    for (uint32_t i = 0; i < colors_; ++i) {
      uint8_t rgb[3];
      // Once the marker byte has been seen, a palette that breaks off is an error; there is no
      // falling back to the header or the grey ramp.
      if (ImportReadBytes(rgb, 3) != 0) return false;
      palette_[i] = uint32_t{rgb[0]} | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16;
    }
    return true;
  }
  g_ImportEndMark = 0;  // no palette after the rows is no error
  if (header_usable_) {
    for (uint32_t i = 0; i < colors_ && i < 16; ++i) {
      const uint8_t* e = header_ + 3 * i;
      palette_[i] = uint32_t{e[0]} | uint32_t{e[1]} << 8 | uint32_t{e[2]} << 16;
    }
    return true;
  }
  // The step makes the last index white for 2, 4, 16 and 256 colours: 3 * 0x555555 and 15 *
  // 0x111111 both give 0xFFFFFF.
  const uint32_t step = colors_ == 2    ? 0xFFFFFF
                        : colors_ == 4  ? 0x555555
                        : colors_ == 16 ? 0x111111
                                        : 0x010101;
  for (uint32_t i = 0; i < colors_; ++i) palette_[i] = i * step;
  return true;
}

void CPcxRemap::Remap(uint8_t* pixels, const ImportBitmapInfo& info) const {
  std::unique_ptr<CRowWriter> writer;
  if (info.bits_per_pixel == 24)
    writer = std::make_unique<CRowWriter24>(pixels, info);
  else
    writer = std::make_unique<CRowWriter32>(pixels, info);
  const int32_t bytes = info.bits_per_pixel / 8;
  const int32_t memory_rows = info.allocated_rows != 0 ? info.allocated_rows : info.rows;
  for (int32_t r = 0; r < memory_rows; ++r) {
    writer->SetRow(r, false);
    // The remap works in place: each index is read from p just before PutPixel overwrites that
    // same pixel, so writer and p must advance together over the same memory row.
    const uint8_t* p = pixels + static_cast<size_t>(r) * writer->Stride();
    for (int32_t x = 0; x < info.columns; ++x) writer->PutPixel(palette_[p[x * bytes]]);
  }
}

}  // namespace

int ReadPcxStream(ImportTarget& target, int fit_mode) {
  uint8_t h[kHeaderSize];
  if (ImportReadBytes(h, sizeof h) != 0) return 1;
  if (h[0] != kManufacturer || h[2] != kRunLengthEncoding) return 2;
  ByteFields header(h, sizeof h);
  const int bits = h[3];
  // The corners are inclusive, so 0 to 639 gives 640 columns. Reversed corners give zero or less
  // and are turned away below, before anything is allocated.
  const int32_t columns = int32_t{header.U16(8)} - header.U16(4) + 1;
  const int32_t rows = int32_t{header.U16(10)} - header.U16(6) + 1;
  const int layers = h[65];
  const int bytes_per_line = header.U16(66);
  const int depth = bits * layers;
  // Up to 8 bits per pixel over all layers means a palette: 1 bit in 4 layers gives 16 colours.
  const uint32_t colors = depth <= 8 ? 1u << depth : 0;
  const bool header_usable = depth <= 4 && depth >= 2 && header.U16(68) != 0;

  PcxLayout layout;
  if (bits == 1)
    layout = PcxLayout::kPlanar;
  else if (bits == 4)
    layout = PcxLayout::kNibble;
  else if (bits == 8)
    layout = PcxLayout::kByte;
  else
    return 2;
  // Every line must hold the whole width in at least one colour layer.
  if (layers < 1 || (columns > 0 && int64_t{bytes_per_line} * 8 < int64_t{columns} * bits)) return 2;
  // Together with the width check above, this bounds the reads in ExpandLine: 100 one-bit columns
  // need at least 13 bytes per line, as 12 would hold only 96.
  if (rows < 1 || columns < 1) return 1;

  CPcxRowSource source(rows, columns, layout, layers, bytes_per_line);
  if (!source.IsValid()) return 3;
  CPcxRemap remap(colors, h + 16, header_usable);
  return PlaceIntoTarget(target, source, rows, columns, 0xff000000u, fit_mode, &remap);
}

int ReadPcxFile(const char* path, ImportTarget& target, int fit_mode) {
  return ReadImportFile(path, "PCX", target, fit_mode, ReadPcxStream);
}
