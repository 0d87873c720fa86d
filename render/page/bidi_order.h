// Visual order of a line or a short text: the base direction is that of the
// first strong character, and each run of the other direction is reversed in
// place (no embedding levels, mirroring or overrides).
#pragma once
#include <cstdint>

constexpr int kBidiOrderEntries = 65536;
constexpr int kShapedTextMax = 100;

struct BidiOrder {
  int32_t row;        // -1 when it describes no line
  int32_t count;      // cells ordered
  int32_t reordered;  // 0 when the map is the identity
  int32_t entries[kBidiOrderEntries];  // visual column -> logical column
};

// entries first..last := last, last - 1, ..., first.
void ReverseRun(int first, int last, BidiOrder* order);
int LogicalColumnOf(int visual, const BidiOrder* order);
// 0 when the logical column is not found.
int VisualColumnOf(int logical, const BidiOrder* order);

// Form index (0 isolated, 1 final, 2 medial, 3 initial) of a character of
// joining type `joining` between neighbours of the given joining types.
int ContextualForm(int joining, int previous_joining, int next_joining);

// Walks cells in logical order and reverses the runs against the base
// direction. Base kNeutral means "not known yet": the first strong cell sets it.
class BidiRunReverser {
 public:
  BidiRunReverser(BidiOrder* order, int base) : order_(order), base_(base) {}
  // Feeds cell i of the given direction; returns true when it set the base.
  bool Visit(int i, int direction);
  void Finish();
  int base() const { return base_; }

 private:
  void CloseRun();

  BidiOrder* order_;
  int base_;
  int run_start_ = -1;
  int run_end_ = -1;
};

// Shapes and orders a zero-terminated UTF-16 text of up to 100 characters.
// Returns 1 with the visual text in `output` (cut to output_size - 1 and
// terminated) when a run was reversed; else 0 with `output` untouched.
// `order` may be null.
int ShapeAndOrderString(const uint16_t* text, BidiOrder* order, uint16_t* output,
                        int output_size);
