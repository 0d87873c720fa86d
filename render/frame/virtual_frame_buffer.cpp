/*
 * Keeps the pool of line buffers that page rows are drawn into and fills them from the background
 * picture, a key colour or the crawl-limit bands. The row flag table maps each screen row to a
 * slot; slot 0 stands for rows without a buffer of their own and is filled afresh on each read.
 * Released slots are only marked stale, and a drawn span per slot limits how much must be zeroed
 * later. Allocate has to run before slots hold pixels, and BeginOutput and EndOutput bracket a
 * frame save.
 */
#include "render/frame/virtual_frame_buffer.h"

#include <cstring>
#include <new>

#include "platform/process_exit.h"
#include "render/frame/background_image.h"
#include "render/frame/color_boxes.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/page/engine_helpers.h"
#include "render/page/line_layout.h"
#include "render/page/message_funnel.h"
#include "render/page/prompt_table.h"

uint32_t g_CrawlLimitBandColor = 0;
// A last row of -1 makes a band empty, since no row is both at least 0 and at most -1.
int32_t g_CrawlLimitBands[2][2] = {{0, -1}, {0, -1}};
int32_t g_DrawnRightColumn = 0;
EditorMarkerRows g_EditorMarkerRows = {0, {0, 0}};

namespace {

constexpr int kPromptMarginMarkers = 19;
constexpr int kPromptTabMarkers = 20;
constexpr int kPromptBackgroundPath = 36;

}  // namespace

CVirtualFrameBuffer::CVirtualFrameBuffer(CBackgroundImage* background) : background_(background) {
  SetRowSlotBuffers(this);
}

CVirtualFrameBuffer::~CVirtualFrameBuffer() {
  // Unregistered before the memory goes, so the row table no longer points at this object when its
  // buffers are freed.
  SetRowSlotBuffers(nullptr);
  delete[] memory_;
}

bool CVirtualFrameBuffer::Allocate() {
  // A quarter more slots than lines: 486 lines give 486 + 121 = 607.
  int slots = g_ScreenLines + g_ScreenLines / 4;
  if (slots > kRowCount) slots = kRowCount;
  if (slots < 1) slots = 1;
  g_LineBufferSlots = slots;
  int columns = g_ScreenColumns > 0 ? g_ScreenColumns : 1;
  // Widened before multiplying, so the product is formed in 64 bits.
  int64_t bytes = static_cast<int64_t>(slots) * columns * 4;
  // Kept across initialisations; replaced only when a larger frame needs more.
  if (bytes > memory_bytes_) {
    delete[] memory_;
    memory_ = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
    memory_bytes_ = memory_ ? bytes : 0;
    if (!memory_) {
      // The old block is already freed, so the row pointers into it must not survive.
      std::memset(buffers_, 0, sizeof buffers_);
      ShowMessage("FatalError\n\nUnable to allocate memory\nfor the Virtual Frame Buffer", 0);
      pf::FatalExit(kFatalExitCode);
      return false;
    }
  }
  // The row stride follows this value even when a larger block is kept, so columns_ and the
  // pointers below must change together.
  columns_ = columns;
  std::memset(buffers_, 0, sizeof buffers_);
  for (int s = 0; s < slots; ++s) buffers_[s] = memory_ + static_cast<int64_t>(s) * columns * 4;
  std::memset(memory_, 0, static_cast<size_t>(bytes));
  std::memset(stale_, 0, sizeof stale_);
  for (int s = 0; s < kRowCount; ++s) {
    // The empty span is 0xFFFF to 0 because MarkDrawn takes a minimum and a maximum; starting from
    // 0 would stretch the first span to the left edge.
    drawn_from_[s] = 0xFFFF;
    drawn_to_[s] = 0;
  }
  ++write_count_;
  return true;
}

// Released slots are mostly handed out again to rows that are filled from the
// background at once: the zeroing waits for the first other use.
void CVirtualFrameBuffer::ClearSlot(int slot) {
  if (slot < 0 || slot >= g_LineBufferSlots || !buffers_[slot]) return;
  // One bit per slot, 64 to a word: slot 70 is bit 6 of word 1.
  stale_[slot >> 6] |= uint64_t{1} << (slot & 63);
  ++write_count_;
}

void CVirtualFrameBuffer::ZeroStaleSlot(int slot) {
  stale_[slot >> 6] &= ~(uint64_t{1} << (slot & 63));
  ZeroDrawnColumns(slot);
}

void CVirtualFrameBuffer::ZeroDrawnColumns(int slot) {
  // Only the noted span is cleared, which is enough as long as every writer reports its columns
  // through MarkDrawn.
  const int from = drawn_from_[slot], to = drawn_to_[slot] < columns_ ? drawn_to_[slot] : columns_;
  if (buffers_[slot] && from < to)
    std::memset(buffers_[slot] + static_cast<int64_t>(from) * 4, 0, static_cast<size_t>(to - from) * 4);
  drawn_from_[slot] = 0xFFFF;
  drawn_to_[slot] = 0;
}

int CVirtualFrameBuffer::FillSlotFromBackground(int slot, int row) {
  // Keeps the low ten bits, so the slot index lies in 0 to 1023.
  slot &= 0x3FF;
  uint8_t* line = buffers_[slot];
  if (!line) return 1;
  // Every column is written below.
  stale_[slot >> 6] &= ~(uint64_t{1} << (slot & 63));
  if (slot != 0) ++write_count_;  // slot 0 is filled again on every read
  auto* out = reinterpret_cast<uint32_t*>(line);
  const int columns = columns_;
  // A warning band replaces the whole row, picture included, and the first band that holds the row
  // wins.
  if (g_CrawlLimitBandColor != 0) {
    for (const auto& band : g_CrawlLimitBands) {
      if (row >= band[0] && row <= band[1]) {
        for (int i = 0; i < columns; ++i) out[i] = g_CrawlLimitBandColor;
        MarkDrawn(slot, 0, columns);
        return 1;
      }
    }
  }
  if (!background_ || background_->IsUnusable()) {
    ZeroDrawnColumns(slot);
    return 1;
  }
  MarkDrawn(slot, 0, columns);
  int count = 0, left = 0;
  uint32_t key = 0;
  const uint8_t* picture = background_->GetRowForLine(row, &count, &left, &key);
  int x = 0;
  // With 648 columns, left 20 and count 600, the row gets 20 key pixels, 600 of the picture and 28
  // more of the key.
  int lead = left < 0 ? 0 : (left > columns ? columns : left);
  for (; x < lead; ++x) out[x] = key;
  if (picture) {
    const uint8_t* src = picture;
    if (left < 0) {
      src += static_cast<int64_t>(-left) * 4;
      // A picture starting left of the frame loses its hidden part: left -10 and count 700 skip 10
      // pixels and leave 690, which is then cut to the frame. A count of zero or less leaves the
      // row in the key colour.
      count += left;
    }
    if (count > columns - x) count = columns - x;
    if (count > 0) {
      std::memcpy(out + x, src, static_cast<size_t>(count) * 4);
      x += count;
    }
  }
  for (; x < columns; ++x) out[x] = key;
  return 1;
}

void CVirtualFrameBuffer::RefreshBackgroundRows(int first, int last) {
  if (first < 0) first = 0;
  int lines = g_ScreenLines < kRowCount ? g_ScreenLines : kRowCount;
  if (last >= lines) last = lines - 1;
  for (int row = first; row <= last; ++row) {
    uint32_t word = g_RowFlagTable.GetEntry(row);
    // Rows on slot 0 are passed over, because ReadSlotPixels fills that slot for the row it is
    // asked for.
    if ((word & kRowValid) && (word & kRowSlotMask) && (word & (kRowRedraw | kRowMoved)))
      FillSlotFromBackground(static_cast<int>(word & kRowSlotMask), row);
  }
  g_RowFlagTable.ClearRedraw(first, last);
}

const uint8_t* CVirtualFrameBuffer::ReadSlotPixels(int row, int slot, int column, int* count, int* bytes_per_pixel,
                                                    int* drawn_from, int* drawn_to) {
  *drawn_from = *drawn_to = 0;
  if (slot < 0 || slot >= g_LineBufferSlots || column < 0 || column >= columns_ || *count < 0 || !buffers_[slot]) {
    *count = 0;
    *bytes_per_pixel = 0;
    return nullptr;
  }
  // Slot 0 is shared, so a pointer into it shows this row only until slot 0 is read for another
  // one.
  if (slot == 0) {
    FillSlotFromBackground(0, row);
  } else if (IsStale(slot)) {
    ZeroStaleSlot(slot);
  }
  if (*count > columns_ - column) *count = columns_ - column;
  *bytes_per_pixel = 4;
  *drawn_from = drawn_from_[slot];
  *drawn_to = drawn_to_[slot];
  return buffers_[slot] + static_cast<int64_t>(column) * 4;
}

uint8_t* CVirtualFrameBuffer::GetSlotPixels(int row, int slot, int column, int* count, int* bytes_per_pixel) {
  int from = 0, to = 0;
  const uint8_t* p = ReadSlotPixels(row, slot, column, count, bytes_per_pixel, &from, &to);
  // The writer's columns are unknown here, so the whole row counts as drawn.
  if (p) MarkDrawn(slot, 0, columns_);  // its callers may write
  return const_cast<uint8_t*>(p);
}

uint8_t* CVirtualFrameBuffer::GetRowPixels(int row, int column, int* count, int* bytes_per_pixel) {
  ++write_count_;  // its callers may write
  // A row outside the table becomes slot -1, which ReadSlotPixels answers with null and a count of
  // 0.
  int slot = row >= 0 && row < kRowCount ? static_cast<int>(g_RowFlagTable.GetEntry(row) & kRowSlotMask) : -1;
  return GetSlotPixels(row, slot, column, count, bytes_per_pixel);
}

void CVirtualFrameBuffer::MarkRowsForRedraw(int first, int last, int) {
  if (background_ && !background_->IsHidden()) {
    g_RowFlagTable.MarkExposed(first, last);
    return;
  }
  for (int i = 0; i < g_ColorBoxes.count && i < kMaxColorBoxes; ++i) {
    const ColorBox& box = g_ColorBoxes.boxes[i];
    // Box edges are inclusive: a box on rows 100 to 150 and a range of 120 to 200 expose 120 to
    // 150.
    int a = box.top > first ? box.top : first;
    int b = box.bottom < last ? box.bottom : last;
    if (a <= b) g_RowFlagTable.MarkExposed(a, b);
  }
  // Text lines of other blocks are redrawn by the page store's own scroll.
}

int CVirtualFrameBuffer::RowHasBackground(int slot, int row) {
  if (slot == 0) return 0;
  if (background_ && !background_->IsLineOutside(row - background_->GetOffsetY())) return 1;
  return FindColorBoxAtRow(row) ? 1 : 0;
}

void CVirtualFrameBuffer::GetPixel(int column, int row, uint8_t out[4]) {
  std::memset(out, 0, 4);
  if (column < 0 || row < 0 || row >= g_ScreenLines || row >= kRowCount) return;
  int count = 1, bpp = 0;
  const uint8_t* p = GetRowPixels(row, column, &count, &bpp);
  if (!p || count < 1) return;
  // Swaps the first and third bytes, turning the buffer's blue-first order into red-first; a pixel
  // outside the frame stays four zeros.
  out[0] = p[2];
  out[1] = p[1];
  out[2] = p[0];
  out[3] = bpp == 4 ? p[3] : 255;
}

void CVirtualFrameBuffer::BeginOutput(int keep_background) {
  bool switched = false;
  // A value is saved only when it is nonzero, so a second BeginOutput before EndOutput does not
  // overwrite the first saved value with 0.
  if (g_Prompts[kPromptTabMarkers].value) {
    saved_tab_markers_ = g_Prompts[kPromptTabMarkers].value;
    g_Prompts[kPromptTabMarkers].value = 0;
    switched = true;
  }
  if (g_Prompts[kPromptMarginMarkers].value) {
    saved_margin_markers_ = g_Prompts[kPromptMarginMarkers].value;
    g_Prompts[kPromptMarginMarkers].value = 0;
    switched = true;
  }
  if (g_EditorMarkerRows.shown) {
    saved_marker_rows_ = g_EditorMarkerRows.shown;
    g_EditorMarkerRows.shown = 0;
    switched = true;
  }
  if (switched) g_LayoutHooks.draw_editor_overlays(-1);
  // A background that is already hidden is left alone and not noted, so EndOutput will not show it
  // by mistake.
  if (!keep_background && background_ && background_->Dib() && !background_->IsHidden() &&
      GetPromptText(kPromptBackgroundPath)[0] == '\0') {
    background_->Hide();
    background_hidden_ = true;
    InvalidateAllRows(0);
  }
  // Comes last, so the rows are composed with the overlays off and the background already hidden.
  g_OutputFrameBuffer.ComposePendingRows();
}

void CVirtualFrameBuffer::EndOutput() {
  // A saved value of 0 means BeginOutput switched nothing off, and the prompt keeps whatever it
  // holds now.
  if (saved_tab_markers_) SetPromptValueNotify(kPromptTabMarkers, saved_tab_markers_);
  if (saved_margin_markers_) SetPromptValueNotify(kPromptMarginMarkers, saved_margin_markers_);
  if (saved_marker_rows_) g_EditorMarkerRows.shown = saved_marker_rows_;
  saved_tab_markers_ = saved_margin_markers_ = 0;
  saved_marker_rows_ = 0;
  g_LayoutHooks.draw_editor_overlays(-1);
  if (background_hidden_) {
    background_hidden_ = false;
    if (background_) background_->Show();
    InvalidateAllRows(0);
  }
}
