// The frame-buffer operations that run a transition on the buffer's own
// transition fields, revealing through its RefreshRect and Present.
#include "render/frame/frame_buffer.h"
#include "render/frame/transition_effect.h"

namespace {

// Lets the transition code drive a frame buffer through the TransitionTarget interface; the
// forwarded calls are virtual, so the derived buffer does the actual revealing.
class FrameBufferReveal : public TransitionTarget {
 public:
  explicit FrameBufferReveal(CFrameBuffer& frame) : frame_(frame) {}
  void RefreshRect(int32_t first_row, int32_t row_count, int32_t first_column,
                   int32_t column_count, int32_t flag) override {
    frame_.RefreshRect(first_row, row_count, first_column, column_count, flag);
  }
  void Present(int32_t flag) override { frame_.Present(flag); }

 private:
  // A reference, not a copy: each adapter is a local of one transition call and must not be kept
  // beyond it.
  CFrameBuffer& frame_;
};

}  // namespace

TransitionFields CFrameBuffer::TransitionState() {
  // The list is positional, so its order must follow TransitionFields.
  return {transition_rows_, transition_columns_, effect_, transition_steps_, percent_done_};
}

void CFrameBuffer::StartTransition(int type, int steps, int flag) {
  FrameBufferReveal reveal(*this);
  ::StartTransition(TransitionState(), type, steps, flag, reveal);
}

int CFrameBuffer::StepTransition(int step, int flag) {
  FrameBufferReveal reveal(*this);
  // The leading colons are needed because the member function hides the free function of the same
  // name.
  return ::StepTransition(TransitionState(), step, flag, reveal);
}

void CFrameBuffer::EndTransition() {
  FrameBufferReveal reveal(*this);
  ::EndTransition(TransitionState(), reveal);
}

void CFrameBuffer::SetTransitionParam(const TransitionRect& rect, int flag) {
  FrameBufferReveal reveal(*this);
  ::SetTransitionParam(TransitionState(), rect, flag, reveal);
}

// Without an effect there is nothing to wait for, so the answer is 1.
int CFrameBuffer::CanStepTransition() const { return effect_ ? effect_->IsReady() : 1; }
