/*
 * Runs screen transitions against targets that record each revealed rectangle instead of drawing
 * it, then counts how often each pixel was hit. A driver is given its size, started with a type
 * and a step count, and stepped with rising numbers: Step answers -1 while the effect runs and 0
 * once it is over. The finishing step adds a rectangle for the whole frame, so tests that want
 * each pixel exactly once drop that last record first. The same sequence is repeated through a
 * frame buffer's own transition calls. Type names, value lookup and the random cell map are
 * checked on their own.
 */
#include "render/frame/transition_effect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "render/frame/block_effect.h"
#include "render/frame/display_types.h"
#include "render/frame/frame_buffer.h"
#include "render/frame/random_cell_map.h"

namespace {

// Start and count for each axis, unlike TransitionRect, which holds left, top, right and bottom
// edges.
struct Rect {
  int32_t row, rows, column, columns, flag;
};

// A frame buffer stand-in that records what is revealed.
class RecordingTarget : public TransitionTarget {
 public:
  void RefreshRect(int32_t row, int32_t rows, int32_t column, int32_t columns,
                   int32_t flag) override {
    rects.push_back({row, rows, column, columns, flag});
  }
  void Present(int32_t) override { ++presents; }

  std::vector<Rect> rects;
  int presents = 0;
};

// Counts how often each pixel of a frame was revealed.
struct Coverage {
  Coverage(int rows, int columns) : rows(rows), columns(columns), hits(rows * columns, 0) {}

  // False when a rectangle leaves the frame.
  bool Add(const std::vector<Rect>& rects, size_t from = 0) {
    // Starting at from lets a caller count only the rectangles added after a given moment, such as
    // those of a redraw.
    for (size_t i = from; i < rects.size(); ++i) {
      const Rect& r = rects[i];
      // Empty rectangles fail as well as those outside. The test also keeps the index into hits in
      // range.
      if (r.row < 0 || r.column < 0 || r.rows <= 0 || r.columns <= 0 ||
          r.row + r.rows > rows || r.column + r.columns > columns)
        return false;
      for (int y = r.row; y < r.row + r.rows; ++y)
        for (int x = r.column; x < r.column + r.columns; ++x) ++hits[y * columns + x];
    }
    return true;
  }
  int rows, columns;
  std::vector<int> hits;
};

class TransitionTest : public ::testing::Test {
 protected:
  // The time scale outlives a test, so TearDown puts it back to 1 for whatever runs next.
  void SetUp() override { pf::SetTimeScale(1000); }
  void TearDown() override { pf::SetTimeScale(1); }
};

// The cases sit mostly at the ends of the type ranges, where an offset slip would show: 43 and 46
// around the unnamed 44 and 45, 63 against 64, 93 against 94, 126 and 128 around 127, and 136 past
// the end.
TEST_F(TransitionTest, DisplayTypeNames) {
  struct Case {
    int type;
    const char* name;
  } cases[] = {
      {0, "Cut"},
      {5, "Crawl"},
      {9, "Wipe To Center-Vertical"},
      {43, "Wipe In from the Sides"},
      {44, "Unknown Display Type"},
      {45, "Unknown Display Type"},
      {46, "Iris-Open from Upper Left"},
      {63, "Iris-Close to Lower Right"},
      {64, "Scan Block-Small-Upper Right"},
      {80, "Scan Block-Med.-Bottom"},
      {93, "Scan Block-Big-Lower Left"},
      {94, "Zig Zag-Small-Upper Right"},
      {123, "Zig Zag-Big-Lower Left"},
      {124, "Random Block-Small"},
      {126, "Random Block-Big"},
      {127, "Unknown Display Type"},
      {128, "Roll-From Top to Top"},
      {135, "Crawl-From Right to Right"},
      {136, "Unknown Display Type"},
  };
  for (const Case& c : cases) {
    char name[64];
    EXPECT_STREQ(GetDisplayTypeName(name, c.type, sizeof name), c.name) << c.type;
  }
}

TEST_F(TransitionTest, DisplayTypeNamesStayInTheirBuffer) {
  char name[8];
  std::memset(name, 'x', sizeof name);
  // A negative type and a size of 0 must both leave the buffer untouched.
  GetDisplayTypeName(name, -1, sizeof name);
  GetDisplayTypeName(name, 0, 0);
  EXPECT_EQ(name[0], 'x');
  GetDisplayTypeName(name, 0, 3);
  EXPECT_STREQ(name, "Cu");
  // Size 5 leaves room for four letters and the terminator at index 4, so name[5] must still hold
  // the x from the fill.
  GetDisplayTypeName(name, 80, 5);
  EXPECT_STREQ(name, "Scan");
  EXPECT_EQ(name[5], 'x');
  GetDisplayTypeName(name, 44, sizeof name);
  EXPECT_STREQ(name, "Unknown");
}

TEST_F(TransitionTest, IndexOfValue) {
  const int32_t values[] = {5, 7, 7};
  EXPECT_EQ(IndexOfValue(7, values, 3), 1);
  EXPECT_EQ(IndexOfValue(9, values, 3), -1);
  // A count of 0 answers 0 here, not -1, so a caller cannot tell an empty list by -1.
  EXPECT_EQ(IndexOfValue(5, values, 0), 0);
}

TEST_F(TransitionTest, RandomCellMapGivesEveryCellOnce) {
  CRandomCellMap map;
  for (int n : {1, 5, 57, 4332}) {
    map.Reset(n);
    // One counter per cell: n draws within 0 to n - 1 without a repeat mean that each cell came up
    // once. The draw after that must answer -1.
    std::vector<int> seen(n, 0);
    for (int k = 0; k < n; ++k) {
      const int cell = map.Next();
      ASSERT_GE(cell, 0) << n << " after " << k;
      ASSERT_LT(cell, n);
      EXPECT_EQ(seen[cell]++, 0);
    }
    EXPECT_EQ(map.Next(), -1) << n;
  }
  // Cells outside the map count as taken, and taking one must do no harm.
  EXPECT_EQ(map.IsTaken(-1), 1);
  EXPECT_EQ(map.IsTaken(5000), 1);
  map.Take(5000);

  map.Reset(57);  // free cells scattered where the probing lands late
  for (int cell = 0; cell < 57; ++cell)
    if (cell % 7 != 3) map.Take(cell);
  int found = 0;
  while (map.Next() >= 0) ++found;
  // The free cells are 3, 10, 17 and so on up to 52, which makes 8.
  EXPECT_EQ(found, 8);
}

TEST_F(TransitionTest, StartUsesTenStepsAtLeastAndShowsPlainTypesAtOnce) {
  CTransitionDriver driver;
  RecordingTarget target;
  driver.SetSize(100, 200);
  // Asks for 3 steps and gets 10, the least the driver uses. Start itself reveals nothing for a
  // type that runs in steps.
  driver.Start(6, 3, 0, target);
  EXPECT_EQ(driver.Steps(), 10);
  EXPECT_TRUE(driver.IsRunning());
  EXPECT_TRUE(target.rects.empty());

  // These types do not run in steps: Start reveals the whole frame, and a later Step answers 0.
  // The type 6 effect is still running when type 0 starts, so the last rectangle is examined and
  // not the number of them.
  for (int type : {0, 4, 44, 128, 200}) {
    target.rects.clear();
    driver.Start(type, 20, 7, target);
    EXPECT_FALSE(driver.IsRunning()) << type;
    ASSERT_FALSE(target.rects.empty()) << type;
    const Rect& all = target.rects.back();
    EXPECT_EQ(all.rows, 100);
    EXPECT_EQ(all.columns, 200);
    EXPECT_EQ(all.flag, 7);
    EXPECT_EQ(driver.Step(5, 0, target), 0);
  }
  EXPECT_EQ(target.presents, 5);
}

TEST_F(TransitionTest, WipeFromTopRevealsItsRows) {
  CTransitionDriver driver;
  RecordingTarget target;
  driver.SetSize(576, 720);
  driver.Start(6, 10, 1, target);
  EXPECT_EQ(driver.Step(1, 1, target), -1);
  ASSERT_EQ(target.rects.size(), 1u);
  EXPECT_EQ(target.rects[0].row, 0);
  // One step of ten over 576 rows is 57.6, cut to 57.
  EXPECT_EQ(target.rects[0].rows, 57);
  EXPECT_EQ(target.rects[0].columns, 720);
  EXPECT_EQ(driver.PercentDone(), 9);
  for (int step = 2; step < 10; ++step) EXPECT_EQ(driver.Step(step, 1, target), -1);
  EXPECT_EQ(driver.Step(10, 1, target), 0);
  EXPECT_FALSE(driver.IsRunning());
  Coverage all(576, 720);
  ASSERT_TRUE(all.Add(target.rects));
  // At least once, not exactly once, because the finishing rectangle is left in and covers rows
  // already revealed.
  for (int h : all.hits) ASSERT_GE(h, 1);
}

// Every type: rectangles inside the frame, every pixel revealed exactly once
// over the steps, at most 100 rectangles a step for the blocks.
TEST_F(TransitionTest, EveryTypeRevealsTheWholeFrameOnce) {
  // The second frame has odd, prime sides, so bands and blocks cannot divide it evenly and the
  // remainders at the edges must be covered too.
  for (const auto& [rows, columns] : {std::pair{288, 360}, std::pair{37, 101}}) {
    for (int type = 6; type <= 126; ++type) {
      SCOPED_TRACE(testing::Message() << "type " << type << " frame " << rows << "x" << columns);
      CTransitionDriver driver;
      RecordingTarget target;
      driver.SetSize(rows, columns);
      // With at most 100 cells a step, 60 steps allow 6000 cells. If a block type needed more, the
      // finishing reveal would cover the rest, and those pixels would count 0 once it is dropped.
      driver.Start(type, 60, 0, target);
      // Types 44 and 45 are over as soon as they start. The loop is then skipped, and the single
      // whole-frame rectangle from Start stays in the list.
      int answer = driver.IsRunning() ? -1 : 0;
      for (int step = 1; step <= 60 && driver.IsRunning(); ++step) {
        const size_t before = target.rects.size();
        answer = driver.Step(step, 0, target);
        // Checked only while the effect runs, since the last step adds the whole-frame rectangle
        // to its cells.
        if (type >= 64 && driver.IsRunning()) {
          ASSERT_LE(target.rects.size() - before, size_t{CBlockEffect::kCellsPerStep});
        }
        if (!driver.IsRunning()) target.rects.pop_back();  // the finishing reveal
      }
      EXPECT_EQ(answer, 0);
      Coverage coverage(rows, columns);
      ASSERT_TRUE(coverage.Add(target.rects));
      for (int h : coverage.hits) ASSERT_EQ(h, 1);
    }
  }
}

TEST_F(TransitionTest, BlocksRevealAtMostOneHundredCellsAStep) {
  CTransitionDriver driver;
  RecordingTarget target;
  driver.SetSize(576, 720);
  driver.Start(64, 10, 0, target);
  // Jumping straight to step 9 still reveals only 100 cells; the skipped steps are not caught up.
  EXPECT_EQ(driver.Step(9, 0, target), -1);
  EXPECT_EQ(target.rects.size(), 100u);
  target.rects.clear();
  EXPECT_EQ(driver.Step(10, 0, target), 0);  // 100 more, then the whole frame
  ASSERT_EQ(target.rects.size(), 101u);
  EXPECT_EQ(target.rects.back().rows, 576);
}

TEST_F(TransitionTest, RedrawRevealsWhatIsShownInsideTheRectangle) {
  const int rows = 90, columns = 160;
  // Left 30, top 20, right 110, bottom 70, with right and bottom exclusive.
  const TransitionRect rect{30, 20, 110, 70};
  for (int type = 6; type <= 126; ++type) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    CTransitionDriver driver;
    RecordingTarget target;
    driver.SetSize(rows, columns);
    driver.Start(type, 20, 0, target);
    if (!driver.IsRunning()) continue;
    // Stops at 9 of 20 steps so that the frame is part shown and part hidden, which the redraw has
    // to tell apart.
    for (int step = 1; step <= 9; ++step) driver.Step(step, 0, target);
    Coverage shown(rows, columns);
    ASSERT_TRUE(shown.Add(target.rects));
    const size_t before = target.rects.size();
    driver.SetParam(rect, 0, target);
    Coverage again(rows, columns);
    ASSERT_TRUE(again.Add(target.rects, before));
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        const bool inside = y >= rect.top && y < rect.bottom && x >= rect.left && x < rect.right;
        // The redraw must hit a shown pixel inside the rectangle exactly once. A pixel not yet
        // revealed must stay hidden even inside it, or the redraw would give the effect away
        // early.
        const int expected = inside && shown.hits[y * columns + x] ? 1 : 0;
        ASSERT_EQ(again.hits[y * columns + x], expected) << y << "," << x;
      }
  }
}

TEST_F(TransitionTest, EndFinishesARunningEffect) {
  CTransitionDriver driver;
  RecordingTarget target;
  driver.SetSize(50, 60);
  driver.Start(50, 10, 0, target);
  driver.Step(2, 0, target);
  driver.End(target);
  EXPECT_FALSE(driver.IsRunning());
  EXPECT_EQ(target.rects.back().rows, 50);
  EXPECT_EQ(target.rects.back().columns, 60);
  driver.Start(31, 10, 0, target);
  driver.Start(31, 10, 0, target);  // a second start reveals all and replaces it
  EXPECT_EQ(target.rects.back().rows, 50);
  EXPECT_TRUE(driver.IsRunning());
  EXPECT_EQ(driver.CanStep(), 1);
}

// A frame buffer that records its refreshes.
class RecordingFrameBuffer : public CFrameBuffer {
 public:
  void RefreshRect(int row, int rows, int column, int columns, int flag) override {
    rects.push_back({row, rows, column, columns, flag});
  }
  void Present(int) override { ++presents; }
  std::vector<Rect> rects;
  int presents = 0;
};

TEST_F(TransitionTest, FrameBuffersRunTransitionsOnTheirOwnFields) {
  RecordingFrameBuffer frame;
  frame.SetSize(576, 720);
  frame.StartTransition(50, 10, 3);
  EXPECT_EQ(frame.CanStepTransition(), 1);
  int answer = -1, steps = 0;
  // The count also rises after the step that answers 0, so ten steps end with steps = 10. Only an
  // answer of 0 ends the loop; an effect that never finished would hang the test.
  for (int step = 1; answer != 0; ++step, ++steps) answer = frame.StepTransition(step, 3);
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(frame.presents, 10);
  frame.rects.pop_back();  // the finishing reveal
  Coverage coverage(576, 720);
  ASSERT_TRUE(coverage.Add(frame.rects));
  for (int h : coverage.hits) ASSERT_EQ(h, 1);
  EXPECT_EQ(frame.StepTransition(1, 3), 0) << "none runs";

  frame.StartTransition(64, 10, 0);
  frame.StepTransition(1, 0);
  // Left 0, top 0, right 720, bottom 576: the whole frame, while the block effect has taken only
  // one step.
  frame.SetTransitionParam(TransitionRect{0, 0, 720, 576}, 0);
  frame.EndTransition();
  EXPECT_EQ(frame.rects.back().rows, 576);
  frame.StartTransition(31, 10, 0);  // left running: the frame buffer deletes it
}

}  // namespace
