/*
 * Stores decoded picture rows as 24- or 32-bit bitmap pixels in memory that may run bottom-up.
 * WriteRow sets the cursor, fills the left margin, takes a row from the source, stores it and
 * fills the right margin; the derived writers supply the stores, which clip to RoomAtCursor and
 * advance the cursor. Without usable memory base and cursor are null, so the stores do nothing.
 * Once the rows are written, Flush has to come before Finish, since Finish may multiply the
 * colours by the alpha that Flush repairs.
 */
#include "render/frame/row_writer.h"

#include <cstring>
#include <new>

#include "render/frame/row_source.h"

namespace {

// Stored bytes B, G, R (and 255 - transparency) of a pixel value, as one word.
inline uint32_t StoredBgr(uint32_t v) { return (v >> 16 & 0xffu) | (v & 0xff00u) | (v & 0xffu) << 16; }
// Transparency is inverted into alpha: 0x40102030 becomes the word 0xBF302010, which a
// little-endian machine stores as bytes 10 20 30 BF.
inline uint32_t StoredBgra(uint32_t v) { return StoredBgr(v) | (~v & 0xff000000u); }

// memcpy is used because p need not be aligned to 4 bytes when pixels are 3 bytes apart.
inline void PutWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

// n pixels of 3 bytes; every pixel but the last is stored as a whole word
// whose fourth byte the next pixel overwrites.
inline void StoreBgrRun(uint8_t* p, const uint32_t* source, int32_t n, int32_t step) {
  // Needs n of at least 1. The last pixel is stored bytewise, since a whole word would write one
  // byte past the run. A step of 0 repeats a single value, which is how FillPixels uses it.
  for (int32_t i = 0; i + 1 < n; ++i, p += 3) PutWord(p, StoredBgr(source[i * step]));
  uint32_t last = StoredBgr(source[(n - 1) * step]);
  p[0] = static_cast<uint8_t>(last);
  p[1] = static_cast<uint8_t>(last >> 8);
  p[2] = static_cast<uint8_t>(last >> 16);
}

// Answers the AND of the stored words: its top byte is 255 when all are opaque.
inline uint32_t StoreBgraRun(uint8_t* p, const uint32_t* source, int32_t n, int32_t step) {
  uint32_t all = 0xffffffffu;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t w = StoredBgra(source[i * step]);
    PutWord(p + 4 * i, w);
    all &= w;
  }
  return all;
}

template <int32_t kStep>
inline uint32_t StoreBgraRun(uint8_t* p, const uint32_t* source, int32_t n) {
  return StoreBgraRun(p, source, n, kStep);
}

}  // namespace

CRowWriter::CRowWriter(uint8_t* pixels, const ImportBitmapInfo& info, int32_t stride,
                       int32_t pixel_bytes)
    : rows_(info.rows),
      columns_(info.columns),
      stride_(stride),
      flip_rows_(info.allocated_rows),
      pixel_bytes_(pixel_bytes),
      base_(pixels),
      cursor_(pixels) {
  // A nonzero allocated_rows means bottom-up rows and also gives the true height of the memory,
  // which end_ must be based on.
  int64_t memory_rows = flip_rows_ != 0 ? flip_rows_ : rows_;
  if (pixels == nullptr || memory_rows <= 0 || stride <= 0) {
    cursor_ = end_ = base_ = nullptr;
  } else {
    end_ = pixels + memory_rows * stride;
  }
}

CRowWriter::~CRowWriter() = default;

int CRowWriter::Finish(int32_t, int32_t) { return 0; }
int CRowWriter::Flush(int32_t, int32_t) { return 0; }

uint8_t* CRowWriter::RowAddress(int32_t logical_row) const {
  if (base_ == nullptr) return nullptr;
  // With 100 allocated rows, logical row 0 lies in memory row 99, and logical row 100 gives -1 and
  // so null.
  int64_t memory_row = flip_rows_ != 0 ? int64_t{flip_rows_} - 1 - logical_row : logical_row;
  uint8_t* p = base_ + memory_row * stride_;
  return memory_row >= 0 && p < end_ ? p : nullptr;
}

void CRowWriter::SetRow(int32_t row, bool flip) {
  if (base_ == nullptr) return;
  int64_t memory_row = flip && flip_rows_ != 0 ? int64_t{flip_rows_} - 1 - row : row;
  // A row outside the memory leaves a null cursor; RoomAtCursor then answers 0 and the following
  // stores write nothing.
  cursor_ = memory_row >= 0 && base_ + memory_row * stride_ < end_ ? base_ + memory_row * stride_
                                                                   : nullptr;
}

int32_t CRowWriter::RoomAtCursor() const {
  if (cursor_ == nullptr) return 0;
  // The room reaches to the end of the memory, not of the row, so a long run can continue into the
  // next memory row.
  int64_t room = (end_ - cursor_) / pixel_bytes_;
  return room > INT32_MAX ? INT32_MAX : static_cast<int32_t>(room);
}

// A column_shift of 2 takes every fourth source pixel. The flags, one per target row plus 4 spare,
// are indexed under the same limit in WriteRow. False means they could not be allocated.
bool CRowWriter::SetShrink(int column_shift, int, int32_t rows, int32_t columns) {
  if (column_shift == 0) return true;
  step_ = 1 << column_shift;
  picture_rows_ = rows;
  picture_columns_ = columns;
  size_t count = static_cast<size_t>(rows > 0 ? rows : 0) + 4;
  row_written_.reset(new (std::nothrow) uint8_t[count]());
  return row_written_ != nullptr;
}

void CRowWriter::WriteRow(int32_t target_row, int32_t left_offset, int32_t count,
                          int32_t right_fill, uint32_t fill_color, CRowSource& source) {
  SetRow(target_row, true);
  FillPixels(left_offset, fill_color);
  // Only the first source row of a halved group writes; the others are passed over.
  const bool counted = row_written_ && target_row >= 0 && target_row < picture_rows_ + 4;
  if (counted && row_written_[target_row]) {
    // The source row must still be consumed, or the decoder would fall out of step with the target
    // rows.
    source.SkipRow();
    return;
  }
  const uint32_t* row = source.GetRow();
  if (row == nullptr) return;
  if (counted) row_written_[target_row] = 1;
  // A negative offset crops. With left_offset -10, step 2 and count 100, 20 source pixels are
  // skipped and 90 remain wanted; a source of 150 columns has only 65 left at that step, so n
  // becomes 65.
  int64_t skip = left_offset < 0 ? -int64_t{left_offset} * step_ : 0;
  int64_t n = int64_t{count} + (left_offset < 0 ? left_offset : 0) + (right_fill < 0 ? right_fill : 0);
  // Never take pixels beyond the source row.
  int64_t available = source.Columns() > skip ? (source.Columns() - skip + step_ - 1) / step_ : 0;
  if (n > available) n = available;
  if (n > 0) PutPixels(row + skip, static_cast<int32_t>(n), step_);
  FillPixels(right_fill, fill_color);
}

CRowWriter24::CRowWriter24(uint8_t* pixels, const ImportBitmapInfo& info)
    : CRowWriter(pixels, info, static_cast<int32_t>(BitmapStride(info.columns, 24)), 3) {}

void CRowWriter24::PutPixel(uint32_t value) { PutPixels(&value, 1, 1); }

void CRowWriter24::FillPixels(int32_t n, uint32_t value) {
  int32_t room = RoomAtCursor();
  if (n > room) n = room;
  if (n <= 0) return;
  StoreBgrRun(cursor_, &value, n, 0);
  cursor_ += 3 * n;
}

void CRowWriter24::PutPixels(const uint32_t* source, int32_t n, int32_t step) {
  int32_t room = RoomAtCursor();
  if (n > room) n = room;
  if (n <= 0) return;
  StoreBgrRun(cursor_, source, n, step);
  cursor_ += 3 * n;
}

CRowWriter32::CRowWriter32(uint8_t* pixels, const ImportBitmapInfo& info)
    : CRowWriter(pixels, info, info.columns > 0 ? info.columns * 4 : 0, 4) {
  if (base_ != nullptr) {
    memory_rows_ = static_cast<int32_t>((end_ - base_) / stride_);
    // Per memory row, the number of leading pixels known to be opaque. If the allocation fails,
    // Finish simply examines every row.
    opaque_prefix_.reset(new (std::nothrow) int32_t[static_cast<size_t>(memory_rows_)]());
  }
}

void CRowWriter32::NoteStored(const uint8_t* from, int32_t n, bool opaque) {
  if (!opaque_prefix_) return;
  const int64_t offset = from - base_;
  int64_t row = offset / stride_;
  int32_t column = static_cast<int32_t>(offset % stride_ / 4);
  for (; n > 0 && row < memory_rows_; ++row, column = 0) {
    int32_t in_row = columns_ - column < n ? columns_ - column : n;
    int32_t& known = opaque_prefix_[row];
    // The count only covers an unbroken start of the row. With 10 known, an opaque run of 5 at
    // column 10 raises it to 15, one at column 20 leaves a gap and changes nothing, and a run with
    // transparency at column 4 cuts it to 4.
    if (opaque) {
      if (column <= known && column + in_row > known) known = column + in_row;
    } else if (column < known) {
      known = column;
    }
    n -= in_row;
  }
}

void CRowWriter32::PutPixel(uint32_t value) { PutPixels(&value, 1, 1); }

void CRowWriter32::FillPixels(int32_t n, uint32_t value) {
  int32_t room = RoomAtCursor();
  if (n > room) n = room;
  if (n <= 0) return;
  const uint32_t word = StoredBgra(value);
  for (int32_t i = 0; i < n; ++i) PutWord(cursor_ + 4 * i, word);
  NoteStored(cursor_, n, word >> 24 == 0xffu);
  cursor_ += 4 * n;
}

void CRowWriter32::PutPixels(const uint32_t* source, int32_t n, int32_t step) {
  int32_t room = RoomAtCursor();
  if (n > room) n = room;
  if (n <= 0) return;
  uint32_t all;
  if (step == 1)
    all = StoreBgraRun<1>(cursor_, source, n);
  else if (step == 2)
    all = StoreBgraRun<2>(cursor_, source, n);
  else
    all = StoreBgraRun(cursor_, source, n, step);
  NoteStored(cursor_, n, all >> 24 == 0xffu);
  cursor_ += 4 * n;
}

// Alpha that is 0 in every pixel is taken as not supplied and set to 255, with result 1. A single
// nonzero alpha leaves the picture untouched.
int CRowWriter32::Flush(int32_t rows, int32_t columns) {
  if (rows > rows_) rows = rows_;
  if (columns > columns_) columns = columns_;
  bool any = false;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* p = RowAddress(r);
    if (p == nullptr) continue;
    for (int32_t c = 0; c < columns; ++c) {
      if (p[c * 4 + 3] != 0) return 0;
      any = true;
    }
  }
  if (!any) return 0;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* p = RowAddress(r);
    if (p == nullptr) continue;
    for (int32_t c = 0; c < columns; ++c) p[c * 4 + 3] = 255;
  }
  return 1;
}

int CRowWriter32::Finish(int32_t rows, int32_t columns) {
  if (rows > rows_) rows = rows_;
  if (columns > columns_) columns = columns_;
  bool transparent = false;
  bool premultiply = false;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* p = RowAddress(r);
    if (p == nullptr) continue;
    // A row stored opaque needs neither report nor premultiplying.
    if (opaque_prefix_ && opaque_prefix_[(p - base_) / stride_] >= columns) continue;
    for (int32_t c = 0; c < columns; ++c, p += 4) {
      uint8_t a = p[3];
      if (a != 255) transparent = true;
      // A colour above its alpha cannot be premultiplied already, so one such pixel causes the
      // whole memory to be converted.
      if (a < p[0] || a < p[1] || a < p[2]) premultiply = true;
    }
  }
  if (premultiply && base_ != nullptr) {
    for (uint8_t* p = base_; p + 4 <= end_; p += 4) {
      unsigned a = p[3];
      // Colour 200 at alpha 128 becomes 100. No colour exceeds its alpha afterwards, so a second
      // Finish does not multiply again.
      p[0] = static_cast<uint8_t>(p[0] * a / 255);
      p[1] = static_cast<uint8_t>(p[1] * a / 255);
      p[2] = static_cast<uint8_t>(p[2] * a / 255);
    }
  }
  return transparent ? 1 : 0;
}
