/*
 * Scales a picture into a target through the shared g_ImportScaler, which must get the picture and
 * scaled sizes, then the target size, before it runs over the whole scaled area. Because that
 * state is shared, two calls must not overlap.
 */
#include "render/frame/import_scaling.h"

#include "render/page/image_scaler.h"

void ScaleImportedPicture(const uint8_t* picture, int64_t rows, int64_t columns,
                          int64_t scaled_rows, int64_t scaled_columns, int bytes_per_pixel,
                          uint8_t* target, int64_t target_rows, int64_t target_columns) {
  // A missing buffer or an empty picture leaves the target untouched.
  if (picture == nullptr || target == nullptr || rows < 1 || columns < 1) return;
  g_ImportScaler.Setup(static_cast<int>(rows), static_cast<int>(columns),
                       static_cast<int>(scaled_rows), static_cast<int>(scaled_columns),
                       bytes_per_pixel);
  g_ImportScaler.SetDestinationSize(static_cast<int>(target_rows), static_cast<int>(target_columns));
  g_ImportScaler.ScaleBitmap(0, static_cast<int>(scaled_rows), 0, static_cast<int>(scaled_columns),
                             picture, target);
}
