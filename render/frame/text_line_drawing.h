// Drawing one text line character by character in eight passes: edges in
// pass 4 under faces in pass 7.
#pragma once

struct BidiOrder;
struct TextObject;

extern int g_DrawnLeftColumn;

// While `record` is set, the face pass notes the columns of the cells that a
// crawl's next kStripsAhead strips (the line one screen width further on each)
// will draw and this pass did not: first..last, empty when first > last.
constexpr int kStripsAhead = 2;
struct NextStripCells {
  bool record;
  int first, last;
};
extern NextStripCells g_NextStripCells;

// Whether drawing the cell takes only renderings the character cache holds:
// its face, and its edge when the edge pass asks for one (a shadow of the
// face's own spread is the face itself). A tab draws nothing.
bool CellDrawsFromCache(const TextObject& cell);

// Draws one cell in one pass at baseline y and column x; the running
// vertical offset moves by its vertical advance. Returns the horizontal advance.
int DrawCharacterPass(TextObject& object, int y, int x, int line, int column, int pass, int* offset);
// Draws `count` cells of a line in passes `pass`..7.
void DrawTextLine(int count, int line, int pass, BidiOrder* order);
