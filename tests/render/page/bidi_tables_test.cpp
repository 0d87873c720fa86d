/*
 * Pins down the character tables behind the ordering and shaping of text. Direction is compared
 * for every 16-bit code, the bidi class for chosen samples, and joining types and presentation
 * forms for the codes 0x0600 to 0x06FF. The expected values are written out as ranges and rows, so
 * an edit to a table has to be matched here. The lookups depend only on their arguments, and the
 * tests can run in any order.
 */
#include "render/page/bidi_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<uint16_t, uint16_t>>;

// Both ends of a range are included. The counter is an `int` because a 16-bit one would wrap to 0
// after 0xFFFF, and a range ending there would never finish.
std::set<int> Expand(const Ranges& ranges) {
  std::set<int> out;
  for (auto [first, last] : ranges)
    for (int cp = first; cp <= last; ++cp) out.insert(cp);
  return out;
}

// The comparison works both ways: a listed code that isn't right to left fails, and so does an
// unlisted one that is. The gaps matter as much as the ranges: 0x060C lies between two listed
// codes and must not be right to left.
TEST(BidiTables, RightToLeftCodePointsAreThoseOfTheVersionInUse) {
  const std::set<int> expected = Expand({
      {0x05BE, 0x05BE}, {0x05C0, 0x05C0}, {0x05C3, 0x05C3}, {0x05C6, 0x05C6}, {0x05D0, 0x05EA},
      {0x05F0, 0x05F4}, {0x0600, 0x0603}, {0x0608, 0x0608}, {0x060B, 0x060B}, {0x060D, 0x060D},
      {0x061B, 0x061B}, {0x061E, 0x061F}, {0x0621, 0x064A}, {0x0660, 0x0669}, {0x066B, 0x066F},
      {0x0671, 0x06D5}, {0x06DD, 0x06DD}, {0x06E5, 0x06E6}, {0x06EE, 0x06EF}, {0x06FA, 0x070D},
      {0x0710, 0x0710}, {0x0712, 0x072F}, {0x074D, 0x07A5}, {0x07B1, 0x07B1}, {0x07C0, 0x07EA},
      {0x07F4, 0x07F5}, {0x07FA, 0x07FA}, {0x200F, 0x200F}, {0x202B, 0x202B}, {0x202E, 0x202E},
      {0xFB1D, 0xFB1D}, {0xFB1F, 0xFB28}, {0xFB2A, 0xFB36}, {0xFB38, 0xFB3C}, {0xFB3E, 0xFB3E},
      {0xFB40, 0xFB41}, {0xFB43, 0xFB44}, {0xFB46, 0xFBB1}, {0xFBD3, 0xFD3D}, {0xFD50, 0xFD8F},
      {0xFD92, 0xFDC7}, {0xFDF0, 0xFDFC}, {0xFE70, 0xFE74}, {0xFE76, 0xFEFC},
  });
  for (int cp = 0; cp <= 0xFFFF; ++cp)
    ASSERT_EQ(CodeDirection(static_cast<uint16_t>(cp)) == kRightToLeft, expected.count(cp) == 1)
        << std::hex << cp;
}

// The direction follows from the class: 4 to 7 and 12 are right to left, 8 and 13 to 19 neutral,
// and the others left to right. Class 0 is what a code without an entry gets, so it too counts as
// left to right.
TEST(BidiTables, ClassesAndDirections) {
  struct Case {
    uint16_t code;
    int cls, direction;
  } cases[] = {
      {'A', 1, kLeftToRight},     {0x202A, 2, kLeftToRight},  {0x202D, 3, kLeftToRight},
      {0x05D0, 4, kRightToLeft},  {0x0627, 5, kRightToLeft},  {0x202B, 6, kRightToLeft},
      {0x202E, 7, kRightToLeft},  {0x202C, 8, kNeutral},      {'7', 9, kLeftToRight},
      {0x06F5, 9, kLeftToRight},  {'+', 10, kLeftToRight},    {'#', 11, kLeftToRight},
      {0x0665, 12, kRightToLeft}, {',', 13, kNeutral},        {0x0300, 14, kNeutral},
      {0x0000, 15, kNeutral},     {0x070F, 15, kNeutral},     {0x000A, 16, kNeutral},
      {0x0009, 17, kNeutral},     {' ', 18, kNeutral},        {'!', 19, kNeutral},
      // Without an entry of their own: unassigned then, and inner points of ranges.
      {0x0378, 0, kLeftToRight},  {0x061C, 0, kLeftToRight},  {0x20BA, 0, kLeftToRight},
      {0x4E00, 1, kLeftToRight},  {0x4E01, 0, kLeftToRight},  {0x9FC3, 1, kLeftToRight},
      {0x9FC4, 0, kLeftToRight},  {0xAC00, 1, kLeftToRight},  {0xAC01, 0, kLeftToRight},
      {0xD7A3, 1, kLeftToRight},  {0xE000, 1, kLeftToRight},  {0xE001, 0, kLeftToRight},
      {0xFFFF, 0, kLeftToRight},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeBidiClass(c.code), c.cls) << std::hex << c.code;
    EXPECT_EQ(CodeDirection(c.code), c.direction) << std::hex << c.code;
  }
}

TEST(BidiTables, ArabicLettersWithForms) {
  const std::set<int> letters = Expand({
      {0x0621, 0x063A}, {0x0641, 0x064A}, {0x0671, 0x0671}, {0x0677, 0x0677}, {0x0679, 0x067B},
      {0x067E, 0x0680}, {0x0683, 0x0684}, {0x0686, 0x0688}, {0x068C, 0x068E}, {0x0691, 0x0691},
      {0x0698, 0x0698}, {0x06A4, 0x06A4}, {0x06A6, 0x06A6}, {0x06A9, 0x06A9}, {0x06AD, 0x06AD},
      {0x06AF, 0x06AF}, {0x06B1, 0x06B1}, {0x06B3, 0x06B3}, {0x06BA, 0x06BB}, {0x06BE, 0x06BE},
      {0x06C0, 0x06C1}, {0x06C5, 0x06C9}, {0x06CB, 0x06CC}, {0x06D0, 0x06D0}, {0x06D2, 0x06D3},
  });
  // Letters that join only to the one before them. All of them are in `letters` as well, and the
  // loop below relies on that when it expects them to have an isolated form.
  const std::set<int> right_joining = Expand({
      {0x0622, 0x0625}, {0x0627, 0x0627}, {0x0629, 0x0629}, {0x062F, 0x0632}, {0x0648, 0x0648},
      {0x0671, 0x0671}, {0x0688, 0x0688}, {0x068C, 0x068E}, {0x0691, 0x0691}, {0x0698, 0x0698},
      {0x06BA, 0x06BA}, {0x06C0, 0x06C0}, {0x06C5, 0x06C9}, {0x06CB, 0x06CB}, {0x06D2, 0x06D3},
  });
  for (int cp = 0x0600; cp <= 0x06FF; ++cp) {
    const auto code = static_cast<uint16_t>(cp);
    const bool listed = letters.count(cp) == 1;
    // An isolated form of 0 means the code has no forms at all, so this one lookup tells whether a
    // letter is listed.
    EXPECT_EQ(PresentationFormOf(code, kFormIsolated) != 0, listed) << std::hex << cp;
    // The order of these steps matters, since later ones override earlier ones. 0x0628 stays at 2,
    // 0x0627 goes from 2 to 1, and 0x0621 goes from 2 to 0: it has forms but joins to neither
    // side.
    int expected_joining = listed ? 2 : 0;
    if (right_joining.count(cp)) expected_joining = 1;
    if (cp == 0x0621 || cp == 0x0677) expected_joining = 0;
    EXPECT_EQ(CodeJoiningType(code), expected_joining) << std::hex << cp;
    if (expected_joining == 1) {  // no medial or initial form of their own
      EXPECT_EQ(PresentationFormOf(code, kFormMedial), PresentationFormOf(code, kFormIsolated));
      EXPECT_EQ(PresentationFormOf(code, kFormInitial), PresentationFormOf(code, kFormIsolated));
    }
  }
  // The fields run isolated, final, medial, initial, but the code points run isolated, final,
  // initial, medial. That is why 0x0644 has 0xFEE0 before 0xFEDF.
  struct Forms {
    uint16_t code, isolated, final, medial, initial;
  } forms[] = {
      {0x0644, 0xFEDD, 0xFEDE, 0xFEE0, 0xFEDF}, {0x0627, 0xFE8D, 0xFE8E, 0xFE8D, 0xFE8D},
      {0x0621, 0xFE80, 0xFE80, 0xFE80, 0xFE80}, {0x0649, 0xFEEF, 0xFEF0, 0, 0},
      {0x0677, 0xFBDD, 0xFBDD, 0xFBDD, 0xFBDD}, {0x06BA, 0xFB9E, 0xFB9F, 0xFB9E, 0xFB9E},
      {0x067E, 0xFB56, 0xFB57, 0xFB59, 0xFB58},
  };
  for (const Forms& f : forms) {
    EXPECT_EQ(PresentationFormOf(f.code, kFormIsolated), f.isolated) << std::hex << f.code;
    EXPECT_EQ(PresentationFormOf(f.code, kFormFinal), f.final) << std::hex << f.code;
    EXPECT_EQ(PresentationFormOf(f.code, kFormMedial), f.medial) << std::hex << f.code;
    EXPECT_EQ(PresentationFormOf(f.code, kFormInitial), f.initial) << std::hex << f.code;
  }
  // 0x0649 joins on both sides but has 0 for its medial form, and `ShapedCode` then gives back the
  // letter itself rather than 0. The Hebrew letter, which has no forms, is returned unchanged in
  // the same way.
  EXPECT_EQ(ShapedCode(0x0649, kFormMedial), 0x0649);
  EXPECT_EQ(ShapedCode(0x0644, kFormInitial), 0xFEDF);
  EXPECT_EQ(ShapedCode(0x05D0, kFormInitial), 0x05D0);
  // A code that is already a presentation form has joining type 0, so it doesn't join to its
  // neighbours if it turns up in text.
  EXPECT_EQ(CodeJoiningType(0xFEDF), 0);
}

}  // namespace
