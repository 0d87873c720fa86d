// The composed frame: a 32-bit bottom-up DIB built from the line buffers, with
// one state word per screen row and short fill spans painted over rows; and the
// output frame buffer that hands it to the player, scaled when asked.
#pragma once
#include <cstdint>

#include "render/frame/frame_buffer.h"
#include "render/page/row_flag_table.h"

class CVirtualFrameBuffer;

constexpr int kFillSpanLists = 8;
constexpr int kFillSpansPerList = 32;

struct FillSpan {
  int32_t fill, from, to;
};
struct FillSpanList {
  uint8_t count;
  FillSpan spans[kFillSpansPerList];
};

class CRenderFrameBuffer : public CFrameBuffer {
 public:
  explicit CRenderFrameBuffer(CVirtualFrameBuffer* vfb);
  ~CRenderFrameBuffer() override;

  void GetInfo(FrameBufferInfo* info) override;
  uint8_t* GetBits() override { return pixels_; }
  void Scroll(int n) override;
  void RefreshRect(int, int, int, int, int) override {}

  // Sets the size and (re)allocates the DIB when it must grow, writes its
  // header and composes every row once. A failed allocation ends the process.
  bool Allocate(int rows, int columns);
  void ComposeRow(int row, int slot, int first_column, int count, int batch);
  void ComposeRowRange(int first, int last, int limit);
  void ComposePendingRows();
  bool UpdateRowStates(int first, int last);
  void SetRowOwners(int first, int last, int inner_list, int edge_list, bool mark);
  void AddFillSpan(int from, int to, int list);
  void ClearFillSpans(int list);
  static void BlendOverColor(uint8_t* pixels, int64_t count, uint32_t colour);
  void BeginRender() {}
  int IsDirty() const;
  void Update();
  void ComposeRect(int first_row, int row_count, int first_column, int column_count);
  int TakeChangedFlag();
  void ResetOutput() {}
  void FrameComplete() {}
  void NotifyLayoutChanged() {}
  void* GetDib() const { return dib_; }
  uint32_t RowState(int row) const { return row_states_[row]; }
  const FillSpanList& SpanList(int list) const { return span_lists_[list]; }
  // Whether rows first..last show what composing them from their slots gives
  // now, with no fill span painted over them.
  bool ShowsComposedRows(int first, int last) const;
  // The caller vouches that rows first..last show their slots as composed.
  void NoteRowsComposed(int first, int last);

  // Frame files (frame_files.cpp). Each answers 0 or -1; a failed file write is
  // reported with its path. The path is never written to.
  int Save(const char* path, int unused, int output_mode, bool premultiplied);
  int SaveBmp(const char* path, bool premultiplied);
  int SaveTga(const char* path, bool alpha, bool run_length, bool premultiplied);
  int SaveStripFile(const char* path, bool alpha, bool run_length, bool premultiplied);
  // The frame as a movable global block (header and rows); on success the
  // block is the caller's, else *out stays null.
  int SaveDibCopy(bool premultiplied, void** out = nullptr);
  // Codes one scratch row (changed in place) as TGA pixels or packets into
  // `out`, which holds at least TgaRowCapacity(columns) bytes; returns the bytes written.
  static int CodeTgaRow(uint8_t* out, uint8_t* row, bool alpha, bool run_length, bool premultiplied,
                        int columns);
  static int64_t TgaRowCapacity(int columns) { return int64_t{columns} * 4 + (columns + 127) / 128; }
  void Flush();
  int IdleWork();
  // The last DIB copy handed out by Save with an empty path (the caller frees it).
  void* TakeDibCopy();
  // Refresh of all rows and columns with the default transition steps.
  void RefreshWholeFrame();
  // A point of the frame size remembered by Allocate moved to the current
  // video format; the vertical factor is that change in 16.16.
  void ScalePoint(int32_t* x, int32_t* y) const;
  int32_t VerticalScaleFactor() const;
  static int32_t UnitScaleFactor() { return 0x10000; }

 protected:
  uint8_t* DibRow(int row) const { return pixels_ + static_cast<int64_t>(columns_) * 4 * (rows_ - row - 1); }
  void CloseBatch();
  int WriteTgaRows(class FrameFileWriter& file, int first_memory_row, int count, bool top_down, bool alpha,
                   bool run_length, bool premultiplied);
  bool AnyRowBusy() const;
  int SaveNamed(const char* path, bool premultiplied);
  // Rows composed whole from their slot since the line buffers last changed:
  // the next full recomposition leaves them as they are.
  void ForgetComposedRows();
  void NoteComposedRow(int row, int slot);
  bool RowStillComposed(int row, int slot) const;

  CVirtualFrameBuffer* vfb_;
  uint8_t* block_ = nullptr;  // the DIB, held for the library's lifetime
  uint64_t block_bytes_ = 0;
  uint8_t* dib_ = nullptr;
  uint8_t* pixels_ = nullptr;
  int64_t pixel_bytes_ = 0;
  int32_t scale_percent_ = 100;
  int32_t remembered_rows_ = 0, remembered_columns_ = 0;
  int32_t default_transition_steps_ = 0;
  int32_t scanner_ = 0;
  int32_t refresh_done_ = 1, frame_pending_ = 1;
  int32_t batch_first_ = 0, batch_count_ = 0;
  bool batching_ = true;
  bool streaming_ = false;  // a whole-frame recomposition: rows bypass the caches
  uint32_t row_states_[kRowCount] = {};
  int8_t row_fill_lists_[kRowCount] = {};
  FillSpanList span_lists_[kFillSpanLists] = {};
  int32_t changed_ = 0;
  void* dib_copy_ = nullptr;
  uint32_t composed_generation_ = 1;
  uint32_t composed_writes_ = 0;  // the line buffers' write count the rows match
  uint32_t composed_marks_[kRowCount] = {};
  uint16_t composed_slots_[kRowCount] = {};
};

class COutputFrameBuffer : public CRenderFrameBuffer {
 public:
  explicit COutputFrameBuffer(CVirtualFrameBuffer* vfb);

  bool Allocate();
  // The output size: accepted within the render size (1), else the video-format
  // dialog runs (0).
  int32_t SetOutputSize(int32_t rows, int32_t columns);
  // Keeps the output size inside the render frame and the scaler set up for it.
  void FitOutputSize();
  void BuildOutputBitmap();
  const uint8_t* GetRenderedScanline(int row);
  int OutputRows() const { return output_rows_; }
  int OutputColumns() const { return output_columns_; }

 private:
  void SetUpScaler();

  int32_t output_rows_;
  int32_t output_columns_;
};

extern COutputFrameBuffer g_OutputFrameBuffer;

void MarkRowsForRedraw(int first, int last, int block);
void UpdateAllRowStates();
