/*
 * Copies single rows into a frame, with streaming SSE2 stores for rows of 256 bytes or more and a
 * plain memcpy otherwise. Streaming stores are weakly ordered, so a run of CopyFrameRow calls
 * needs one FinishFrameRowCopies after it, before another thread may read the rows.
 */
#include "render/frame/frame_row_copy.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CopyFrameRow(uint8_t* destination, const uint8_t* source, size_t bytes) {
#if defined(__SSE2__)
  // Short rows are not worth the fence; the head up to a 16-byte boundary and
  // the tail are copied plainly.
  if (bytes >= 256) {
    // Streaming stores need a 16-byte aligned destination: an address ending in 5 gives a head of
    // 11, an aligned one 0. The source may stay unaligned, hence the loadu reads.
    const size_t head = (16 - (reinterpret_cast<uintptr_t>(destination) & 15)) & 15;
    std::memcpy(destination, source, head);
    destination += head;
    source += head;
    bytes -= head;
    for (; bytes >= 64; bytes -= 64, destination += 64, source += 64) {
      const __m128i* s = reinterpret_cast<const __m128i*>(source);
      __m128i* d = reinterpret_cast<__m128i*>(destination);
      const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1), c = _mm_loadu_si128(s + 2),
                    e = _mm_loadu_si128(s + 3);
      _mm_stream_si128(d, a);
      _mm_stream_si128(d + 1, b);
      _mm_stream_si128(d + 2, c);
      _mm_stream_si128(d + 3, e);
    }
    for (; bytes >= 16; bytes -= 16, destination += 16, source += 16)
      _mm_stream_si128(reinterpret_cast<__m128i*>(destination), _mm_loadu_si128(reinterpret_cast<const __m128i*>(source)));
  }
#endif
  std::memcpy(destination, source, bytes);
}

void FinishFrameRowCopies() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}
