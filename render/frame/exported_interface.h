// The library's exported functions. The DLL entry file exports each under its
// plain (or decorated) name and forwards here, so tests can drive them too.
#pragma once
#include <cstdint>

#include "render/frame/exported_structs.h"

namespace glyphane {

using GlobalBlock = void*;  // the player's movable global memory block

// Answers 1 when the value was set and 0 when the name matched nothing or an argument was refused.
int32_t ChangeVariableValue(const char* name, const char* value);
int32_t ChangeVariableValue_W(const char16_t* name, const char16_t* value);
uint8_t* CompositeBackgroundColor(uint32_t colour);
int32_t DisableErrorMessages(int32_t flag);
int32_t DumpCrawlScans(int32_t n);
int32_t DumpRollScans(int32_t n);
uint32_t GetBackgroundColor();
uint8_t GetBackgroundImageWindow(ScreenRect* out);
// Points into the renderer's own bitmap, which later calls may rebuild.
uint8_t* GetBitmapData();
BitmapInfoHeader* GetBitmapHeader();
int32_t GetCrawlDirection();
char* GetDefaultDirectory();
int32_t GetErrorMessageCount();
char* GetErrorMessageString(int32_t i);
char* GetFaceFilename(int32_t face);
// Start with 0 and pass each answer back in; -1 ends the walk.
int32_t GetNextUsedFace(int32_t n);
char* GetPromptString(uint32_t index);
int32_t GetPromptValue(uint32_t index);
char* GetTypefaceName(int32_t face);
uint8_t* GetUnscaledScanline(int32_t row);
// Edges are inclusive: a full frame 1920 columns wide has its right edge at 1919.
int32_t GetVideoWindowPosition(ScreenRect* out);
const char* InitializeTR(const char* setup_path, int32_t second);
const char* InitializeTR_Ex(const char* setup_path, int32_t second, int32_t lines, int32_t columns,
                            int32_t pixel_width);
int32_t PageHasTextFX();
const char* PrepareTextFX();
int32_t ReadNewSetupFile(const char* path);
int32_t ReadPageFile(const char* path, int16_t flags, PageInfo* info);
// Null renders the current page again. The block is locked and unlocked here but not freed, so it
// stays the caller's.
int32_t RenderBufferedData(GlobalBlock page);
int32_t RenderChangedValues(ScreenRect* out);
int32_t RenderPageFile(const char* path, PageInfo* info);
const char* RenderTextFX();
int32_t ResetErrorMessages();
int32_t ResizeRenderor(int32_t lines, int32_t columns, int32_t pixel_width);
int32_t SetImageDimensions(int32_t rows, int32_t columns);
int32_t SetPromptString(uint32_t index, const char* text);
// Answers 0 when stored as given, 1 or 2 when limited, and -1 for a bad index.
int32_t SetPromptValue(uint32_t index, int32_t value);
// Has to come before InitializeTR to replace the default folder.
void SetWorkingDirectory(const char* folder);
int32_t TerminateTR();
// Answers 0 when written, 1 when writing failed and -1 when the call was refused.
int32_t WriteNewSetupFile(const char* path);

}  // namespace glyphane
