// Editing operations on the colour boxes and the video window. No export
// reaches them; they serve an interactive editor.
#pragma once
#include <cstdint>

#include "render/frame/color_boxes.h"

void SelectLastColorBox();
void ClearBoxSelection();
void ClearVideoWindowSelection();
void AddColorBoxForCursorLine();
void DeleteSelectedColorBox();
bool DeleteColorBox(int n);
bool InsertColorBox(int n, const ColorBox& box);
void SelectPreviousColorBox();
int SelectNextColorBox();
void MakeSelectedBoxFullFrame();
int MoveSelectedBoxVertically(int d);
int MoveSelectedBoxHorizontally(int d);
int SetSelectedBoxTop(int v);
int SetSelectedBoxBottom(int v);
int SetSelectedBoxLeft(int v);
int SetSelectedBoxRight(int v);
void NormalizeSelectedBox();
void BringSelectedBoxToFront();
void SendSelectedBoxToBack();
void MoveSelectedBoxForward();
void MoveSelectedBoxBackward();
// Null when the masked corners agree, else the message naming them.
const char* CheckCornerColors(int mask);
bool AverageCornerColor(int mask, TextColor* out);
bool SetCornerColors(int mask, const TextColor& color);
void InitColorGradientBetween(const ColorGradient& from, const ColorGradient& to, ColorGradient* out, int m);
int IsBetween(int a, int b, int c);
int PointInRect(const int32_t rect[4], int column, int row);  // {top, bottom, left, right}
void SetVideoWindowOff();
void SetVideoWindowFullFrame();
void MoveVideoWindowHorizontally(int d);
void MoveVideoWindowVertically(int d);
int VideoWindowHasFrameAspect();
void FitVideoWindowAspect(int f);
void InvalidateVideoWindow();
