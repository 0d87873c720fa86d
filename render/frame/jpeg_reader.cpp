// JPEG through libjpeg, one scan line per row, decoded straight into the row
// buffer. The library reports errors by jumping out of its error exit; every
// library call is made from a small wrapper that holds the jump point, so no
// jump ever crosses a C++ frame.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

extern "C" {
#include <jpeglib.h>
}

#if !defined(JCS_EXTENSIONS) || !defined(LIBJPEG_TURBO_VERSION_NUMBER)
#error "the JPEG reader needs libjpeg-turbo (four-byte pixels, skipping scan lines)"
#endif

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

bool JpegSkipLine(JpegSession& s) {
  if (setjmp(s.jump)) return false;
  return jpeg_skip_scanlines(&s.info, 1) == 1;
}

bool JpegFinish(JpegSession& s) {
  if (setjmp(s.jump)) return false;
  return jpeg_finish_decompress(&s.info) != 0;
}

// Asks the library for R, G, B, X bytes: each pixel then lands in the row
// buffer as one little-endian value, R | G<<8 | B<<16 | 0xff<<24.
bool AskForFourByteRows(jpeg_decompress_struct& info) {
  if (info.out_color_space != JCS_RGB && info.out_color_space != JCS_GRAYSCALE) return false;
  info.out_color_space = JCS_EXT_RGBX;
  return true;
}

// The X byte of the library's pixels becomes transparency 0 (opaque).
void MakeOpaque(uint32_t* row, int32_t n) {
  for (int32_t x = 0; x < n; ++x) row[x] &= 0x00ffffffu;
}

// Scan lines the library decodes together.
int LinesPerImcuRow(const jpeg_decompress_struct& info) {
#if JPEG_LIB_VERSION >= 70
  return info.min_DCT_v_scaled_size * info.max_v_samp_factor;
#else
  return info.min_DCT_scaled_size * info.max_v_samp_factor;
#endif
}

// The library stores lines that start on a 16-byte boundary past the cache,
// and the row is read again at once: one value in front keeps it off that
// boundary (and in the cache).
constexpr int32_t kRowLead = 1;

class CJpegRowSource : public CRowSource {
 public:
  CJpegRowSource(JpegSession& session, int32_t rows, int32_t columns)
      : CRowSource(rows, columns, nullptr, kRowLead), session_(session), rows_left_(rows),
        lines_per_imcu_row_(LinesPerImcuRow(session.info)) {}
  int32_t NextRowIndex() override { return next_row_ < rows_ ? next_row_++ : -1; }
  int ReadRow() override { return NextLine(false); }
  // The library passes over a line without converting its colours, but only
  // reliably once its group of lines is decoded: skipping every line of a
  // group that was never read loses that group's data. The first line of a
  // group is therefore always read.
  int DiscardRow() override { return NextLine(true); }
  bool Failed() const { return failed_; }

 private:
  int NextLine(bool discard) {
    if (g_ImportEndMark != 0 || failed_) return 0;
    if (rows_left_ <= 0) {
      g_ImportEndMark = 1;
      return 0;
    }
    const int32_t line = rows_ - rows_left_--;
    const int32_t group = lines_per_imcu_row_ > 0 ? line / lines_per_imcu_row_ : -1;
    const bool skip = discard && group >= 0 && group == decoded_group_;
    bool ok = skip ? JpegSkipLine(session_)
                   : JpegReadLine(session_, reinterpret_cast<JSAMPROW>(row_));
    if (!ok) {
      failed_ = true;
      g_ImportEndMark = -1;
      return 0;
    }
    if (skip) return 1;
    decoded_group_ = group;
    if (!discard) MakeOpaque(row_, columns_);
    return 1;
  }

  JpegSession& session_;
  int32_t rows_left_;
  const int32_t lines_per_imcu_row_;
  int32_t decoded_group_ = -1;
  bool failed_ = false;
};

int Decode(JpegSession& s, ImportTarget& target, int fit_mode) {
  if (!JpegReadHeader(s)) return 2;
  const bool colour = AskForFourByteRows(s.info);  // not for CMYK and the like
  if (!JpegStart(s)) return 2;
  if (!colour || s.info.output_components != 4) return 3;
  const int32_t rows = static_cast<int32_t>(s.info.output_height);
  const int32_t columns = static_cast<int32_t>(s.info.output_width);
  CJpegRowSource source(s, rows, columns);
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
