// Building renderings: rasterising a text object's glyph (or its substitution
// text), coding its face and edge coverage into the pool and recording them in
// the character cache; measuring advances and extents.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/page/bidi_order.h"
#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/substitution.h"
#include "render/page/text_object.h"

namespace {

// While this is null, RenderCharacter and RenderCharacterEdge return null for faces 34 to 49,
// apart from renderings already in the cache.
LogoRenderings* g_logo_renderings = nullptr;
// Without a finder, CharacterAdvance treats a tab as having no stop and gives kDefaultAdvance.
TabStopFinder g_tab_stop_finder = nullptr;

constexpr int kDefaultAdvance = 32;
constexpr int kOriginColumn = 164;  // eighths left of the glyph's box
constexpr int kOriginRow = 28;      // eighths below the glyph's lowest point
constexpr int kMaxStringCharacters = 100;

// An empty text counts as none, so callers need to test only the pointer.
const char16_t* SubstitutionTextOf(const TextObject& o) {
  if (!IsSubstitutionCode(o.code)) return nullptr;
  const char16_t* text = GetSubstitutionText(o.code);
  return text && text[0] ? text : nullptr;
}

// The record is copied out, not cast, so glyph data may start at any alignment.
GlyphRecord ReadRecord(const uint8_t* glyph) {
  GlyphRecord r;
  std::memcpy(&r, glyph, sizeof(r));
  return r;
}

}  // namespace

void SetLogoRenderings(LogoRenderings* renderings) { g_logo_renderings = renderings; }
void SetTabStopFinder(TabStopFinder finder) { g_tab_stop_finder = finder; }

void CGlyphRasteriser::SetEdgeProfile(const TextObject& object, EdgeProfile* profile) {
  BuildEdgeProfile(object.edgeKind, object.edgeSize, object.edgeStyle, profile ? profile : &current_profile_);
}

// Zeroing second_profile_ also makes the margin computed from both profiles at least 0, even when
// the current profile's left is negative.
void CGlyphRasteriser::ClearEdgeProfile(const TextObject&, EdgeProfile* profile) {
  std::memset(profile ? profile : &second_profile_, 0, sizeof(EdgeProfile));
}

// Tests the marks, accumulators, counts and every ring row, the spare last one included; a single
// nonzero value gives false.
bool CGlyphRasteriser::WorkAreasEmpty() const {
  if (count_marks_.FindNext(0) != BitSet::kNone) return false;
  for (int16_t v : accumulators_)
    if (v) return false;
  for (int16_t v : counts_)
    if (v) return false;
  for (const auto& row : ring_)
    for (int16_t v : row)
      if (v) return false;
  return true;
}

// Fails only when there is neither a glyph nor a substitution text. An outline that is too complex
// still succeeds as a blank, so the caller gets a valid advance. raster_valid_ is dropped first so
// that a failure cannot leave an earlier raster marked as usable.
bool CGlyphRasteriser::RasteriseCharacter(const TextObject& object, const uint8_t* glyph, const uint8_t* glyph_end,
                                          int* advance_x, int* advance_y, int kind) {
  raster_valid_ = false;
  // A substitution text wins even when the code has a glyph of its own.
  if (const char16_t* text = SubstitutionTextOf(object)) {
    *advance_x = RasteriseString(object, text, advance_y, kind);
    raster_object_ = &object;
    raster_valid_ = true;
    return true;
  }
  if (!glyph) return false;
  GlyphRecord record = ReadRecord(glyph);
  // With the origin at zero TransformPoint gives a plain displacement in eighths of a pixel.
  // Adding 4 before the shift rounds to the nearest pixel: 19 gives 2 and 20 gives 3.
  origin_x_ = origin_y_ = 0;
  int ax, ay;
  TransformPoint(record.advance, 0, &ax, &ay);
  *advance_x = (ax + 4) >> 3;
  *advance_y = (ay + 4) >> 3;

  uint8_t* line = nullptr;
  if (kind == 1 || kind == 2) {
    // The line glyph takes the place of the character's outline and box, but the advance computed
    // above stays the character's. The buffer is owned here and must outlive the tracing below.
    line = g_FaceMemory.BuildLineGlyph(object, record.advance, kind);
    if (line) {
      glyph = line;
      glyph_end = line + kLineGlyphBytes;
      record = ReadRecord(glyph);
    }
  }
  // The right side is taken as the left bearing mirrored in the advance: advance 500 and left 40
  // give a box from 40 to 460.
  const int box[4] = {record.left, record.top, record.advance - record.left, record.bottom};
  int min_x, min_y, max_x, max_y;
  TransformBox(box, &min_x, &min_y, &max_x, &max_y);
  SetEdgeProfile(object, nullptr);
  ClearEdgeProfile(object, nullptr);
  const int margin = std::max(current_profile_.left, second_profile_.left);
  // Only whole pixels of min_x are removed, so the glyph keeps its position within a pixel. With
  // min_x 19 and margin 2 the origin is 164 - 16 + 16 = 164, and the box starts at 183, which is
  // 164 plus the margin's 16 plus the remaining 3.
  origin_x_ = kOriginColumn - (min_x & ~7) + 8 * margin;
  origin_y_ = kOriginRow - min_y;
  PrepareScan(TraceOutline(glyph, glyph_end, true));  // too complex: blank
  delete[] line;
  raster_object_ = &object;
  raster_valid_ = true;
  return true;
}

// Works in two passes because the origin depends on the box of the whole string, which must be
// known before the first glyph is traced. Returns the horizontal advance in pixels; text beyond
// kMaxStringCharacters is dropped.
int CGlyphRasteriser::RasteriseString(const TextObject& object, const char16_t* text, int* advance_y, int kind) {
  uint16_t source[kMaxStringCharacters + 1];
  int n = 0;
  while (n < kMaxStringCharacters && text[n]) {
    source[n] = uint16_t(text[n]);
    ++n;
  }
  source[n] = 0;
  uint16_t shaped[kMaxStringCharacters + 1];
  // If shaping fails the text is used as it stands, in its original order.
  if (!ShapeAndOrderString(source, nullptr, shaped, kMaxStringCharacters + 1)) std::memcpy(shaped, source, sizeof(source));

  // The copy keeps the face, size and style of the object while its code changes from glyph to
  // glyph; the caller's object stays untouched.
  TextObject copy = object;
  copy.form = 0;
  // First pass: the union of the glyph boxes laid side by side, and the advance.
  int pen = 0, total = 0;
  // The limits start inside out so that the first glyph found sets all four; if none is found,
  // left stays greater than right.
  int top = -32768, bottom = 32767, left = 32767, right = -32768;
  for (int i = 0; shaped[i]; ++i) {
    copy.code = shaped[i];
    const uint8_t* glyph = g_FaceMemory.FindGlyph(copy);
    // A missing glyph takes no room. The second pass skips the same ones, which keeps its pen
    // positions in step with this box.
    if (!glyph) continue;
    GlyphRecord r = ReadRecord(glyph);
    top = std::max<int>(top, r.top);
    bottom = std::min<int>(bottom, r.bottom);
    // Boxes are placed in outline units: after a glyph of advance 500, one with left 40 and
    // advance 500 covers 540 to 960.
    left = std::min(left, pen + r.left);
    right = std::max(right, pen + r.advance - r.left);
    pen += r.advance;
  }
  total = pen;
  origin_x_ = origin_y_ = 0;
  int ax = 0, ay = 0;
  // The total is transformed once, so rounding to pixels does not add up over the glyphs.
  TransformPoint(total, 0, &ax, &ay);
  *advance_y = (ay + 4) >> 3;
  if (left > right) left = right = top = bottom = 0;

  uint8_t* line = nullptr;
  if (kind == 1 || kind == 2) line = g_FaceMemory.BuildLineGlyph(object, right - left, kind);
  const int box[4] = {left, top, right, bottom};
  int min_x, min_y, max_x, max_y;
  TransformBox(box, &min_x, &min_y, &max_x, &max_y);
  SetEdgeProfile(object, nullptr);
  ClearEdgeProfile(object, nullptr);
  // One start serves the whole string, placed by the same rule as in RasteriseCharacter, so the
  // glyphs keep their distances from each other.
  const int start_x = kOriginColumn - (min_x & ~7) + 8 * std::max(current_profile_.left, second_profile_.left);
  const int start_y = kOriginRow - min_y;

  // Second pass: each glyph traced at its pen position.
  bool first = true;
  int edges = 0;
  pen = 0;
  // Each call's result replaces the last, and a negative one ends the loop so that PrepareScan
  // sees it and scans the string as blank.
  for (int i = 0; shaped[i] && edges >= 0; ++i) {
    copy.code = shaped[i];
    const uint8_t* end = nullptr;
    const uint8_t* glyph = g_FaceMemory.FindGlyph(copy, &end);
    if (!glyph) continue;
    int px, py;
    // The origin is cleared so that px and py hold only the pen's displacement; on a slanted or
    // rotated baseline py moves too.
    origin_x_ = origin_y_ = 0;
    TransformPoint(pen, 0, &px, &py);
    origin_x_ = start_x + px;
    origin_y_ = start_y + py;
    edges = TraceOutline(glyph, end, first);
    first = false;
    pen += ReadRecord(glyph).advance;
  }
  if (line && edges >= 0) {
    origin_x_ = start_x;
    origin_y_ = start_y;
    edges = TraceOutline(line, line + kLineGlyphBytes, first);
    first = false;
  }
  delete[] line;
  // When neither a glyph nor a line was traced, one call without an outline is still made, as the
  // first of this string.
  if (first) edges = TraceOutline(nullptr, nullptr, true);
  // Tracing left the origin at the last pen position. RenderVariant derives first_column from
  // origin_x_, so the string's own start must be put back.
  origin_x_ = start_x;
  origin_y_ = start_y;
  PrepareScan(edges);
  return (ax + 4) >> 3;
}

// Rasterises unless the last raster can be reused, then codes straight into the free part of the
// face pool. The result belongs to the pool and the character cache, not to the caller. Null means
// no glyph, a failed transform, a cache error or no more memory to reclaim.
RenderedCharacter* CGlyphRasteriser::RenderVariant(TextObject& object, int variant, int kind) {
  if (object.face > 25) return nullptr;
  const bool edge = variant == kVariantEdge;
  // An edge built right after its face reuses the traced outline. The match is by the object's
  // address alone, so whoever changes an object in place must clear raster_valid_ first, as
  // BuildCharacter does. Underlines and bars are rasterised anew.
  if (!(raster_valid_ && raster_object_ == &object && kind == 0)) {
    const uint8_t* end = nullptr;
    const uint8_t* glyph = g_FaceMemory.FindGlyph(object, &end);
    if (!glyph && !SubstitutionTextOf(object)) return nullptr;
    if (!SetupTransform(object)) return nullptr;
    if (!RasteriseCharacter(object, glyph, end, &advance_x_, &advance_y_, kind)) return nullptr;
  }
  // Each round that does not fit reclaims cache memory and codes again. The free area and the
  // working profile are fetched afresh each time, since reclaiming can change where the free space
  // is.
  for (;;) {
    g_GlyphError = 0;
    if (edge) working_profile_ = current_profile_;
    int32_t free_bytes = 0;
    uint8_t* out = g_FaceMemory.GetFree(&free_bytes);
    const int32_t words = edge ? EncodeEdgeCoverage(out, free_bytes, object.edgeSpread)
                               : EncodeFaceCoverage(out, free_bytes, object.spread);
    if (words > 0 && g_GlyphError == 0) {
      auto* r = reinterpret_cast<RenderedCharacter*>(out);
      r->advance_x = int16_t(advance_x_);
      r->advance_y = int16_t(advance_y_);
      // Columns count from the pen, so the origin's whole pixels become negative: 164 gives -20.
      // An edge with left 3 and offset_x 1 starts at -24.
      int first = -(origin_x_ >> 3);
      int box_width = (box_max_x_ + 7) >> 3;
      if (edge) {
        const EdgeProfile& p = working_profile_;
        first -= p.left > 0 ? p.left + p.offset_x : p.left;
        // Rounds up to whole pixels: box_max_x_ 803 and right 2 give (803 + 16 + 7) >> 3 = 103,
        // against 101 for the face.
        box_width = (box_max_x_ + 8 * p.right + 7) >> 3;  // the margin is in pixels
      }
      r->first_column = int16_t(first);
      r->width = int16_t(std::max<int>(r->width, box_width));
      // The transform's ascent and descent act as minimums, so a low glyph still reports the full
      // height.
      r->descent = std::max(r->last_row, descent_);
      r->ascent = std::max(r->rows_above, ascent_);
      g_CharacterCache.Add(object, variant, r);
      // An error raised while recording gives null at once, without another round of reclaiming.
      return g_GlyphError == 0 ? r : nullptr;
    }
    if (!g_CharacterCache.Reclaim(true)) return nullptr;
  }
}

RenderedCharacter* CGlyphRasteriser::RenderCharacter(TextObject& object, int) {
  if (RenderedCharacter* cached = g_CharacterCache.Find(object.cacheEntry, kVariantFace)) return cached;
  if (object.face >= 34 && object.face <= 49)
    return g_logo_renderings ? g_logo_renderings->RenderLogo(object) : nullptr;
  return RenderVariant(object, kVariantFace, 0);
}

RenderedCharacter* CGlyphRasteriser::RenderCharacterEdge(TextObject& object, int force) {
  if (RenderedCharacter* cached = g_CharacterCache.Find(object.cacheEntry, kVariantEdge)) return cached;
  if (object.face >= 34 && object.face <= 49) {
    if (!g_logo_renderings) return nullptr;
    // For example spread 5, kind 2, style 1 and size 3 pack to 0x03010205.
    const uint32_t packed = uint32_t(object.edgeSpread) | (uint32_t(object.edgeKind) << 8) |
                            (uint32_t(object.edgeStyle) << 16) | (uint32_t(object.edgeSize) << 24);
    return g_logo_renderings->RenderLogoEdge(object, packed, kVariantEdge);
  }
  // An edge that would equal the face is not coded twice; the face rendering is returned instead.
  if (EdgeIsFace(object)) return RenderCharacter(object, force);
  return RenderVariant(object, kVariantEdge, 0);
}

// The line is cached under its own variant, beside the face and edge of the same entry. Kind 1
// makes the rasterising ask for a line glyph.
RenderedCharacter* CGlyphRasteriser::RenderUnderline(TextObject& object, int) {
  if (RenderedCharacter* cached = g_CharacterCache.Find(object.cacheEntry, kVariantUnderline)) return cached;
  raster_valid_ = false;
  return RenderVariant(object, kVariantUnderline, 1);
}

RenderedCharacter* CGlyphRasteriser::RenderBar(TextObject& object, int) {
  if (RenderedCharacter* cached = g_CharacterCache.Find(object.cacheEntry, kVariantBar)) return cached;
  raster_valid_ = false;
  return RenderVariant(object, kVariantBar, 2);
}

// Takes a cache entry if the object has none, then renders the face and after it the edge, which
// can reuse the face's raster. Returns -1 when no entry is free and force is off, otherwise
// g_GlyphError. A result of 0 does not prove that something was drawn: a code without a glyph also
// gives it.
int CGlyphRasteriser::BuildCharacter(TextObject& object, int force) {
  const uint16_t entry_before = object.cacheEntry;
  const bool drawable = (object.face >= 1 && object.face <= 25) || (object.face >= 34 && object.face <= 49);
  if (object.cacheEntry == 0 && drawable) {
    object.cacheEntry = uint16_t(g_CharacterCache.NewEntry(force != 0));
    if (object.cacheEntry == 0 && !force) return -1;
  }
  g_GlyphError = 0;
  raster_valid_ = false;
  if (!RenderCharacter(object, force)) {
    // Nothing was recorded: give back an entry taken here, unless the cache
    // already took it back and the object holds no other.
    if (object.cacheEntry != entry_before &&
        (object.cacheEntry == 0 || g_CharacterCache.GetItemNumber(object.cacheEntry, kVariantFace) == 0)) {
      // The entry is given up only if no variant at all is recorded under it.
      bool empty = true;
      for (int v = 0; v < kCacheVariants; ++v) empty &= g_CharacterCache.GetItemNumber(object.cacheEntry, v) == 0;
      if (empty) object.cacheEntry = entry_before;
    }
    return g_GlyphError;
  }
  if (HasEdge(object) && g_GlyphError == 0) RenderCharacterEdge(object, force);
  return g_GlyphError;
}

int CGlyphRasteriser::BuildCharacter(TextObject& object, int, int, int force) { return BuildCharacter(object, force); }

// Tries the tab stop, then the cached metrics, and only then transforms the outline's advance. The
// vertical result is added to what the caller holds, not assigned; vertical and extra may be null.
int CGlyphRasteriser::CharacterAdvance(const TextObject& object, int x, int* vertical, int* extra,
                                       int right_to_left) {
  if (object.code == 9) {
    // Going right to left the stop lies below x: x 500 and stop 420 give 80. The result is
    // positive either way for a stop beyond x.
    const int stop = g_tab_stop_finder ? g_tab_stop_finder(x, right_to_left) : 0;
    if (!stop) return kDefaultAdvance;
    if (extra) *extra = 0;
    return right_to_left ? x - stop : stop - x;
  }
  int advance = 0, move = 0;
  if (g_CharacterCache.GetMetrics(object.cacheEntry, &advance, &move)) {
    if (vertical) *vertical += move;
    return advance;
  }
  const uint8_t* glyph = g_FaceMemory.FindGlyph(object);
  if (!glyph && !SubstitutionTextOf(object)) return kDefaultAdvance;
  // For these faces the glyph data is itself a rendering, so its advance is already in pixels and
  // needs no transform.
  if (object.face >= 34 && object.face <= 49) return reinterpret_cast<const RenderedCharacter*>(glyph)->advance_x;
  if (!SetupTransform(object)) return kDefaultAdvance;
  int ax, ay;
  if (!glyph) {  // a substitution text without a glyph of its own code
    TextObject copy = object;
    const char16_t* text = SubstitutionTextOf(object);
    int total = 0;
    // Advances are summed in the text's stored order, with the same length limit as
    // RasteriseString and missing glyphs again adding nothing.
    for (int i = 0; text[i] && i < kMaxStringCharacters; ++i) {
      copy.code = uint16_t(text[i]);
      copy.form = 0;
      if (const uint8_t* g = g_FaceMemory.FindGlyph(copy)) total += ReadRecord(g).advance;
    }
    origin_x_ = origin_y_ = 0;
    TransformPoint(total, 0, &ax, &ay);
  } else {
    origin_x_ = origin_y_ = 0;
    TransformPoint(ReadRecord(glyph).advance, 0, &ax, &ay);
  }
  if (vertical) *vertical -= (ay + 4) >> 3;
  return (ax + 4) >> 3;
}

// Bit 0 of the line's flags gives the right-to-left direction.
int CGlyphRasteriser::AdvanceAt(const TextObject& object, const TextLine& line, int x, int* vertical, int* extra) {
  return CharacterAdvance(object, x, vertical, extra, line.flags & 1);
}

// Only ever raises the fields of record, so one record can gather a whole run of characters.
// position carries the vertical displacement from one call to the next and counts downwards: 5
// more lowers the ascent by 5 and raises the descent by 5. When no glyph is found record stays as
// it was, but position has already taken the vertical offset.
void CGlyphRasteriser::CharacterExtent(const TextObject& object, CharacterExtents* record, int vertical,
                                       int* position) {
  *position += object.verticalOffset;
  // Local profiles are used so that measuring does not overwrite those of the last raster.
  EdgeProfile p1, p2;
  SetEdgeProfile(object, &p1);
  ClearEdgeProfile(object, &p2);

  int t = 0, b = 0, v = 0;
  // A cached face gives its coded rows; otherwise the extent is estimated from the outline's box.
  if (const RenderedCharacter* r = g_CharacterCache.Find(object.cacheEntry, kVariantFace)) {
    t = r->rows_above;
    b = r->last_row;
    v = r->advance_y;
  } else if (object.face >= 34 && object.face <= 49) {
    if (!g_FaceMemory.FindGlyph(object)) return;
    t = object.size;
  } else {
    // The box face is built on demand for this code and size, so it must come before the lookup.
    if (object.face == 26) g_FaceMemory.BuildBoxFace(object.code & 0xFF, object.size);
    const uint8_t* glyph = g_FaceMemory.FindGlyph(object);
    if (!glyph || !SetupTransform(object)) return;
    GlyphRecord rec = ReadRecord(glyph);
    const int box[4] = {rec.left, rec.top, rec.advance - rec.left, rec.bottom};
    int min_x, min_y, max_x, max_y;
    origin_x_ = origin_y_ = 0;
    TransformBox(box, &min_x, &min_y, &max_x, &max_y);
    // Both sides round outwards to whole pixels: max_y 41 gives 6 rows above, and min_y -9 gives 2
    // rows below.
    t = (max_y + 7) >> 3;
    b = (7 - min_y) >> 3;
    v = int(((rec.advance * c_) >> 8) + 7) >> 3;
  }
  // A vertical offset only takes away from the side it moves away from. With t 30, above 4 and
  // offset_y 3 the top is 31; a negative offset leaves the top at 34 and shortens the bottom.
  auto edge_top = [&](const EdgeProfile& p) { return t + p.above - (p.offset_y > 0 ? p.offset_y : 0); };
  auto edge_bottom = [&](const EdgeProfile& p) { return b + p.below + (p.offset_y < 0 ? p.offset_y : 0); };
  const int t1 = std::max(edge_top(p1), edge_top(p2));
  const int b1 = std::max(edge_bottom(p1), edge_bottom(p2));
  const int t2 = edge_top(p2), b2 = edge_bottom(p2);
  int above = std::max(t, t1), below = std::max(b, b1);
  // Each of the three groups holds a kind in its first byte and a signed amount in its third. Kind
  // 2 measures from the first edge, 3 from the second and other nonzero kinds from the face. With
  // t 30 and b 8, an amount of 10 raises above to 40, while -10 raises below to 18.
  for (int g = 0; g < 3; ++g) {
    const int kind = object.extent[3 * g];
    const int amount = int8_t(object.extent[3 * g + 2]);
    if (!kind) continue;
    const int base_top = kind == 2 ? t1 : kind == 3 ? t2 : t;
    const int base_bottom = kind == 2 ? b1 : kind == 3 ? b2 : b;
    above = std::max(above, base_top + amount);
    below = std::max(below, base_bottom - amount);
  }
  // The nominal height comes from the size alone: 40 or -40 gives ascent 50 and descent 10,
  // whatever the glyph.
  const int magnitude = std::abs(int(object.size));
  int ascent = magnitude + magnitude / 4, descent = magnitude / 4;
  // With vertical set the character's own displacement counts before measuring; otherwise it is
  // applied afterwards, with the opposite sign, and affects only the next character.
  if (vertical) *position += v;
  ascent -= *position;
  descent += *position;
  above -= *position;
  below += *position;
  if (!vertical) *position -= v;
  record->ascent = int16_t(std::max<int>(record->ascent, ascent));
  record->descent = int16_t(std::max<int>(record->descent, descent));
  record->above = int16_t(std::max<int>(record->above, above));
  record->below = int16_t(std::max<int>(record->below, below));
}
