// Baseline TIFF: either byte order, the whole IFD chain (the last image
// wins), strips that are uncompressed, word-padded or PackBits-coded, in
// bilevel, grey, palette, RGB or RGBA form with samples of up to 8 bits.
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "render/frame/byte_fields.h"
#include "render/frame/picture_import.h"
#include "render/frame/picture_placement.h"
#include "render/frame/picture_readers.h"
#include "render/frame/row_source.h"

namespace {

// A tag added here must also be listed in the first switch of TakeEntry; otherwise that switch's
// default case skips the entry before any value is stored.
enum : uint16_t {
  kTagNewSubfileType = 254,
  kTagSubfileType = 255,
  kTagImageWidth = 256,
  kTagImageLength = 257,
  kTagBitsPerSample = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagFillOrder = 266,
  kTagStripOffsets = 273,
  kTagSamplesPerPixel = 277,
  kTagRowsPerStrip = 278,
  kTagStripByteCounts = 279,
  kTagMinSampleValue = 280,
  kTagMaxSampleValue = 281,
  kTagPlanarConfiguration = 284,
  kTagColorMap = 320,
};
// TakeEntry accepts types by range, 1 to 4, so these four must stay contiguous.
enum : uint16_t { kTypeByte = 1, kTypeAscii = 2, kTypeShort = 3, kTypeLong = 4 };
enum : uint32_t { kUncompressed = 1, kWordPadded = 32771, kPackBits = 32773 };

constexpr int kMaxDirectories = 1024;  // a longer chain is taken as a loop
constexpr uint32_t kMaxStrips = 65535;
constexpr int kMaxSampleBits = 8;

// One 12-byte directory entry. The field stays in file byte order because only type and count tell
// whether it holds a value or the file offset of a list.
struct TiffEntry {
  uint16_t tag, type;
  uint32_t count;
  uint8_t field[4];  // value or offset, as stored
};

// What one directory says about its image. The initial values stand in for absent tags, and the
// has_ flags tell an absent tag from one that stores the same value.
struct TiffImage {
  bool big_endian = false;
  bool has_width = false, has_length = false, has_offsets = false, has_map = false;
  uint32_t columns = 0, rows = 0;
  int bits = 1;
  int sample_bits[4] = {0, 0, 0, 0};  // R, G, B, A; filled from the list
  bool bits_from_list = false;
  uint32_t compression = kUncompressed;
  uint32_t photometric = 0;
  uint32_t fill_order = 1;
  // Kept undecoded until BuildStrips, which needs the count to tell an inline list from an offset.
  TiffEntry offsets = {};
  uint32_t samples = 1;
  uint32_t rows_per_strip = 0xFFFFFFFF;
  bool has_rows_per_strip = false;
  uint32_t byte_counts = 0;
  uint32_t min_value = 0;
  uint32_t max_value = 0;
  bool has_max = false;
  uint32_t planar = 1;
  TiffEntry color_map = {};
};

struct Strip {
  uint32_t offset;
  uint32_t byte_count;
};

// Read walks the directory chain, then checks the last image, builds palette_ and strips_ from it,
// and hands both to a row source. The row source borrows them, so the reader must outlive it.
class TiffReader {
 public:
  int Read(ImportTarget& target, int fit_mode);

 private:
  uint16_t U16(const uint8_t* p) const { return ByteFields(p, 2, image_.big_endian).U16(0); }
  uint32_t U32(const uint8_t* p) const { return ByteFields(p, 4, image_.big_endian).U32(0); }
  // Short values fill the first bytes of the field in either byte order, so the type must pick the
  // width. A big-endian SHORT 3 is stored as 00 03 00 00; read as a LONG it would give 196608.
  uint32_t Value(const TiffEntry& e) const {
    if (e.type == kTypeByte) return e.field[0];
    if (e.type == kTypeShort) return U16(e.field);
    return U32(e.field);
  }
  int ReadDirectory(uint32_t offset, uint32_t& next);
  int TakeEntry(const TiffEntry& e);
  int ReadSampleBits(const TiffEntry& e);
  int BuildPalette();
  int BuildStrips();

  TiffImage image_;
  uint32_t palette_[256] = {};
  std::vector<Strip> strips_;
};

// Reads one directory into image_ and sets next to the offset of the following one, 0 at the end
// of the chain. Returns 0, or the error that stops the whole read.
int TiffReader::ReadDirectory(uint32_t offset, uint32_t& next) {
  if (!ImportSeek(offset)) return 2;
  uint8_t n[2];
  if (ImportReadBytes(n, 2) != 0) return 2;
  const uint32_t count = U16(n);
  // The table is read in one go because taking a BitsPerSample entry may seek elsewhere in the
  // file. The 4 extra bytes are the link to the next directory.
  std::vector<uint8_t> raw(static_cast<size_t>(count) * 12 + 4);
  if (ImportReadBytes(raw.data(), raw.size()) != 0) return 2;
  next = U32(raw.data() + count * 12);
  // The byte order comes from the file header, not from a directory, so it has to survive the
  // reset; U16 and U32 depend on it for every entry below.
  const bool big = image_.big_endian;
  image_ = TiffImage();  // every directory starts from the defaults
  image_.big_endian = big;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = raw.data() + i * 12;
    TiffEntry e;
    e.tag = U16(p);
    e.type = U16(p + 2);
    e.count = U32(p + 4);
    std::memcpy(e.field, p + 8, 4);
    int result = TakeEntry(e);
    if (result != 0) return result;
  }
  return 0;
}

// Stores one entry in image_. Unknown tags are skipped before the type check, so a private tag of
// an unusual type does not fail the file. List-valued tags are handled next, and the rest must
// have a count of 1.
int TiffReader::TakeEntry(const TiffEntry& e) {
  switch (e.tag) {
    case kTagNewSubfileType: case kTagSubfileType: case kTagImageWidth: case kTagImageLength:
    case kTagBitsPerSample: case kTagCompression: case kTagPhotometric: case kTagFillOrder:
    case kTagStripOffsets: case kTagSamplesPerPixel: case kTagRowsPerStrip:
    case kTagStripByteCounts: case kTagMinSampleValue: case kTagMaxSampleValue:
    case kTagPlanarConfiguration: case kTagColorMap:
      break;
    default:
      return 0;  // not ours, whatever its type
  }
  if (e.type < kTypeByte || e.type > kTypeLong) return 2;
  const bool single = e.count == 1;
  // Meaningful only for an entry that fits in its field; for a longer list this is the list's
  // offset.
  const uint32_t v = Value(e);
  switch (e.tag) {
    case kTagBitsPerSample:
      return ReadSampleBits(e);
    case kTagStripOffsets:
      if (e.type != kTypeShort && e.type != kTypeLong) return 2;
      image_.offsets = e;
      image_.has_offsets = true;
      return 0;
    case kTagStripByteCounts:
      if (e.type != kTypeShort && e.type != kTypeLong) return 2;
      // The counts can be compared only if the offsets came first, as they do in ascending tag
      // order (273 before 279).
      if (image_.has_offsets && e.count != image_.offsets.count) return 2;
      image_.byte_counts = v;
      return 0;
    case kTagColorMap:
      image_.color_map = e;
      image_.has_map = true;
      return 0;
    default:
      break;
  }
  if (!single) return 2;
  switch (e.tag) {
    // Another subfile type, such as a reduced-size image, fails the whole file and not just this
    // directory, as Read stops at the first nonzero result.
    case kTagNewSubfileType: return v == 0 ? 0 : 2;
    case kTagSubfileType: return v == 1 ? 0 : 2;
    case kTagImageWidth: image_.columns = v & 0xFFFF; image_.has_width = true; break;
    case kTagImageLength: image_.rows = v & 0xFFFF; image_.has_length = true; break;
    case kTagCompression: image_.compression = v; break;
    case kTagPhotometric:
      if (v > 3) return 2;
      image_.photometric = v;
      break;
    case kTagFillOrder: image_.fill_order = v; break;
    case kTagSamplesPerPixel: image_.samples = v; break;
    case kTagRowsPerStrip: image_.rows_per_strip = v; image_.has_rows_per_strip = true; break;
    case kTagMinSampleValue: image_.min_value = v; break;
    case kTagMaxSampleValue: image_.max_value = v; image_.has_max = true; break;
    case kTagPlanarConfiguration: image_.planar = v; break;
    default: break;
  }
  return 0;
}

// A single count goes to bits and covers every sample; a list of 3 or 4 goes to sample_bits, one
// per channel, with the first also copied to bits.
int TiffReader::ReadSampleBits(const TiffEntry& e) {
  if (e.count <= 1) {
    image_.bits = static_cast<int>(Value(e));
    image_.bits_from_list = false;
    return 0;
  }
  if (e.count != 3 && e.count != 4) return 2;
  const size_t size = e.type == kTypeShort ? 2 : e.type == kTypeLong ? 4 : 1;
  uint8_t list[16] = {};
  // Three or four BYTE counts fit in the entry itself. Three SHORTs take 6 bytes, so the field
  // then holds their offset.
  if (size * e.count <= 4) {
    std::memcpy(list, e.field, 4);
  } else {
    if (!ImportSeek(U32(e.field))) return 2;
    if (ImportReadBytes(list, size * e.count) != 0) return 2;
  }
  for (uint32_t i = 0; i < e.count; ++i) {
    const uint8_t* p = list + i * size;
    // Masking a LONG to 16 bits keeps the int from turning negative, so an oversized count still
    // fails the limit check in Read.
    image_.sample_bits[i] = static_cast<int>(size == 2 ? U16(p) : size == 4 ? U32(p) & 0xFFFF : *p);
  }
  image_.bits = image_.sample_bits[0];
  image_.bits_from_list = true;
  return 0;
}

// Fills palette_ for grey and mapped images and checks that the sample count suits the photometric
// value. Needs max_value already derived, which Read does first.
int TiffReader::BuildPalette() {
  const TiffImage& im = image_;
  if (im.photometric <= 1) {
    if (im.samples != 1) return 2;
    const uint32_t lo = im.min_value, hi = im.max_value;
    if (hi <= lo) return 2;  // no ramp between them
    // Grey step in 8.8 fixed point. With 4 bits, lo 0 and hi 15, it is 65408 / 15 = 4360, so
    // sample 7 gives 30520 >> 8 = 119. Below hi the product stays under 0xFF80 and so fits 16
    // bits.
    const uint16_t step = static_cast<uint16_t>(0xFF80u / (hi - lo));
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c;
      if (i < lo)
        c = 0;
      else if (i < hi)
        c = (static_cast<uint16_t>((i - lo) * step) >> 8) * 0x010101u;
      else
        c = 0xFFFFFF;
      // Photometric 0 means that zero is white, so the ramp is inverted.
      palette_[i] = im.photometric == 0 ? c ^ 0xFFFFFF : c;
    }
    return 0;
  }
  if (im.photometric == 2) return im.samples == 3 || im.samples == 4 ? 0 : 2;
  // Palette: 2^bits red values, then green, then blue; their high bytes count.
  if (im.samples != 1 || !im.has_map) return 2;
  const uint32_t entries = 1u << im.bits;
  // Three tables of 16-bit values. With 4 bits there are 16 entries and 96 bytes: red starts at
  // byte 0, green at 32 and blue at 64.
  std::vector<uint8_t> map(entries * 6);
  if (!ImportSeek(U32(im.color_map.field)) || ImportReadBytes(map.data(), map.size()) != 0) return 2;
  for (uint32_t i = 0; i < entries && i < 256; ++i) {
    uint32_t r = U16(&map[2 * i]) >> 8;
    uint32_t g = U16(&map[2 * (entries + i)]) >> 8;
    uint32_t b = U16(&map[2 * (2 * entries + i)]) >> 8;
    palette_[i] = r | g << 8 | b << 16;
  }
  return 0;
}

// Turns the strip offsets entry into strips_, which is replaced only when the whole list has been
// read. A strip holds at least one row, so more strips than rows is an error.
int TiffReader::BuildStrips() {
  const TiffEntry& e = image_.offsets;
  const uint32_t count = e.count;
  if (count == 0 || count > kMaxStrips || count > (image_.rows > 0 ? image_.rows : 1)) return 2;
  std::vector<Strip> strips;
  if (count == 1) {
    strips.push_back({Value(e), image_.byte_counts});
  } else {
    const size_t size = e.type == kTypeShort ? 2 : 4;
    std::vector<uint8_t> list(size * count);
    // Two SHORT offsets take exactly 4 bytes and stay inline; two LONGs do not.
    if (list.size() <= 4) {  // the list is held in the entry itself
      std::memcpy(list.data(), e.field, list.size());
    } else {
      if (!ImportSeek(U32(e.field))) return -1;
      if (ImportReadBytes(list.data(), list.size()) != 0) return 2;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* p = list.data() + i * size;
      strips.push_back({size == 2 ? U16(p) : U32(p), 0});
    }
  }
  // Closing mark: ReadStripRow fails on offset 0 without advancing strip_, so the index cannot run
  // past the vector when the strips hold too few rows.
  strips.push_back({0, 0});
  strips_ = std::move(strips);
  return 0;
}

// Delivers the image top to bottom. ReadRow has ReadStripRow unpack one row of file bytes into
// raw_, then cuts samples from it with ReadBits and writes 32-bit pixels to row_buffer_.
class CTifRowSource : public CRowSource {
 public:
  CTifRowSource(const TiffImage& im, const uint32_t* palette, const std::vector<Strip>& strips,
                bool rgb)
      : CRowSource(static_cast<int32_t>(im.rows), static_cast<int32_t>(im.columns), palette),
        strips_(strips),
        rgb_(rgb),
        lsb_first_(im.fill_order == 2),
        compression_(im.compression),
        rows_per_strip_(im.rows_per_strip) {
    if (rgb) {
      for (int i = 0; i < 4; ++i) bits_[i] = im.bits_from_list ? im.sample_bits[i] : im.bits;
      if (!im.bits_from_list) bits_[3] = 0;  // one bit count: no alpha
      if (im.samples == 3) bits_[3] = 0;
    } else {
      bits_[0] = im.bits;
    }
    int64_t pixel_bits = int64_t{bits_[0]} + bits_[1] + bits_[2] + bits_[3];
    // Rows are rounded up to whole bytes: 10 bilevel pixels need (10 + 7) / 8 = 2 bytes. The sum
    // is 64-bit so that wide rows do not overflow.
    raw_length_ = static_cast<size_t>((pixel_bits * columns_ + 7) / 8);
    raw_.reset(new (std::nothrow) uint8_t[raw_length_ + 1]);
    // A constructor cannot return an error; a failed allocation leaves no row buffer either, and
    // Read asks IsValid before using the source.
    if (!raw_) row_buffer_.reset();
  }
  int32_t NextRowIndex() override { return next_row_ < rows_ ? next_row_++ : -1; }
  int HasAlpha() override { return bits_[3] != 0; }
  int ReadRow() override;

 private:
  bool ReadStripRow();
  uint32_t ReadBits(int n);

  const std::vector<Strip>& strips_;
  size_t strip_ = 0;
  bool rgb_;
  bool lsb_first_;
  uint32_t compression_;
  uint32_t rows_per_strip_;
  // Starts at 0 so that the first row opens the first strip. It is 64-bit because rows_per_strip
  // may be 0xFFFFFFFF, which must not turn negative.
  int64_t strip_rows_left_ = 0;
  int32_t rows_read_ = 0;
  int bits_[4] = {0, 0, 0, 0};
  std::unique_ptr<uint8_t[]> raw_;
  size_t raw_length_ = 0;
  size_t cursor_ = 0;
  uint32_t accumulator_ = 0;
  int accumulated_ = 0;
};

// Next sample of n bits (0 to 8), from the most or least significant end of
// each byte; a row's samples never run past its raw bytes.
uint32_t CTifRowSource::ReadBits(int n) {
  if (n <= 0) return 0;
  // Whole bytes skip the accumulator, but only when no bits of an earlier byte are waiting.
  if (n == 8 && accumulated_ == 0) return cursor_ < raw_length_ ? raw_[cursor_++] : 0;
  while (accumulated_ < n) {
    uint32_t byte = cursor_ < raw_length_ ? raw_[cursor_++] : 0;
    // Two 4-bit samples in byte 0xA5 come out as 0xA then 5 with the most significant end first,
    // and as 5 then 0xA with the least significant end first.
    if (lsb_first_)
      accumulator_ |= byte << accumulated_;
    else
      accumulator_ = accumulator_ << 8 | byte;
    accumulated_ += 8;
  }
  uint32_t v;
  if (lsb_first_) {
    v = accumulator_ & ((1u << n) - 1);
    accumulator_ >>= n;
  } else {
    v = (accumulator_ >> (accumulated_ - n)) & ((1u << n) - 1);
  }
  accumulated_ -= n;
  // Drops the bits already returned. At most 7 unread bits wait when another byte is added, so the
  // accumulator never needs more than 15.
  if (!lsb_first_) accumulator_ &= (1u << accumulated_) - 1;
  return v;
}

// Unpacks the next row into raw_. It seeks only at the start of a strip and otherwise reads on
// from the current position, so nothing else may move the import stream between rows.
bool CTifRowSource::ReadStripRow() {
  // Each row starts on a byte boundary, so leftover padding bits of the previous row are thrown
  // away.
  accumulator_ = 0;
  accumulated_ = 0;
  cursor_ = 0;
  if (rows_read_ >= rows_) return false;
  if (strip_rows_left_ <= 0) {
    const Strip& s = strips_[strip_];
    if (s.offset == 0) return false;
    ++strip_;
    if (!ImportSeek(s.offset)) return false;
    strip_rows_left_ = rows_per_strip_;
  }
  --strip_rows_left_;
  ++rows_read_;
  uint8_t* row = raw_.get();
  switch (compression_) {
    case kUncompressed:
      return ImportReadBytes(row, raw_length_) == 0;
    case kWordPadded:
      // An odd row is followed by one filler byte: 15 bytes of pixels take 16 in the file.
      return ImportReadBytes(row, raw_length_) == 0 &&
             ((raw_length_ & 1) == 0 || ImportSkipBytes(1) == 0);
    case kPackBits: {
      size_t at = 0;
      while (at < raw_length_) {
        uint8_t c = ImportReadByte();
        if (g_ImportEndMark != 0) return false;
        if (c < 128) {
          // A control byte below 128 announces c + 1 literal bytes. Those beyond the row's end are
          // still read, which keeps the stream at the next control byte.
          for (int i = 0; i <= c; ++i) {
            uint8_t b = ImportReadByte();
            if (at < raw_length_) row[at++] = b;
          }
        } else if (c > 128) {
          uint8_t b = ImportReadByte();
          // Above 128 one byte is repeated 257 - c times, so 254 gives 3 copies. The value 128
          // itself does nothing.
          for (int i = 0; i < 257 - c && at < raw_length_; ++i) row[at++] = b;
        }
        if (g_ImportEndMark != 0) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

int CTifRowSource::ReadRow() {
  if (g_ImportEndMark != 0) return 0;
  if (!ReadStripRow()) {
    // Makes the failure stick: later calls return 0 at once without touching the stream.
    g_ImportEndMark = -1;
    return 0;
  }
  uint32_t* out = row_buffer_.get();
  if (rgb_) {
    for (int32_t x = 0; x < columns_; ++x) {
      // The declarators are evaluated left to right, which keeps the reads in file order; as
      // arguments of one call they would have no fixed order.
      uint32_t r = ReadBits(bits_[0]), g = ReadBits(bits_[1]), b = ReadBits(bits_[2]);
      uint32_t v = r | g << 8 | b << 16;
      // Alpha is stored inverted: a sample of 255 gives 0 in the top byte.
      if (bits_[3] != 0) v |= (255 - ReadBits(bits_[3])) << 24;
      out[x] = v;
    }
  } else {
    for (int32_t x = 0; x < columns_; ++x) out[x] = palette_[ReadBits(bits_[0])];
  }
  return 1;
}

// Returns 2 for a malformed or unreadable file, 3 for a form it does not handle and 1 for an empty
// image; otherwise the answer of PlaceIntoTarget.
int TiffReader::Read(ImportTarget& target, int fit_mode) {
  uint8_t h[8];
  if (ImportReadBytes(h, sizeof h) != 0) return 2;
  if (h[0] == 'I' && h[1] == 'I')
    image_.big_endian = false;
  else if (h[0] == 'M' && h[1] == 'M')
    image_.big_endian = true;
  else
    return 2;
  // Every directory of the chain is read and checked; a chain that comes
  // back to a directory already read is a broken file.
  std::set<uint32_t> seen;
  for (uint32_t offset = U32(h + 4); offset != 0;) {
    if (!seen.insert(offset).second || seen.size() > kMaxDirectories) return 2;
    uint32_t next = 0;
    int result = ReadDirectory(offset, next);
    if (result != 0) return result;
    offset = next;
  }
  TiffImage& im = image_;
  if (!im.has_width || !im.has_length || !im.has_offsets) return 2;
  // The default maximum is the largest sample: 1 for 1 bit, 255 for 8. The test for 32 guards the
  // shift, because the depth is checked only afterwards.
  if (!im.has_max) im.max_value = im.bits_from_list ? 255 : (im.bits >= 32 ? 0xFFFFFFFFu : (1u << im.bits) - 1);
  for (int i = 0; i < 4; ++i)
    if (im.sample_bits[i] > kMaxSampleBits) return 3;
  // Must come before BuildPalette, which shifts by this count to size the colour map.
  if (im.bits > kMaxSampleBits) return 3;
  // Without a usable value the whole image is one strip; the result is never 0, which would make
  // every row open a new strip.
  if (!im.has_rows_per_strip || im.rows_per_strip == 0) im.rows_per_strip = im.rows > 0 ? im.rows : 1;
  int result = BuildPalette();
  if (result != 0) return result;
  result = BuildStrips();
  if (result != 0) return result;
  if (g_ImportEndMark != 0) return 2;

  bool rgb;
  if (im.samples == 1) {
    if (im.photometric == 2 || im.planar != 1) return 3;
    rgb = false;
  } else if ((im.samples == 3 || im.samples == 4) && im.photometric == 2 && im.planar == 1) {
    rgb = true;
  } else {
    return 3;
  }
  if (im.fill_order != 1 && im.fill_order != 2) return 3;
  if (im.rows < 1 || im.columns < 1) return 1;
  CTifRowSource source(im, palette_, strips_, rgb);
  if (!source.IsValid()) return 3;
  const uint32_t fill = source.HasAlpha() ? 0 : 0xff000000u;
  return PlaceIntoTarget(target, source, static_cast<int32_t>(im.rows),
                         static_cast<int32_t>(im.columns), fill, fit_mode);
}

}  // namespace

int ReadTifStream(ImportTarget& target, int fit_mode) {
  auto reader = std::make_unique<TiffReader>();
  return reader->Read(target, fit_mode);
}

int ReadTifFile(const char* path, ImportTarget& target, int fit_mode) {
  return ReadImportFile(path, "TIF", target, fit_mode, ReadTifStream);
}
