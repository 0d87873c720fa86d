/*
 * Checks the starting contents of the prompt table and how prompt values are stored, clamped and
 * read. The table is global, so the tests that change it hold a GlyphaneStateGuard while they run;
 * the first test only reads it and relies on finding the initial values. That test also shows that
 * g_Prompts points at g_PromptTable, which is why values set through the functions can be checked
 * in the table directly.
 */
#include "render/page/prompt_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/glyphane_state.h"

namespace {

using testing_support::GlyphaneStateGuard;

// One expected entry; length is compared only when text is not null.
struct InitialPrompt {
  int index, value, minimum, maximum, kind, length, changed;
  const char* text;  // null: the prompt has no text buffer
};

TEST(PromptTable, InitialEntriesMatchTheTable) {
  const InitialPrompt cases[] = {
      {0, 32, -600, 600, 1, 4, 1, " 032"},
      {1, 100, 10, 500, 2, 3, 1, "100"},
      {4, 0, 0, 10, 5, 20, 1, "NONE"},
      {5, 0, 0, 16, 4, 11, 1, "LOWER RIGHT"},
      {7, 1, 1, 10, 8, 16, 1, ""},
      {9, 600, 10, 9999, 2, 4, 0, "600"},
      {10, 6, 0, 0, 3, 20, 0, "WIPE TOP TO BOTTOM"},
      {15, 7, 0, 3, 0, 263, 0, ""},
      {16, 0, 0, 9, 10, 9, 5, "OVERWRITE"},
      {25, 0, -40, 400, 2, 3, 1, ""},
      {29, 1, 1, 12, 2, 1, 0, "1"},
      {36, 0, 0, 0, 0, 256, 0, ""},
      {37, 0, 0, 32767, 2, 4, 0, ""},
      {57, 2, 1, 12, 2, 0, 1, nullptr},
      {66, 0, 0, 0, 0, 263, 1, ""},
      {67, 100, 0, 100, 2, 0, 1, nullptr},
      {73, 2, 2, 12, 2, 0, 1, nullptr},
      {81, 0, 0, 0, 0, 0, 0, nullptr},
  };
  for (const InitialPrompt& c : cases) {
    SCOPED_TRACE(c.index);
    const PromptEntry& p = g_PromptTable[c.index];
    // A starting value may lie outside its own range: prompt 15 starts at 7 with a range of 0 to
    // 3. Clamping belongs to the setters.
    EXPECT_EQ(p.value, c.value);
    EXPECT_EQ(p.minimum, c.minimum);
    EXPECT_EQ(p.maximum, c.maximum);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.changed, c.changed);
    if (c.text) {
      ASSERT_NE(p.text, nullptr);
      EXPECT_EQ(p.text_length, c.length);
      EXPECT_STREQ(p.text, c.text);
    } else {
      EXPECT_EQ(p.text, nullptr);
    }
  }
  // Compares addresses, not contents.
  EXPECT_EQ(g_Prompts, g_PromptTable);
}

TEST(PromptTable, SharedTextBuffers) {
  GlyphaneStateGuard guard;
  // Shorter groups end with -1; the last fills all nine places and needs no end mark.
  const int groups[][9] = {{40, 41, 43, 44, -1}, {39, 42, -1}, {37, 46, 47, 48, 49, 50, 51, 52, 53}};
  for (const auto& group : groups) {
    std::strcpy(g_PromptTable[group[0]].text, "77");
    for (int index : group) {
      if (index < 0) break;
      EXPECT_STREQ(g_PromptTable[index].text, "77") << index;
    }
  }
  // By now each shared group holds 77, so a different text shows that prompt 38 belongs to none of
  // them.
  EXPECT_STRNE(g_PromptTable[38].text, "77");
  EXPECT_STRNE(g_PromptTable[45].text, "77");
}

TEST(PromptTable, EveryTextBufferHoldsItsLength) {
  GlyphaneStateGuard guard;
  // Fill each buffer to its length in table order; a buffer shorter than its
  // length would overrun the next one (ASan catches it).
  for (PromptEntry& p : g_PromptTable) {
    if (!p.text) continue;
    std::memset(p.text, 'x', p.text_length);
    // The terminator goes after the last counted character, so a buffer needs text_length + 1
    // bytes.
    p.text[p.text_length] = '\0';
  }
  EXPECT_EQ(std::strlen(g_PromptTable[11].text), 263u);
  EXPECT_EQ(std::strlen(g_PromptTable[36].text), 256u);
}

TEST(PromptTable, SetValueNotifyStoresThenClamps) {
  GlyphaneStateGuard guard;
  SetPromptValueNotify(0, 700);
  EXPECT_EQ(GetPromptValueInternal(0), 600);
  EXPECT_EQ(g_PromptTable[0].changed, -1);
  SetPromptValueNotify(11, 12345);  // a text prompt keeps any value
  EXPECT_EQ(GetPromptValueInternal(11), 12345);
  SetPromptValueNotify(0, 0x12345);  // stored as 16 bits, then clamped
  // The low 16 bits are 0x2345, or 9029, so the result is the maximum, 600.
  EXPECT_EQ(GetPromptValueInternal(0), 0x2345 > 600 ? 600 : 0x2345);
}

TEST(PromptTable, ClampedTwinClampsEveryKind) {
  GlyphaneStateGuard guard;
  SetPromptValueClampedNotify(15, 9);  // kind 0, range 0..3
  EXPECT_EQ(GetPromptValueInternal(15), 3);
  SetPromptValueClampedNotify(25, -100);
  EXPECT_EQ(GetPromptValueInternal(25), -40);
}

TEST(PromptTable, EngineAccessorsFollowThePromptPointer) {
  GlyphaneStateGuard guard;
  EXPECT_STREQ(GetPromptText(10), "WIPE TOP TO BOTTOM");
  // A prompt without a buffer yields null and not an empty string.
  EXPECT_EQ(GetPromptText(54), nullptr);
  EXPECT_EQ(GetPromptValueInternal(9), 600);
}

}  // namespace
