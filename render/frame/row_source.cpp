#include "render/frame/row_source.h"

#include <new>

CRowSource::CRowSource(int32_t rows, int32_t columns, const uint32_t* palette)
    : rows_(rows), columns_(columns), palette_(palette) {
  if (columns > 0) row_buffer_.reset(new (std::nothrow) uint32_t[static_cast<size_t>(columns)]());
}

CRowSource::~CRowSource() = default;

uint32_t CRowSource::NextPixel() {
  if (pixels_left_ <= 0 && GetRow() == nullptr) return 0;
  --pixels_left_;
  return row_buffer_[pixel_index_++];
}

const uint32_t* CRowSource::GetRow() {
  if (row_buffer_ && ReadRow()) {
    pixels_left_ = columns_;
    pixel_index_ = 0;
    return row_buffer_.get();
  }
  pixels_left_ = 0;
  return nullptr;
}

void CRowSource::SkipRow() {
  if (row_buffer_) DiscardRow();
  pixels_left_ = 0;
}
