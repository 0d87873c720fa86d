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
  void Put(int code, int bits) {
    acc_ |= static_cast<uint32_t>(code) << count_;
    count_ += bits;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      count_ -= 8;
    }
  }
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
  const uint32_t colors =
      s.bits <= 8 ? (s.colors_used ? s.colors_used : (core ? 1u << s.bits : 1u << s.bits)) : 0;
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
    b.resize(14 + s.header_size, 0);
  }
  for (uint32_t i = 0; i < colors; ++i) {
    PutBgr(b, i < s.palette.size() ? s.palette[i] : 0);
    if (!core) b.push_back(0);
  }
  b.resize(b.size() + s.extra_gap, 0);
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
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - s.bits - bit % 8));
      }
    }
    row.resize(stride, 0);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

Bytes GifImageData(const std::vector<uint8_t>& indices, int min_code_size) {
  const int clear = 1 << min_code_size;
  const int end = clear + 1;
  CodeWriter w;
  std::map<std::pair<int, int>, int> table;
  int size = min_code_size + 1;
  int next = clear + 2;
  w.Put(clear, size);
  if (indices.empty()) {
    w.Put(end, size);
    Bytes out = {static_cast<uint8_t>(min_code_size)};
    Bytes data = w.Finish();
    out.insert(out.end(), data.begin(), data.end());
    return out;
  }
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
    if (next > (1 << size) && size < 12) ++size;
    if (next >= 4096) {
      w.Put(clear, size);
      table.clear();
      size = min_code_size + 1;
      next = clear + 2;
    }
    prefix = k;
  }
  w.Put(prefix, size);
  if (next == (1 << size) && size < 12) ++size;
  w.Put(end, size);
  Bytes out = {static_cast<uint8_t>(min_code_size)};
  Bytes data = w.Finish();
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

namespace {

int TableBits(size_t entries) {
  int bits = 0;
  while ((size_t{2} << bits) < entries && bits < 7) ++bits;
  return bits;
}

void PutTable(Bytes& b, const std::vector<uint32_t>& palette) {
  size_t n = size_t{2} << TableBits(palette.size());
  for (size_t i = 0; i < n; ++i) PutRgb(b, i < palette.size() ? palette[i] : 0);
}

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
    int min = img.min_code_size ? img.min_code_size : TableBits(pal.size()) + 1;
    if (min < 2 && img.min_code_size == 0) min = 2;
    Bytes data = GifImageData(img.interlaced ? InterlaceOrder(img) : img.indices, min);
    b.insert(b.end(), data.begin(), data.end());
  }
  if (s.trailer) b.push_back(0x3B);
  return b;
}

}  // namespace fixtures
