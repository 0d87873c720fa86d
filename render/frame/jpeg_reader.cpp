// JPEG through libjpeg, one scan line per row. The library reports errors by
// jumping out of its error exit; every library call is made from a small
// wrapper that holds the jump point, so no jump ever crosses a C++ frame.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

extern "C" {
#include <jpeglib.h>
}

#include "render/frame/picture_import.h"
#include "render/frame/picture_placement.h"
#include "render/frame/picture_readers.h"
#include "render/frame/row_source.h"

namespace {

// Whole-image buffers (progressive pictures) beyond this are refused by the library.
constexpr long kMaxBufferedImageBytes = 256L * 1024 * 1024;

struct JpegSession {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  jpeg_source_mgr source;
  std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  info->err->format_message(info, message);  // formatted and dropped
  std::longjmp(static_cast<JpegSession*>(info->client_data)->jump, 1);
}

void JpegSilentMessage(j_common_ptr) {}

// The library reads through the import's 4096-byte buffer.
void SourceInit(j_decompress_ptr) {}
void SourceTerm(j_decompress_ptr) {}

boolean SourceFill(j_decompress_ptr info) {
  static const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
  if (RefillImportBuffer()) {
    info->src->next_input_byte = g_ImportBuffer;
    info->src->bytes_in_buffer = static_cast<size_t>(g_ImportBufferCount);
    g_ImportBufferPos = g_ImportBufferCount;
  } else {  // the end mark is set; the library sees the image end here
    info->src->next_input_byte = kEndOfImage;
    info->src->bytes_in_buffer = sizeof kEndOfImage;
  }
  return TRUE;
}

void SourceSkip(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  while (static_cast<size_t>(count) > info->src->bytes_in_buffer) {
    count -= static_cast<long>(info->src->bytes_in_buffer);
    SourceFill(info);
    if (g_ImportEndMark != 0) return;
  }
  info->src->next_input_byte += count;
  info->src->bytes_in_buffer -= static_cast<size_t>(count);
}

bool JpegCreate(JpegSession& s) {
  if (setjmp(s.jump)) return false;
  jpeg_create_decompress(&s.info);
  return true;
}

bool JpegReadHeader(JpegSession& s) {
  if (setjmp(s.jump)) return false;
  return jpeg_read_header(&s.info, TRUE) == JPEG_HEADER_OK;
}

bool JpegStart(JpegSession& s) {
  if (setjmp(s.jump)) return false;
  return jpeg_start_decompress(&s.info) != 0;
}

bool JpegReadLine(JpegSession& s, JSAMPROW line) {
  if (setjmp(s.jump)) return false;
  return jpeg_read_scanlines(&s.info, &line, 1) == 1;
}

bool JpegFinish(JpegSession& s) {
  if (setjmp(s.jump)) return false;
  return jpeg_finish_decompress(&s.info) != 0;
}

void ExpandRgbRow(const uint8_t* in, uint32_t* out, int32_t n) {
  for (int32_t x = 0; x < n; ++x, in += 3)
    out[x] = uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16;
}

void ExpandGreyRow(const uint8_t* in, uint32_t* out, int32_t n) {
  for (int32_t x = 0; x < n; ++x) out[x] = uint32_t{in[x]} * 0x10101u;
}

class CJpegRowSource : public CRowSource {
 public:
  CJpegRowSource(JpegSession& session, int32_t rows, int32_t columns, int components)
      : CRowSource(rows, columns, nullptr), session_(session), components_(components),
        rows_left_(rows) {
    scanline_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(columns) * components]);
    if (!scanline_) row_buffer_.reset();
  }
  int32_t NextRowIndex() override { return next_row_ < rows_ ? next_row_++ : -1; }
  int ReadRow() override {
    if (g_ImportEndMark != 0 || failed_) return 0;
    if (rows_left_ <= 0) {
      g_ImportEndMark = 1;
      return 0;
    }
    --rows_left_;
    if (!JpegReadLine(session_, scanline_.get())) {
      failed_ = true;
      g_ImportEndMark = -1;
      return 0;
    }
    if (components_ == 3)
      ExpandRgbRow(scanline_.get(), row_buffer_.get(), columns_);
    else
      ExpandGreyRow(scanline_.get(), row_buffer_.get(), columns_);
    return 1;
  }
  bool Failed() const { return failed_; }

 private:
  JpegSession& session_;
  int components_;
  int32_t rows_left_;
  bool failed_ = false;
  std::unique_ptr<uint8_t[]> scanline_;
};

int Decode(JpegSession& s, ImportTarget& target, int fit_mode) {
  if (!JpegReadHeader(s) || !JpegStart(s)) return 2;
  const int components = s.info.output_components;
  if (components != 1 && components != 3) return 3;  // CMYK and the like
  const int32_t rows = static_cast<int32_t>(s.info.output_height);
  const int32_t columns = static_cast<int32_t>(s.info.output_width);
  CJpegRowSource source(s, rows, columns, components);
  if (!source.IsValid()) return 3;
  int result = PlaceIntoTarget(target, source, rows, columns, 0xff000000u, fit_mode);
  if (!source.Failed() && s.info.output_scanline == s.info.output_height && !JpegFinish(s) &&
      result == 0)
    result = 2;
  return result;
}

}  // namespace

int ReadJpegStream(ImportTarget& target, int fit_mode) {
  std::unique_ptr<JpegSession> s(new (std::nothrow) JpegSession());
  if (!s) return 3;
  s->info.err = jpeg_std_error(&s->error);
  s->error.error_exit = JpegErrorExit;
  s->error.output_message = JpegSilentMessage;
  s->info.client_data = s.get();
  if (!JpegCreate(*s)) return 2;
  s->info.mem->max_memory_to_use = kMaxBufferedImageBytes;
  s->source.init_source = SourceInit;
  s->source.fill_input_buffer = SourceFill;
  s->source.skip_input_data = SourceSkip;
  s->source.resync_to_restart = jpeg_resync_to_restart;
  s->source.term_source = SourceTerm;
  s->source.next_input_byte = nullptr;
  s->source.bytes_in_buffer = 0;
  s->info.src = &s->source;
  int result = Decode(*s, target, fit_mode);
  jpeg_destroy_decompress(&s->info);
  return result;
}

int ReadJpegFile(const char* path, ImportTarget& target, int fit_mode) {
  const char* dot = path ? std::strrchr(path, '.') : nullptr;
  const char* ext = dot ? dot + 1 : "JPG";
  return ReadImportFile(path, ext, target, fit_mode, ReadJpegStream);
}
