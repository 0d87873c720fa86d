// Resetting the page model at initialisation, and placing the text area after
// a page was read.
#include <cstring>

#include "render/frame/background_image.h"
#include "render/frame/color_spread.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/render_loop.h"
#include "render/frame/video_format.h"
#include "render/page/attribute_table.h"
#include "render/page/character_cache.h"
#include "render/page/engine_helpers.h"
#include "render/page/line_layout.h"
#include "render/page/page_margins.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/prompt_table.h"
#include "render/page/row_flag_table.h"

namespace {
// Empty hooks let g_LayoutHooks be called without a null check before a module sets its own.
void Nothing() {}
void NothingInt(int) {}
}  // namespace

LayoutHooks g_LayoutHooks = {Nothing, NothingInt};

// The order matters: the current colours are set before the styles are filled, because each style
// is a copy of them.
void ResetPageDefaults() {
  g_RowFlagTable.SetCapacity();
  g_PageStore.ClearAll();
  ResetCharacterCache();
  std::memset(g_ColorSpreads, 0, sizeof(g_ColorSpreads));
  g_PageStore.ResetAllLines();
  for (int slot = 0; slot < kColorSlots; ++slot)
    g_CurrentColors[slot] = TextColor{slot < 4 ? 0xFFFFFFFFu : 0xFF000000u, 255, 0};
  g_LayoutHooks.reset_page_palette();
  g_PageStore.LayoutLines(0, 0);
  UpdateAllRowStates();
  // Every style starts as the current attributes.
  for (int n = 0; n <= 60; ++n)
    if (TextObject* style = g_PageReaderLinks.style_object(n))
      g_PageStore.ApplyCurrentAttributes(kAttrAllButCode, kAllColorGroups, style);
  BackgroundRequestHook();
}

// Moves the top of the text area down while prompt 17 is nonzero and back when it is zero.
// savedTop keeps the original top, or -1 while nothing is moved.
void PlaceTextArea() {
  PageMargins& m = g_PageMargins;
  if (GetPromptValueInternal(17) != 0) {
    // After a move top differs from savedTop, so a repeated call does not move it again. With top
    // 0 and bottom 480, c is 320 and top becomes 320.
    if (m.savedTop == -1 || m.savedTop == m.top) {
      m.savedTop = m.top;
      const int c = (m.bottom - m.top) * 2 / 3;
      ScrollRowsDown(0, g_ScreenLines, c, 0);
      m.top = int16_t(m.top + c);
    }
  } else if (m.savedTop != -1) {
    // Scrolls back by the distance moved before; this must precede the reset of top, which the
    // distance is taken from.
    ScrollRowsUp(m.savedTop, g_ScreenLines, m.top - m.savedTop, 0);
    m.top = m.savedTop;
    m.savedTop = -1;
  }
  g_PageStore.LayoutLines(0, -1);
  InvalidateAllRows(0);
  g_LayoutHooks.draw_editor_overlays(-1);
}

namespace {
struct Registration {
  // The constructor runs during static initialisation and links PlaceTextArea into the page
  // reader.
  Registration() { g_PageReaderLinks.place_text_area = &PlaceTextArea; }
} registration;
}  // namespace
