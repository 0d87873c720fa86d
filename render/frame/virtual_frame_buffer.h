// The line buffers the page is drawn into: one pool of 32-bit rows as wide as
// the render frame, mapped to screen rows by the row flag table.
#pragma once
#include <cstdint>

#include "render/page/row_flag_table.h"

class CBackgroundImage;
struct TextColor;
struct TextureHeader;

// Crawl-limit warning bands (set by the page store's crawl-height check).
extern uint32_t g_CrawlLimitBandColor;
extern int32_t g_CrawlLimitBands[2][2];  // two inclusive row ranges
// Rightmost extent reached by drawing.
extern int32_t g_DrawnRightColumn;

// The editor's two marker rows, drawn by the editor overlays while `shown` is set.
struct EditorMarkerRows {
  int32_t shown;
  int32_t rows[2];
};
extern EditorMarkerRows g_EditorMarkerRows;

// Where the drawing finds the texture of fill n (1..8); null draws solid. The
// face memory registers it.
using TextureLookup = const TextureHeader* (*)(int fill);
void SetTextureLookup(TextureLookup lookup);

class CVirtualFrameBuffer : public RowSlotBuffers {
 public:
  explicit CVirtualFrameBuffer(CBackgroundImage* background);
  ~CVirtualFrameBuffer() override;
  CVirtualFrameBuffer(const CVirtualFrameBuffer&) = delete;
  CVirtualFrameBuffer& operator=(const CVirtualFrameBuffer&) = delete;

  // Line buffers for g_ScreenLines x g_ScreenColumns. Memory is kept and only
  // reallocated when a larger frame needs more. False never returns: a failed
  // allocation ends the process after its message.
  bool Allocate();
  void ClearSlot(int slot) override;
  int FillSlotFromBackground(int slot, int row);
  void RefreshBackgroundRows(int first, int last) override;
  void DrawRunList(const uint8_t* object, int row, int column, const TextColor& first, const TextColor& second,
                   int gradient_start, int gradient_rows, int start_offset_flag);
  uint8_t* GetSlotPixels(int row, int slot, int column, int* count, int* bytes_per_pixel);
  // GetSlotPixels for reading only; the slot's pixels outside the columns
  // [*drawn_from, *drawn_to) of the whole row are zero.
  const uint8_t* ReadSlotPixels(int row, int slot, int column, int* count, int* bytes_per_pixel, int* drawn_from,
                                int* drawn_to);
  uint8_t* GetRowPixels(int row, int column, int* count, int* bytes_per_pixel);
  void MarkRowsForRedraw(int first, int last, int block);
  int RowHasBackground(int slot, int row);
  void GetPixel(int column, int row, uint8_t out[4]);
  // Around a frame save: the editor overlays are switched off and, unless
  // `keep_background`, a background without picture path is hidden; pending
  // rows are composed. EndOutput puts back what BeginOutput switched off.
  void BeginOutput(int keep_background);
  void EndOutput();

  // A released slot reads as zeros; it is zeroed when first used, unless its
  // first use fills it whole.
  uint8_t* SlotBuffer(int slot) {
    uint8_t* line = DrawingLine(slot);
    if (line) MarkDrawn(slot, 0, columns_);
    return line;
  }
  // SlotBuffer for the run-list drawer, which notes the columns of each row it drew.
  uint8_t* DrawingLine(int slot) {
    if (slot < 0 || slot >= kRowCount) return nullptr;
    if (IsStale(slot)) ZeroStaleSlot(slot);
    ++write_count_;
    return buffers_[slot];
  }
  // Columns [from, to) of the slot may have been drawn; a span that runs
  // backwards (a column count that overflowed) takes the whole row.
  void MarkDrawn(int slot, int from, int to) {
    if (to < from) from = 0, to = columns_;
    if (from < 0) from = 0;
    if (to > columns_) to = columns_;
    if (from >= to || slot < 0 || slot >= kRowCount) return;
    if (from < drawn_from_[slot]) drawn_from_[slot] = static_cast<uint16_t>(from);
    if (to > drawn_to_[slot]) drawn_to_[slot] = static_cast<uint16_t>(to);
  }
  // Grows whenever a line buffer other than slot 0 may have been written or
  // released; composition compares it to know that its rows are still current.
  uint32_t WriteCount() const { return write_count_; }
  int Columns() const { return columns_; }
  CBackgroundImage* Background() const { return background_; }

 private:
  bool IsStale(int slot) const { return (stale_[slot >> 6] >> (slot & 63)) & 1; }
  void ZeroStaleSlot(int slot);
  // Zeroes what the slot may hold; afterwards nothing is drawn in it.
  void ZeroDrawnColumns(int slot);

  CBackgroundImage* background_;
  uint8_t* memory_ = nullptr;
  int64_t memory_bytes_ = 0;
  int32_t columns_ = 0;  // columns the buffers were laid out for
  uint8_t* buffers_[kRowCount] = {};
  uint64_t stale_[kRowCount / 64] = {};  // released slots not yet zeroed
  // Per slot, the columns [from, to) that may be non-zero; empty when from >= to.
  uint16_t drawn_from_[kRowCount] = {};
  uint16_t drawn_to_[kRowCount] = {};
  uint32_t write_count_ = 0;
  // Overlay switches BeginOutput turned off (their values), and whether it hid the background.
  int16_t saved_tab_markers_ = 0;
  int16_t saved_margin_markers_ = 0;
  int32_t saved_marker_rows_ = 0;
  bool background_hidden_ = false;
};

extern CVirtualFrameBuffer g_VirtualFrameBuffer;
