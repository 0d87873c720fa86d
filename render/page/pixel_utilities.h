// Pixel helpers: un-premultiplying, pattern fills, word and column copies,
// 4:2:2 packing with alpha dithering, byte-run coding and quantising.
#pragma once
#include <cstddef>
#include <cstdint>

// For 4-byte pixels whose fourth byte a is neither 0 nor 255: b := b * 255 / a
// for the first three bytes.
void UnpremultiplyPixels(uint8_t* pixels, size_t n);
// Writes n 3-byte pixels from a pattern of `count` entries `step` bytes apart;
// at the end it starts again, or with `mirror` runs back from the entry before the end.
void FillPatternPixels(uint8_t* out, size_t n, const uint8_t* pattern, int count, int step, bool mirror);
// The largest r with r * r <= value.
uint32_t IntegerSquareRoot(uint32_t value);

// For 4-byte pixels with fourth byte a of 1-254: each of the first three bytes
// c becomes 255 when c > a, else c * 256 / (a + 1).
void UnpremultiplyPixelsClamped(uint8_t* pixels, size_t n);

// Copies n pairs of 16-bit words; with `high_bytes`, the high byte of each
// pair's second word is also collected there (n bytes).
void CopyWordPairs(uint16_t* out, const uint16_t* in, size_t n, uint8_t* high_bytes);
// Copies n pairs of 32-bit values down a column: after each pair the source
// steps back `row_values` values (one row up a bottom-up picture).
void CopyColumnPairs(uint32_t* out, const uint32_t* in, size_t n, size_t row_values);

// Error diffusion of n bytes `stride` apart to multiples of 17 (16 levels);
// `frame` seeds the carried error so the pattern moves from frame to frame.
// 0, 255 and multiples of 17 are kept.
void DitherTo16Levels(uint8_t* bytes, size_t n, ptrdiff_t stride, uint32_t frame);

// 4:2:2 words of n B, G, R, A pixels, four per pair: Cb, Y0, Cr, Y1. Each word
// holds its 8-bit sample in the high byte and the top four bits of its pixel's
// alpha (Cb the first pixel's, Cr the second's) in the low bits. An odd last
// pixel pairs with itself. With `dither` the alphas are first dithered to 16
// levels in place. `out` holds (n + 1) / 2 * 4 words.
void PackLumaChroma(uint16_t* out, uint8_t* pixels, size_t n, bool dither, uint32_t frame);

// Codes n bytes `stride` apart as 16-bit words. A run of 5-255 equal bytes is
// one word, count in the high byte and value in the low byte (longer runs are
// cut into runs of 252). Other bytes go in stretches of at most 255: a word
// holding the count (high byte 0), then the bytes two to a word, low byte
// first, the last word padded with 0. Returns the words written.
size_t CodeByteRuns(uint16_t* out, const uint8_t* bytes, size_t n, ptrdiff_t stride);
// Words CodeByteRuns may write for n bytes.
constexpr size_t ByteRunCapacity(size_t n) { return n + 1; }

// Bytes below 64: above 39 become 64, above 15 become 16; the rest stay.
void QuantiseBytes(uint8_t* bytes, size_t n);
