#include "render/frame/editor_overlays.h"

#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/line_layout.h"
#include "render/page/page_margins.h"
#include "render/page/page_store.h"
#include "render/page/prompt_table.h"

namespace {

// Span lists: 0 nothing, 1 the sides of the text area, 2 its top and bottom
// rows, 3 the tab-stop ticks, 6 a whole row.
constexpr int kPlainRows = 0, kSideList = 1, kEdgeList = 2, kTabList = 3, kFullRowList = 6;
constexpr int kTabStopMarkersPrompt = 20, kMarginMarkersPrompt = 19;

}  // namespace

void DrawEditorOverlays(int highlight) {
  COutputFrameBuffer& frame = g_OutputFrameBuffer;
  const int lines = g_ScreenLines;
  frame.ClearFillSpans(kPlainRows);
  frame.SetRowOwners(0, lines, kPlainRows, kPlainRows, true);
  frame.ClearFillSpans(kSideList);
  frame.ClearFillSpans(kEdgeList);
  if (GetPromptValueInternal(kTabStopMarkersPrompt) != 0) {
    frame.ClearFillSpans(kTabList);
    for (int n = 0; n < 16; ++n) {
      const int a = g_PageStore.GetTabStop(n);
      if (a == 0) continue;
      const int half = n == highlight ? 2 : 1;
      for (int list : {kTabList, kEdgeList, kSideList}) frame.AddFillSpan(a - half, a + half, list);
    }
    frame.SetRowOwners(0, lines, kTabList, kTabList, true);
  }
  if (GetPromptValueInternal(kMarginMarkersPrompt) != 0) {
    const PageMargins& m = g_PageMargins;
    frame.AddFillSpan(m.left - 2, m.left, kSideList);
    frame.AddFillSpan(m.right, m.right + 2, kSideList);
    frame.AddFillSpan(m.left - 2, m.right + 2, kEdgeList);
    // Two passes give a frame two rows thick above and below the area.
    frame.SetRowOwners(m.top - 2, m.bottom + 2, kSideList, kEdgeList, true);
    frame.SetRowOwners(m.top - 1, m.bottom + 1, kSideList, kEdgeList, true);
  }
  // One whole-row span; cleared first so repeated calls do not stack copies.
  frame.ClearFillSpans(kFullRowList);
  frame.AddFillSpan(0, g_ScreenColumns - 1, kFullRowList);
  if (g_EditorMarkerRows.shown != 0) {
    for (int row : g_EditorMarkerRows.rows) frame.SetRowOwners(row, row, kFullRowList, kFullRowList, true);
  }
}

bool EditorOverlaysRegistered() {
  static const bool registered = [] {
    g_LayoutHooks.draw_editor_overlays = &DrawEditorOverlays;
    return true;
  }();
  return registered;
}
