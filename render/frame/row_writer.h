// Stores picture pixel values into a 24- or 32-bit target bitmap, one row at a
// time, optionally taking every 2^k-th source pixel and one source row of each
// group of 2^k rows.
#pragma once
#include <cstdint>
#include <memory>

#include "render/frame/picture_target.h"

class CRowSource;

class CRowWriter {
 public:
  CRowWriter(uint8_t* pixels, const ImportBitmapInfo& info, int32_t stride, int32_t pixel_bytes);
  virtual ~CRowWriter();
  CRowWriter(const CRowWriter&) = delete;
  CRowWriter& operator=(const CRowWriter&) = delete;

  virtual void PutPixel(uint32_t value) = 0;
  // n pixels of one value; nothing for n <= 0.
  virtual void FillPixels(int32_t n, uint32_t value) = 0;
  // n pixels taken from source[0], source[step], source[2 step], ...
  virtual void PutPixels(const uint32_t* source, int32_t n, int32_t step) = 0;
  virtual int Finish(int32_t rows, int32_t columns);
  virtual int Flush(int32_t rows, int32_t columns);

  // Cursor to the start of a logical row (counted from the top when flipped).
  void SetRow(int32_t row, bool flip);
  void WriteRow(int32_t target_row, int32_t left_offset, int32_t count, int32_t right_fill,
                uint32_t fill_color, CRowSource& source);
  // False when the once-per-row counters could not be had.
  bool SetShrink(int column_shift, int row_shift, int32_t rows, int32_t columns);
  bool IsFlipped() const { return flip_rows_ != 0; }

  int32_t Rows() const { return rows_; }
  int32_t Columns() const { return columns_; }
  int32_t Stride() const { return stride_; }

 protected:
  // Pixels that may still be stored from the cursor to the end of the bitmap.
  int32_t RoomAtCursor() const;
  uint8_t* RowAddress(int32_t logical_row) const;  // null outside the bitmap

  int32_t rows_;
  int32_t columns_;
  int32_t stride_;
  int32_t flip_rows_;
  int32_t pixel_bytes_;
  uint8_t* base_;
  uint8_t* cursor_;
  uint8_t* end_;
  std::unique_ptr<uint8_t[]> row_written_;
  int32_t picture_rows_ = 0;
  int32_t picture_columns_ = 0;
  int32_t step_ = 1;
};

class CRowWriter24 : public CRowWriter {
 public:
  CRowWriter24(uint8_t* pixels, const ImportBitmapInfo& info);
  void PutPixel(uint32_t value) override;
  void FillPixels(int32_t n, uint32_t value) override;
  void PutPixels(const uint32_t* source, int32_t n, int32_t step) override;
};

class CRowWriter32 : public CRowWriter {
 public:
  CRowWriter32(uint8_t* pixels, const ImportBitmapInfo& info);
  void PutPixel(uint32_t value) override;
  void FillPixels(int32_t n, uint32_t value) override;
  void PutPixels(const uint32_t* source, int32_t n, int32_t step) override;
  // Premultiplies when some alpha lies below a colour byte; answers whether
  // any pixel of the first rows x columns is not opaque.
  int Finish(int32_t rows, int32_t columns) override;
  // Makes a wholly clear picture opaque; 1 when it did.
  int Flush(int32_t rows, int32_t columns) override;

 private:
  // Keeps, per memory row, how many leading pixels are known to be stored
  // opaque, so that Finish need not read those rows again.
  void NoteStored(const uint8_t* from, int32_t n, bool opaque);

  int32_t memory_rows_ = 0;
  std::unique_ptr<int32_t[]> opaque_prefix_;
};

// Row stride of a bitmap of this many columns and bits per pixel (4-byte rows).
inline int64_t BitmapStride(int64_t columns, int64_t bits_per_pixel) {
  return ((columns * bits_per_pixel + 31) >> 5) * 4;
}
