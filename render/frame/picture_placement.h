// Places a decoded picture into its target bitmap: halving, cropping around
// the centre, margins, and scaling to the target when the fit asks for it.
#pragma once
#include <cstdint>

#include "render/frame/picture_target.h"

class CRowSource;

// Called once the rows are written and before any scaling, with the bitmap
// they were written to (the target, or the picture about to be scaled).
class CPlacedRowsHook {
 public:
  virtual ~CPlacedRowsHook() = default;
  virtual void OnRowsPlaced(uint8_t* pixels, const ImportBitmapInfo& info) = 0;
};

// 0 placed; 1 no rows or columns; -1 target depth not 24 or 32 bits; 2 the
// picture ended early or could not be read; 3 placed unscaled for want of
// memory. `info` is left as it was given.
int PlaceImportedImage(uint8_t* pixels, ImportBitmapInfo* info, CRowSource* source, int32_t rows,
                       int32_t columns, uint32_t fill_color, int fit_mode,
                       CPlacedRowsHook* hook = nullptr);

// Places through the reader contract: the placed size and key colour go into
// the target.
int PlaceIntoTarget(ImportTarget& target, CRowSource& source, int32_t rows, int32_t columns,
                    uint32_t fill_color, int fit_mode, CPlacedRowsHook* hook = nullptr);

// Bytes per row of the scaler's accumulator.
constexpr int64_t kScalerAccumulatorBytes = 8192;
