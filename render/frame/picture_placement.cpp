/*
 * Puts the rows of a picture source into the target bitmap, either directly or through a scratch
 * picture that is scaled afterwards. DecideImportFit settles halving and placement first; the
 * writer then shrinks and crops the rows as they arrive. When all rows are in, the writer is
 * flushed and finished, the hook may recolour the pixels, and only then does the scaling run.
 * Placed size, fit mode and transparency go out through the import globals, which PlaceIntoTarget
 * partly copies into its target.
 */
#include "render/frame/picture_placement.h"

#include <memory>

#include "platform/global_memory.h"
#include "render/frame/import_scaling.h"
#include "render/frame/picture_fit.h"
#include "render/frame/picture_import.h"
#include "render/frame/row_source.h"
#include "render/frame/row_writer.h"

namespace {

// A movable global block held locked for the scaling pass.
class ScalingPicture {
 public:
  ~ScalingPicture() {
    if (handle_) {
      pf::GlobalUnlockBlock(handle_);
      pf::GlobalFreeBlock(handle_);
    }
  }
  uint8_t* Allocate(int64_t bytes) {
    if (bytes <= 0 || static_cast<uint64_t>(bytes) > SIZE_MAX / 2) return nullptr;
    // Cleared: rows a failed read never reaches must not carry stale memory
    // into the scaled picture.
    handle_ = pf::GlobalAllocate(static_cast<size_t>(bytes), true);
    bits_ = handle_ ? static_cast<uint8_t*>(pf::GlobalLockBlock(handle_)) : nullptr;
    return bits_;
  }
  uint8_t* Bits() const { return bits_; }

 private:
  pf::GlobalHandle handle_ = nullptr;
  uint8_t* bits_ = nullptr;
};

std::unique_ptr<CRowWriter> MakeWriter(uint8_t* pixels, const ImportBitmapInfo& info) {
  if (info.bits_per_pixel == 24) return std::make_unique<CRowWriter24>(pixels, info);
  if (info.bits_per_pixel == 32) return std::make_unique<CRowWriter32>(pixels, info);
  return nullptr;
}

}  // namespace

// Returns 1 for an empty picture and -1 for a bitmap that is neither 24- nor 32-bit, both before
// any pixel is written. 2 means the end mark went negative, and 3 that the scratch picture or the
// writer could not be set up. Otherwise 0.
int PlaceImportedImage(uint8_t* pixels, ImportBitmapInfo* info, CRowSource* source, int32_t rows,
                       int32_t columns, uint32_t fill_color, int fit_mode,
                       CPlacedRowsHook* hook) {
  if (rows < 1 || columns < 1) return 1;
  g_ImportCancelRequested = 0;
  const ImportBitmapInfo target = *info;
  if (target.bits_per_pixel != 24 && target.bits_per_pixel != 32) return -1;
  const int64_t bytes_per_pixel = target.bits_per_pixel / 8;
  const int64_t TR = target.rows > 0 ? target.rows : 0;
  const int64_t TC = target.columns > 0 ? target.columns : 0;

  ImportFit fit = DecideImportFit(rows, columns, TR, TC, fit_mode);
  const int horizontal = fit.placement & kFitHorizontalMask;
  const int vertical = fit.placement & kFitVerticalMask;

  // Scaled size, or the size the picture keeps when placed unscaled.
  bool scaling = true;
  int64_t scaled_rows = 0, scaled_columns = 0;
  if (horizontal == kFitFullWidth) {
    scaled_columns = TC;
    // With only the width filled, the rows follow the picture's shape: 300 rows by 400 columns on
    // a 640-column target gives 480 rows.
    scaled_rows = vertical == kFitFullHeight ? TR : fit.rows * TC / fit.columns;
  } else if (vertical == kFitFullHeight) {
    scaled_rows = TR;
    scaled_columns = fit.columns * TR / fit.rows;
  } else {
    scaling = false;
  }
  if (scaling) {
    // The scaler sums one source row of at most 8192 bytes: halve until it fits.
    while (fit.columns > 1 && fit.columns * bytes_per_pixel > kScalerAccumulatorBytes) {
      // This narrows only the scratch picture. The scaled size was worked out above, so the shape
      // of the result does not change. At 24 bits, 3000 columns take 9000 bytes and are halved to
      // 1500.
      fit.columns >>= 1;
      ++fit.column_shift;
    }
    g_ImportPlacedRows = static_cast<int32_t>(scaled_rows);
    g_ImportPlacedColumns = static_cast<int32_t>(scaled_columns);
  } else {
    g_ImportPlacedRows = static_cast<int32_t>(fit.rows < TR ? fit.rows : TR);
    g_ImportPlacedColumns = static_cast<int32_t>(fit.columns < TC ? fit.columns : TC);
  }
  g_ImportFitMode = fit.placement;

  int result = 0;
  ScalingPicture picture;
  uint8_t* write_pixels = pixels;
  ImportBitmapInfo write_info = target;
  const int64_t source_rows = fit.rows;
  if (scaling) {
    int64_t stride = BitmapStride(fit.columns, target.bits_per_pixel);
    // The row count is rounded up to even for the allocation, so 301 rows get room for 302.
    if (picture.Allocate(stride * ((fit.rows + 1) & ~int64_t{1}))) {
      write_pixels = picture.Bits();
      write_info.columns = static_cast<int32_t>(fit.columns);
      write_info.rows = static_cast<int32_t>(fit.rows);
      write_info.allocated_rows = static_cast<int32_t>(fit.rows);
    } else {
      // Without scratch memory the rows go straight into the target, cropped or with margins, and
      // the call still reports 3 unless the end mark turns that into 2.
      scaling = false;
      result = 3;
    }
  }
  std::unique_ptr<CRowWriter> writer = MakeWriter(write_pixels, write_info);

  // Crop around the centre or leave margins on the right and at the bottom.
  const int64_t WR = write_info.rows, WC = write_info.columns;
  // Rounded down to even, so 301 rows count as 300 when cropping and margins are worked out.
  int64_t R = fit.rows & ~int64_t{1};
  int64_t C = fit.columns;
  int64_t top_drop = 0, left_drop = 0, right_drop = 0, right_fill = 0;
  if (WR - R < 0) {
    // Half of the surplus goes at the top: 500 rows into 400 drop 50 there, and the rest falls off
    // below.
    top_drop = (R - WR) / 2;
    R = WR;
  }
  if (WC - C >= 0) {
    right_fill = WC - C;
  } else {
    left_drop = (C - WC) / 2;
    // The right side takes the odd column: 645 columns into 640 drop 2 on the left and 3 on the
    // right.
    right_drop = C - WC - left_drop;
  }
  if (!writer->SetShrink(fit.column_shift, fit.row_shift, static_cast<int32_t>(R),
                         static_cast<int32_t>(C)))
    return 3;
  // The bottom margin is painted before the rows arrive. The last row of an odd count lands on row
  // R and must overwrite the fill, not be covered by it.
  for (int64_t r = R; r < WR; ++r) {
    writer->SetRow(static_cast<int32_t>(r), true);
    writer->FillPixels(static_cast<int32_t>(WC), fill_color);
  }

  for (;;) {
    int32_t n = source->NextRowIndex();
    if (n < 0) break;
    // With a row shift of 2, source rows 8 to 11 all map to row 2 before the crop is taken off.
    // The index comes from the source, so rows need not arrive from top to bottom.
    int64_t t = (int64_t{n} >> fit.row_shift) - top_drop;
    if (t < 0 || t >= WR) {
      // A row outside the target still has to be passed over in the source, so that the next one
      // is read from the right place.
      source->SkipRow();
      continue;
    }
    writer->WriteRow(static_cast<int32_t>(t), static_cast<int32_t>(-left_drop),
                     static_cast<int32_t>(C),
                     static_cast<int32_t>(right_fill > 0 ? right_fill : -right_drop), fill_color,
                     *source);
  }

  // The whole placed area, also the last row of an odd row count.
  int32_t area_rows = static_cast<int32_t>(fit.rows < WR ? fit.rows : WR);
  int32_t area_columns = static_cast<int32_t>(C < WC ? C : WC);
  writer->Flush(area_rows, area_columns);
  g_ImportHasTransparency = writer->Finish(area_rows, area_columns);
  // The writer is released before the hook runs, because the hook may open its own writer on the
  // same pixels, as the PCX remap does.
  writer.reset();
  if (hook) hook->OnRowsPlaced(write_pixels, write_info);

  if (scaling) {
    ScaleImportedPicture(picture.Bits(), source_rows, fit.columns, scaled_rows, scaled_columns,
                         static_cast<int>(bytes_per_pixel), pixels, TR, TC);
  }
  // Checked last, since the hook can also set the mark. A cut-off picture has by now been placed
  // and scaled as far as it was read.
  if (g_ImportEndMark < 0) return 2;
  return result;
}

int PlaceIntoTarget(ImportTarget& target, CRowSource& source, int32_t rows, int32_t columns,
                    uint32_t fill_color, int fit_mode, CPlacedRowsHook* hook) {
  ImportBitmapInfo info = target.info;
  int result =
      PlaceImportedImage(target.pixels, &info, &source, rows, columns, fill_color, fit_mode, hook);
  if (result == 1 || result == -1) return result;  // nothing was placed
  // Results 2 and 3 count as placed too, so callers must look at the return value to tell a
  // complete picture from a partial one.
  target.placed = true;
  target.placed_rows = g_ImportPlacedRows;
  target.placed_columns = g_ImportPlacedColumns;
  target.key_color = fill_color;
  return result;
}
