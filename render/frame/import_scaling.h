// The import's own image scaler and the scaling pass of a placement.
#pragma once
#include <cstdint>

// Scales a bottom-up picture of rows x columns pixels (4-byte rows) into the
// top-left scaled_rows x scaled_columns of a bottom-up target; the rest of the
// target keeps its content.
void ScaleImportedPicture(const uint8_t* picture, int64_t rows, int64_t columns,
                          int64_t scaled_rows, int64_t scaled_columns, int bytes_per_pixel,
                          uint8_t* target, int64_t target_rows, int64_t target_columns);
