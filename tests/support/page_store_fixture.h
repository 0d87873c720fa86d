// A fresh page store and prompt table for each page test, with the store's
// and reader's outside calls recorded instead of made.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "render/page/attribute_table.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/substitution.h"
#include "support/glyphane_state.h"

namespace testing_support {

struct StoreCalls {
  std::vector<int> dropped_entries;
  std::vector<int> released_logos;
};

class PageStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_hooks_ = g_PageStoreHooks;
    saved_links_ = g_PageReaderLinks;
    calls() = StoreCalls();
    g_PageStoreHooks.drop_cache_entry = [](uint16_t e) { calls().dropped_entries.push_back(e); };
    g_PageStoreHooks.release_logo = [](int n) { calls().released_logos.push_back(n); };
    g_Prompts = g_PromptTable;
    g_PageType = 6;
    std::memset(g_CurrentColors, 0, sizeof(g_CurrentColors));
    g_PageStore.ClearAll();
    g_PageStore.ResetAllLines();
    g_PageStore.ResetCursor();
    ClearSubstitutionSlots();
  }
  void TearDown() override {
    g_PageStore.ResetAllLines();
    g_PageStoreHooks = saved_hooks_;
    g_PageReaderLinks = saved_links_;
    g_PageType = 6;
  }
  static StoreCalls& calls() {
    static StoreCalls c;
    return c;
  }

  // Every block a line names is in use and named once; the shared block is all zero.
  static void ExpectSoundBlocks() {
    std::set<int> seen;
    for (int row = 0; row < kPageRows; ++row) {
      for (uint16_t n : g_PageStore.GetLine(row)->blocks) {
        if (n == 0) continue;
        EXPECT_TRUE(g_PageStore.IsBlockInUse(n)) << "row " << row << " names free block " << n;
        EXPECT_TRUE(seen.insert(n).second) << "block " << n << " held twice";
      }
    }
    const auto& empty = g_PageStore.SharedEmptyBlock();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&empty);
    for (size_t i = 0; i < sizeof(empty); ++i) ASSERT_EQ(bytes[i], 0) << "shared block byte " << i;
  }

  // Takes every free block by writing 'x' cells into lines 0-255.
  static void FillBlockPool() {
    for (int row = 0; row < 256; ++row)
      for (int group = 0; group < kBlocksPerLine; ++group) {
        TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, group * 32);
        if (cell == nullptr) return;
        cell->face = 1;
        cell->code = 'x';
      }
  }

  // Parses bytes as a page in memory.
  static int32_t Parse(const std::vector<uint8_t>& bytes, int background = 0, uint32_t flags = 0) {
    PageStreamState stream;
    stream.SetMemory(bytes.data(), bytes.size());
    return g_PageStore.ParseStream(&stream, background, flags);
  }

  // The codes of a row's cells up to its last written one.
  static std::u16string RowText(int row) {
    std::u16string text;
    for (int column = 0; column < kLineColumns; ++column) {
      const TextObject* cell = g_PageStore.GetTextObject(row, column);
      if (cell != nullptr && !g_PageStore.IsSharedEmptyCell(cell) && (cell->face != 0 || cell->code != 0)) {
        text.resize(column, u' ');
        text += static_cast<char16_t>(cell->code);
      }
    }
    return text;
  }

  static int BlocksOf(int row) {
    int n = 0;
    for (uint16_t b : g_PageStore.GetLine(row)->blocks) n += b != 0;
    return n;
  }

  GlyphaneStateGuard state_;
  PageStoreHooks saved_hooks_;
  PageReaderLinks saved_links_;
};

}  // namespace testing_support
