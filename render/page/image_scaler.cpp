/*
 * Resamples a picture one output row at a time, with the caller supplying source rows on request.
 * Setup builds one weight table per axis; Begin then opens a pass, and Next tells the caller
 * whether to feed a source row, take a finished one or stop. Fed rows are summed into the
 * accumulator by the current row's table entry, and taking a row runs the column pass over those
 * sums. One object holds one pass at a time, and the pass ends only when Next returns kPassOver,
 * so a caller that stops early cannot begin another.
 */
#include "render/page/image_scaler.h"

#include <algorithm>
#include <cstring>

CImageScaler g_ImportScaler;
CImageScaler g_OutputScaler;

CImageScaler::CImageScaler() {
  bytes_per_pixel_ = 0;
  fed_row_ = nullptr;
  pass_active_ = 0;
  row_ready_ = 0;
}

// The source sizes come first here, while SetupRows and SetupColumns take the destination size
// first.
void CImageScaler::Setup(int source_rows, int source_columns, int destination_rows,
                         int destination_columns, int bytes_per_pixel) {
  if (destination_rows == 0) destination_rows = 1;
  SetupRows(destination_rows, source_rows);
  SetupColumns(destination_columns, source_columns);
  SetBytesPerPixel(std::clamp(bytes_per_pixel, 1, 4));
}

// The clamps keep BuildTable inside row_table_ and within the 16 bits it reads of each size.
void CImageScaler::SetupRows(int destination_rows, int source_rows) {
  destination_rows_ = std::clamp(destination_rows, 1, kMaxRows);
  source_rows_ = std::clamp(source_rows, 1, 0xFFFF);
  BuildTable(source_rows_, destination_rows_, row_table_);
}

void CImageScaler::SetupColumns(int destination_columns, int source_columns) {
  destination_columns_ = std::clamp(destination_columns, 1, kMaxColumns);
  source_columns_ = std::clamp(source_columns, 1, 0xFFFF);
  BuildTable(source_columns_, destination_columns_, column_table_);
  plan_dirty_ = true;
}

// Leaves the weight tables as they are; the sizes set here steer the stride, the row flip and the
// clipping in ScaleBitmap.
void CImageScaler::SetDestinationSize(int rows, int columns) {
  destination_rows_ = rows;
  destination_columns_ = columns;
}

void CImageScaler::BuildTable(int source_size, int destination_size, ScaleTableEntry* table) {
  const uint32_t s = uint16_t(source_size) ? uint16_t(source_size) : 1;
  const uint32_t d = uint16_t(destination_size) ? uint16_t(destination_size) : 1;
  // Source pixels per destination pixel in 16.16 fixed point: 3 to 2 gives 98304, which is 1.5.
  const uint32_t step = ((s / d) << 16) + (((s % d) << 16) / d);
  if (d == s) {
    for (uint32_t i = 0; i < d; ++i) table[i] = {uint16_t(i), 256, 0, 0, 0};
    return;
  }
  uint32_t p = 0;
  // Enlarging blends two neighbours: 2 to 4 gives weights 256, then 128 and 128, then 256, then
  // 128 and 128. The last entry's second neighbour lies past the source, so readers must repeat
  // the last pixel.
  if (d > s) {
    for (uint32_t i = 0; i < d; ++i, p += step) {
      uint32_t f8 = (p & 0xFFFF) >> 8;
      table[i] = {uint16_t(p >> 16), uint16_t(256 - f8), 0, 0, uint8_t(f8)};
    }
    return;
  }
  uint32_t scale = ((d % s) << 16) / s;  // d < s: the fraction alone
  // Keeps m at 1 or more, as it is a divisor below.
  if (scale < 256) scale = 256;
  const uint32_t m = scale >> 8;
  uint32_t w0 = 0;
  for (uint32_t i = 0; i < d; ++i, p += step) {
    uint32_t f = p & 0xFFFF;
    w0 = (scale - ((f * scale) >> 16)) >> 8;
    // A first weight of at least 1 also keeps the remainder within 255, so it fits the byte-sized
    // middle weight.
    if (w0 == 0) w0 = 1;
    table[i] = {uint16_t(p >> 16), uint16_t(w0), uint16_t((256 - w0) / m), uint8_t(m),
                uint8_t((256 - w0) % m)};
  }
  // The last entry is refitted to end exactly at the last source pixel. For 3 to 2 it starts at
  // pixel 1 with weight 85 and gives pixel 2 the other 171.
  ScaleTableEntry& last = table[d - 1];
  last.middle_count = uint16_t(s - last.first - 1);
  last.last_weight = 0;
  if (last.middle_count != 0) last.middle_weight = uint8_t((256 - last.first_weight) / last.middle_count);
}

bool CImageScaler::Begin(int first_row, int last_row, int first_column, int last_column) {
  row_ready_ = 0;
  if (pass_active_ || last_row < first_row || first_row < 0 || first_row >= kMaxRows) return false;
  current_row_ = first_row;
  last_row_ = std::min(last_row, kMaxRows - 1);
  fed_row_ = nullptr;
  pass_active_ = 1;
  current_ = row_table_[first_row];
  next_source_row_ = current_.first;
  rows_fed_ = 0;
  first_column_ = std::max(first_column, 0);
  last_column_ = std::min(last_column, kMaxColumns - 1);
  // The column plan is indexed from first_column_, so a new pass needs a new plan.
  plan_dirty_ = true;
  high_ready_ = false;
  return true;
}

// Asking again without feeding or taking gives the same answer. The row number is a source row for
// kFeedRow, an output row for kRowReady, and is not written at the end. The source row can equal
// the source height, which the caller must handle.
int CImageScaler::Next(int* row) {
  if (current_row_ > last_row_) {
    pass_active_ = 0;
    return kPassOver;
  }
  if (row_ready_) {
    *row = current_row_;
    return kRowReady;
  }
  *row = next_source_row_;
  return kFeedRow;
}

void CImageScaler::TakeFirstRow() {
  StartAccumulation(current_.first_weight);
  // An entry with a single source row does not advance, so that row is requested a second time and
  // completes the output with weight 0. At unchanged size each row is therefore fed twice.
  if (current_.middle_count != 0 || current_.last_weight != 0) ++next_source_row_;
  rows_fed_ = 1;
}

bool CImageScaler::FeedRow(const uint8_t* row) { return FeedRow(row, 0, kAccumulatorValues); }

// A null row counts as all zeros. The pointer is kept, so the row must stay intact until the
// output row is taken, which may start the next sum from it.
bool CImageScaler::FeedRow(const uint8_t* row, int drawn_from, int drawn_to) {
  if (!pass_active_ || row_ready_) return false;
  fed_row_ = row;
  const int pixels = LastSourcePixel() + 1;
  if (bytes_per_pixel_ != 4) drawn_from = 0, drawn_to = pixels;
  fed_span_ = {std::max(drawn_from, 0), std::min(drawn_to, pixels)};
  if (!row || fed_span_.from >= fed_span_.to) fed_span_ = {0, 0};
  if (rows_fed_ == 0) {
    TakeFirstRow();
    return true;
  }
  // With a middle count of 2, four feeds make a row: the first, two middle ones and the completing
  // one, which is needed even when its weight is 0. The completing feed leaves next_source_row_ in
  // place so the next output row can share that source row.
  if (rows_fed_ <= current_.middle_count) {
    AccumulateRow(current_.middle_weight);
    ++next_source_row_;
  } else {
    CompleteRow(current_.last_weight);
    row_ready_ = 1;
  }
  ++rows_fed_;
  return true;
}

const uint8_t* CImageScaler::TakeRow() { return TakeRowInto(output_row_) ? output_row_ : nullptr; }

bool CImageScaler::TakeRowInto(uint8_t* destination) {
  if (!row_ready_) return false;
  // Must come before TakeFirstRow, which overwrites the accumulator.
  ScaleColumns(destination);
  row_ready_ = 0;
  ++current_row_;
  rows_fed_ = 0;
  if (current_row_ <= last_row_) {
    current_ = row_table_[current_row_];
    if (next_source_row_ == current_.first) {
      TakeFirstRow();  // the row fed last also starts this output row
    } else {
      next_source_row_ = current_.first;
    }
  }
  return true;
}

void CImageScaler::StartAccumulation(int weight) {
  const int n = AccumulatedValues();
  const uint8_t* b = fed_row_;
  uint16_t* a = accumulator_;
  if (bytes_per_pixel_ == 4) {
    // Values outside the span keep leftovers of earlier rows; WidenSums clears them if the span
    // later grows.
    sum_span_ = b && weight != 0 ? fed_span_ : PixelSpan{0, 0};
    const int from = sum_span_.from * 4, count = (sum_span_.to - sum_span_.from) * 4;
    if (count > 0) GetScalerKernels().start(a + from, b + from, count, uint16_t(weight));
    return;
  }
  if (!b || weight == 0) {
    std::memset(a, 0, sizeof(uint16_t) * n);
  } else {
    GetScalerKernels().start(a, b, n, uint16_t(weight));  // 256 shifts each byte up by 8
  }
}

void CImageScaler::WidenSums(PixelSpan s) {
  if (s.from >= s.to) return;
  PixelSpan& sums = sum_span_;
  if (sums.from >= sums.to) sums = {s.from, s.from};
  uint16_t* a = accumulator_;
  // Sums over pixels 10 to 19 joined by a row drawn over 30 to 39 clear pixels 20 to 39, gap
  // included, so the span stays one run.
  if (s.from < sums.from) std::memset(a + s.from * 4, 0, sizeof(uint16_t) * 4 * (sums.from - s.from));
  if (s.to > sums.to) std::memset(a + sums.to * 4, 0, sizeof(uint16_t) * 4 * (s.to - sums.to));
  sums = {std::min(sums.from, s.from), std::max(sums.to, s.to)};
}

void CImageScaler::AccumulateRow(int weight) {
  const uint8_t* b = fed_row_;
  if (!b || weight == 0) return;
  if (bytes_per_pixel_ == 4) {
    WidenSums(fed_span_);
    const int from = fed_span_.from * 4, count = (fed_span_.to - fed_span_.from) * 4;
    if (count > 0) GetScalerKernels().accumulate(accumulator_ + from, b + from, count, uint16_t(weight));
    return;
  }
  GetScalerKernels().accumulate(accumulator_, b, AccumulatedValues(), uint16_t(weight));
}

void CImageScaler::ScaleBitmap(int first_row, int row_count, int first_column, int column_count,
                               const uint8_t* source, uint8_t* destination) {
  if (!Begin(first_row, first_row + row_count - 1, first_column, first_column + column_count - 1)) return;
  const int bpp = bytes_per_pixel_;
  const uint32_t source_stride = uint16_t((source_columns_ * bpp + 3) & ~3);
  const uint32_t destination_stride = uint16_t((destination_columns_ * bpp + 3) & ~3);
  // Columns copied: those of the pass that lie inside the destination.
  const int copy_columns = std::max(0, std::min(last_column_, destination_columns_ - 1) - first_column_ + 1);
  int n = 0;
  for (;;) {
    int step = Next(&n);
    if (step == kPassOver) break;
    if (step == kFeedRow) {
      // Bitmaps are stored bottom row first: of 10 rows, row 0 is bitmap row 9. A request past the
      // end repeats the last picture row.
      int bitmap_row = n >= source_rows_ ? 0 : source_rows_ - 1 - n;
      FeedRow(source + size_t(bitmap_row) * source_stride);
    } else {
      const uint8_t* row = TakeRow();
      int bitmap_row = destination_rows_ - 1 - n;
      // Rows outside the destination are still taken, so that the pass runs to its end, but are
      // not copied.
      if (bitmap_row >= 0 && bitmap_row < destination_rows_ && copy_columns > 0) {
        std::memcpy(destination + size_t(bitmap_row) * destination_stride + size_t(first_column_) * bpp, row,
                    size_t(copy_columns) * bpp);
      }
    }
  }
}
