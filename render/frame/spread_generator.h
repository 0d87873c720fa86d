// Turns one colour spread into rows of 5-byte pixels sized to the object
// being drawn. Output pixels: premultiplied R, G, B, opacity, 255 - strength.
#pragma once
#include <cstdint>

#include "render/frame/color_spread.h"
#include "render/frame/color_stepper.h"

constexpr int kSpreadRowPixels = 1024;

class CSpreadGenerator {
 public:
  void Begin(const ColorSpread& spread, int32_t rows, int32_t columns);
  const Color5* NextLine();

  // Five channels in 16.16 from `from` toward `to` over `length`, starting at
  // `offset`; the first pixel written is one step past the start.
  static void WriteRamp(const Color5& from, const Color5& to, int64_t length, int32_t count,
                        int64_t offset, Color5* out);

 private:
  static constexpr int kTableColors = kMaxSpreadKeys + 2;

  void BeginKeys(const ColorSpread& spread, int32_t rows, int32_t columns);
  void BeginCorners(const ColorSpread& spread, int32_t rows, int32_t columns);
  void NextKeysLine();
  void NextCornersLine();
  void AdvanceRow();

  CColorStepper leftStepper_, rightStepper_, centreStepper_;
  Color5 leftColor_{}, centreColumnColor_{}, rightColor_{};
  Color5 colorTable_[kTableColors]{};
  uint32_t segmentLengths_[kTableColors]{};
  Color5 row_[kSpreadRowPixels]{};
  uint32_t axisLength_ = 0;
  bool reverse_ = false, corners_ = false, centre_ = false;
  int64_t rowPosition_ = 0, rowShift_ = 0;  // integer parts, along the axis
  uint32_t rowPositionFraction_ = 0, rowShiftFraction_ = 0;
  int32_t segment_ = 0, lastSegment_ = 0;
  int32_t rowCounter_ = 0, rowsLeft_ = 0, columns_ = 0;
  int32_t centreRow_ = 0, centreColumn_ = 0, columnsRightOfCentre_ = 0;
};

extern CSpreadGenerator g_SpreadGenerator;

// Spread preparation on a working copy: defaults and rescaling to the object.
void PrepareKeys(ColorSpread& spread, int32_t n);
void PrepareCorners(ColorSpread& spread, int32_t rows);
void PrepareCentre(ColorSpread& spread, int32_t rows, int32_t columns);
