// Glyphane's DLL entry: the exported functions under their exported names, and DllMain.
#include <cstdint>

#include "render/frame/exported_interface.h"

#ifdef _WIN32
#include <windows.h>
// C linkage keeps the names free of C++ decoration but also rules out overloads, so a variant
// needs a name of its own, as InitializeTR_Ex has. The macro carries no dllexport, which leaves
// the exporting to the link step.
#define GLYPHANE_API extern "C"
#define GLYPHANE_CXX_API
using WideText = const wchar_t*;
// ChangeVariableValue_W reinterprets wchar_t text as char16_t, which works only while both units
// have the same size.
static_assert(sizeof(wchar_t) == 2, "16-bit text");
#else
// Default visibility keeps these symbols exported even when the library is built with hidden
// visibility.
#define GLYPHANE_API extern "C" __attribute__((visibility("default")))
// Without C linkage the mangled name includes the parameter types, so changing a signature, or
// WideText, changes the exported name too.
#define GLYPHANE_CXX_API __attribute__((visibility("default")))
using WideText = const char16_t*;
#endif

namespace g = glyphane;

// The g:: prefix is needed: the wrapper has the same name as its target and would otherwise call
// itself.
GLYPHANE_API int32_t ChangeVariableValue(const char* name, const char* value) { return g::ChangeVariableValue(name, value); }
// C++ linkage: exported under the decorated name of its signature only.
GLYPHANE_CXX_API int32_t ChangeVariableValue_W(WideText name, WideText value) {
  return g::ChangeVariableValue_W(reinterpret_cast<const char16_t*>(name), reinterpret_cast<const char16_t*>(value));
}
// Returned pointers are passed through as they come; the wrappers neither copy nor free what they
// point to.
GLYPHANE_API uint8_t* CompositeBackgroundColor(uint32_t colour) { return g::CompositeBackgroundColor(colour); }
GLYPHANE_API int32_t DisableErrorMessages(int32_t flag) { return g::DisableErrorMessages(flag); }
GLYPHANE_API int32_t DumpCrawlScans(int32_t n) { return g::DumpCrawlScans(n); }
GLYPHANE_API int32_t DumpRollScans(int32_t n) { return g::DumpRollScans(n); }
GLYPHANE_API uint32_t GetBackgroundColor() { return g::GetBackgroundColor(); }
// The result is one byte wide, unlike the 32-bit results around it, and the caller's declaration
// has to match.
GLYPHANE_API uint8_t GetBackgroundImageWindow(ScreenRect* out) { return g::GetBackgroundImageWindow(out); }
GLYPHANE_API uint8_t* GetBitmapData() { return g::GetBitmapData(); }
GLYPHANE_API BitmapInfoHeader* GetBitmapHeader() { return g::GetBitmapHeader(); }
GLYPHANE_API int32_t GetCrawlDirection() { return g::GetCrawlDirection(); }
GLYPHANE_API char* GetDefaultDirectory() { return g::GetDefaultDirectory(); }
GLYPHANE_API int32_t GetErrorMessageCount() { return g::GetErrorMessageCount(); }
GLYPHANE_API char* GetErrorMessageString(int32_t i) { return g::GetErrorMessageString(i); }
GLYPHANE_API char* GetFaceFilename(int32_t face) { return g::GetFaceFilename(face); }
GLYPHANE_API int32_t GetNextUsedFace(int32_t n) { return g::GetNextUsedFace(n); }
GLYPHANE_API char* GetPromptString(uint32_t index) { return g::GetPromptString(index); }
// The index is unsigned, so a caller's -1 arrives as 4294967295.
GLYPHANE_API int32_t GetPromptValue(uint32_t index) { return g::GetPromptValue(index); }
GLYPHANE_API char* GetTypefaceName(int32_t face) { return g::GetTypefaceName(face); }
GLYPHANE_API uint8_t* GetUnscaledScanline(int32_t row) { return g::GetUnscaledScanline(row); }
GLYPHANE_API int32_t GetVideoWindowPosition(ScreenRect* out) { return g::GetVideoWindowPosition(out); }
GLYPHANE_API const char* InitializeTR(const char* setup, int32_t second) { return g::InitializeTR(setup, second); }
// Lines come before columns, as in ResizeRenderor: a frame 648 wide and 486 high is passed as 486,
// 648.
GLYPHANE_API const char* InitializeTR_Ex(const char* setup, int32_t second, int32_t lines, int32_t columns,
                                         int32_t pixel_width) {
  return g::InitializeTR_Ex(setup, second, lines, columns, pixel_width);
}
GLYPHANE_API int32_t PageHasTextFX() { return g::PageHasTextFX(); }
GLYPHANE_API const char* PrepareTextFX() { return g::PrepareTextFX(); }
GLYPHANE_API int32_t ReadNewSetupFile(const char* path) { return g::ReadNewSetupFile(path); }
// Only 16 bits of flags get through, so bits above them in a caller's wider value are lost.
GLYPHANE_API int32_t ReadPageFile(const char* path, int16_t flags, PageInfo* info) {
  return g::ReadPageFile(path, flags, info);
}
// The page comes as a bare pointer without a length, so its layout is a matter between the caller
// and the renderer.
GLYPHANE_API int32_t RenderBufferedData(void* page) { return g::RenderBufferedData(page); }
GLYPHANE_API int32_t RenderChangedValues(ScreenRect* out) { return g::RenderChangedValues(out); }
GLYPHANE_API int32_t RenderPageFile(const char* path, PageInfo* info) { return g::RenderPageFile(path, info); }
GLYPHANE_API const char* RenderTextFX() { return g::RenderTextFX(); }
GLYPHANE_API int32_t ResetErrorMessages() { return g::ResetErrorMessages(); }
GLYPHANE_API int32_t ResizeRenderor(int32_t lines, int32_t columns, int32_t pixel_width) {
  return g::ResizeRenderor(lines, columns, pixel_width);
}
GLYPHANE_API int32_t SetImageDimensions(int32_t rows, int32_t columns) { return g::SetImageDimensions(rows, columns); }
GLYPHANE_API int32_t SetPromptString(uint32_t index, const char* text) { return g::SetPromptString(index, text); }
GLYPHANE_API int32_t SetPromptValue(uint32_t index, int32_t value) { return g::SetPromptValue(index, value); }
// C++ linkage: exported under the decorated name of its signature only.
GLYPHANE_CXX_API void SetWorkingDirectory(const char* folder) { g::SetWorkingDirectory(folder); }
GLYPHANE_API int32_t TerminateTR() { return g::TerminateTR(); }
GLYPHANE_API int32_t WriteNewSetupFile(const char* path) { return g::WriteNewSetupFile(path); }

#ifdef _WIN32
// The reserved argument is left unnamed, so unloading the library and ending the process take the
// same path.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // A host that calls TerminateTR itself and then unloads the library reaches it twice, so it has
  // to bear a second call.
  if (reason == DLL_PROCESS_DETACH) g::TerminateTR();
  // The loader looks at this result only on process attach, where FALSE would make the load fail.
  return TRUE;
}
#endif
