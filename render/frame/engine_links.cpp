/*
 * Passes calls in the engine namespace on to global functions and to shared objects such as the
 * page store, row table and frame buffers. It keeps no state of its own, so results and required
 * call order come from those objects. Most functions are a single forward; the few with more to do
 * order two allocations, convert a result or assemble a rectangle or colour from fields.
 */
#include "render/frame/engine_links.h"

#include "render/frame/background_image.h"
#include "render/frame/color_boxes.h"
#include "render/frame/exported_structs.h"
#include "render/frame/memory_page_loader.h"
#include "render/frame/page_info.h"
#include "render/frame/crawl_strips.h"
#include "render/frame/render_loop.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/character_cache.h"
#include "render/page/engine_helpers.h"
#include "render/page/face_memory.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/line_layout.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/row_flag_table.h"
#include "render/page/substitution.h"

// Parts that are not yet in the library answer here as for an empty page:
// nothing loaded, nothing to draw.
namespace engine {

bool AllocateFaceMemory(int megabytes) { return g_FaceMemory.Allocate(megabytes); }
// The leading :: is essential here and in the other forwards to a function of the same name:
// without it the call would find the engine version and recurse without end.
void ResetGlyphRasteriser() { ::ResetGlyphRasteriser(); }
void CompactFaceMemory(int flags) { ::CompactFaceMemory(flags); }
// The slot indexes the array directly, so the caller must keep it within 0 to 24.
const char* FaceFilename(int slot) { return g_FaceSlots[slot].path; }
const char* TypefaceName(int slot) { return g_FaceSlots[slot].name; }
bool IsTypefaceUsed(int index) { return g_PageStore.PageFile().usedTypefaces[index] != 0; }

void ResetPageDefaults() { ::ResetPageDefaults(); }
void ClearPage() { g_PageStore.ClearPage(); }
int32_t ReadCurrentSetup(uint32_t flags) { return g_PageStore.ReadCurrentSetup(flags); }
int32_t WriteSetup(const char* path) { return g_PageStore.WriteSetup(path); }
int32_t ReadCurrentPage(uint32_t flags) { return g_PageStore.ReadCurrentPage(0, flags); }
int32_t LoadPageFromMemory(const uint8_t* data, uint32_t size) { return ::LoadPageFromMemory(data, size); }
// The line is dereferenced at once, so row must name an existing line. The crawl code reads bit 0
// of these flags as right to left.
uint8_t LineFlags(int row) { return g_PageStore.GetLine(row)->flags; }
int16_t PageType() { return g_PageType; }
int32_t RenderChangedLines(ScreenRect* rect) { return g_PageStore.RenderChangedLines(rect); }
void InitSubstitutionVariables() { ::InitSubstitutionVariables(); }
void TerminateSubstitutions() { ::TerminateSubstitutions(); }
int32_t PollSubstitutionChanges() { return ::PollSubstitutionChanges(); }
int32_t SetSubstitutionValue(const char16_t* name, const char16_t* value) { return ::SetSubstitutionValue(name, value); }

void RenderPage() { ::RenderPage(); }
void RollScans(int32_t n) { ::RollScans(n); }
// Continues a crawl already begun: it runs the strip loop with first false, so the saved position
// and length of an earlier first strip must be in place.
void CrawlScans(int32_t n) { ::CrawlScans(n); }
// The untyped pointer must address a PageInfo; the cast cannot check it.
void FillPageInfo(void* page_info) { ::FillPageInfo(static_cast<PageInfo*>(page_info)); }
void InvalidateAllRows(int line) { ::InvalidateAllRows(line); }
void RenderNextChangedLine() { g_PageStore.RenderNextChangedLine(); }
// Asks for zero rows, whereas the strip drawing passes the number it still lacks. The result is
// dropped.
void ReleasePendingStep() { g_RowFlagTable.ReleasePending(0); }

bool AllocateLineBuffers() {
  // The capacity is set before the buffers are allocated, and only the allocation decides the
  // result.
  g_RowFlagTable.SetCapacity();
  return g_VirtualFrameBuffer.Allocate();
}
bool AllocateFrameBitmaps() {
  // The output buffer comes first because the background is allocated from its description. On
  // failure the background is left alone, and a true result speaks for the output buffer only.
  if (!g_OutputFrameBuffer.Allocate()) return false;
  FrameBufferInfo info{};
  g_OutputFrameBuffer.GetInfo(&info);
  g_BackgroundImage.Allocate(info);
  return true;
}
void FitOutputSize() { g_OutputFrameBuffer.FitOutputSize(); }
void UpdateOutput() { g_OutputFrameBuffer.Update(); }
bool OutputIsDirty() { return g_OutputFrameBuffer.IsDirty() != 0; }
void ResetOutput() { g_OutputFrameBuffer.ResetOutput(); }
void BuildOutputBitmap() { g_OutputFrameBuffer.BuildOutputBitmap(); }
uint8_t* OutputBits() { return g_OutputFrameBuffer.GetBits(); }
void* OutputDib() { return g_OutputFrameBuffer.GetDib(); }
const uint8_t* UnscaledScanline(int row) { return g_OutputFrameBuffer.GetRenderedScanline(row); }
void BlendOverColor(uint8_t* pixels, int32_t count, uint32_t colour) {
  CRenderFrameBuffer::BlendOverColor(pixels, count, colour);
}
int32_t SetOutputSize(int32_t rows, int32_t columns) { return g_OutputFrameBuffer.SetOutputSize(rows, columns); }

bool BackgroundWindow(ScreenRect* out) {
  // While hidden, out keeps its old contents. Otherwise right and bottom are offset plus size, one
  // past the last pixel: offset 100 with 300 columns gives right 400.
  if (g_BackgroundImage.IsHidden()) return false;
  out->left = g_BackgroundImage.GetOffsetX();
  out->top = g_BackgroundImage.GetOffsetY();
  out->right = out->left + g_BackgroundImage.PlacedColumns();
  out->bottom = out->top + g_BackgroundImage.PlacedRows();
  return true;
}
bool FirstColorBoxColor(uint32_t* premultiplied_top_left) {
  if (g_ColorBoxes.count <= 0) return false;
  // Byte 0 lands in the low bits whatever the machine's byte order: 10 20 30 FF in hex becomes
  // FF302010. The last byte is widened to unsigned first, as shifting it by 24 as an int could
  // reach the sign bit.
  const uint8_t* p = g_ColorBoxes.boxes[0].top_left.premultiplied;
  *premultiplied_top_left = static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  return true;
}
int VideoWindowMode() { return g_VideoWindow.mode; }
// Fills the rectangle whatever the mode, so callers that care must ask for the mode separately.
void VideoWindowRect(ScreenRect* out) {
  *out = {g_VideoWindow.left, g_VideoWindow.top, g_VideoWindow.right, g_VideoWindow.bottom};
}

}  // namespace engine
