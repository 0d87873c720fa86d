// Row-by-row resampler of pictures with 8-bit channels. Rows are summed
// vertically with 8-bit weights, then each summed row is scaled across by a
// column table. Shrinking averages, enlarging interpolates; every step truncates.
#pragma once
#include <cstdint>

#include "render/page/image_scaler_kernels.h"

#pragma pack(push, 1)
struct ScaleTableEntry {
  uint16_t first;         // first source pixel that contributes
  uint16_t first_weight;  // 1..256; 256: that pixel alone
  uint16_t middle_count;  // whole source pixels after the first
  uint8_t middle_weight;
  uint8_t last_weight;    // of the pixel after the middle ones; 0 = none
};
#pragma pack(pop)
static_assert(sizeof(ScaleTableEntry) == 8);

class CImageScaler {
 public:
  static constexpr int kMaxColumns = 1024;
  static constexpr int kMaxRows = 1024;  // frames reach 1024 lines
  static constexpr int kAccumulatorValues = 8192;

  enum NextStep : int { kPassOver = 0, kFeedRow = 1, kRowReady = 2 };

  CImageScaler();

  void Setup(int source_rows, int source_columns, int destination_rows, int destination_columns,
             int bytes_per_pixel);
  void SetupRows(int destination_rows, int source_rows);
  void SetupColumns(int destination_columns, int source_columns);
  void SetBytesPerPixel(int n) {
    bytes_per_pixel_ = n;
    plan_dirty_ = true;
  }
  void SetDestinationSize(int rows, int columns);
  static void BuildTable(int source_size, int destination_size, ScaleTableEntry* table);

  bool Begin(int first_row, int last_row, int first_column, int last_column);
  int Next(int* row);
  bool FeedRow(const uint8_t* row);
  // FeedRow of a row whose pixels outside [drawn_from, drawn_to) are zero:
  // rows of 4-byte pixels are summed over the drawn pixels alone.
  bool FeedRow(const uint8_t* row, int drawn_from, int drawn_to);
  const uint8_t* TakeRow();
  // TakeRow that leaves the row at `destination` (the pass's columns, bytes
  // per pixel each) instead; false when no output row is waiting.
  bool TakeRowInto(uint8_t* destination);
  void ScaleBitmap(int first_row, int row_count, int first_column, int column_count,
                   const uint8_t* source, uint8_t* destination);

  const ScaleTableEntry& RowEntry(int i) const { return row_table_[i]; }
  const ScaleTableEntry& ColumnEntry(int i) const { return column_table_[i]; }
  int DestinationRows() const { return destination_rows_; }
  int DestinationColumns() const { return destination_columns_; }
  bool PassActive() const { return pass_active_ != 0; }

 private:
  void StartAccumulation(int weight);
  void AccumulateRow(int weight);
  void ScaleColumns(uint8_t* destination);
  void CompleteRow(int weight);
  void ScaleColumnPerChannel(const ScaleTableEntry& e, int last_pixel, uint8_t* out) const;
  int LastSourcePixel() const;
  void BuildColumnPlan();
  void FillHighRow(int last_pixel);
  // The output pixels [from, to) of the pass whose windows meet a non-zero high byte.
  void FilteredSpan(int count, int* from, int* to) const;
  // Zeroes the high bytes next to their span, as far as windows reach, or all
  // around it when `whole`; pads after the last pixel when the span reaches it.
  void SettleHighRow(int last_pixel, bool whole);
  struct PixelSpan {
    int32_t from, to;  // empty when from >= to
  };
  // Zeroes the accumulator where the span of sums grows to take in `s`.
  void WidenSums(PixelSpan s);
  void PadHighRow(int last_pixel);
  void TakeFirstRow();
  int AccumulatedValues() const {
    const int n = source_columns_ * bytes_per_pixel_;
    return n < kAccumulatorValues ? n : kAccumulatorValues;
  }

  // Four spare values: the column pass reads a whole 4-lane word at the last 3-byte pixel.
  uint16_t accumulator_[kAccumulatorValues + 4] = {};
  uint8_t output_row_[kMaxColumns * 4];
  ScaleTableEntry row_table_[kMaxRows];
  ScaleTableEntry column_table_[kMaxColumns];
  int32_t bytes_per_pixel_ = 0;
  int32_t source_columns_ = 0;
  int32_t source_rows_ = 0;
  int32_t destination_columns_ = 0;
  int32_t destination_rows_ = 0;
  int32_t first_column_ = 0;
  int32_t last_column_ = 0;
  ScaleTableEntry current_ = {};
  const uint8_t* fed_row_ = nullptr;
  int32_t pass_active_ = 0;
  int32_t row_ready_ = 0;
  int32_t next_source_row_ = 0;
  int32_t current_row_ = 0;
  int32_t last_row_ = 0;
  uint32_t rows_fed_ = 0;
  // 4-byte pixels: the fed row is zero outside fed_span_, the accumulator
  // holds sums only over sum_span_ and the high row bytes only over high_span_.
  PixelSpan fed_span_ = {0, 0};
  PixelSpan sum_span_ = {0, 0};
  PixelSpan high_span_ = {0, 0};

  // The column pass's plan (image_scaler_columns.cpp): per output pixel of the
  // pass, its first source pixel and its four tap weights.
  bool plan_dirty_ = true;
  bool plan_ready_ = false;
  bool high_ready_ = false;  // the completing feed already wrote the high bytes
  uint16_t plan_base_[kMaxColumns] = {};
  ScalerTapPair plan_pairs_[kMaxColumns / 2] = {};
  // The finished row's high bytes, 4 per pixel, with three copies of the last
  // pixel after it, and room for the zero scan's last block of 8.
  uint8_t high_row_[(kAccumulatorValues / 3 + 8) * 4] = {};
};

extern CImageScaler g_ImportScaler;
extern CImageScaler g_OutputScaler;
