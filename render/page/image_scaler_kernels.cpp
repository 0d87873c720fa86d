/*
 * Supplies the inner loops of the scaler in plain, SSE2 and AVX2 forms that give the same bytes.
 * Start, accumulate and complete weigh source rows into 16-bit sums and reduce these to high
 * bytes; filter then applies a four-tap window per output pixel. Each vector loop hands its
 * remainder to a narrower form. The set in use is one shared object, chosen from the processor's
 * abilities on first use and replaceable afterwards.
 */
#include "render/page/image_scaler_kernels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PV_SCALER_X86 1
#if defined(__i386__)
// A 32-bit caller may hand over a stack aligned to 4 bytes only.
#define PV_TARGET(t) __attribute__((target(t), force_align_arg_pointer))
#else
// Lets a single function use an instruction set the rest of the program is not built for, so such
// a function may run only after the processor has been checked.
#define PV_TARGET(t) __attribute__((target(t)))
#endif
// Windows does not keep the stack aligned for 32-byte spills.
#if !defined(_WIN32)
#define PV_SCALER_AVX2 1
#endif
#endif

namespace {

// A weight of 256 gives at most 255 * 256 = 65280, which still fits 16 bits.
void StartPlain(uint16_t* a, const uint8_t* b, int n, uint16_t w) {
  for (int i = 0; i < n; ++i) a[i] = uint16_t(b[i] * w);
}

// The sum stays within 16 bits as long as the weights of one output row add up to no more than
// 256.
void AccumulatePlain(uint16_t* a, const uint8_t* b, int n, uint16_t w) {
  for (int i = 0; i < n; ++i) a[i] = uint16_t(a[i] + b[i] * w);
}

// Leaves the sums unchanged and rounds down: a sum of 17000 plus byte 200 at weight 86 is 34200,
// which gives 133. A null row or zero weight takes the high bytes alone.
void CompletePlain(uint8_t* h, const uint16_t* a, const uint8_t* b, int n, uint16_t w) {
  if (!b || w == 0) {
    for (int i = 0; i < n; ++i) h[i] = uint8_t(a[i] >> 8);
    return;
  }
  for (int i = 0; i < n; ++i) h[i] = uint8_t(uint16_t(a[i] + b[i] * w) >> 8);
}

#if PV_SCALER_X86

PV_TARGET("sse2") void StartSse2(uint16_t* a, const uint8_t* b, int n, uint16_t w) {
  const __m128i zero = _mm_setzero_si128(), weight = _mm_set1_epi16(short(w));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    // Interleaving with zero widens the bytes to 16 bits, and the low half of each product equals
    // the plain loop's cast. Loads and stores are unaligned because a span may start at any pixel.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), weight));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i + 8), _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), weight));
  }
  StartPlain(a + i, b + i, n - i, w);
}

PV_TARGET("sse2") void AccumulateSse2(uint16_t* a, const uint8_t* b, int n, uint16_t w) {
  const __m128i zero = _mm_setzero_si128(), weight = _mm_set1_epi16(short(w));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i* p = reinterpret_cast<__m128i*>(a + i);
    _mm_storeu_si128(p, _mm_add_epi16(_mm_loadu_si128(p), _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), weight)));
    _mm_storeu_si128(p + 1, _mm_add_epi16(_mm_loadu_si128(p + 1), _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), weight)));
  }
  AccumulatePlain(a + i, b + i, n - i, w);
}

PV_TARGET("sse2") void CompleteSse2(uint8_t* h, const uint16_t* a, const uint8_t* b, int n, uint16_t w) {
  const __m128i zero = _mm_setzero_si128(), weight = _mm_set1_epi16(short(w));
  const bool add = b && w != 0;
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i* p = reinterpret_cast<const __m128i*>(a + i);
    __m128i lo = _mm_loadu_si128(p), hi = _mm_loadu_si128(p + 1);
    if (add) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), weight));
      hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), weight));
    }
    // After the shift each lane is at most 255, so the saturating pack changes nothing.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + i),
                     _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
  // The remainder gets a null row when nothing is to be added, as b may itself be null.
  CompletePlain(h + i, a + i, add ? b + i : nullptr, n - i, w);
}

// One output pixel's weighed window: lanes 0-3 hold the sums of taps 0 and 2,
// lanes 4-7 those of taps 1 and 3.
PV_TARGET("sse2") inline __m128i WeighedWindow(const uint8_t* high, const uint16_t* base,
                                               const ScalerTapPair* pairs, int i) {
  const __m128i zero = _mm_setzero_si128();
  // Reads four whole pixels from the base, so the high row needs three readable pixels after the
  // last one.
  const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high + size_t(base[i]) * 4));
  const ScalerTapPair& pair = pairs[i >> 1];
  // An aligned load: the tap pairs must lie on 16-byte boundaries here, and on 32-byte ones for
  // the AVX2 form.
  const __m128i w01 = _mm_load_si128(reinterpret_cast<const __m128i*>(pair.w[i & 1]));
  const __m128i w23 = _mm_load_si128(reinterpret_cast<const __m128i*>(pair.w[2 + (i & 1)]));
  return _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), w01),
                       _mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), w23));
}

PV_TARGET("sse2") void StorePixel(uint8_t* out, __m128i s) {
  // Folds the upper half onto the lower, which joins taps 0 and 2 with taps 1 and 3, then keeps
  // the high byte of each channel.
  s = _mm_srli_epi16(_mm_add_epi16(s, _mm_srli_si128(s, 8)), 8);
  const int pixel = _mm_cvtsi128_si32(_mm_packus_epi16(s, s));
  std::memcpy(out, &pixel, 4);
}

// Two pixels per step share the fold, the pack and the store.
PV_TARGET("sse2") void FilterSse2(const uint8_t* high, const uint16_t* base, const ScalerTapPair* pairs,
                                  int count, uint8_t* out, int step) {
  // Tap pairs are picked by i >> 1 and i & 1, so the caller must pass base and pairs that start at
  // an even pixel of the plan.
  int i = 0;
  for (; i + 1 < count; i += 2, out += 2 * step) {
    const __m128i a = WeighedWindow(high, base, pairs, i), b = WeighedWindow(high, base, pairs, i + 1);
    __m128i s = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    // Only the low 8 bytes, the two finished pixels, are used; the second operand just fills the
    // register.
    s = _mm_packus_epi16(_mm_srli_epi16(s, 8), s);
    const int first = _mm_cvtsi128_si32(s), second = _mm_cvtsi128_si32(_mm_srli_si128(s, 4));
    // With a step of 3 each store spills one byte into the next pixel, so the first must be
    // written before the second, and the output needs a spare byte after its last pixel.
    std::memcpy(out, &first, 4);
    std::memcpy(out + step, &second, 4);
  }
  if (i < count) StorePixel(out, WeighedWindow(high, base, pairs, i));
}

#if PV_SCALER_AVX2
PV_TARGET("avx2") void StartAvx2(uint16_t* a, const uint8_t* b, int n, uint16_t w) {
  const __m256i weight = _mm256_set1_epi16(short(w));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    // This widening keeps the 16 values in order across both halves, so no permute is needed
    // before the store.
    const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + i), _mm256_mullo_epi16(v, weight));
  }
  StartPlain(a + i, b + i, n - i, w);
}

PV_TARGET("avx2") void AccumulateAvx2(uint16_t* a, const uint8_t* b, int n, uint16_t w) {
  const __m256i weight = _mm256_set1_epi16(short(w));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    __m256i* p = reinterpret_cast<__m256i*>(a + i);
    _mm256_storeu_si256(p, _mm256_add_epi16(_mm256_loadu_si256(p), _mm256_mullo_epi16(v, weight)));
  }
  AccumulatePlain(a + i, b + i, n - i, w);
}

PV_TARGET("avx2") void CompleteAvx2(uint8_t* h, const uint16_t* a, const uint8_t* b, int n, uint16_t w) {
  const __m256i weight = _mm256_set1_epi16(short(w));
  const bool add = b && w != 0;
  int i = 0;
  // Up to 31 values remain after this loop; the SSE2 form takes 16 of them if it can and the plain
  // loop the rest.
  for (; i + 32 <= n; i += 32) {
    const __m256i* p = reinterpret_cast<const __m256i*>(a + i);
    __m256i lo = _mm256_loadu_si256(p), hi = _mm256_loadu_si256(p + 1);
    if (add) {
      const __m128i* v = reinterpret_cast<const __m128i*>(b + i);
      lo = _mm256_add_epi16(lo, _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(v)), weight));
      hi = _mm256_add_epi16(hi, _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(v + 1)), weight));
    }
    // The pack works per 128-bit half; the permute puts the quarters back in order.
    const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
    // The pack leaves the quarters as lo 0, hi 0, lo 1, hi 1; 0xD8 picks quarters 0, 2, 1, 3,
    // which restores lo before hi.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(h + i), _mm256_permute4x64_epi64(packed, 0xD8));
  }
  CompleteSse2(h + i, a + i, add ? b + i : nullptr, n - i, w);
}

// Pixels i and i + 1 in the two halves.
PV_TARGET("avx2") inline __m256i WeighedWindows(const uint8_t* high, const uint16_t* base,
                                                const ScalerTapPair* pairs, int i) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i px = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high + size_t(base[i]) * 4))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high + size_t(base[i + 1]) * 4)), 1);
  const ScalerTapPair& pair = pairs[i >> 1];
  // One 32-byte load covers w[0] and w[1], the weights of pixels i and i + 1, and so relies on
  // their lying side by side. An odd i would pair the wrong weights.
  const __m256i w01 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pair.w[0]));
  const __m256i w23 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pair.w[2]));
  return _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(px, zero), w01),
                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(px, zero), w23));
}

// Four pixels per step; i is even, so each pair of pixels shares one tap pair.
PV_TARGET("avx2") void FilterAvx2(const uint8_t* high, const uint16_t* base, const ScalerTapPair* pairs,
                                  int count, uint8_t* out, int step) {
  // After the pack the lower half holds pixels i and i + 2 and the upper half i + 1 and i + 3;
  // taking words 0, 4, 1, 5 puts them in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  // For 3-byte output, drops each pixel's fourth byte and closes the gaps.
  const __m128i compact = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int i = 0;
  for (; i + 3 < count; i += 4, out += 4 * step) {
    const __m256i a = WeighedWindows(high, base, pairs, i), b = WeighedWindows(high, base, pairs, i + 2);
    // Halves: [i, i + 2] and [i + 1, i + 3].
    __m256i s = _mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
    s = _mm256_srli_epi16(s, 8);
    s = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(s, s), order);
    __m128i pixels = _mm256_castsi256_si128(s);
    if (step == 3) pixels = _mm_shuffle_epi8(pixels, compact);
    // Stores 16 bytes even when only 12 are pixels; the next step overwrites the other 4, and
    // after the last step the output must have room for them.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pixels);
  }
  // The high row is passed whole because bases count from its start, while i is a multiple of 4,
  // so pairs + i / 2 stays in step.
  FilterSse2(high, base + i, pairs + i / 2, count - i, out, step);
}

#endif  // PV_SCALER_AVX2

#endif  // PV_SCALER_X86

// Without a filter the column pass falls back to its own loop over the table entries.
const ScalerKernels kPlain = {StartPlain, AccumulatePlain, CompletePlain, nullptr};

// Ordered from the plain set to the widest, as Current takes the last. A vector set is listed only
// if the processor supports it, since running it elsewhere would fault.
std::vector<ScalerKernels> Available() {
  std::vector<ScalerKernels> all = {kPlain};
#if PV_SCALER_X86
  // Fills in the data the support checks read, in case a static initialiser gets here before the
  // runtime has done so.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) all.push_back({StartSse2, AccumulateSse2, CompleteSse2, FilterSse2});
#if PV_SCALER_AVX2
  if (__builtin_cpu_supports("avx2")) all.push_back({StartAvx2, AccumulateAvx2, CompleteAvx2, FilterAvx2});
#endif
#endif
  return all;
}

ScalerKernels& Current() {
  // Chosen once, on the first call; later calls return the same object.
  static ScalerKernels kernels = Available().back();
  return kernels;
}

}  // namespace

const ScalerKernels& GetScalerKernels() { return Current(); }

std::vector<ScalerKernels> AvailableScalerKernels() { return Available(); }

// Overwrites the shared set without a lock, so no other thread may be scaling meanwhile.
// References from GetScalerKernels see the new set at once.
void UseScalerKernels(const ScalerKernels& kernels) { Current() = kernels; }
