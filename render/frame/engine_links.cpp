#include "render/frame/engine_links.h"

#include "render/frame/background_image.h"
#include "render/frame/color_boxes.h"
#include "render/frame/exported_structs.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/row_flag_table.h"

// Parts that are not yet in the library answer here as for an empty page:
// nothing loaded, nothing to draw.
namespace engine {

bool AllocateFaceMemory(int) { return true; }
void ResetGlyphRasteriser() {}
void CompactFaceMemory(int) {}
const char* FaceFilename(int) { return nullptr; }
const char* TypefaceName(int) { return nullptr; }
bool IsTypefaceUsed(int) { return false; }

void ResetPageDefaults() {}
void ClearPage() {}
int32_t ReadCurrentSetup(uint32_t) { return 0; }
int32_t WriteSetup(const char*) { return -1; }
int32_t ReadCurrentPage(uint32_t) { return 0; }
int32_t LoadPageFromMemory(const uint8_t*, uint32_t) { return 0; }
uint8_t LineFlags(int) { return 0; }
int16_t PageType() { return 0; }
int32_t RenderChangedLines(ScreenRect*) { return 0; }
void InitSubstitutionVariables() {}
void TerminateSubstitutions() {}
int32_t PollSubstitutionChanges() { return 0; }
int32_t SetSubstitutionValue(const char16_t*, const char16_t*) { return 0; }

void RenderPage() {}
void RollScans(int32_t) {}
void CrawlScans(int32_t) {}
void FillPageInfo(void* page_info) {
  auto* info = static_cast<PageInfo*>(page_info);
  info->page_type = PageType();
  info->length = 0;
}
void InvalidateAllRows(int) { g_RowFlagTable.MarkRange(0, kRowCount); }
void RenderNextChangedLine() {}
void ReleasePendingStep() { g_RowFlagTable.ReleasePending(0); }

bool AllocateLineBuffers() {
  g_RowFlagTable.SetCapacity();
  return g_VirtualFrameBuffer.Allocate();
}
bool AllocateFrameBitmaps() {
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
  if (g_BackgroundImage.IsHidden()) return false;
  out->left = g_BackgroundImage.GetOffsetX();
  out->top = g_BackgroundImage.GetOffsetY();
  out->right = out->left + g_BackgroundImage.PlacedColumns();
  out->bottom = out->top + g_BackgroundImage.PlacedRows();
  return true;
}
bool FirstColorBoxColor(uint32_t* premultiplied_top_left) {
  if (g_ColorBoxes.count <= 0) return false;
  const uint8_t* p = g_ColorBoxes.boxes[0].top_left.premultiplied;
  *premultiplied_top_left = static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  return true;
}
int VideoWindowMode() { return g_VideoWindow.mode; }
void VideoWindowRect(ScreenRect* out) {
  *out = {g_VideoWindow.left, g_VideoWindow.top, g_VideoWindow.right, g_VideoWindow.bottom};
}

}  // namespace engine
