/*
 * Holds the page palette and connects it to the layout hooks and the page reader through function
 * pointers. PagePaletteRegistered sets those pointers, so it has to be called before they are
 * used.
 */
#include "render/frame/page_palette.h"

#include "render/page/line_layout.h"
#include "render/page/page_reader_links.h"

TextColor g_PagePalette[kPagePaletteEntries] = {};

void ResetPagePalette() {
  for (TextColor& entry : g_PagePalette) entry = TextColor{0, 255, 0};
  g_PagePalette[6].color = 0xFFFFFFFFu;
  g_PagePalette[7].color = 0x000000FFu;
}

namespace {

void SetPaletteColor(int n, const TextColor& color) {
  // Numbers outside 0..63 are ignored here and read back as a default TextColor.
  if (n >= 0 && n < kPagePaletteEntries) g_PagePalette[n] = color;
}

TextColor PaletteColor(int n) { return n >= 0 && n < kPagePaletteEntries ? g_PagePalette[n] : TextColor{}; }

}  // namespace

bool PagePaletteRegistered() {
  // The static local makes the linking run once, however often this is called.
  static const bool registered = [] {
    g_LayoutHooks.reset_page_palette = &ResetPagePalette;
    g_PageReaderLinks.set_palette_color = &SetPaletteColor;
    g_PageReaderLinks.palette_color = &PaletteColor;
    return true;
  }();
  return registered;
}
