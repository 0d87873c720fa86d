// The end of each output row of CImageScaler: the accumulator is reduced to
// its high bytes (4 per pixel, for 3- and 4-byte pixels), and the column pass
// weighs them. A pass first turns its column-table entries into a plan of at
// most four neighbouring taps per output pixel, filtered with vector lanes;
// a pass with an entry of more taps goes through a per-entry loop. Both give the bytes
// of the per-channel sums: a pixel's weights add up to at most 256 and a high
// byte is at most 255, so no 16-bit lane sum wraps or carries, in any order.
#include <algorithm>
#include <cstring>

#include "render/page/image_scaler.h"
#include "render/page/image_scaler_kernels.h"

namespace {

constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;

// Four bytes spread into 16-bit lanes, and back from the lanes' high bytes.
inline uint64_t Lanes(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  uint64_t x = v;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  return (x | (x << 8)) & kLowBytes;
}

inline uint32_t PackHighBytes(uint64_t sum) {
  uint64_t v = (sum >> 8) & kLowBytes;
  v = (v | (v >> 8)) & 0x0000FFFF0000FFFFull;
  return uint32_t(v | (v >> 16));
}

}  // namespace

int CImageScaler::LastSourcePixel() const {
  const int bpp = bytes_per_pixel_;
  return bpp > 0 ? std::min(source_columns_, kAccumulatorValues / bpp) - 1 : -1;
}

void CImageScaler::BuildColumnPlan() {
  plan_dirty_ = false;
  plan_ready_ = false;
  const int last_pixel = LastSourcePixel();
  if (bytes_per_pixel_ < 3 || last_pixel < 0 || !GetScalerKernels().filter) return;
  for (int j = first_column_; j <= last_column_; ++j) {
    const ScaleTableEntry& e = column_table_[j];
    const int taps = e.first_weight == 256 ? 1 : 1 + e.middle_count + (e.last_weight ? 1 : 0);
    if (taps > 4) return;
    // Taps past the last source pixel read the last one; their weights merge.
    const int base = std::min<int>(e.first, last_pixel);
    uint16_t w[4] = {};
    auto add = [&](int k, int weight) {
      uint16_t& slot = w[std::min(k, last_pixel) - base];
      slot = uint16_t(slot + weight);
    };
    if (e.first_weight == 256) {
      add(e.first, 256);
    } else {
      add(e.first, e.first_weight);
      for (int k = 1; k <= e.middle_count; ++k) add(e.first + k, e.middle_weight);
      if (e.last_weight) add(e.first + e.middle_count + 1, e.last_weight);
    }
    const int i = j - first_column_;
    plan_base_[i] = uint16_t(base);
    ScalerTapPair& pair = plan_pairs_[i >> 1];
    for (int c = 0; c < 4; ++c) {
      pair.w[i & 1][c] = w[0];
      pair.w[i & 1][4 + c] = w[1];
      pair.w[2 + (i & 1)][c] = w[2];
      pair.w[2 + (i & 1)][4 + c] = w[3];
    }
  }
  plan_ready_ = true;
}

void CImageScaler::CompleteRow(int weight) {
  const uint8_t* b = fed_row_;
  if (bytes_per_pixel_ != 4) {
    AccumulateRow(weight);
    return;
  }
  // 4-byte pixels: the last row goes straight into the high bytes, over the
  // sums' span and the row's drawn pixels (the row is zero around them).
  const int last_pixel = LastSourcePixel();
  if (last_pixel < 0) return;
  const bool add = b && weight != 0;
  if (add) WidenSums(fed_span_);
  high_span_ = sum_span_;
  const int from = high_span_.from * 4, count = (high_span_.to - high_span_.from) * 4;
  if (count > 0)
    GetScalerKernels().complete(high_row_ + from, accumulator_ + from, add ? b + from : nullptr, count, uint16_t(weight));
  high_ready_ = true;
}

void CImageScaler::FillHighRow(int last_pixel) {
  const uint16_t* acc = accumulator_;
  uint8_t* h = high_row_;
  if (bytes_per_pixel_ == 4) {
    high_span_ = sum_span_;
    const int from = high_span_.from * 4, count = (high_span_.to - high_span_.from) * 4;
    if (count > 0) GetScalerKernels().complete(h + from, acc + from, nullptr, count, 0);
    return;
  } else {
    for (int k = 0; k <= last_pixel; ++k, acc += 3, h += 4) {
      h[0] = uint8_t(acc[0] >> 8);
      h[1] = uint8_t(acc[1] >> 8);
      h[2] = uint8_t(acc[2] >> 8);
      h[3] = 0;
    }
    high_span_ = {0, last_pixel + 1};
  }
}

void CImageScaler::PadHighRow(int last_pixel) {
  // A plan's four-pixel window may reach three pixels past the last.
  for (int k = 1; k <= 3; ++k) std::memcpy(high_row_ + (last_pixel + k) * 4, high_row_ + last_pixel * 4, 4);
}

void CImageScaler::SettleHighRow(int last_pixel, bool whole) {
  const PixelSpan h = high_span_;
  if (h.from >= h.to) {
    std::memset(high_row_, 0, size_t(last_pixel + 4) * 4);
    return;
  }
  // Windows reach three pixels either side of the span.
  const int left = whole ? 0 : std::max(h.from - 3, 0);
  const int right = whole ? last_pixel + 4 : std::min(h.to + 3, last_pixel + 4);
  std::memset(high_row_ + size_t(left) * 4, 0, size_t(h.from - left) * 4);
  if (h.to > last_pixel) {
    PadHighRow(last_pixel);
  } else {
    std::memset(high_row_ + size_t(h.to) * 4, 0, size_t(right - h.to) * 4);
  }
}

void CImageScaler::FilteredSpan(int count, int* from, int* to) const {
  // The first and last block of 8 pixels within the high bytes' span that
  // holds a non-zero byte, limited to the span.
  const PixelSpan h = high_span_;
  *from = *to = 0;
  if (h.from >= h.to) return;
  auto zero = [&](int i) {
    uint64_t w[4];
    std::memcpy(w, high_row_ + size_t(i) * 32, 32);
    return (w[0] | w[1] | w[2] | w[3]) == 0;
  };
  const int first_block = h.from / 8, last_block = (h.to - 1) / 8;
  int lo = first_block;
  while (lo <= last_block && zero(lo)) ++lo;
  if (lo > last_block) return;
  int hi = last_block;
  while (zero(hi)) --hi;
  const int first_pixel = std::max(8 * lo, h.from), end_pixel = std::min(8 * hi + 7, h.to - 1);
  // Windows reach three pixels past their base; bases never fall from one pixel to the next.
  const uint16_t* base = plan_base_;
  *from = int(std::partition_point(base, base + count, [&](uint16_t b) { return b + 3 < first_pixel; }) - base);
  *to = int(std::partition_point(base, base + count, [&](uint16_t b) { return b <= end_pixel; }) - base);
}

void CImageScaler::ScaleColumns(uint8_t* destination) {
  const int count = last_column_ - first_column_ + 1;
  if (bytes_per_pixel_ == 3 && destination != output_row_) {
    // 3-byte pixels are written 4 bytes at a time: the row is made in the
    // scaler's own row, which has room for the spare byte after the last.
    ScaleColumns(output_row_);
    if (count > 0) std::memcpy(destination, output_row_, size_t(count) * 3);
    return;
  }
  const int last_pixel = LastSourcePixel();
  const bool high_ready = high_ready_;
  high_ready_ = false;
  if (last_pixel < 0 || count <= 0) return;
  const int bpp = bytes_per_pixel_;
  uint8_t* out = destination;
  if (bpp < 3) {
    for (int j = first_column_; j <= last_column_; ++j, out += bpp) ScaleColumnPerChannel(column_table_[j], last_pixel, out);
    return;
  }
  if (!high_ready) FillHighRow(last_pixel);
  if (plan_dirty_) BuildColumnPlan();
  const bool filter = plan_ready_ && GetScalerKernels().filter;
  SettleHighRow(last_pixel, !filter);
  if (filter) {
    // Pixels whose window holds only zeros are zero: they are not filtered.
    int from = 0, to = 0;
    FilteredSpan(count, &from, &to);
    // The filters take pixels in even pairs; a pixel taken in before `from` is zeroed after.
    const int start = to > from ? from & ~1 : to;
    // 3-byte pixels are written as 4 bytes; the spare byte is the next pixel's first.
    if (to > start) GetScalerKernels().filter(high_row_, plan_base_ + start, plan_pairs_ + start / 2, to - start,
                                              out + size_t(start) * bpp, bpp);
    if (from > 0 && to > from) std::memset(out, 0, size_t(from) * bpp);
    if (to <= from) std::memset(out, 0, size_t(count) * bpp);
    else if (to < count) std::memset(out + size_t(to) * bpp, 0, size_t(count - to) * bpp);
    return;
  }
  const uint8_t* h = high_row_;
  auto lanes = [&](int k) { return Lanes(h + std::min(k, last_pixel) * 4); };
  for (int j = first_column_; j <= last_column_; ++j, out += bpp) {
    const ScaleTableEntry& e = column_table_[j];
    uint64_t sum = lanes(e.first) << 8;
    if (e.first_weight != 256) {
      sum = lanes(e.first) * e.first_weight;
      const uint64_t wm = e.middle_weight;
      for (int k = 1; k <= e.middle_count; ++k) sum += lanes(e.first + k) * wm;
      if (e.last_weight) sum += lanes(e.first + e.middle_count + 1) * e.last_weight;
    }
    const uint32_t pixel = PackHighBytes(sum);
    std::memcpy(out, &pixel, 4);  // a 3-byte pixel's spare byte is overwritten by the next one
  }
}

void CImageScaler::ScaleColumnPerChannel(const ScaleTableEntry& e, int last_pixel, uint8_t* out) const {
  const int bpp = bytes_per_pixel_;
  auto high = [&](int k, int c) { return accumulator_[std::min(k, last_pixel) * bpp + c] >> 8; };
  for (int c = 0; c < bpp; ++c) {
    if (e.first_weight == 256) {
      out[c] = uint8_t(high(e.first, c));
      continue;
    }
    uint16_t sum = uint16_t(high(e.first, c) * e.first_weight);
    for (int k = 1; k <= e.middle_count; ++k) sum = uint16_t(sum + high(e.first + k, c) * e.middle_weight);
    if (e.last_weight) sum = uint16_t(sum + high(e.first + e.middle_count + 1, c) * e.last_weight);
    out[c] = uint8_t(sum >> 8);
  }
}
