// Transition effects: reveal a newly composed frame piece by piece through
// the frame buffer's rectangle refresh.
#pragma once
#include <cstdint>

// What an effect reveals into: the frame buffer's refresh and present.
class TransitionTarget {
 public:
  virtual void RefreshRect(int32_t first_row, int32_t row_count, int32_t first_column,
                           int32_t column_count, int32_t flag) = 0;
  virtual void Present(int32_t flag) = 0;

 protected:
  ~TransitionTarget() = default;
};

// Right and bottom are exclusive.
struct TransitionRect {
  int32_t left, top, right, bottom;
};

constexpr int32_t kTransitionDone = 65536;  // progress of the last step

class CTransitionEffect {
 public:
  CTransitionEffect(int32_t rows, int32_t columns) : rows_(rows), columns_(columns) {}
  virtual ~CTransitionEffect() = default;

  // Reveals up to `progress` (0..65536); 1 while progress < 65536, else 0.
  // A step that reveals nothing sleeps 1 ms.
  virtual int Step(int32_t progress, int32_t flag, TransitionTarget& target);
  virtual int IsReady() { return 1; }
  virtual void Finish(int32_t flag, TransitionTarget& target);
  // Stores the rectangle, then reveals again what is revealed inside it.
  virtual void Redraw(const TransitionRect& rect, int32_t flag, TransitionTarget& target);
  virtual bool PresentsItself() { return false; }

 protected:
  // Reveals a rectangle (nothing when empty); with `clip`, only its part
  // inside the redraw rectangle.
  void Reveal(TransitionTarget& target, int32_t first_row, int32_t row_count,
              int32_t first_column, int32_t column_count, int32_t flag, bool clip = false);
  // Sleeps when the step revealed nothing; the answer for `progress`.
  int EndStep(int32_t progress);
  virtual void RedrawRevealed(int32_t /*flag*/, TransitionTarget& /*target*/) {}

  int32_t rows_, columns_;
  TransitionRect redraw_{0, 0, 0, 0};

 private:
  bool revealed_ = false;
};

// The effect for a display type; null for types shown at once.
CTransitionEffect* CreateTransitionEffect(int type, int32_t rows, int32_t columns);

// The transition fields of a frame buffer, and the four operations that
// drive them: a running effect is owned through `effect`.
struct TransitionFields {
  int32_t& rows;
  int32_t& columns;
  CTransitionEffect*& effect;
  int32_t& steps;
  int32_t& percent_done;
};

void StartTransition(TransitionFields fields, int type, int32_t steps, int32_t flag,
                     TransitionTarget& target);
// -1 while the transition goes on, 0 when it has finished or none runs.
int StepTransition(TransitionFields fields, int32_t step, int32_t flag, TransitionTarget& target);
void EndTransition(TransitionFields fields, TransitionTarget& target);
void SetTransitionParam(TransitionFields fields, const TransitionRect& rect, int32_t flag,
                        TransitionTarget& target);

// Transition fields of their own, for callers without a frame buffer.
class CTransitionDriver {
 public:
  CTransitionDriver() = default;
  CTransitionDriver(const CTransitionDriver&) = delete;
  CTransitionDriver& operator=(const CTransitionDriver&) = delete;
  ~CTransitionDriver() { delete effect_; }

  // The area transitions work on; a running effect is dropped.
  void SetSize(int32_t rows, int32_t columns);
  void Start(int type, int32_t steps, int32_t flag, TransitionTarget& target) {
    StartTransition(Fields(), type, steps, flag, target);
  }
  int Step(int32_t step, int32_t flag, TransitionTarget& target) {
    return StepTransition(Fields(), step, flag, target);
  }
  void End(TransitionTarget& target) { EndTransition(Fields(), target); }
  void SetParam(const TransitionRect& rect, int32_t flag, TransitionTarget& target) {
    SetTransitionParam(Fields(), rect, flag, target);
  }
  int CanStep() const { return effect_ ? effect_->IsReady() : 1; }
  bool IsRunning() const { return effect_ != nullptr; }
  int32_t PercentDone() const { return percent_done_; }
  int32_t Steps() const { return steps_; }

 private:
  TransitionFields Fields() { return {rows_, columns_, effect_, steps_, percent_done_}; }

  int32_t rows_ = 0, columns_ = 0;
  CTransitionEffect* effect_ = nullptr;
  int32_t steps_ = 0;
  int32_t percent_done_ = 0;
};
