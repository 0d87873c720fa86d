// JPEG fixtures encoded with libjpeg, and libjpeg's own decode to compare
// against. Header-only: include it only where the JPEG library is linked.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace fixtures {

// Samples row by row, `components` bytes per pixel (1 grey, 3 RGB, 4 CMYK).
inline std::vector<uint8_t> EncodeJpeg(int width, int height, int components,
                                       const std::vector<uint8_t>& samples, int quality = 90,
                                       bool progressive = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager must be in place before the create call, which can already report errors.
  // The standard one exits the process on a fatal error, so no failure is returned to the caller.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and zero size, libjpeg allocates the output and grows it as needed. The
  // caller owns that memory, hence the free below.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  // The defaults are derived from in_color_space, so it must be set first; quality and progression
  // then adjust those defaults.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // Rows are packed without padding: at width 10 with 3 components, row 2 starts at byte 60. The
    // cast is needed because JSAMPROW is not const, though the encoder only reads the samples.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() +
                                        static_cast<size_t>(c.next_scanline) * width * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // The pointer and size are final only after jpeg_finish_compress has flushed the last bytes.
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

struct DecodedJpeg {
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> samples;
};

inline DecodedJpeg DecodeJpegReference(const std::vector<uint8_t>& bytes) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  // The source reads straight from this memory without copying it, so bytes must stay unchanged
  // until decoding ends.
  jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  DecodedJpeg out;
  // The output dimensions and component count are settled by jpeg_start_decompress, so the buffer
  // can be sized only after it.
  out.width = static_cast<int>(d.output_width);
  out.height = static_cast<int>(d.output_height);
  out.components = d.output_components;
  out.samples.resize(static_cast<size_t>(out.width) * out.height * out.components);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.samples.data() +
                   static_cast<size_t>(d.output_scanline) * out.width * out.components;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

// A smooth test picture with some detail.
inline std::vector<uint8_t> JpegTestSamples(int width, int height, int components) {
  std::vector<uint8_t> s;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c)
        s.push_back(static_cast<uint8_t>((x * 255 / (width > 1 ? width - 1 : 1)) * (c + 1) / 3 +
                                         ((x / 8 + y / 8) % 2) * 40 + y * (2 - c % 3)));
  return s;
}

}  // namespace fixtures
