// Wipes and irises: up to four edges move from their origins and reveal
// the bands they sweep.
#pragma once
#include "render/frame/transition_effect.h"

class CEdgeEffect : public CTransitionEffect {
 public:
  int Step(int32_t progress, int32_t flag, TransitionTarget& target) override;

 protected:
  // Edges move outward from their origins, or inward for the closing iris.
  CEdgeEffect(int type, int32_t rows, int32_t columns, bool inward);
  // The bands between each origin and its edge.
  void RedrawSweptBands(int32_t flag, TransitionTarget& target);

  enum { kTop, kBottom, kLeft, kRight };
  int32_t top_, bottom_, left_, right_;  // the current rectangle
  int32_t origin_[4] = {};
  int32_t travel_[4] = {};

 private:
  bool inward_;
};

class CWipeEffect : public CEdgeEffect {
 public:
  CWipeEffect(int type, int32_t rows, int32_t columns) : CEdgeEffect(type, rows, columns, false) {}

 protected:
  void RedrawRevealed(int32_t flag, TransitionTarget& target) override {
    RedrawSweptBands(flag, target);
  }
};

class CIrisOpenEffect : public CEdgeEffect {
 public:
  CIrisOpenEffect(int type, int32_t rows, int32_t columns)
      : CEdgeEffect(type, rows, columns, false) {}

 protected:
  void RedrawRevealed(int32_t flag, TransitionTarget& target) override;
};

class CIrisCloseEffect : public CEdgeEffect {
 public:
  CIrisCloseEffect(int type, int32_t rows, int32_t columns)
      : CEdgeEffect(type, rows, columns, true) {}

 protected:
  void RedrawRevealed(int32_t flag, TransitionTarget& target) override;
};
