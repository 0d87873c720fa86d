// The calls the command processor and the exported functions make into the
// page model, the face memory, the drawing and the frame buffers. Each one
// forwards to the part that does the work; a part not yet in the library
// answers as for an empty page.
#pragma once
#include <cstdint>

struct ScreenRect;

namespace engine {

// Face memory and glyphs.
bool AllocateFaceMemory(int megabytes);
void ResetGlyphRasteriser();
void CompactFaceMemory(int flags);
const char* FaceFilename(int slot);     // typeface slot 0..24
const char* TypefaceName(int slot);
bool IsTypefaceUsed(int index);         // 0..24, set by the page reader

// Page store, page files and substitution.
void ResetPageDefaults();
void ClearPage();
int32_t ReadCurrentSetup(uint32_t flags);
int32_t WriteSetup(const char* path);   // 0 on success
int32_t ReadCurrentPage(uint32_t flags);
int32_t LoadPageFromMemory(const uint8_t* data, uint32_t size);
uint8_t LineFlags(int row);
int16_t PageType();
int32_t RenderChangedLines(ScreenRect* rect);
void InitSubstitutionVariables();
void TerminateSubstitutions();
int32_t PollSubstitutionChanges();
int32_t SetSubstitutionValue(const char16_t* name, const char16_t* value);

// Rendering.
void RenderPage();
void RollScans(int32_t n);
void CrawlScans(int32_t n);
void FillPageInfo(void* page_info);
void InvalidateAllRows(int line);
void RenderNextChangedLine();
void ReleasePendingStep();

// Frame buffers.
bool AllocateLineBuffers();
bool AllocateFrameBitmaps();
void FitOutputSize();
void UpdateOutput();
bool OutputIsDirty();
void ResetOutput();
void BuildOutputBitmap();
uint8_t* OutputBits();
void* OutputDib();
const uint8_t* UnscaledScanline(int row);
void BlendOverColor(uint8_t* pixels, int32_t count, uint32_t colour);
int32_t SetOutputSize(int32_t rows, int32_t columns);

// Background picture, colour boxes and video window.
bool BackgroundWindow(ScreenRect* out);  // false while hidden
bool FirstColorBoxColor(uint32_t* premultiplied_top_left);
int VideoWindowMode();
void VideoWindowRect(ScreenRect* out);

}  // namespace engine
