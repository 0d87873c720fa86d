/*
 * Builds a 32-bit bottom-up frame from per-row line buffers and hands it out at full size or
 * scaled. The global row table tells which slot feeds a row and whether it changed; row_states_
 * keeps a slot per row, with the top bit set while the row waits to be composed. Update composes
 * at most one row per call, while ComposePendingRows and ComposeRowRange do many, all through
 * ComposeRow. Composed marks, tied to a generation and to the line buffers' write count, let
 * ComposeRowRange skip current rows, so changes to the frame or its spans must drop them. Nothing
 * is drawn before Allocate.
 */
#include "render/frame/render_frame_buffer.h"

#include <cstring>
#include <new>

#include "platform/process_exit.h"
#include "render/frame/exported_structs.h"
#include "render/frame/frame_row_copy.h"
#include "render/frame/interface_state.h"
#include "render/frame/video_config.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/image_scaler.h"
#include "render/page/message_funnel.h"

CRenderFrameBuffer::CRenderFrameBuffer(CVirtualFrameBuffer* vfb) : vfb_(vfb) {}

CRenderFrameBuffer::~CRenderFrameBuffer() { delete[] block_; }

void CRenderFrameBuffer::GetInfo(FrameBufferInfo* info) {
  info->columns = columns_;
  info->rows = rows_;
  info->bits_per_pixel = 32;
  // A nonzero value here tells the reader of the info that the rows are stored bottom-up.
  info->allocated_rows = rows_;
}

bool CRenderFrameBuffer::Allocate(int rows, int columns) {
  SetSize(rows, columns);
  pixel_bytes_ = static_cast<int64_t>(rows) * columns * 4;
  // The 40 extra bytes hold the DIB header, which the pixels follow directly.
  uint64_t need = static_cast<uint64_t>(pixel_bytes_) + 40;
  // A block kept from a smaller frame is replaced, never written past.
  if (!block_ || block_bytes_ < need) {
    delete[] block_;
    dib_ = pixels_ = nullptr;
    block_bytes_ = 0;
    // The pixels start on a cache line, so rows of a width divisible by 16 do too.
    block_ = new (std::nothrow) uint8_t[need + 63];
    // Places the header 24 bytes past a 64-byte boundary, so that the pixels 40 bytes later fall
    // on the next one. A block starting 16 bytes past a boundary is advanced by 8; the shift is at
    // most 63, which the allocation allows for.
    dib_ = block_ ? block_ + ((24 - reinterpret_cast<uintptr_t>(block_)) & 63) : nullptr;
    if (!dib_) {
      ShowMessage("FatalError\n\nUnable to allocate memory\nfor the BitMap", 0);
      pf::FatalExit(kFatalExitCode);
      return false;
    }
    block_bytes_ = need;
    pixels_ = dib_ + 40;
  }
  // A kept block needs a new header too, because the frame may have changed size within it.
  WriteDibHeader(dib_, columns, rows, 32);
  ForgetComposedRows();
  for (int row = 0; row < rows; ++row) ComposeRow(row, 0, 0, columns, 0);
  remembered_rows_ = g_ScreenLines;
  remembered_columns_ = g_ScreenColumns;
  return true;
}

// Reports the gathered rows as one full-width rectangle. RefreshRect is virtual and does nothing
// in this class, so the report matters to a class that overrides it.
void CRenderFrameBuffer::CloseBatch() {
  if (batch_count_ > 0) RefreshRect(batch_first_, batch_count_, 0, columns_, 0);
  batch_count_ = 0;
  refresh_done_ = 1;
}

// Raising the generation makes all marks stale without touching them. Mark 0 means not composed,
// so when the counter wraps to 0 the marks are wiped and counting restarts at 1; otherwise very
// old marks could match again.
void CRenderFrameBuffer::ForgetComposedRows() {
  if (++composed_generation_ == 0) {
    std::memset(composed_marks_, 0, sizeof composed_marks_);
    composed_generation_ = 1;
  }
}

void CRenderFrameBuffer::NoteComposedRow(int row, int slot) {
  composed_marks_[row] = composed_generation_;
  composed_slots_[row] = static_cast<uint16_t>(slot);
}

bool CRenderFrameBuffer::RowStillComposed(int row, int slot) const {
  return composed_marks_[row] == composed_generation_ && composed_slots_[row] == slot;
}

// Answers true only if the line buffers have not been written since the last ComposePendingRows,
// each row still uses the slot it was composed from, and its span list is empty.
bool CRenderFrameBuffer::ShowsComposedRows(int first, int last) const {
  if (!pixels_ || !vfb_ || vfb_->WriteCount() != composed_writes_) return false;
  if (first < 0 || last >= rows_ || last >= kRowCount) return false;
  for (int row = first; row <= last; ++row) {
    if (!RowStillComposed(row, static_cast<int>(g_RowFlagTable.GetEntry(row) & kRowSlotMask))) return false;
    const int list = row_fill_lists_[row];
    if (list >= 0 && list < kFillSpanLists && span_lists_[list].count != 0) return false;
  }
  return true;
}

// Records the slots that the row table holds now, so the table must already be in its final state.
// Scroll drops all marks, which is why RollScans calls this after scrolling and composing the
// band.
void CRenderFrameBuffer::NoteRowsComposed(int first, int last) {
  if (first < 0) first = 0;
  if (last >= rows_) last = rows_ - 1;
  if (last >= kRowCount) last = kRowCount - 1;
  for (int row = first; row <= last; ++row)
    NoteComposedRow(row, static_cast<int>(g_RowFlagTable.GetEntry(row) & kRowSlotMask));
}

// Draws one row or part of it, clipped to the frame: first column -3 with count 10 becomes 7
// columns from 0. The row's mark is dropped first, since a partial draw no longer proves the whole
// row current; ComposePendingRows sets it again after a full one. If nothing is left to draw, an
// open batch is closed.
void CRenderFrameBuffer::ComposeRow(int row, int slot, int first_column, int count, int batch) {
  if (row >= 0 && row < kRowCount) composed_marks_[row] = 0;
  if (first_column < 0) {
    count += first_column;
    first_column = 0;
  }
  if (count > columns_ - first_column) count = columns_ - first_column;
  if (!pixels_ || row < 0 || row >= rows_ || first_column >= columns_ || count <= 0) {
    CloseBatch();
    return;
  }
  // A batch covers adjoining rows only. With rows 10 and 11 gathered, row 12 extends it, whatever
  // its batch argument says; another row closes it and may then open its own.
  if (batch_count_ > 0) {
    if (row == batch_first_ + batch_count_) {
      ++batch_count_;
    } else {
      CloseBatch();
    }
  }
  if (batch && batching_ && batch_count_ == 0) {
    batch_first_ = row;
    batch_count_ = 1;
  }
  uint8_t* out = DibRow(row) + static_cast<int64_t>(first_column) * 4;
  int available = count, bytes = 0, drawn_from = 0, drawn_to = 0;
  const uint8_t* src =
      vfb_ ? vfb_->ReadSlotPixels(row, slot, first_column, &available, &bytes, &drawn_from, &drawn_to) : nullptr;
  int copied = 0;
  if (src && available > 0) {
    copied = available < count ? available : count;
    if (bytes == 4 && streaming_) {
      // Streaming stores and plain ones must not meet in one cache line: the row goes whole.
      CopyFrameRow(out, src, static_cast<size_t>(copied) * 4);
    } else if (bytes == 4) {
      // Only the drawn columns are copied; the line buffer is zero around them.
      int from = drawn_from - first_column, to = drawn_to - first_column;
      // The drawn range is now relative to the first column asked for. Asking for 250 columns from
      // 100, with 80 to 300 drawn, gives -20 to 200: columns 0 to 199 are copied and 200 to 249
      // cleared.
      if (from < 0) from = 0;
      if (to > copied) to = copied;
      // With no overlap both ends become 0, so the last memset clears all the copied columns.
      if (from >= to) from = to = 0;
      if (from > 0) std::memset(out, 0, static_cast<size_t>(from) * 4);
      std::memcpy(out + static_cast<int64_t>(from) * 4, src + static_cast<int64_t>(from) * 4,
                  static_cast<size_t>(to - from) * 4);
      if (to < copied) std::memset(out + static_cast<int64_t>(to) * 4, 0, static_cast<size_t>(copied - to) * 4);
    } else {
      // Three-byte pixels carry no alpha, so they are widened to four bytes as fully opaque.
      for (int i = 0; i < copied; ++i) {
        out[i * 4] = src[i * 3];
        out[i * 4 + 1] = src[i * 3 + 1];
        out[i * 4 + 2] = src[i * 3 + 2];
        out[i * 4 + 3] = 255;
      }
    }
  }
  // Columns the slot could not supply are cleared, or the row would keep pixels of an earlier
  // picture. Without a source this is the whole requested part.
  if (copied < count) std::memset(out + static_cast<int64_t>(copied) * 4, 0, static_cast<size_t>(count - copied) * 4);

  int list = row_fill_lists_[row];
  // Rows start out on list 0; a number outside the lists means that no spans are painted.
  if (list < 0 || list >= kFillSpanLists) return;
  const FillSpanList& spans = span_lists_[list];
  uint8_t* row_start = DibRow(row);
  // Spans are painted over the whole row even when only some columns were composed. The low byte
  // of the fill goes into all four bytes of a pixel, so the 0xFFFF from AddFillSpan gives opaque
  // white.
  for (int i = 0; i < spans.count && i < kFillSpansPerList; ++i) {
    int from = spans.spans[i].from < 0 ? 0 : spans.spans[i].from;
    int to = spans.spans[i].to < columns_ - 1 ? spans.spans[i].to : columns_ - 1;
    if (to > from)
      std::memset(row_start + static_cast<int64_t>(from) * 4, spans.spans[i].fill & 0xFF,
                  static_cast<size_t>(to - from) * 4);
  }
}

// Recomposes rows from their slots without opening a batch. Rows drawn here are not marked as
// composed, so a second call draws them again unless ComposePendingRows has marked them since.
void CRenderFrameBuffer::ComposeRowRange(int first, int last, int limit) {
  bool saved = batching_;
  batching_ = false;
  if (first < 0) first = 0;
  int end = last < limit - 1 ? last : limit - 1;
  if (end > kRowCount - 1) end = kRowCount - 1;
  // Rows composed since the line buffers last changed are current already.
  if (!vfb_ || vfb_->WriteCount() != composed_writes_) ForgetComposedRows();
  // Bottom row first: the DIB is bottom-up, so memory is written in rising order.
  streaming_ = true;
  for (int row = end; row >= first; --row) {
    int slot = static_cast<int>(g_RowFlagTable.GetEntry(row) & kRowSlotMask);
    // A row with slot 0 is passed over and keeps the pixels already in the frame.
    if (slot != 0 && !RowStillComposed(row, slot)) ComposeRow(row, slot, 0, columns_, 0);
  }
  streaming_ = false;
  FinishFrameRowCopies();
  batching_ = saved;
}

// Composes the rows flagged as changed or for redraw, clears those flags and marks the rows as
// composed. The write count stored at the end is the one that ShowsComposedRows and
// ComposeRowRange compare against.
void CRenderFrameBuffer::ComposePendingRows() {
  bool saved = batching_;
  batching_ = false;
  const uint32_t writes = vfb_ ? vfb_->WriteCount() : 0;
  if (writes != composed_writes_) ForgetComposedRows();
  int last = rows_ - 1 < kRowCount - 1 ? rows_ - 1 : kRowCount - 1;
  for (int row = last; row >= 0; --row) {
    uint32_t word = g_RowFlagTable.GetEntry(row);
    if (word & (kRowChanged | kRowRedraw)) {
      const int slot = static_cast<int>(word & kRowSlotMask);
      ComposeRow(row, slot, 0, columns_, 0);
      if (pixels_ && row < rows_) NoteComposedRow(row, slot);
      g_RowFlagTable.ClearBits(row, row, kRowChanged | kRowRedraw);
    }
  }
  composed_writes_ = vfb_ ? vfb_->WriteCount() : 0;
  // Nothing waits for Update any more. The remembered slots go as well, so UpdateRowStates will
  // see a row with a nonzero slot as changed.
  std::memset(row_states_, 0, sizeof row_states_);
  batching_ = saved;
}

// Takes over slots from the row table and marks a row as waiting if its slot differs or it is
// flagged as changed: state 5 against table slot 7 becomes 0x80000007. The table itself is left
// alone.
bool CRenderFrameBuffer::UpdateRowStates(int first, int last) {
  bool any = false;
  if (first < 0) first = 0;
  int end = last < g_ScreenLines - 1 ? last : g_ScreenLines - 1;
  if (end > kRowCount - 1) end = kRowCount - 1;
  for (int row = first; row <= end; ++row) {
    uint32_t word = g_RowFlagTable.GetEntry(row);
    uint32_t slot = word & kRowSlotMask;
    if (slot != (row_states_[row] & kRowSlotMask) || (word & kRowChanged)) {
      row_states_[row] = slot | 0x80000000u;
      any = true;
    }
  }
  return any;
}

// Chooses the span list for a block of rows: for rows 10 to 14 with inner list 2 and edge list 3,
// the rows get 3, 2, 2, 2, 3. With mark set, the rows also wait for Update, which repaints them
// with their new spans.
void CRenderFrameBuffer::SetRowOwners(int first, int last, int inner_list, int edge_list, bool mark) {
  if (first >= rows_) return;
  bool first_inside = first >= 0;
  if (first < 0) first = 0;
  if (last > rows_ - 1) last = rows_ - 1;
  if (last > kRowCount - 1) last = kRowCount - 1;
  if (first > last) return;
  ForgetComposedRows();
  if (first_inside) row_fill_lists_[first] = static_cast<int8_t>(edge_list);
  for (int row = first + 1; row < last; ++row) row_fill_lists_[row] = static_cast<int8_t>(inner_list);
  row_fill_lists_[last] = static_cast<int8_t>(edge_list);
  if (mark)
    for (int row = first; row <= last; ++row) row_states_[row] |= 0x80000000u;
}

void CRenderFrameBuffer::AddFillSpan(int from, int to, int list) {
  if (list < 0 || list >= kFillSpanLists) return;
  if (from > g_ScreenColumns) from = g_ScreenColumns;
  if (to > g_ScreenColumns) to = g_ScreenColumns;
  FillSpanList& spans = span_lists_[list];
  ForgetComposedRows();
  // A full list drops further spans without notice.
  if (spans.count < kFillSpansPerList) spans.spans[spans.count++] = {0xFFFF, from, to};
}

// Only the count is reset. Pixels already painted stay until their rows are composed again.
void CRenderFrameBuffer::ClearFillSpans(int list) {
  if (list >= 0 && list < kFillSpanLists) span_lists_[list].count = 0;
  ForgetComposedRows();
}

// Puts a colour behind pixels whose colour bytes are already multiplied by their alpha, which is
// why the pixel is not scaled here. Opaque pixels stay as they are, and fully transparent ones
// become the colour.
void CRenderFrameBuffer::BlendOverColor(uint8_t* pixels, int64_t count, uint32_t colour) {
  if (colour == 0 || !pixels) return;
  for (int64_t i = 0; i < count; ++i, pixels += 4) {
    int a = pixels[3];
    if (a == 255) continue;
    if (a == 0) {
      std::memcpy(pixels, &colour, 4);
      continue;
    }
    // Each byte takes its share of the colour; the sum saturates per byte.
    for (int b = 0; b < 4; ++b) {
      int c = static_cast<int>((colour >> (8 * b)) & 0xFF);
      // With alpha 128, a pixel byte of 100 over a colour byte of 200 gives 100 + (200 * 128 >> 8)
      // = 200.
      int v = pixels[b] + ((c * (256 - a)) >> 8);
      pixels[b] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
}

int CRenderFrameBuffer::IsDirty() const {
  for (int row = 0; row < kRowCount; ++row) {
    if (row_states_[row] & 0x80000000u) return 1;
    if (g_RowFlagTable.GetEntry(row) & 0x7C000000u) return 1;
  }
  return 0;
}

// Looks at up to 64 rows and returns after composing one; scanner_ keeps the place for the next
// call. That return leaves the batch open, so the following row can join it, while a row without
// work closes it.
void CRenderFrameBuffer::Update() {
  int lines = rows_ < kRowCount ? rows_ : kRowCount;
  if (lines <= 0) return;
  for (int step = 0; step < 64; ++step) {
    if (scanner_ >= lines) {
      scanner_ = 0;
      if (frame_pending_ && refresh_done_) FrameComplete();
    }
    int row = scanner_++;
    uint32_t word = g_RowFlagTable.GetEntry(row);
    // A moved row over a background must be drawn anew; without one, composing its buffer again is
    // enough. A moved row already due for redraw is also flagged as changed.
    if ((word & kRowMoved) && !(word & kRowRedraw)) {
      bool covered = vfb_ && vfb_->RowHasBackground(static_cast<int>(word & kRowSlotMask), row);
      word |= covered ? kRowRedraw : kRowChanged;
    } else if ((word & kRowMoved) && (word & kRowRedraw)) {
      word |= kRowChanged;
    }
    // A row still to be redrawn is not composed yet: its waiting bit goes back into the table as
    // the changed flag. Otherwise the changed flag becomes a waiting state, so slot 7 gives
    // 0x80000007, which is composed below and left as 7.
    if (word & (kRowRedraw | kRowExposed)) {
      if (row_states_[row] & 0x80000000u) {
        row_states_[row] &= ~0x80000000u;
        word |= kRowChanged;
      }
    } else if (word & kRowChanged) {
      row_states_[row] = (word & kRowSlotMask) | 0x80000000u;
      word &= ~kRowChanged;
    }
    g_RowFlagTable.SetEntry(row, word & ~kRowMoved);
    if (row_states_[row] & 0x80000000u) {
      ComposeRow(row, static_cast<int>(row_states_[row] & kRowSlotMask), 0, columns_, 1);
      row_states_[row] &= ~0x80000000u;
      return;
    }
    CloseBatch();
  }
}

// Composes a rectangle from the slots in row_states_, not those in the row table, and reports it
// once as a whole.
void CRenderFrameBuffer::ComposeRect(int first_row, int row_count, int first_column, int column_count) {
  if (first_row < 0) {
    row_count += first_row;
    first_row = 0;
  }
  if (first_column < 0) {
    column_count += first_column;
    first_column = 0;
  }
  if (row_count > rows_ - first_row) row_count = rows_ - first_row;
  if (column_count > columns_ - first_column) column_count = columns_ - first_column;
  if (row_count <= 0 || column_count <= 0) return;
  for (int row = first_row; row < first_row + row_count; ++row)
    ComposeRow(row, static_cast<int>(row_states_[row] & kRowSlotMask), first_column, column_count, 0);
  RefreshRect(first_row, row_count, first_column, column_count, 0);
}

int CRenderFrameBuffer::TakeChangedFlag() {
  if (!changed_) return 0;
  changed_ = 0;
  return -1;
}

// Moves the picture up by n rows. In a bottom-up frame that is towards higher addresses, and the
// ranges overlap, hence memmove. The lowest n rows keep their old pixels until composed; a move of
// the whole height or more does nothing.
void CRenderFrameBuffer::Scroll(int n) {
  if (n <= 0 || !pixels_) return;
  int64_t move = static_cast<int64_t>(n) * columns_ * 4;
  if (move >= pixel_bytes_) return;
  ForgetComposedRows();
  std::memmove(pixels_ + move, pixels_, static_cast<size_t>(pixel_bytes_ - move));
}

COutputFrameBuffer::COutputFrameBuffer(CVirtualFrameBuffer* vfb)
    : CRenderFrameBuffer(vfb), output_rows_(g_ScreenLines), output_columns_(g_ScreenColumns) {}

bool COutputFrameBuffer::Allocate() { return CRenderFrameBuffer::Allocate(g_ScreenLines, g_ScreenColumns); }

void COutputFrameBuffer::SetUpScaler() {
  if (output_rows_ != rows_ || output_columns_ != columns_)
    g_OutputScaler.Setup(rows_, columns_, output_rows_, output_columns_, 4);
}

// Each axis falls back to the frame's size by itself: a 720 by 3840 output in a 1080 by 1920 frame
// becomes 720 by 1920.
void COutputFrameBuffer::FitOutputSize() {
  if (output_rows_ > rows_ || output_rows_ <= 0) output_rows_ = rows_;
  if (output_columns_ > columns_ || output_columns_ <= 0) output_columns_ = columns_;
  SetUpScaler();
}

int32_t COutputFrameBuffer::SetOutputSize(int32_t rows, int32_t columns) {
  // Sizes at or below zero are refused without a box (the dialog would divide by zero).
  if (rows <= 0 || columns <= 0) return 0;
  if (rows <= g_ScreenLines && columns <= g_ScreenColumns) {
    output_rows_ = rows;
    output_columns_ = columns;
    SetUpScaler();
    return 1;
  }
  return RunVideoFormatDialog(g_DefaultDirectory, rows, columns);
}

// At equal sizes the rows are composed in place. Otherwise the scaler drives the loop, asking for
// source rows and giving out finished ones. Sources come from the line buffers, not the frame, so
// the result can overwrite the frame; a smaller output fills its top left part.
void COutputFrameBuffer::BuildOutputBitmap() {
  if (!pixels_) return;
  if (output_rows_ == rows_ && output_columns_ == columns_) {
    ComposeRowRange(0, rows_, rows_);
    // The frame is handed out now: the next build takes nothing on trust.
    ForgetComposedRows();
    return;
  }
  ForgetComposedRows();
  if (!g_OutputScaler.Begin(0, output_rows_ - 1, 0, output_columns_ - 1)) return;
  const int64_t row_bytes = static_cast<int64_t>(output_columns_ < columns_ ? output_columns_ : columns_) * 4;
  // Rows go straight into the frame when the pass's columns fit in a frame row.
  const bool direct = output_columns_ <= columns_ && output_columns_ <= CImageScaler::kMaxColumns;
  // The limit ends the loop even if the scaler never reports that the pass is over.
  for (int guard = 0; guard < 4 * kRowCount + 8; ++guard) {
    int r = 0;
    int step = g_OutputScaler.Next(&r);
    if (step == CImageScaler::kPassOver) break;
    if (step == CImageScaler::kFeedRow) {
      const uint8_t* source = nullptr;
      int drawn_from = 0, drawn_to = 0;
      if (r >= 0 && r < kRowCount) {
        int count = columns_, bytes = 0;
        int slot = static_cast<int>(g_RowFlagTable.GetEntry(r) & kRowSlotMask);
        source = vfb_ ? vfb_->ReadSlotPixels(r, slot, 0, &count, &bytes, &drawn_from, &drawn_to) : nullptr;
        // A request is answered even without usable four-byte pixels; the scaler then gets a null
        // row.
        if (bytes != 4 || count <= 0) source = nullptr;
      }
      // The line buffer is zero outside its drawn columns: only those are summed.
      g_OutputScaler.FeedRow(source, drawn_from, drawn_to);
    } else if (direct && r >= 0 && r < rows_) {
      g_OutputScaler.TakeRowInto(DibRow(r));
    } else {
      const uint8_t* row = g_OutputScaler.TakeRow();
      if (row && r >= 0 && r < rows_) CopyFrameRow(DibRow(r), row, static_cast<size_t>(row_bytes));
    }
  }
  FinishFrameRowCopies();
}

// Gives a pointer into the line buffer rather than the frame, so neither fill spans nor scaling
// show in it. Rows without four-byte pixels give null.
const uint8_t* COutputFrameBuffer::GetRenderedScanline(int row) {
  if (row < 0 || row >= g_ScreenLines || row >= kRowCount || !vfb_) return nullptr;
  int count = columns_, bytes = 0;
  int slot = static_cast<int>(g_RowFlagTable.GetEntry(row) & kRowSlotMask);
  const uint8_t* p = vfb_->GetSlotPixels(row, slot, 0, &count, &bytes);
  return p && count > 0 && bytes == 4 ? p : nullptr;
}

void MarkRowsForRedraw(int first, int last, int block) { g_VirtualFrameBuffer.MarkRowsForRedraw(first, last, block); }

// Leaves the changed rows waiting for Update; whether there were any is not passed on.
void UpdateAllRowStates() { g_OutputFrameBuffer.UpdateRowStates(0, g_ScreenLines); }
