/*
 * These are independent helpers that work on caller-owned buffers and keep no state between calls.
 * The un-premultiplying, dithering and quantising loops change their bytes in place, while the
 * others write to a separate output. PackLumaChroma is the one that builds on another, running
 * DitherTo16Levels over the alpha bytes before it packs.
 */
#include "render/page/pixel_utilities.h"

#include <cstring>

void UnpremultiplyPixels(uint8_t* pixels, size_t n) {
  for (size_t i = 0; i < n; ++i, pixels += 4) {
    unsigned a = pixels[3];
    // Alpha 0 would divide by zero, and alpha 255 would leave the colours as they are.
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      // A colour of 64 at alpha 128 becomes 127. A colour above its alpha would pass 255, hence
      // the limit on the next line.
      unsigned v = pixels[c] * 255u / a;
      pixels[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
}

void FillPatternPixels(uint8_t* out, size_t n, const uint8_t* pattern, int count, int step, bool mirror) {
  if (count <= 0 || n == 0) return;
  int index = 0;
  int direction = 1;
  for (size_t i = 0; i < n; ++i, out += 3) {
    const uint8_t* entry = pattern + static_cast<ptrdiff_t>(index) * step;
    out[0] = entry[0];
    out[1] = entry[1];
    out[2] = entry[2];
    // A single entry never advances; with mirror the turn below would otherwise set the index to
    // -1.
    if (count == 1) continue;
    index += direction;
    if (index >= count) {
      if (mirror) {
        direction = -1;
        // The end entries are not repeated at a turn: three entries run 0, 1, 2, 1, 0, 1.
        index = count - 2;
      } else {
        index = 0;
      }
    } else if (index < 0) {
      direction = 1;
      index = 1;
    }
  }
}

uint32_t IntegerSquareRoot(uint32_t value) {
  uint32_t root = 0;
  for (uint32_t bit = 0x8000; bit != 0; bit >>= 1) {
    // Bits are tried from the highest down and kept while the square still fits. For 10, 8 and 4
    // fail, 2 is kept, then 3 is kept since 9 <= 10.
    uint32_t trial = root | bit;
    if (static_cast<uint64_t>(trial) * trial <= value) root = trial;
  }
  return root;
}

void UnpremultiplyPixelsClamped(uint8_t* pixels, size_t n) {
  for (size_t i = 0; i < n; ++i, pixels += 4) {
    const unsigned a = pixels[3];
    if (a == 0 || a == 255) continue;
    // For c <= a the quotient stays below 256, so no further limit is needed; 64 at alpha 128
    // gives 16384 / 129 = 127.
    for (int c = 0; c < 3; ++c)
      pixels[c] = pixels[c] > a ? 255 : static_cast<uint8_t>(pixels[c] * 256u / (a + 1));
  }
}

void CopyWordPairs(uint16_t* out, const uint16_t* in, size_t n, uint8_t* high_bytes) {
  if (n == 0) return;
  // The ranges may overlap, which is why the high bytes are then read from out: in may already be
  // overwritten.
  std::memmove(out, in, n * 2 * sizeof(uint16_t));
  if (high_bytes)
    for (size_t i = 0; i < n; ++i) high_bytes[i] = static_cast<uint8_t>(out[i * 2 + 1] >> 8);
}

void CopyColumnPairs(uint32_t* out, const uint32_t* in, size_t n, size_t row_values) {
  for (size_t i = 0; i < n; ++i, out += 2) {
    out[0] = in[0];
    out[1] = in[1];
    if (i + 1 < n) in -= row_values;  // never points before the picture
  }
}

void DitherTo16Levels(uint8_t* bytes, size_t n, ptrdiff_t stride, uint32_t frame) {
  unsigned carried = frame % 17;  // always 0..16
  for (size_t i = 0; i < n; ++i, bytes += stride) {
    // Byte 100 with 5 carried makes 105, which is written as level 6, 102, and carries 3 on. A
    // multiple of 17 passes the carried error on unchanged.
    const unsigned v = *bytes + carried;
    const unsigned level = v / 17 > 15 ? 15 : v / 17;
    *bytes = static_cast<uint8_t>(level * 17);
    carried = v - level * 17;
  }
}

namespace {

// Luma of a B, G, R pixel in 256ths of full range.
inline int32_t Luma256(const uint8_t* p) { return 29 * p[0] + 150 * p[1] + 76 * p[2]; }

inline uint16_t SampleWord(int32_t sample, uint8_t alpha) {
  if (sample < 0) sample = 0;
  if (sample > 255) sample = 255;
  return static_cast<uint16_t>(sample << 8 | alpha >> 4);
}

}  // namespace

void PackLumaChroma(uint16_t* out, uint8_t* pixels, size_t n, bool dither, uint32_t frame) {
  // Dithering has to come first, because the packing below reads these alphas. A dithered alpha is
  // level * 17, and its top four bits are exactly the level: 102 >> 4 is 6.
  if (dither) DitherTo16Levels(pixels + 3, n, 4, frame);
  for (size_t i = 0; i < n; i += 2, out += 4) {
    const uint8_t* p0 = pixels + i * 4;
    const uint8_t* p1 = i + 1 < n ? p0 + 4 : p0;
    const int32_t l0 = Luma256(p0), l1 = Luma256(p1);
    // Colour differences of the pair summed, in 256ths; the factors halve them.
    const int64_t db = int64_t{p0[0]} * 256 - l0 + int64_t{p1[0]} * 256 - l1;
    const int64_t dr = int64_t{p0[2]} * 256 - l0 + int64_t{p1[2]} * 256 - l1;
    // Dividing instead of shifting cuts negative differences towards zero as well. For a grey pair
    // the summed difference is at most 510, which the division turns into 0, so the chroma sample
    // is exactly 128.
    out[0] = SampleWord(static_cast<int32_t>(db * 16023 / (int64_t{1} << 24)) + 128, p0[3]);
    out[1] = SampleWord((l0 * 219 >> 16) + 16, p0[3]);
    out[2] = SampleWord(static_cast<int32_t>(dr * 20206 / (int64_t{1} << 24)) + 128, p1[3]);
    out[3] = SampleWord((l1 * 219 >> 16) + 16, p1[3]);
  }
}

size_t CodeByteRuns(uint16_t* out, const uint8_t* bytes, size_t n, ptrdiff_t stride) {
  uint16_t* w = out;
  uint16_t* count_word = nullptr;
  unsigned literal = 0;  // bytes in the open stretch
  auto at = [&](size_t i) { return bytes[static_cast<ptrdiff_t>(i) * stride]; };
  size_t i = 0;
  while (i < n) {
    const uint8_t v = at(i);
    size_t run = 1;
    while (i + run < n && at(i + run) == v) ++run;
    i += run;
    // A run of 600 becomes 252, 252 and 96. A run of 256 leaves 4 after the first cut, and those
    // go out as literal bytes.
    while (run > 255) {
      *w++ = static_cast<uint16_t>(252u << 8 | v);
      run -= 252;
      literal = 0;
    }
    if (run > 4) {
      *w++ = static_cast<uint16_t>(run << 8 | v);
      // Closes the open stretch, so that later literal bytes start a new count word after this run
      // instead of joining the stretch before it.
      literal = 0;
      continue;
    }
    for (; run > 0; --run) {
      if (literal == 255) literal = 0;
      // The count word is reserved before its bytes and rewritten after each one, so it is right
      // wherever the stretch ends. Bytes 1, 2, 3 give the words 3, 0x0201, 0x0003.
      if (literal == 0) count_word = w++;
      if (literal % 2 == 0)
        *w++ = v;
      else
        w[-1] = static_cast<uint16_t>(w[-1] | v << 8);
      *count_word = static_cast<uint16_t>(++literal);
    }
  }
  return static_cast<size_t>(w - out);
}

void QuantiseBytes(uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (b >= 64) continue;
    // The higher band is tested first: 50 becomes 64, 20 becomes 16 and 10 stays.
    if (b > 39)
      bytes[i] = 64;
    else if (b > 15)
      bytes[i] = 16;
  }
}
