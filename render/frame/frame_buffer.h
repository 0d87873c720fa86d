// The common base of every picture target: the background picture, the
// pictures logos and textures are read into, and the composed output frame.
#pragma once
#include <cstdint>

struct FrameBufferInfo {
  int32_t columns;
  int32_t rows;
  int32_t bits_per_pixel;
  int32_t allocated_rows;
};
static_assert(sizeof(FrameBufferInfo) == 16);

class CTransitionEffect;

class CFrameBuffer {
 public:
  CFrameBuffer() = default;
  virtual ~CFrameBuffer();
  CFrameBuffer(const CFrameBuffer&) = delete;
  CFrameBuffer& operator=(const CFrameBuffer&) = delete;

  virtual void GetInfo(FrameBufferInfo* info);
  virtual uint8_t* GetBits() { return nullptr; }
  virtual void Scroll(int) {}
  virtual void RefreshRect(int first_row, int row_count, int first_column, int column_count, int flag) = 0;
  virtual void Present(int) {}

  // Transitions reveal a new frame through RefreshRect; see transition_effect.h.
  void StartTransition(int type, int steps, int flag);
  int StepTransition(int step, int flag);
  void EndTransition();
  void SetTransitionParam(const struct TransitionRect& rect, int flag);
  int CanStepTransition() const;

  bool SetSize(int rows, int columns);
  // Stores the colour with its first and third bytes exchanged; returns it.
  uint32_t SetKeyColor(uint32_t colour);
  uint32_t KeyColor() const { return key_color_; }
  int GetColumns() const { return columns_; }
  int GetRows() const { return rows_; }
  int PlacedRows() const { return placed_rows_; }
  int PlacedColumns() const { return placed_columns_; }
  void SetPlacedSize(int rows, int columns) {
    placed_rows_ = rows;
    placed_columns_ = columns;
  }

 protected:
  struct TransitionFields TransitionState();

  int32_t transition_rows_ = 0;
  int32_t transition_columns_ = 0;
  int32_t placed_rows_ = 0;
  int32_t placed_columns_ = 0;
  CTransitionEffect* effect_ = nullptr;
  uint32_t key_color_ = 0;
  int32_t transition_steps_ = 0;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t percent_done_ = 0;
};
