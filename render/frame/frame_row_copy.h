// Row copies into the composed frame. A whole-frame build writes more than the
// caches keep, so on x86 the rows are written with streaming stores, which skip
// reading the old frame in first; FinishFrameRowCopies orders them before the
// frame is handed out.
#pragma once
#include <cstddef>
#include <cstdint>

void CopyFrameRow(uint8_t* destination, const uint8_t* source, size_t bytes);
void FinishFrameRowCopies();
