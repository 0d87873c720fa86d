// The picture behind the page, held in a bottom-up DIB and handed to the
// drawing one screen line at a time, centred, at an edge or tiled.
#pragma once
#include <cstdint>

#include "render/frame/frame_buffer.h"

class CBackgroundImage : public CFrameBuffer {
 public:
  CBackgroundImage() = default;
  ~CBackgroundImage() override;

  // Sets the size and (re)allocates the DIB when it must grow; writes its
  // header and zeroes the pixels. A failed allocation ends the process.
  void Allocate(const FrameBufferInfo& info);
  void GetInfo(FrameBufferInfo* info) override;
  uint8_t* GetBits() override { return pixels_; }
  void RefreshRect(int, int, int, int, int) override {}

  // The DIB row shown on a screen line, or null (count 0, left fill = columns).
  const uint8_t* GetRowForLine(int line, int* count, int* left_fill, uint32_t* fill_colour) const;
  int IsLineOutside(int line) const;
  void Place(int mode);
  void Show() { hidden_ = 0; }
  void Hide() { hidden_ = 1; }
  void SetSuspended(int value) { suspended_ = value; }
  int IsHidden() const { return hidden_; }
  int IsUnusable() const { return hidden_ || suspended_ ? 1 : 0; }
  int GetOffsetX() const { return x_offset_; }
  int GetOffsetY() const { return y_offset_; }
  void* Dib() const { return dib_; }
  int Stride() const { return stride_; }

 private:
  void TileColumns(int placed_columns, int row_count);
  void TileRows(int placed_rows);
  uint8_t* LogicalRow(int row) const { return pixels_ + static_cast<int64_t>(stride_) * (rows_ - 1 - row); }

  int32_t hidden_ = 1;
  int32_t suspended_ = 0;
  int32_t stride_ = 0;
  uint8_t* dib_ = nullptr;
  uint8_t* pixels_ = nullptr;
  int32_t y_offset_ = 0;
  int32_t x_offset_ = 0;
  uint8_t* block_ = nullptr;  // the DIB
  uint64_t block_bytes_ = 0;
};

extern CBackgroundImage g_BackgroundImage;

// Global background-picture operations of the page-file reader.
void ReportBackgroundImageResult(int result, const char* path);
// Reads a picture into the background, reports failures unless quiet, and
// places it by the import's fit mode.
void LoadBackgroundImage(const char* path, int quiet, int fit_mode, int suspend);
void PlaceBackgroundImage();
void ClearBackgroundImage();
void BackgroundRequestHook();
