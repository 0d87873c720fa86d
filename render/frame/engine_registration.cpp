// Registers the frame side's operations in the link tables of the page store
// and the page stream reader. Runs at load, before any export is called.
#include <cstring>

#include "render/frame/background_image.h"
#include "render/frame/color_boxes.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/face_memory.h"
#include "render/page/engine_helpers.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store_hooks.h"

namespace {

// The link table holds function pointers, so the count is reached through a function instead of
// the variable itself.
int ColorBoxCount() { return g_ColorBoxes.count; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The fields are copied first because PremultiplyColor works on the corner in place.
BoxCorner CornerOf(const TextColor& c) {
  BoxCorner corner{};
  corner.color = c.color;
  corner.opacity = c.opacity;
  corner.fill = c.fill;
  PremultiplyColor(&corner);
  return corner;
}

void AddColorBox(const PageBoxSpec& spec) {
  if (g_ColorBoxes.count >= kMaxColorBoxes) return;  // a 33rd box is skipped
  // The box takes the slot at the old count, and the count then includes it: with 31 boxes, slot
  // 31 is filled and the count becomes 32.
  ColorBox& box = g_ColorBoxes.boxes[g_ColorBoxes.count++];
  // Edges from page records are clipped to the frame before they are coded.
  box.top = Clamp(spec.top, 0, g_ScreenLines - 1);
  // On a frame of 1080 lines the last row is 1079, so a bottom of 1200 is stored as 1079 and a
  // negative one as 0.
  box.bottom = Clamp(spec.bottom, 0, g_ScreenLines - 1);
  box.left = Clamp(spec.left, 0, g_ScreenColumns - 1);
  box.right = Clamp(spec.right, 0, g_ScreenColumns - 1);
  box.top_left = CornerOf(spec.topLeft);
  box.top_right = CornerOf(spec.topRight);
  box.bottom_left = CornerOf(spec.bottomLeft);
  box.bottom_right = CornerOf(spec.bottomRight);
  // Uses the clipped edges, so the row range lies inside the frame.
  InvalidateRows(box.top, box.bottom);
}

// Adapts LoadBackgroundImage to the two arguments the link passes; its second and fourth are fixed
// at 0.
void LoadPageBackground(const char* path, int fit_mode) { LoadBackgroundImage(path, 0, fit_mode, 0); }

const TextureHeader* TextureOfFill(int fill) { return g_FaceMemory.GetTextureData(fill); }

void SetVideoWindow(const PageVideoWindowSpec& spec) {
  VideoWindow& w = g_VideoWindow;
  w.mode = spec.mode;
  w.keep_aspect = spec.keepAspect;
  w.top = spec.top;
  w.bottom = spec.bottom;
  w.left = spec.left;
  w.right = spec.right;
  // The outline depends on the window's fields, so every setter that changes them marks it as not
  // built.
  w.outline_built = 0;
  // The previous position has just been overwritten, so the rows it covered are no longer known
  // and the whole frame is invalidated.
  InvalidateRows(0, g_ScreenLines - 1);
}

void SetVideoWindowValues(const int16_t values[4]) {
  VideoWindow& w = g_VideoWindow;
  w.border_kind = values[0];
  w.border_style = values[1];
  w.border_size = values[2];
  w.border_spread = values[3];
  w.outline_built = 0;
}

void SetVideoWindowColors(const TextColor& first, const TextColor& second) {
  g_VideoWindow.first_color = first;
  g_VideoWindow.second_color = second;
  g_VideoWindow.outline_built = 0;
}

// The lambda runs once while static objects are initialised; the stored result gives
// EngineLinksRegistered something to read.
const bool g_registered = [] {
  g_PageStoreHooks.invalidate_all_rows = &InvalidateAllRows;
  g_PageStoreHooks.update_all_row_states = &UpdateAllRowStates;
  g_PageReaderLinks.load_typeface_slot = &LoadTypefaceSlot;
  g_PageReaderLinks.clear_color_boxes = &ClearColorBoxes;
  g_PageReaderLinks.color_box_count = &ColorBoxCount;
  g_PageReaderLinks.add_color_box = &AddColorBox;
  g_PageReaderLinks.reset_video_window = &InitVideoWindow;
  g_PageReaderLinks.set_video_window = &SetVideoWindow;
  g_PageReaderLinks.set_video_window_values = &SetVideoWindowValues;
  g_PageReaderLinks.set_video_window_colors = &SetVideoWindowColors;
  g_PageReaderLinks.clear_background = &ClearBackgroundImage;
  g_PageReaderLinks.load_background = &LoadPageBackground;
  SetTextureLookup(&TextureOfFill);
  g_PageReaderLinks.resolve_setup_directories = &ResolveSetupDirectories;
  // The same function serves the page store as update_all_row_states, so both sides refresh row
  // states in one way.
  g_PageReaderLinks.refresh_row_states = &UpdateAllRowStates;
  return true;
}();

}  // namespace

bool TextLineDrawingRegistered();

// Referenced by the command processor so that the registrations are linked.
bool EngineLinksRegistered() { return g_registered && TextLineDrawingRegistered(); }
