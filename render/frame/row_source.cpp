/*
 * Hands out decoded picture rows, whole through GetRow or singly through NextPixel, both from the
 * one buffer a derived decoder fills in ReadRow. When pixels_left_ reaches 0, NextPixel fetches
 * another row, so SkipRow zeroes it to abandon the current one.
 */
#include "render/frame/row_source.h"

#include <new>

CRowSource::CRowSource(int32_t rows, int32_t columns, const uint32_t* palette, int32_t lead)
    : rows_(rows), columns_(columns), palette_(palette) {
  if (columns > 0 && lead >= 0) {
    row_buffer_.reset(new (std::nothrow) uint32_t[static_cast<size_t>(columns) + static_cast<size_t>(lead)]());
    if (row_buffer_) row_ = row_buffer_.get() + lead;
  }
}

CRowSource::~CRowSource() = default;

uint32_t CRowSource::NextPixel() {
  if (pixels_left_ <= 0 && GetRow() == nullptr) return 0;
  --pixels_left_;
  return row_[pixel_index_++];
}

const uint32_t* CRowSource::GetRow() {
  if (row_buffer_ && ReadRow()) {
    pixels_left_ = columns_;
    pixel_index_ = 0;
    return row_;
  }
  pixels_left_ = 0;
  return nullptr;
}

void CRowSource::SkipRow() {
  if (row_buffer_) DiscardRow();
  pixels_left_ = 0;
}
