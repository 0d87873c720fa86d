/*
 * Keeps one picture behind the page in a DIB and works out which of its rows belongs to a screen
 * line. Allocate has to run first, since a load hands its pixel buffer to the picture reader. The
 * load stores the placed size and key colour it gets back, and placing then turns the fit mode
 * into offsets or into repeats of the picture. Drawing reads those values together with the hidden
 * and suspended flags.
 */
#include "render/frame/background_image.h"

#include <cstring>
#include <new>

#include "platform/process_exit.h"
#include "render/frame/exported_structs.h"
#include "render/frame/interface_state.h"
#include "render/frame/picture_import.h"
#include "render/page/message_funnel.h"
#include "render/page/prompt_table.h"
#include "render/page/row_flag_table.h"
#include "render/page/text_copy.h"

CBackgroundImage::~CBackgroundImage() { delete[] block_; }

void CBackgroundImage::Allocate(const FrameBufferInfo& info) {
  SetSize(info.rows, info.columns);
  // Rows are padded to a multiple of 4 bytes: 5 columns at 24 bits give (120 + 31) / 8 = 18, cut
  // to 16, for 15 bytes of pixels.
  stride_ = static_cast<int32_t>(((static_cast<int64_t>(info.columns) * info.bits_per_pixel + 31) / 8) & ~3LL);
  uint64_t pixel_bytes = static_cast<uint64_t>(stride_) * static_cast<uint64_t>(info.rows > 0 ? info.rows : 0);
  // A block kept from a smaller frame is replaced, never written past.
  if (!block_ || block_bytes_ < pixel_bytes + 40) {
    delete[] block_;
    // Cleared before the new allocation, so a failure leaves no pointer into the freed block.
    dib_ = pixels_ = nullptr;
    block_bytes_ = 0;
    block_ = new (std::nothrow) uint8_t[pixel_bytes + 40];
    dib_ = block_;
    if (!dib_) {
      ShowMessage("FatalError\n\nUnable to allocate memory\nfor the Background Image", 0);
      pf::FatalExit(kFatalExitCode);
      return;
    }
    block_bytes_ = pixel_bytes + 40;
    pixels_ = dib_ + 40;
  }
  WriteDibHeader(dib_, info.columns, info.rows, static_cast<uint16_t>(info.bits_per_pixel));
  std::memset(pixels_, 0, pixel_bytes);
}

void CBackgroundImage::GetInfo(FrameBufferInfo* info) {
  CFrameBuffer::GetInfo(info);
  info->bits_per_pixel = dib_ ? reinterpret_cast<const BitmapInfoHeader*>(dib_)->bit_count : 24;
  info->allocated_rows = rows_;
}

int CBackgroundImage::IsLineOutside(int line) const {
  return hidden_ || suspended_ || line < 0 || line >= placed_rows_ || line >= rows_ || !pixels_ ? 1 : 0;
}

const uint8_t* CBackgroundImage::GetRowForLine(int line, int* count, int* left_fill, uint32_t* fill_colour) const {
  *count = placed_columns_;
  *left_fill = x_offset_;
  *fill_colour = key_color_;
  line -= y_offset_;
  if (IsLineOutside(line)) {
    *left_fill = columns_;
    *count = 0;
    return nullptr;
  }
  return LogicalRow(line);
}

// Bits 3 to 5 of the mode place the picture horizontally, bits 0 to 2 vertically. Where the
// picture leaves no free space, the offset in that direction is 0 whatever the mode.
void CBackgroundImage::Place(int mode) {
  int free_columns = columns_ - placed_columns_;
  int horizontal = free_columns > 0 ? (mode & 0x38) : 0x38;
  switch (horizontal) {
    case 0x00: x_offset_ = free_columns >> 1; break;
    case 0x10: x_offset_ = free_columns; break;
    case 0x20:
      // Columns are tiled first, over the placed rows only; TileRows then repeats rows that are
      // already full width.
      TileColumns(placed_columns_, placed_rows_);
      placed_columns_ = columns_;
      x_offset_ = 0;
      break;
    default: x_offset_ = 0; break;
  }
  int free_rows = rows_ - placed_rows_;
  int vertical = free_rows > 0 ? (mode & 7) : 7;
  switch (vertical) {
    case 0: y_offset_ = free_rows >> 1; break;
    case 2: y_offset_ = free_rows; break;
    case 4:
      TileRows(placed_rows_);
      placed_rows_ = rows_;
      y_offset_ = 0;
      break;
    default: y_offset_ = 0; break;
  }
}

void CBackgroundImage::TileColumns(int placed_columns, int row_count) {
  if (!pixels_) return;
  // The period is placed columns - 1; a one-column picture repeats that column.
  int period = placed_columns - 1 > 0 ? placed_columns - 1 : 1;
  // Pixels are taken as 4 bytes. Five placed columns give a period of 16 bytes, so a copy of the
  // first column replaces the fifth; in a 10-column row the copies start at bytes 16 and 32, the
  // last cut to 8.
  int64_t w = static_cast<int64_t>(period) * 4;
  int64_t row_bytes = static_cast<int64_t>(columns_) * 4;
  if (row_bytes > stride_) row_bytes = stride_;
  if (row_count > rows_) row_count = rows_;
  for (int r = 0; r < row_count; ++r) {
    uint8_t* row = LogicalRow(r);
    for (int64_t at = w; at < row_bytes; at += w) {
      int64_t n = row_bytes - at < w ? row_bytes - at : w;
      std::memmove(row + at, row, static_cast<size_t>(n));
    }
  }
}

void CBackgroundImage::TileRows(int placed_rows) {
  if (!pixels_ || placed_rows <= 0) return;
  if (placed_rows > rows_) placed_rows = rows_;
  // Rows are bottom-up in memory, so copy one logical row at a time.
  for (int r = placed_rows; r < rows_; ++r) std::memcpy(LogicalRow(r), LogicalRow(r - placed_rows), stride_);
}

void ReportBackgroundImageResult(int result, const char* path) {
  g_RowFlagTable.MarkAllRedraw();
  if (result != 0) {
    char text[512];
    const char* what = result == 3 ? "Can't scale background image\n" : "Can not read background image\n";
    std::strcpy(text, what);
    if (path) std::strncat(text, path, 260);
    CallUI(kUiFileError, 0, text);
    if (result != 3) return;
  }
  g_BackgroundImage.Show();
}

void ClearBackgroundImage() {
  ReportBackgroundImageResult(0, nullptr);
  GetPromptText(36)[0] = '\0';
  // The report above shows the picture, so hiding it has to come last.
  g_BackgroundImage.Hide();
}

void BackgroundRequestHook() {}

void LoadBackgroundImage(const char* path, int quiet, int fit_mode, int suspend) {
  if (!path || path[0] == '\0') return;
  char local[kPathChars];
  if (!CopyTextTerminated(local, path, sizeof local)) return;
  g_BackgroundImage.SetSuspended(suspend);
  ImportTarget target;
  // Null until Allocate has succeeded; the load then ends with result 2 and no file is read.
  target.pixels = g_BackgroundImage.GetBits();
  FrameBufferInfo info{};
  g_BackgroundImage.GetInfo(&info);
  target.info = {info.columns, info.rows, info.bits_per_pixel, info.allocated_rows};
  int result = target.pixels ? ReadPictureFile(local, target, fit_mode) : 2;
  if (target.placed) {
    g_BackgroundImage.SetPlacedSize(target.placed_rows, target.placed_columns);
    g_BackgroundImage.SetKeyColor(target.key_color);
  }
  if (result != 0) {
    // After a result of 3 the report below shows the picture again, unless quiet returns first.
    g_BackgroundImage.SetSuspended(0);
    g_BackgroundImage.Hide();
    if (quiet) return;
  }
  ReportBackgroundImageResult(result, path);
  PlaceBackgroundImage();
}

void PlaceBackgroundImage() {
  g_BackgroundImage.Place(g_ImportFitMode);
  SetPromptValueNotify(37, g_ImportFitMode);
}
