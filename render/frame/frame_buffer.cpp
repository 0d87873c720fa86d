/*
 * Holds the size, key colour and transition start values that all picture targets share.
 */
#include "render/frame/frame_buffer.h"

#include "render/frame/transition_effect.h"

CFrameBuffer::~CFrameBuffer() { delete effect_; }

void CFrameBuffer::GetInfo(FrameBufferInfo* info) {
  info->columns = columns_;
  info->rows = rows_;
}

bool CFrameBuffer::SetSize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The transition covers the whole new size and starts at zero percent.
  transition_rows_ = rows;
  transition_columns_ = columns;
  effect_ = nullptr;
  percent_done_ = 0;
  return true;
}

uint32_t CFrameBuffer::SetKeyColor(uint32_t colour) {
  // 0x80112233 is stored as 0x80332211.
  key_color_ = (colour & 0xFF00FF00u) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF);
  return key_color_;
}
