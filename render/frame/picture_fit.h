// How an imported picture is fitted to its target before it is placed: how
// often its rows and columns are halved and which placement byte results.
// Kind 1 to 3 may ask the user (two Yes/No questions shown directly).
#pragma once
#include <cstdint>

// Placement byte fields (low byte of the fit mode).
constexpr int kFitVerticalMask = 0x07;
constexpr int kFitHorizontalMask = 0x38;
constexpr int kFitFullHeight = 0x03;
constexpr int kFitFullWidth = 0x18;
constexpr int kFitStretch = 0x1b;
constexpr int kFitTileBoth = 0x24;

struct ImportFit {
  int row_shift = 0;
  int column_shift = 0;
  int64_t rows = 0;     // after halving, at least 1
  int64_t columns = 0;  // after halving, at least 1
  int placement = 0;    // placement byte
};

ImportFit DecideImportFit(int64_t rows, int64_t columns, int64_t target_rows,
                          int64_t target_columns, int fit_mode);

extern const char kScaleQuestion[];
extern const char kAspectQuestion[];
