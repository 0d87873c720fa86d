// The one page of the library: 1024 text lines whose cells live in blocks of
// 32 from a fixed pool of 2047, with change marks and tab stops.
#pragma once
#include <cstdint>

#include "render/page/page_file.h"
#include "render/page/text_object.h"

struct BidiOrder;

constexpr int kPageRows = 1024;
constexpr int kLineColumns = 256;
constexpr int kCrawlColumns = 65536;
constexpr int kBlockCount = 2047;   // numbered 1..2047; 0 means none
constexpr int kTabStops = 16;

// The page type (display-type numbering): 4 and 128-131 roll, 5 and 132-135 crawl.
extern int16_t g_PageType;
inline bool IsRollPageType(int type) { return type == 4 || (type >= 128 && type <= 131); }
inline bool IsCrawlPageType(int type) { return type == 5 || (type >= 132 && type <= 135); }
inline bool IsCrawlPage() { return IsCrawlPageType(g_PageType); }
inline bool IsRollOrCrawlPage() { return IsRollPageType(g_PageType) || IsCrawlPage(); }

// State of the time-sliced glyph preparation.
struct GlyphPrepState {
  int32_t row = -1;  // -1 idle
  int32_t column = 0;
  int32_t x = 0;
  int32_t tracking = 0;
  int32_t verticalOffset = 0;
  int32_t fraction = 0;  // running 1/256 pixel
};

class CPageStore {
 public:
  CPageStore();
  virtual ~CPageStore();
  CPageStore(const CPageStore&) = delete;
  CPageStore& operator=(const CPageStore&) = delete;

  // Whole-page resets.
  void ClearAll();
  void ResetAllLines();
  void ResetLine(int row);
  void OffsetAllLines(int dy);

  // Blocks and cells. Rows outside 0..1023 and columns outside 0..255
  // (0..65535 on crawl pages, where the row advances by column / 256) give null.
  ObjectBlock* GetBlock(int n);
  TextObject* TextObjectInBlock(int n, int column, int use_empty);
  TextObject* GetTextObject(int row, int column, BidiOrder* order = nullptr, int use_empty = 1);
  TextObject* GetOrAllocateTextObject(int row, int column);
  void FreeBlock(int n);
  // Frees block group g of a line and clears the line's entry.
  void FreeLineBlock(int row, int group);
  // Frees the trailing blocks of a line that hold only code-0 cells, stopping
  // at the first block with any other code. Returns the groups kept.
  int TrimTrailingBlocks(int row);
  bool IsSharedEmptyCell(const TextObject* cell) const;
  // Whether the cell lies in a block of the store that is not in use: a freed
  // block's cells keep the cache entries they had.
  bool IsFreedCell(const TextObject* cell) const;
  // Maps (row, column) to the line and its column 0..255; false outside the page.
  static bool LocateCell(int& row, int& column);
  const ObjectBlock& SharedEmptyBlock() const { return empty_block_; }
  bool IsBlockInUse(int n) const { return n >= 1 && n <= kBlockCount && in_use_[n] != 0; }
  int NextBlockToTry() const { return next_block_; }
  // Something may have emptied cells: the next full-pool allocation reclaims again.
  void NoteCellsEmptied() { exhausted_ = false; }

  // Change marks. Rows outside 0..1023 are ignored.
  int MarkLineChanged(int row, uint16_t bits);
  void MarkLinesChangedFrom(int row);
  void ClearChangeMarks();
  uint16_t ChangeMark(int row) const;
  void MarkOtherBlockLines(int block_id, int a, int b);

  // Lines; null outside 0..1023.
  TextLine* GetLine(int row);
  void SetPendingLayout(int row, int kind);
  int32_t* TabStops() { return tab_stops_; }

  // Attributes.
  uint32_t ApplyCurrentAttributes(uint32_t attribute_mask, uint32_t group_mask, TextObject* object);
  void ReportAttributes(uint32_t attribute_mask, uint32_t group_mask, const TextObject* object);
  const struct AttributeTableEntry* GetAttributeTable();

  // Clearing and the editing operations the readers use.
  void ResetCursor();
  void ClearPage();
  void ClearTextFrom(int row, int column);
  void ClearLineFrom(int row, int column);
  void ClearCell(TextObject* cell);
  void SetObjectCode(uint16_t code, TextObject* cell);
  void DeleteCharacter(int row, int column);

  // Page files, forwarded to the embedded page-file object.
  int32_t ParseStream(PageStreamState* stream, int background, uint32_t flags);
  int32_t ReadSetup(const char* path, uint32_t flags);
  int32_t ReadCurrentSetup(uint32_t flags);
  int32_t ReadCurrentPage(int quiet, uint32_t flags);
  int32_t LoadPageFile(int quiet, uint32_t flags);
  int32_t WriteSetup(const char* path) { return page_file_.WriteSetup(path); }
  int32_t WritePage() { return page_file_.WritePage(); }
  CPageFile& PageFile() { return page_file_; }

  // Layout: measuring, vertical layout, alignment and tab stops (line_layout.cpp,
  // line_alignment.cpp, tab_stops.cpp).
  int MeasureLine(int row, int n, int* vertical_offset, int* fraction, int* vertical_moves);
  void GetLineExtents(int row, struct CharacterExtents* extents);
  TextLine* MeasureLineBox(struct CharacterExtents* extents, int row);
  int GetLineLength(int row, int count_trailing_spaces);
  int LineLengthOfRow(int row, int count_trailing_spaces);
  int LineTop(int row);
  int LineBottom(int row);
  int LineDescentBottom(int row);
  TextLine* LineAt(int row) { return GetLine(row); }
  bool LineHasBlocks(int row);
  int FindLineOfBlock(int id);
  int FindLastLineOfBlock(int id);
  int GetLastUsedLine();
  int GetLastLineBottom();
  int GetBlockRowRange(int id, int* top, int* bottom);
  uint8_t GetFirstLineFlags();
  int FindLastEmptyLine();
  int FindLowestEmptyLine();
  int GetRollLength();
  int GetCrawlLength();
  void LayoutLines(int from, int block_id);
  void OffsetBlockLines(int dy, int block_id);
  void SetLineY(int row, int y);
  void SetLineX(int row, int x);
  void MoveLineX(int row, int dx);
  void RunPendingLayout(int row);
  void CentreLine(int row);
  void AlignLineLeft(int row);
  void AlignLineRight(int row);
  void JustifyLine(int row);
  int FindTabStopIndex(int x, int right_to_left);
  int FindTabStop(int x, int right_to_left);
  int NextTabStop(int x, int row);
  int GetTabStop(int n);
  void GetTabStops(int32_t* destination, int n);
  void SetTabStops(const int32_t* source, int n);
  int GetCrawlStripGeometry(struct CrawlScanState* state, int* y);

  // Glyph preparation and row scheduling (glyph_preparation.cpp, row_scheduling.cpp).
  int PrepareLineGlyphs(int row);
  void ReleaseLineGlyphs(int row);
  // With reuse_extents, a line whose cells read as they did when the last
  // such call measured it keeps the extents measured then: a roll step's own
  // moves change nothing else of the page.
  int PrepareLinesForRange(int all, bool reuse_extents = false);
  bool LineHasCellToBuild(const TextLine& line);
  int RenderRows(int top, int bottom);
  int RenderChangedLines(struct ScreenRect* rectangle);
  int RenderNextChangedLine();
  int ServiceFlaggedRows();
  int RelayoutLine(int row);
  int ResizeLine(int row, int new_ascent, int new_descent, int* y, int mode);
  bool AnyLineChanged() const;
  void NotifyLayoutChanged();
  void LayoutChangedHook(int n) { (void)n; }
  void SetChangeMark(int row, uint16_t mark);

  GlyphPrepState glyph_prep;

 private:
  // Drops a cell's cached rendering and unloads its logo.
  void ReleaseCell(TextObject* cell);
  int TakeFreeBlock(int row_in_work, int& wraps);

  uint16_t change_marks_[kPageRows];
  TextLine lines_[kPageRows];
  uint8_t in_use_[kBlockCount + 1];  // entry 0 unused
  uint16_t owner_[kBlockCount + 1];  // row * 8 + group that took the block (a hint)
  ObjectBlock empty_block_;
  ObjectBlock storage_[kBlockCount];
  int32_t tab_stops_[kTabStops];
  int32_t next_block_;
  // Set when an allocation found the pool full even after reclaiming; cleared
  // by anything that can make room, so a full pool fails fast.
  bool exhausted_ = false;
  CPageFile page_file_;
};

extern CPageStore g_PageStore;
