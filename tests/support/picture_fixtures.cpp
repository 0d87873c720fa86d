/*
 * Builds BMP, GIF, PCX, TGA and TIFF files in memory from plain spec structs. Each Make function
 * appends header, colour tables and rows to one byte vector in file order and returns it; the GIF
 * path adds an LZW encoder, and the TIFF path goes back to fill in directory links. Colours hold
 * red in the low byte, and the Put helpers turn them into the order a format wants. Specs are not
 * checked: pixel vectors are indexed directly and must cover width times height.
 */
#include "support/picture_fixtures.h"

#include <map>
#include <utility>

namespace fixtures {
namespace {

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}
// Red sits in the low byte of v, so Rgb(1, 2, 3) comes out as 3, 2, 1; the top byte is dropped.
void PutBgr(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 16));
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void PutRgb(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v >> 16));
}

// Codes of growing width, least significant bit first, cut into sub-blocks.
class CodeWriter {
 public:
  // Fewer than 8 bits wait in acc_ between calls, so a 12-bit code fits easily. Codes 4, 1, 5 at 3
  // bits each build 0x14C: the byte 0x4C goes out and one bit stays behind.
  void Put(int code, int bits) {
    acc_ |= static_cast<uint32_t>(code) << count_;
    count_ += bits;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      count_ -= 8;
    }
  }
  // Call once, after the last code, because the leftover bits are not cleared. 300 bytes become a
  // length of 255 with its data, a length of 45 with its data, then the zero terminator.
  Bytes Finish() {
    if (count_ > 0) bytes_.push_back(static_cast<uint8_t>(acc_));
    Bytes out;
    for (size_t i = 0; i < bytes_.size(); i += 255) {
      size_t n = bytes_.size() - i < 255 ? bytes_.size() - i : 255;
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), bytes_.begin() + static_cast<long>(i),
                 bytes_.begin() + static_cast<long>(i + n));
    }
    out.push_back(0);
    return out;
  }

 private:
  Bytes bytes_;
  uint32_t acc_ = 0;
  int count_ = 0;
};

}  // namespace

Bytes MakeBmp(const BmpSpec& s) {
  const bool core = s.header_size == 12;
  const int entry = core ? 3 : 4;
  // Up to 8 bits, a zero colors_used means the full table of 2^bits entries; deeper images get no
  // table.
  const uint32_t colors =
      s.bits <= 8 ? (s.colors_used ? s.colors_used : (core ? 1u << s.bits : 1u << s.bits)) : 0;
  // Rows are padded to whole 4-byte groups: 3 pixels of 24 bits are 72 bits, (72 + 31) >> 5 is 3,
  // so the stride is 12 bytes.
  const uint32_t stride = ((static_cast<uint32_t>(s.width) * s.bits + 31) >> 5) * 4;
  const uint32_t offset = 14 + s.header_size + colors * entry + s.extra_gap;
  Bytes b = {'B', 'M'};
  Put32(b, offset + stride * s.height);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, s.header_size);
  if (core) {
    Put16(b, s.width);
    Put16(b, s.height);
    Put16(b, 1);
    Put16(b, s.bits);
  } else {
    Put32(b, static_cast<uint32_t>(s.width));
    Put32(b, static_cast<uint32_t>(s.height));
    Put16(b, 1);
    Put16(b, s.bits);
    Put32(b, s.compression);
    Put32(b, stride * s.height);
    Put32(b, 3780);
    Put32(b, 3780);
    Put32(b, s.colors_used);
    Put32(b, 0);
    // Headers longer than 40 bytes get their extra fields as zeros; at exactly 40 this changes
    // nothing.
    b.resize(14 + s.header_size, 0);
  }
  // The table must have exactly the length counted into offset, so missing colours become black
  // and surplus ones are dropped.
  for (uint32_t i = 0; i < colors; ++i) {
    PutBgr(b, i < s.palette.size() ? s.palette[i] : 0);
    if (!core) b.push_back(0);
  }
  b.resize(b.size() + s.extra_gap, 0);
  // Rows go out bottom first, while s.pixels starts at the top.
  for (int y = s.height - 1; y >= 0; --y) {
    Bytes row;
    for (int x = 0; x < s.width; ++x) {
      uint32_t v = s.pixels[static_cast<size_t>(y) * s.width + x];
      if (s.bits == 24) {
        PutBgr(row, v);
      } else if (s.bits == 32) {
        PutBgr(row, v);
        row.push_back(static_cast<uint8_t>(v >> 24));
      } else if (s.bits > 8) {
        for (int i = 0; i < s.bits / 8; ++i) row.push_back(static_cast<uint8_t>(v >> (8 * i)));
      } else {
        size_t bit = static_cast<size_t>(x) * s.bits;
        if (row.size() <= bit / 8) row.resize(bit / 8 + 1, 0);
        // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        // The index is not masked, so one wider than s.bits could spill into its neighbour.
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - s.bits - bit % 8));
      }
    }
    row.resize(stride, 0);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// LZW encoder: the table maps a known string's code plus one more index to the code of the longer
// string. With a minimum size of 2, the indices 1, 1, 1 give 4 (clear), 1, 6 (the new string 1,1)
// and 5 (end). Indices must stay below the clear code, or they would read as control codes.
Bytes GifImageData(const std::vector<uint8_t>& indices, int min_code_size) {
  const int clear = 1 << min_code_size;
  const int end = clear + 1;
  CodeWriter w;
  std::map<std::pair<int, int>, int> table;
  int size = min_code_size + 1;
  int next = clear + 2;
  w.Put(clear, size);
  // Without this branch indices[0] would be read from an empty vector; the stream is just clear
  // and end.
  if (indices.empty()) {
    w.Put(end, size);
    Bytes out = {static_cast<uint8_t>(min_code_size)};
    Bytes data = w.Finish();
    out.insert(out.end(), data.begin(), data.end());
    return out;
  }
  // Holds the code of the longest string matched so far and not yet written; a single index is its
  // own code.
  int prefix = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    int k = indices[i];
    auto it = table.find({prefix, k});
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    w.Put(prefix, size);
    table[{prefix, k}] = next++;
    // A decoder adds each entry one code later than this encoder, so the width grows only once
    // code 1 << size has been assigned, not when it is merely next. At 3 bits that is after entry
    // 8, with next at 9.
    if (next > (1 << size) && size < 12) ++size;
    // Codes stop at 12 bits, so after entry 4095 the table starts over. The clear code still goes
    // out at the old width, and k, not yet written, begins the first string of the new table.
    if (next >= 4096) {
      w.Put(clear, size);
      table.clear();
      size = min_code_size + 1;
      next = clear + 2;
    }
    prefix = k;
  }
  w.Put(prefix, size);
  // Writing the last prefix adds no entry here, but the decoder still adds one on reading it. If
  // that fills its current width, it expects the end code one bit wider.
  if (next == (1 << size) && size < 12) ++size;
  w.Put(end, size);
  Bytes out = {static_cast<uint8_t>(min_code_size)};
  Bytes data = w.Finish();
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

namespace {

// Yields the size field of a GIF colour table, which stands for 2 << bits entries: 5 colours give
// 2, a table of 8. It stops at 7, or 256 entries.
int TableBits(size_t entries) {
  int bits = 0;
  while ((size_t{2} << bits) < entries && bits < 7) ++bits;
  return bits;
}

// Readers derive the table length from the size field alone, so the table is filled up with black
// to the full power of two.
void PutTable(Bytes& b, const std::vector<uint32_t>& palette) {
  size_t n = size_t{2} << TableBits(palette.size());
  for (size_t i = 0; i < n; ++i) PutRgb(b, i < palette.size() ? palette[i] : 0);
}

// Reorders whole rows into the four interlace passes; 10 rows come out as 0, 8, 4, 2, 6, 1, 3, 5,
// 7, 9.
std::vector<uint8_t> InterlaceOrder(const GifImage& img) {
  static const int kPasses[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  std::vector<uint8_t> out;
  for (auto& p : kPasses)
    for (int y = p[0]; y < img.height; y += p[1])
      out.insert(out.end(), img.indices.begin() + static_cast<long>(y) * img.width,
                 img.indices.begin() + static_cast<long>(y + 1) * img.width);
  return out;
}

}  // namespace

Bytes MakeGif(const GifSpec& s) {
  Bytes b;
  if (s.prefix_block) b.resize(128, 0);
  for (char c : {'G', 'I', 'F', '8', '9', 'a'}) b.push_back(static_cast<uint8_t>(c));
  Put16(b, s.screen_width);
  Put16(b, s.screen_height);
  b.push_back(s.global_palette.empty() ? 0 : static_cast<uint8_t>(0x80 | TableBits(s.global_palette.size())));
  b.push_back(s.background);
  b.push_back(0);
  if (!s.global_palette.empty()) PutTable(b, s.global_palette);
  if (s.comment_extension) {
    // The second sub-block holds the bytes that otherwise introduce an image, the trailer and an
    // extension, so a reader must skip by sub-block length instead of searching for markers.
    Bytes ext = {0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 3, 0x2C, 0x3B, 0x21, 0};
    b.insert(b.end(), ext.begin(), ext.end());
    Bytes gce = {0x21, 0xF9, 4, 1, 0, 0, 0, 0};
    b.insert(b.end(), gce.begin(), gce.end());
  }
  for (const GifImage& img : s.images) {
    b.push_back(0x2C);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, img.width);
    Put16(b, img.height);
    uint8_t flags = img.interlaced ? 0x40 : 0;
    if (!img.local_palette.empty()) flags |= 0x80 | TableBits(img.local_palette.size());
    b.push_back(flags);
    if (!img.local_palette.empty()) PutTable(b, img.local_palette);
    const auto& pal = img.local_palette.empty() ? s.global_palette : img.local_palette;
    // An index needs one bit more than the size field: 16 colours give 3 + 1 = 4. Two colours
    // would give 1, which is raised to 2, the least GIF allows; an explicit size is used as given.
    int min = img.min_code_size ? img.min_code_size : TableBits(pal.size()) + 1;
    if (min < 2 && img.min_code_size == 0) min = 2;
    Bytes data = GifImageData(img.interlaced ? InterlaceOrder(img) : img.indices, min);
    b.insert(b.end(), data.begin(), data.end());
  }
  if (s.trailer) b.push_back(0x3B);
  return b;
}

namespace {

// The two top bits mark a count byte, which leaves 6 bits and runs of at most 63. A single value
// of 192 or more would look like a count, so it is written as a run of one: 5, 5, 5, 200 becomes
// C3 05 C1 C8.
void PutRunLength(Bytes& out, const Bytes& line) {
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
    if (n > 1 || line[i] >= 192) out.push_back(static_cast<uint8_t>(192 | n));
    out.push_back(line[i]);
    i += n;
  }
}

}  // namespace

Bytes MakePcx(const PcxSpec& s) {
  int bpl = s.bytes_per_line;
  // Rounds up to whole bytes, then to an even count: 5 pixels of 8 bits need 5 bytes and get 6.
  if (bpl == 0) bpl = ((s.width * s.bits + 7) / 8 + 1) & ~1;
  Bytes b(128, 0);
  b[0] = 10;
  b[1] = 5;
  b[2] = 1;
  b[3] = static_cast<uint8_t>(s.bits);
  auto set16 = [&](size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  set16(4, 3);  // window starts at 3, 5
  set16(6, 5);
  // The window's far edges are inclusive, so a width of 10 spans 3 to 12, and readers must
  // subtract the start and add one.
  set16(8, 3 + s.width - 1);
  set16(10, 5 + s.height - 1);
  for (size_t i = 0; i < s.header_palette.size() && i < 16; ++i) {
    b[16 + 3 * i] = static_cast<uint8_t>(s.header_palette[i]);
    b[17 + 3 * i] = static_cast<uint8_t>(s.header_palette[i] >> 8);
    b[18 + 3 * i] = static_cast<uint8_t>(s.header_palette[i] >> 16);
  }
  b[65] = static_cast<uint8_t>(s.layers);
  set16(66, static_cast<uint32_t>(bpl));
  set16(68, s.palette_info);
  for (int y = 0; y < s.height; ++y) {
    // One scan line holds all layers one after another, layer l starting at l * bpl. Runs may
    // therefore cross from layer to layer but not into the next row. An explicit bytes_per_line
    // must be large enough for the width, as x is not checked against it.
    Bytes line(static_cast<size_t>(bpl) * s.layers, 0);
    for (int x = 0; x < s.width; ++x) {
      uint32_t v = s.pixels[static_cast<size_t>(y) * s.width + x];
      if (s.bits == 8 && s.layers == 3) {
        for (int l = 0; l < 3; ++l) line[static_cast<size_t>(l) * bpl + x] = static_cast<uint8_t>(v >> (8 * l));
      } else if (s.bits == 8) {
        line[x] = static_cast<uint8_t>(v);
      } else if (s.bits == 4) {
        line[x / 2] |= static_cast<uint8_t>((v & 15) << ((x & 1) ? 4 : 0));
      } else {  // 1 bit per layer
        // Bit l of the index goes to layer l: index 5 at x = 0 sets 0x80 in layers 0 and 2.
        for (int l = 0; l < s.layers; ++l)
          if (v >> l & 1) line[static_cast<size_t>(l) * bpl + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    PutRunLength(b, line);
  }
  if (!s.palette.empty()) {
    // The block has a fixed size of 1 + 768 bytes, so a reader can look for the marker 769 bytes
    // before the end of the file.
    b.push_back(12);
    for (size_t i = 0; i < 256; ++i) PutRgb(b, i < s.palette.size() ? s.palette[i] : 0);
  }
  return b;
}

namespace {

void PutTgaPixel(Bytes& b, int depth, uint32_t v) {
  if (depth == 8) {
    b.push_back(static_cast<uint8_t>(v));
  } else if (depth == 16) {
    Put16(b, v);
  } else {
    PutBgr(b, v);
    if (depth == 32) b.push_back(static_cast<uint8_t>(v >> 24));
  }
}

}  // namespace

Bytes MakeTga(const TgaSpec& s) {
  Bytes b;
  b.push_back(static_cast<uint8_t>(s.id_length));
  b.push_back(static_cast<uint8_t>(s.map_type));
  b.push_back(static_cast<uint8_t>(s.image_type));
  Put16(b, s.map_first);
  Put16(b, static_cast<uint32_t>(s.map.size()));
  b.push_back(static_cast<uint8_t>(s.map_entry_bits));
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, s.width);
  Put16(b, s.height);
  b.push_back(static_cast<uint8_t>(s.depth));
  b.push_back(s.descriptor);
  for (int i = 0; i < s.id_length; ++i) b.push_back(static_cast<uint8_t>(i));
  // Entries of 16 and 24 bits carry their values; other widths only take up the right number of
  // filler bytes, such as 2 for 15 bits.
  for (uint32_t e : s.map) {
    if (s.map_entry_bits == 16) Put16(b, e);
    else if (s.map_entry_bits == 24) PutBgr(b, e);
    else b.resize(b.size() + static_cast<size_t>((s.map_entry_bits + 7) / 8), 0x77);
  }
  // Units in file order: pixels, or bytes of 8 pixels for depth 1.
  const bool top_down = (s.descriptor & 0x20) != 0;
  // Rows are collected in file order before encoding, so that packets can be formed per row or
  // over the whole image from the same units.
  std::vector<std::vector<uint32_t>> rows;
  for (int i = 0; i < s.height; ++i) {
    int y = top_down ? i : s.height - 1 - i;
    std::vector<uint32_t> units;
    if (s.depth == 1) {
      for (int x = 0; x < s.width; x += 8) {
        // The leftmost pixel takes the top bit, and a last group of fewer than 8 pixels leaves its
        // low bits zero.
        uint32_t byte = 0;
        for (int k = 0; k < 8 && x + k < s.width; ++k)
          if (s.pixels[static_cast<size_t>(y) * s.width + x + k]) byte |= 0x80u >> k;
        units.push_back(byte);
      }
    } else {
      for (int x = 0; x < s.width; ++x) units.push_back(s.pixels[static_cast<size_t>(y) * s.width + x]);
    }
    rows.push_back(units);
  }
  const int unit_depth = s.depth == 1 ? 8 : s.depth;
  // Writes run-length packets of 1 to 128 units, the count stored less one and the top bit marking
  // a repeat. Units 7, 7, 7, 1, 2 become 82 07 01 01 02 at depth 8. A raw packet ends before two
  // equal units, which then start a repeat.
  auto put_units = [&](const std::vector<uint32_t>& u) {
    for (size_t i = 0; i < u.size();) {
      size_t n = 1;
      while (i + n < u.size() && u[i + n] == u[i] && n < 128) ++n;
      if (n > 1) {
        b.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
        PutTgaPixel(b, unit_depth, u[i]);
      } else {
        size_t m = 1;
        while (i + m < u.size() && m < 128 && !(i + m + 1 < u.size() && u[i + m] == u[i + m + 1])) ++m;
        b.push_back(static_cast<uint8_t>(m - 1));
        for (size_t k = 0; k < m; ++k) PutTgaPixel(b, unit_depth, u[i + k]);
        n = m;
      }
      i += n;
    }
  };
  // Bit 3 tells the run-length types 9, 10 and 11 from the raw types 1, 2 and 3.
  if ((s.image_type & 8) == 0) {
    for (auto& r : rows)
      for (uint32_t v : r) PutTgaPixel(b, unit_depth, v);
  } else if (s.packets_cross_rows) {
    std::vector<uint32_t> all;
    for (auto& r : rows) all.insert(all.end(), r.begin(), r.end());
    put_units(all);
  } else {
    for (auto& r : rows) put_units(r);
  }
  return b;
}

namespace {

// Appends numbers in the byte order fixed at construction. Patch32 overwrites four bytes that must
// already exist, which lets an offset be filled in once its target is known.
class TifWriter {
 public:
  explicit TifWriter(bool big) : big_(big) {}
  void U16(uint32_t v) {
    uint8_t a = static_cast<uint8_t>(v), b = static_cast<uint8_t>(v >> 8);
    if (big_) std::swap(a, b);
    out.push_back(a);
    out.push_back(b);
  }
  void U32(uint32_t v) {
    if (big_) {
      U16(v >> 16);
      U16(v & 0xffff);
    } else {
      U16(v & 0xffff);
      U16(v >> 16);
    }
  }
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out[at + i] = static_cast<uint8_t>(big_ ? v >> (24 - 8 * i) : v >> (8 * i));
  }
  Bytes out;

 private:
  bool big_;
};

// Runs of 3 to 128 are stored as 257 - n and the value, literals as their count less one and the
// bytes. AA AA AA 01 02 02 becomes FE AA 02 01 02 02: a pair stays in the literal, since a run
// would save nothing.
Bytes PackBits(const Bytes& row) {
  Bytes out;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    while (i + n < row.size() && row[i + n] == row[i] && n < 128) ++n;
    if (n >= 3) {
      out.push_back(static_cast<uint8_t>(257 - n));
      out.push_back(row[i]);
      i += n;
      continue;
    }
    size_t m = 0;
    while (i + m < row.size() && m < 128 &&
           !(i + m + 2 < row.size() && row[i + m] == row[i + m + 1] && row[i + m] == row[i + m + 2]))
      ++m;
    if (m == 0) m = 1;
    out.push_back(static_cast<uint8_t>(m - 1));
    out.insert(out.end(), row.begin() + static_cast<long>(i), row.begin() + static_cast<long>(i + m));
    i += m;
  }
  return out;
}

// Fill order 1 packs samples from the most significant end of each byte,
// fill order 2 from the least significant end (each sample a number there).
Bytes PackRow(const TifPage& p, int y) {
  std::vector<int> bits;
  for (int s = 0; s < p.samples; ++s) bits.push_back(p.bits.size() > 1 ? p.bits[s] : p.bits[0]);
  const bool lsb = p.fill_order == 2;
  Bytes row;
  uint32_t acc = 0;
  int count = 0;
  for (int x = 0; x < p.width; ++x)
    for (int s = 0; s < p.samples; ++s) {
      // Masking keeps a large value out of its neighbours. Up to 7 bits may already wait in the
      // 32-bit accumulator, so samples can be at most 25 bits wide.
      uint32_t v = p.values[(static_cast<size_t>(y) * p.width + x) * p.samples + s] & ((1u << bits[s]) - 1);
      if (lsb)
        acc |= v << count;
      else
        acc = acc << bits[s] | v;
      count += bits[s];
      // Samples 1 and 2 of 4 bits give 0x12 in fill order 1 and 0x21 in fill order 2.
      while (count >= 8) {
        row.push_back(static_cast<uint8_t>(lsb ? acc : acc >> (count - 8)));
        if (lsb) acc >>= 8;
        count -= 8;
        if (!lsb) acc &= (1u << count) - 1;
      }
    }
  // The last byte is padded with zeros, so each row starts on a byte boundary.
  if (count) row.push_back(static_cast<uint8_t>(lsb ? acc : acc << (8 - count)));
  return row;
}

}  // namespace

// Writes each page as strips, then value arrays, then its directory. link remembers where the
// previous offset field lies: first the one in the header, later the one ending each directory.
// The last stays zero and ends the chain.
Bytes MakeTif(const TifSpec& spec) {
  TifWriter w(spec.big_endian);
  w.out = spec.big_endian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
  w.U16(42);
  size_t link = w.out.size();
  w.U32(0);
  for (const TifPage& p : spec.pages) {
    // Strips first.
    const int per_strip = p.rows_per_strip > 0 ? p.rows_per_strip : p.height;
    std::vector<uint32_t> offsets, counts;
    for (int y = 0; y < p.height; y += per_strip) {
      offsets.push_back(static_cast<uint32_t>(w.out.size()));
      for (int r = y; r < y + per_strip && r < p.height; ++r) {
        Bytes row = PackRow(p, r);
        if (p.compression == 32773) row = PackBits(row);
        if (p.compression == 32771 && (row.size() & 1)) row.push_back(0);
        w.out.insert(w.out.end(), row.begin(), row.end());
      }
      counts.push_back(static_cast<uint32_t>(w.out.size()) - offsets.back());
    }
    // Directories must start at an even offset. What follows up to the directory comes in units of
    // 2 or 4 bytes, so one padding byte here is enough.
    if (w.out.size() & 1) w.out.push_back(0);
    uint32_t offsets_at = static_cast<uint32_t>(w.out.size());
    for (uint32_t o : offsets) w.U32(o);
    uint32_t counts_at = static_cast<uint32_t>(w.out.size());
    for (uint32_t c : counts) w.U32(c);
    uint32_t bits_at = static_cast<uint32_t>(w.out.size());
    for (int b : p.bits) w.U16(static_cast<uint32_t>(b));
    uint32_t map_at = static_cast<uint32_t>(w.out.size());
    for (uint16_t v : p.color_map) w.U16(v);

    struct E {
      uint16_t tag, type;
      uint32_t count, value;
    };
    // TIFF wants directory entries in ascending tag order, so a new tag has to be pushed at its
    // sorted place.
    std::vector<E> e;
    if (p.new_subfile_type >= 0) e.push_back({254, 4, 1, static_cast<uint32_t>(p.new_subfile_type)});
    e.push_back({256, static_cast<uint16_t>(p.long_sizes ? 4 : 3), 1, static_cast<uint32_t>(p.width)});
    e.push_back({257, static_cast<uint16_t>(p.long_sizes ? 4 : 3), 1, static_cast<uint32_t>(p.height)});
    if (p.bits.size() > 1)
      e.push_back({258, 3, static_cast<uint32_t>(p.bits.size()), bits_at});
    else
      e.push_back({258, 3, 1, static_cast<uint32_t>(p.bits[0])});
    e.push_back({259, 3, 1, p.compression});
    e.push_back({262, 3, 1, static_cast<uint32_t>(p.photometric)});
    if (p.fill_order) e.push_back({266, 3, 1, static_cast<uint32_t>(p.fill_order)});
    const uint32_t strips = static_cast<uint32_t>(offsets.size());
    // A single offset fits into the entry itself; with several strips the entry points to the
    // array written above.
    e.push_back({273, 4, strips, strips == 1 ? offsets[0] : offsets_at});
    e.push_back({277, 3, 1, static_cast<uint32_t>(p.samples)});
    if (p.rows_per_strip) e.push_back({278, 4, 1, static_cast<uint32_t>(p.rows_per_strip)});
    e.push_back({279, 4, strips, strips == 1 ? counts[0] : counts_at});
    if (p.min_value >= 0) e.push_back({280, 3, 1, static_cast<uint32_t>(p.min_value)});
    if (p.max_value >= 0) e.push_back({281, 3, 1, static_cast<uint32_t>(p.max_value)});
    if (p.planar) e.push_back({284, 3, 1, static_cast<uint32_t>(p.planar)});
    if (!p.color_map.empty()) e.push_back({320, 3, static_cast<uint32_t>(p.color_map.size()), map_at});

    w.Patch32(link, static_cast<uint32_t>(w.out.size()));
    w.U16(static_cast<uint32_t>(e.size()));
    for (const E& x : e) {
      w.U16(x.tag);
      w.U16(x.type);
      w.U32(x.count);
      // A lone SHORT sits in the first two bytes of the four-byte value field. Writing it with U32
      // would put it in the wrong half in big-endian files.
      if (x.type == 3 && x.count == 1) {
        w.U16(x.value);
        w.U16(0);
      } else {
        w.U32(x.value);
      }
    }
    link = w.out.size();
    w.U32(0);
  }
  return w.out;
}

}  // namespace fixtures
