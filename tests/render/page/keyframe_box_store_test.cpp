/*
 * Tests keyframe boxes, each a percentage, a flag and six points, and the store that hands out
 * numbered slots for them. The free functions fill, rescale and interpolate boxes and convert them
 * to and from a 16.16 fixed-point form; the store copies boxes in and out of slots that must first
 * be allocated. Default boxes and rescaling depend on the global screen size, so the fixture sets
 * it to 720 by 576 and restores it afterwards.
 */
#include "render/page/keyframe_box_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "render/frame/video_format.h"

namespace {

class KeyframeBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {g_ScreenColumns, g_ScreenLines};
    g_ScreenColumns = 720;
    g_ScreenLines = 576;
    store_ = std::make_unique<CKeyframeBoxStore>();
  }
  void TearDown() override { g_ScreenColumns = saved_.first, g_ScreenLines = saved_.second; }

  std::pair<int32_t, int32_t> saved_;
  std::unique_ptr<CKeyframeBoxStore> store_;
};

// Compares all bytes, so a difference in any point, the percentage or the flag counts.
bool SameBox(const KeyframeBox& a, const KeyframeBox& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(KeyframeBoxTest, DefaultBoxSpansTheFrame) {
  KeyframeBox box;
  ResetKeyframeBox(&box);
  const KeyframeBox expected{100, 0, {{0, 0}, {719, 575}, {0, 0}, {719, 575}, {719, 0}, {0, 575}}};
  EXPECT_TRUE(SameBox(box, expected));

  KeyframeBox sized{};
  const KeyframeSize extent{40, 30};
  // The last argument is the size the caller has room for. The return value is the size needed,
  // 28, whether or not the box was filled.
  EXPECT_EQ(InitKeyframeBox(&sized, &extent, 27), 28);
  EXPECT_EQ(sized.percent, 0) << "too small a box is left alone";
  EXPECT_EQ(InitKeyframeBox(&sized, &extent, 28), 28);
  // The extent is used as the far coordinate itself, 40 and 30, whereas the default box ends one
  // short of the screen size, at 719 and 575.
  const KeyframeBox over{100, 0, {{0, 0}, {40, 30}, {0, 0}, {40, 30}, {40, 0}, {0, 30}}};
  EXPECT_TRUE(SameBox(sized, over));
}

TEST_F(KeyframeBoxTest, SlotsAreHandedOutAndRefusedOutsideTheStore) {
  EXPECT_EQ(store_->AllocateBox(), 0);
  EXPECT_EQ(store_->AllocateBox(), 1);
  store_->FreeBox(0);
  EXPECT_EQ(store_->AllocateBox(), 2) << "the search goes on from the last slot taken";
  for (int n = 3; n < CKeyframeBoxStore::kSlots; ++n) ASSERT_EQ(store_->AllocateBox(), n);
  EXPECT_EQ(store_->AllocateBox(), 0) << "wraps once to the freed slot";
  EXPECT_EQ(store_->AllocateBox(), -1);

  KeyframeBox box{50, 1, {}};
  EXPECT_EQ(store_->SetBox(5, &box), 1);
  KeyframeBox out{};
  EXPECT_EQ(store_->GetBox(5, &out), 1);
  EXPECT_TRUE(SameBox(out, box));
  for (int n : {-1, 10000, 123456}) {
    EXPECT_EQ(store_->SetBox(n, &box), 0) << n;
    EXPECT_EQ(store_->GetBox(n, &out), 0) << n;
    EXPECT_EQ(out.percent, 100) << "the default box is given";
    store_->FreeBox(n);
  }
  store_->FreeBox(5);
  // A freed slot refuses writes until it is allocated again, just like a number outside the store.
  EXPECT_EQ(store_->SetBox(5, &box), 0);
  store_->Clear();
  // Clear also restarts the search, so the next slot is 0 and not the one after the last taken.
  EXPECT_EQ(store_->AllocateBox(), 0);
}

TEST_F(KeyframeBoxTest, FixedPointFormAndRescaling) {
  KeyframeBox box;
  ResetKeyframeBox(&box);
  box.percent = 50;
  FixedKeyframeBox fixed{};
  KeyframeBoxToFixed(&box, &fixed);
  // Coordinates alternate x and y, so index 2 is the x of point 1 and index 11 the y of point 5.
  // Converting back drops the fraction, which returns 719 exactly.
  EXPECT_EQ(fixed.coordinates[2], 719 * 65536 + 65535);  // far edges end their pixel
  EXPECT_EQ(fixed.coordinates[9], 0);
  EXPECT_EQ(fixed.coordinates[11], 575 * 65536 + 65535);
  EXPECT_EQ(fixed.percent256, 128);
  KeyframeBox back{};
  KeyframeBoxFromFixed(&fixed, &back);
  EXPECT_TRUE(SameBox(back, box));

  ASSERT_EQ(store_->AllocateBox(), 0);
  fixed.flag = 3;
  EXPECT_EQ(store_->SetBoxFromFixed(0, &fixed), 1);
  store_->GetBox(0, &back);
  EXPECT_EQ(back.flag, 3);

  // The arguments are the old screen size; the new one is the current 720 by 576, so x becomes 719
  // * 720 / 360 = 1438.
  RescaleKeyframeBox(&box, 360, 576);  // columns doubled, lines as they were
  EXPECT_EQ(box.points[1].x, 1438);
  EXPECT_EQ(box.points[1].y, 575);
}

TEST_F(KeyframeBoxTest, Interpolation) {
  KeyframeBox a{100, 0, {}}, b{50, 4, {}};
  b.points[0] = {3, 0};
  FixedKeyframeBox out{};
  // The last two numbers are the step count and the step. Halfway, x is 3 * 65536 / 2 = 98304, the
  // percentage lies between 256 and 128 at 192, and the flag between 0 and 4 at 2.
  EXPECT_EQ(InterpolateKeyframeBoxes(&a, &b, 2, 1, &out), 1);
  EXPECT_EQ(out.coordinates[0], 98304);
  EXPECT_EQ(out.percent256, 192);
  EXPECT_EQ(out.flag, 2);
  EXPECT_EQ(out.changed, 0);

  b.points[3].y = 9;  // a y coordinate of points 1-4 differs
  EXPECT_EQ(InterpolateKeyframeBoxes(&a, &b, 4, 0, &out), 1);
  // The mark compares the two input boxes, not the result, so it is set even at step 0, where the
  // output still equals the first box.
  EXPECT_EQ(out.changed, 1);
  EXPECT_EQ(out.percent256, 256);
  EXPECT_EQ(InterpolateKeyframeBoxes(&a, &b, 4, 4, &out), 1);
  EXPECT_EQ(out.coordinates[7], 9 * 65536 + 65535);
  // Steps from 0 to the count are accepted, both ends included; anything outside returns 0.
  EXPECT_EQ(InterpolateKeyframeBoxes(&a, &b, 4, 5, &out), 0);
  EXPECT_EQ(InterpolateKeyframeBoxes(&a, &b, 4, -1, &out), 0);

  // Coordinates divide before they multiply: two steps of a third of a pixel.
  KeyframeBox c{100, 0, {}};
  c.points[0].x = 1;
  EXPECT_EQ(InterpolateKeyframeBoxes(&a, &c, 3, 2, &out), 1);
  EXPECT_EQ(out.coordinates[0], 2 * (65536 / 3));
}

}  // namespace
