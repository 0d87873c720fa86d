// A picture decoder that hands its rows over one at a time, each as columns
// pixel values R | G<<8 | B<<16 | transparency<<24 (0 opaque, 255 clear).
#pragma once
#include <cstdint>
#include <memory>

class CRowSource {
 public:
  // `lead` values of the buffer are left unused in front of the row.
  CRowSource(int32_t rows, int32_t columns, const uint32_t* palette, int32_t lead = 0);
  virtual ~CRowSource();
  CRowSource(const CRowSource&) = delete;
  CRowSource& operator=(const CRowSource&) = delete;

  // Target row of the row the next ReadRow decodes; below 0 when none is left.
  virtual int32_t NextRowIndex() = 0;
  virtual int IsBottomUp() { return 0; }
  // Next pixel of the current row, decoding the next row when it is used up.
  virtual uint32_t NextPixel();
  // Decodes the next row into the row buffer; nonzero when a row was decoded.
  virtual int ReadRow() { return 0; }
  virtual int HasAlpha() { return 0; }
  // Passes over the next row; nonzero when there was one. A decoder that can
  // pass over a row more cheaply than decoding it says so here.
  virtual int DiscardRow() { return ReadRow(); }

  // The decoded next row, or null at the end.
  const uint32_t* GetRow();
  void SkipRow();

  // False when the row buffer could not be had.
  bool IsValid() const { return row_buffer_ != nullptr; }
  int32_t Rows() const { return rows_; }
  int32_t Columns() const { return columns_; }

 protected:
  int32_t rows_;
  int32_t columns_;
  const uint32_t* palette_;
  int32_t next_row_ = 0;
  std::unique_ptr<uint32_t[]> row_buffer_;
  uint32_t* row_ = nullptr;  // the row in the buffer, after the lead
  int32_t pixels_left_ = 0;
  int32_t pixel_index_ = 0;
};

// Palette lookup that stays inside a palette of `size` entries (0 beyond it).
inline uint32_t PaletteColor(const uint32_t* palette, uint32_t size, uint32_t index) {
  return index < size ? palette[index] : 0;
}
