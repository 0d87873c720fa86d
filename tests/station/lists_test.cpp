/*
 * Fills growable lists of numbers, packed dates, texts and memory blocks and checks order, lookup
 * and removal. Number and text lists are sorted on request, while date lists stay ordered as dates
 * are added. A position outside the list gives -1 or null.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "station/lists.h"

namespace zeph {
namespace {

TEST(Lists, IntListGrowsSortsSearchesAndRemoves) {
  IntList list(2, 3);
  EXPECT_EQ(list.Capacity(), 2);
  for (int v : {40, 10, 30, 20, 50}) EXPECT_EQ(list.Append(v), 0);
  // The third value does not fit in 2 places, so one growth by 3 gives 5.
  EXPECT_EQ(list.Capacity(), 5);
  list.Sort();
  EXPECT_EQ(list.Find(30), 2);
  EXPECT_EQ(list.Find(35), -1);
  EXPECT_EQ(list.Contains(50), 1);
  EXPECT_EQ(list.RemoveValue(20), 0);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.At(1), 30);
  EXPECT_EQ(list.At(9), -1);
  list.Reset();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 2);
  ShortList shorts(1, 1);
  shorts.Append(7);
  shorts.Append(-3);
  shorts.Sort();
  EXPECT_EQ(shorts.At(0), -3);
}

TEST(Lists, DateKeysStayOrderedAndDecode) {
  DateKeyList days(100, 100);
  days.Add(6, 5, 2011);
  days.Add(5, 31, 2011);
  days.Add(6, 5, 2011);  // once only
  EXPECT_EQ(days.Count(), 2);
  // Year, month and day sit in separate parts of the number, so comparing keys compares dates.
  EXPECT_EQ(days.At(1), 2011 * 65536 + 6 * 256 + 5);
  EXPECT_EQ(days.Position(5, 31, 2011), 0);
  int m, d, y;
  ASSERT_EQ(days.Decode(1, &m, &d, &y), 0);
  EXPECT_EQ(m, 6);
  EXPECT_EQ(d, 5);
  EXPECT_EQ(y, 2011);
  EXPECT_EQ(days.Decode(5, &m, &d, &y), -1);
  // A failed decode also sets the month to -1, so the old 6 does not survive.
  EXPECT_EQ(m, -1);
  EXPECT_EQ(days.DecodeToFields(0), 0);
  EXPECT_EQ(days.day_, 31);
  EXPECT_EQ(days.Remove(5, 31, 2011), 0);
  EXPECT_EQ(days.Position(6, 5, 2011), 0);
}

TEST(Lists, OwnedTextsAndBlocks) {
  StringList names(2, 20);
  names.Append("2011-06.DAT");
  names.Append("2010-12.DAT");
  names.InsertFront("2011-05.DAT");
  names.Sort();
  EXPECT_STREQ(names.At(0), "2010-12.DAT");
  EXPECT_STREQ(names.At(2), "2011-06.DAT");
  EXPECT_EQ(names.At(3), nullptr);
  names.FreeAll();
  EXPECT_EQ(names.Count(), 0);
  PtrList blocks;
  blocks.Append(std::malloc(16));
  blocks.Append(std::malloc(32));
  EXPECT_EQ(blocks.RemoveAt(0), 0);
  EXPECT_NE(blocks.At(0), nullptr);
  EXPECT_EQ(blocks.RemoveAt(4), -1);
}

}  // namespace
}  // namespace zeph
