// The run-list drawer against the plain per-byte form it replaced, kept here
// as the reference: random objects over every code, fill kind, colour,
// strength, opacity and clip position must leave identical pixels and extent.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "render/frame/color_boxes.h"
#include "render/frame/color_spread.h"
#include "render/frame/spread_generator.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/row_flag_table.h"
#include "render/page/run_list.h"
#include "render/page/text_object.h"
#include "render/page/typeface_format.h"
#include "support/run_list_objects.h"
#include "support/small_frame_fixture.h"

namespace reference {


// Set by the fixture beside the tested drawer's lookup; both must return the same textures for the
// comparison to mean anything.
TextureLookup g_reference_lookup = nullptr;

constexpr int kRepeatDepth = 16;
// Codes start behind the header, moved on by the offset stored at byte 20 when the start offset
// flag is set.
constexpr int kHeaderBytes = 24;

// Header fields are signed, low byte first, so edges may be negative.
inline int16_t Read16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
// Counts are unsigned, so a long run can cover up to 65535 positions.
inline uint16_t ReadCount(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Line-buffer order: B, G, R, A (A the opacity written).
struct Bgra {
  uint8_t c[4];
};

inline void Replace(uint8_t* px, const uint8_t* c) { std::memcpy(px, c, 4); }

// old * (128 - t) + new * t over 128: never above 255, no carry between bytes.
inline void BlendLevel(uint8_t* px, const uint8_t* c, int t) {
  // t must lie in 0 to 128, as more would make keep negative. At t = 32, an old 200 and a new 100
  // give (200 * 96 + 100 * 32) >> 7 = 175.
  const int keep = 128 - t;
  for (int i = 0; i < 4; ++i) px[i] = static_cast<uint8_t>((px[i] * keep + c[i] * t) >> 7);
}

// Premultiplied "over" with the sum saturated.
inline void BlendOver(uint8_t* px, const uint8_t* c, int a) {
  // The new colour is added unscaled, so it must already be multiplied by its opacity.
  const int keep = 256 - a;
  for (int i = 0; i < 4; ++i) {
    int v = ((px[i] * keep) >> 8) + c[i];
    px[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

// Where runs and coverage pixels take their colour from. Literal pixels carry their own and ignore
// it.
enum class Source { Solid, Texture, Spread };

// Draws one object once. The constructor reads the header and prepares colours and source; Draw()
// then walks the rows, stepping gradient and source before DecodeRow() reads the codes and paints
// through Run() and Literals(). Rows above the screen or without a buffer take the same steps with
// a null line, because cursor, repeat blocks, gradient and source must stay in step with the
// object. The object bytes are borrowed and must outlive the drawer.
class ReferenceDrawer {
 public:
  ReferenceDrawer(CVirtualFrameBuffer& vfb, const uint8_t* object, int row, int column, const TextColor& c1,
                const TextColor& c2, int gradient_start, int gradient_rows, int start_offset_flag);
  void Draw();

 private:
  void PrepareColor(const TextColor& c1, const TextColor& c2);
  void PrepareSource(const TextColor& c1);
  void StepGradientRow(int r);
  void AdvanceTextureRow(int r);
  // Decodes one row; false when the object ended.
  bool DecodeRow(uint8_t* line);
  void Run(uint8_t* line, int n, int level);
  void Literals(uint8_t* line, int n);

  CVirtualFrameBuffer& vfb_;
  // Read cursor into the code bytes. It runs on from row to row and moves back only at a repeat
  // end.
  const uint8_t* p_;
  int row_, column_;
  int height_ = 0, width_ = 1;
  int columns_ = 0;

  // Drawing colour (B, G, R, opacity) and strength multiplier A + 1.
  Bgra color_{};
  // Ranges from 1 to 256, so strength 255 leaves levels unscaled.
  int strength_ = 256;
  bool gradient_ = false;
  ColorGradient gradient_state_{};
  int gradient_start_ = 0, gradient_rows_ = 0, gradient_taken_ = 0;

  Source source_ = Source::Solid;
  const uint8_t* texels_ = nullptr;
  int texel_bytes_ = 3, texture_width_ = 1, texture_height_ = 1;
  bool mirror_x_ = false, mirror_y_ = false;
  const uint8_t* texture_row_ = nullptr;
  // The current texture row expanded over one period, as line-buffer words.
  static constexpr int kTileWords = 2048;
  uint32_t tile_[kTileWords];
  // Cleared for each object row and set by the first painted run that needs the tile, so rows
  // without one do not build it.
  bool tile_ready_ = false;
  const Color5* spread_row_ = nullptr;
  int spread_width_ = 1;

  int x_ = 0;        // screen column of the next pixel position
  int position_ = 0; // object column of the next pixel position (anchors the source)
  // Coverage and full runs use 0 to 128, but literals and colour codes can leave up to 255 here.
  // Values from 128 up draw as full.
  int level_ = 0;    // current level
  // Carries over from row to row until a size code changes it.
  int pixel_bytes_ = 3;
  // left counts the passes still to come after the current one, so a stored count of 0 means a
  // single pass.
  struct Repeat {
    const uint8_t* start;
    int left;
  } repeats_[kRepeatDepth]{};
  int depth_ = 0;
};

ReferenceDrawer::ReferenceDrawer(CVirtualFrameBuffer& vfb, const uint8_t* object, int row, int column,
                             const TextColor& c1, const TextColor& c2, int gradient_start, int gradient_rows,
                             int start_offset_flag)
    : vfb_(vfb), row_(row), column_(column) {
  height_ = Read16(object + 12) + Read16(object + 14);
  width_ = Read16(object + 10) - Read16(object + 8);
  // Spread positions are taken modulo a width derived from this one, so it must not be 0.
  if (width_ < 1) width_ = 1;
  uint32_t offset = 0;
  if (start_offset_flag) std::memcpy(&offset, object + 20, 4);
  p_ = object + kHeaderBytes + offset;
  columns_ = vfb.Columns();
  gradient_start_ = gradient_start;
  gradient_rows_ = gradient_rows;
  PrepareSource(c1);
  PrepareColor(c1, c2);
}

void ReferenceDrawer::PrepareColor(const TextColor& c1, const TextColor& c2) {
  // Any difference, strength and opacity included, turns the gradient on.
  gradient_ = std::memcmp(&c1, &c2, sizeof(TextColor)) != 0;
  // Every solid colour is drawn premultiplied by its opacity.
  uint32_t c = c1.color;
  int opacity = c1.opacity;
  int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  // At 255 the scaling would change nothing. Strength is left out of it, as it scales the level of
  // runs and not the colour.
  if (opacity != 255) {
    r = r * opacity / 255;
    g = g * opacity / 255;
    b = b * opacity / 255;
  }
  color_ = {{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
             static_cast<uint8_t>(opacity)}};
  strength_ = static_cast<int>(c >> 24) + 1;
  if (gradient_) {
    BoxCorner first{}, second{};
    first.color = c1.color;
    first.opacity = c1.opacity;
    second.color = c2.color;
    second.opacity = c2.opacity;
    PremultiplyColor(&first);
    PremultiplyColor(&second);
    // A negative start is passed as 0; StepGradientRow() instead holds the first colour for that
    // many rows.
    InitColorGradient(&gradient_state_, first, second, gradient_start_ > 0 ? gradient_start_ : 0, gradient_rows_);
  }
}

void ReferenceDrawer::PrepareSource(const TextColor& c1) {
  int fill = c1.fill;
  // Fills 1 to 8 select textures and 64 to 127 spreads. Other fills, and a texture whose lookup or
  // header check fails, stay solid.
  if (fill >= 1 && fill <= 8 && g_reference_lookup) {
    const TextureHeader* t = g_reference_lookup(fill);
    // Headers come from files: a texture needs a size and all its texels.
    if (t && t->columns >= 1 && t->rows >= 1) {
      int bytes = t->four_bytes ? 4 : 3;
      // Worked out in 64 bits, as 65535 x 65535 texels of 4 bytes do not fit in 32.
      uint64_t need = sizeof(TextureHeader) + static_cast<uint64_t>(t->columns) * t->rows * bytes;
      if (static_cast<uint64_t>(t->length_words) * 2 >= need) {
        texels_ = reinterpret_cast<const uint8_t*>(t) + sizeof(TextureHeader);
        texel_bytes_ = bytes;
        texture_width_ = t->columns;
        texture_height_ = t->rows;
        // A mirrored size of 1 would give the period 2 * 1 - 2 = 0 and a modulo by zero.
        mirror_x_ = t->mirror_x != 0 && texture_width_ > 1;
        mirror_y_ = t->mirror_y != 0 && texture_height_ > 1;
        source_ = Source::Texture;
      }
    }
  } else if (fill >= 64 && fill <= 127) {
    // The generator is a shared global, started here and read one line per object row, so two
    // spread drawings must not be interleaved.
    g_SpreadGenerator.Begin(g_ColorSpreads[fill - 64], height_ > 0 ? height_ : 1, width_);
    // Positions beyond this width start the spread line again from its left end.
    spread_width_ = width_ < kSpreadRowPixels ? width_ : kSpreadRowPixels;
    source_ = Source::Spread;
  }
}

// Gives row r the gradient's present colour, then moves the gradient on. With a start of -2 the
// condition first holds at r = 2, so rows 0 and 1 keep the first colour from PrepareColor(). Once
// gradient_rows_ + 1 colours are taken, the last one stays for the remaining rows.
void ReferenceDrawer::StepGradientRow(int r) {
  if (!gradient_) return;
  if (r + gradient_start_ + 1 > 0 && gradient_taken_ < gradient_rows_ + 1) {
    int rr = GradientChannel(gradient_state_, 0), gg = GradientChannel(gradient_state_, 1);
    int bb = GradientChannel(gradient_state_, 2), aa = GradientChannel(gradient_state_, 3);
    int op = GradientChannel(gradient_state_, 4);
    auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    color_ = {{clamp(bb), clamp(gg), clamp(rr), clamp(op)}};
    strength_ = clamp(aa) + 1;
    ++gradient_taken_;
    StepColorGradient(&gradient_state_, 1);
  }
}

void ReferenceDrawer::AdvanceTextureRow(int r) {
  if (source_ == Source::Texture) {
    int index;
    if (mirror_y_) {
      // Three rows give the period 4 and the order 0, 1, 2, 1: k = 3 maps to 4 - 3 = 1.
      int period = 2 * texture_height_ - 2;
      int k = r % period;
      index = k < texture_height_ ? k : period - k;
    } else {
      index = r % texture_height_;
    }
    texture_row_ = texels_ + static_cast<int64_t>(index) * texture_width_ * texel_bytes_;
    // The tile still holds the previous texture row.
    tile_ready_ = false;
  } else if (source_ == Source::Spread) {
    // Taken for rows above the screen too, so that lines and object rows stay matched.
    spread_row_ = g_SpreadGenerator.NextLine();
  }
}

// Advances n positions and paints those inside the line. Cursor and, for a spread, level move even
// when line is null or the level is 0, since later codes on the row depend on them.
void ReferenceDrawer::Run(uint8_t* line, int n, int level) {
  if (n <= 0) return;
  int x0 = x_, pos0 = position_;
  x_ += n;
  position_ += n;
  if (source_ == Source::Spread && spread_row_) {
    // The level after the run comes from its last position, drawn or clipped.
    const uint8_t* s = spread_row_[(pos0 + n - 1) % spread_width_].c;
    // The fifth byte of a spread pixel weakens the level: with 64 there, 128 becomes 192 * 128 /
    // 256 = 96. A current-level run that follows starts from 96 and is weakened again by its own
    // pixels.
    level_ = level > 0 ? (256 - s[4]) * level / 256 : 0;
  }
  if (!line || level <= 0) return;
  int from = x0 < 0 ? 0 : x0;
  int to = x_ < columns_ ? x_ : columns_;
  if (from >= to) return;
  uint8_t* px = line + static_cast<int64_t>(from) * 4;
  // Clipped positions still count for the source. A run of 10 from column -3 paints columns 0 to 6
  // and begins 3 positions into the pattern.
  int pos = pos0 + (from - x0);
  switch (source_) {
    case Source::Solid:
      // From 128 up the colour replaces the pixel, opacity byte included, since BlendLevel() takes
      // no more than 128.
      if (level >= 128) {
        uint32_t word;
        std::memcpy(&word, color_.c, 4);
        auto* out = reinterpret_cast<uint32_t*>(px);
        for (int i = 0, count = to - from; i < count; ++i) out[i] = word;
      } else {
        for (int x = from; x < to; ++x, px += 4) BlendLevel(px, color_.c, level);
      }
      break;
    case Source::Texture: {
      // Locals: byte writes may alias every member, so keep them out of the loop.
      const int width = texture_width_, bytes = texel_bytes_;
      const int period = mirror_x_ ? 2 * width - 2 : width;
      const uint8_t* texels = texture_row_;
      // pos is not negative: position_ starts each row at 0 and only grows.
      int k = pos % period;
      // Short periods are expanded once per row. A longer one, such as 2198 for a mirrored width
      // of 1100, reads the texels directly further down.
      if (period <= kTileWords) {
        if (!tile_ready_) {
          for (int i = 0; i < period; ++i) {
            // Past the width the columns run backwards: with width 4 and period 6, i = 4 reads
            // column 2 and i = 5 column 1.
            const uint8_t* t = texels + (i < width ? i : period - i) * bytes;
            uint32_t a = bytes == 4 ? t[3] : 255u;
            // Texels are R, G, B. Blue goes into the lowest byte, which on a little-endian machine
            // gives the line's B, G, R, A order.
            tile_[i] = t[2] | static_cast<uint32_t>(t[1]) << 8 | static_cast<uint32_t>(t[0]) << 16 | a << 24;
          }
          tile_ready_ = true;
        }
        const uint32_t* tile = tile_;
        auto* out = reinterpret_cast<uint32_t*>(px);
        const int count = to - from;
        if (level >= 128) {
          for (int i = 0; i < count; ++i) {
            out[i] = tile[k];
            if (++k == period) k = 0;
          }
        } else {
          for (int i = 0; i < count; ++i, px += 4) {
            uint8_t c[4];
            std::memcpy(c, &tile[k], 4);
            BlendLevel(px, c, level);
            if (++k == period) k = 0;
          }
        }
        break;
      }
      for (int x = from; x < to; ++x, px += 4) {
        // Folds columns as the tile does, so both paths give equal pixels.
        int column = k < width ? k : period - k;
        const uint8_t* t = texels + column * bytes;
        uint8_t c[4] = {t[2], t[1], t[0], bytes == 4 ? t[3] : static_cast<uint8_t>(255)};
        if (level >= 128) Replace(px, c); else BlendLevel(px, c, level);
        if (++k == period) k = 0;
      }
      break;
    }
    case Source::Spread: {
      const int width = spread_width_;
      const Color5* spread = spread_row_;
      int column = pos % width;
      for (int x = from; x < to; ++x, px += 4) {
        const uint8_t* s = spread[column].c;
        int t = (256 - s[4]) * level / 256;
        // The level can be 255 after a colour code, and a fifth byte of 0 does not reduce it, so
        // it is capped to what BlendLevel() accepts.
        if (t > 128) t = 128;
        uint8_t c[4] = {s[2], s[1], s[0], s[3]};
        if (t > 0) BlendLevel(px, c, t);
        if (++column == width) column = 0;
      }
      break;
    }
  }
}

// Reads n pixels from the code bytes. The cursor advances for clipped and transparent pixels as
// well, or the next code would be read from the middle of a pixel.
void ReferenceDrawer::Literals(uint8_t* line, int n) {
  const int bytes = pixel_bytes_;
  for (int i = 0; i < n; ++i, p_ += bytes, ++x_, ++position_) {
    int a = bytes == 4 ? p_[3] : 255;
    // The last literal's opacity is what a following current-level run draws with.
    level_ = a;
    if (!line || x_ < 0 || x_ >= columns_ || a == 0) continue;
    uint8_t* px = line + static_cast<int64_t>(x_) * 4;
    uint8_t c[4] = {p_[2], p_[1], p_[0], static_cast<uint8_t>(a)};
    // Copying gives the same as BlendOver() at 255, where old * 1 >> 8 is 0.
    if (a == 255) Replace(px, c); else BlendOver(px, c, a);
  }
}

bool ReferenceDrawer::DecodeRow(uint8_t* line) {
  // Column, position and level start afresh on each row; literal size and open repeat blocks carry
  // over.
  x_ = column_;
  position_ = 0;
  level_ = 0;
  // Strength 255 gives 256 * 128 / 256 = 128, and strength 127 gives 64.
  const int full = strength_ * 128 / 256;
  for (;;) {
    const uint8_t code = *p_++;
    if (code <= 128) {
      int level = code * strength_ / 256;
      Run(line, 1, level);
      // For a spread, Run() has already set the level from the pixel it passed.
      if (source_ != Source::Spread) level_ = level;
      continue;
    }
    if (code < 144) {
      Literals(line, code - 128);
      continue;
    }
    if (code >= 160) {
      int n = code & 31;
      // Low bits of 0 put the count in the next byte, so 160, 40 skips 40 columns.
      if (n == 0) n = *p_++;
      if (code < 192) {
        Run(line, n, 0);
        level_ = 0;
      } else if (code < 224) {
        Run(line, n, level_);
      } else {
        Run(line, n, full);
        // 128 is kept rather than full, so a current-level run after this one is not scaled by
        // strength.
        if (source_ != Source::Spread) level_ = 128;
      }
      continue;
    }
    switch (code) {
      case kRunEndRow: return true;
      case kRunEndObject: return false;
      case kRunPixels3: pixel_bytes_ = 3; break;
      case kRunPixels4Alt:
      case kRunPixels4: pixel_bytes_ = 4; break;
      // The colour bytes are passed over; only the level changes.
      case kRunColour: p_ += 3; level_ = 255; break;
      case kRunColourOpacity: level_ = p_[3]; p_ += 4; break;
      case kRunRepeatEnd:
        if (depth_ > 0) {
          Repeat& top = repeats_[depth_ - 1];
          // A block of count 2 runs three times: two jumps back while left falls to 0, then the
          // block closes. An end code without an open block is ignored.
          if (top.left > 0) {
            --top.left;
            p_ = top.start;
          } else {
            --depth_;
          }
        }
        break;
      case kRunLongSkip: Run(line, ReadCount(p_), 0); p_ += 2; level_ = 0; break;
      case kRunLongCurrent: Run(line, ReadCount(p_), level_); p_ += 2; break;
      case kRunLongFull: {
        int n = ReadCount(p_);
        p_ += 2;
        Run(line, n, full);
        if (source_ != Source::Spread) level_ = 128;
        break;
      }
      case kRunRepeatStart: {
        int n = ReadCount(p_);
        p_ += 2;
        // A 17th open block stops the object rather than overflow the stack.
        if (depth_ == kRepeatDepth) {
          return false;
        }
        // The start lies behind the count, so a jump back does not open this block again, while
        // blocks nested in it are opened anew with their full count.
        repeats_[depth_++] = {p_, n};
        break;
      }
      default: {  // 155-158: n literal pixels, on drawn and read rows alike
        int n = ReadCount(p_);
        p_ += 2;
        Literals(line, n);
        break;
      }
    }
  }
}

void ReferenceDrawer::Draw() {
  int right = g_DrawnRightColumn;
  // r counts object rows from 0 even when the object begins above the screen, so gradient and
  // texture rows do not depend on clipping.
  for (int r = 0, screen_row = row_; screen_row <= kRowCount - 1; ++r, ++screen_row) {
    StepGradientRow(r);
    AdvanceTextureRow(r);
    uint8_t* line = nullptr;
    if (screen_row >= 0) {
      uint32_t word = g_RowFlagTable.GetEntry(screen_row);
      if (word & kRowValid) line = vfb_.SlotBuffer(static_cast<int>(word & kRowSlotMask));
      // Slot 0 counts as no buffer, so its row is decoded but not painted.
      if (line && (word & kRowSlotMask) == 0) line = nullptr;
    }
    bool more = DecodeRow(line);
    // x_ includes skipped and clipped columns, so the extent can lie past the right edge. A row
    // cut off by the object's end is not counted.
    if (line && more && x_ + 1 > right) right = x_ + 1;
    if (!more) break;
  }
  if (right > g_DrawnRightColumn) g_DrawnRightColumn = right;
}


void DrawRunList(CVirtualFrameBuffer& vfb, const uint8_t* object, int row, int column, const TextColor& first,
                 const TextColor& second, int gradient_start, int gradient_rows, int start_offset_flag) {
  ReferenceDrawer drawer(vfb, object, row, column, first, second, gradient_start, gradient_rows, start_offset_flag);
  drawer.Draw();
}

}  // namespace reference

namespace {

constexpr int kLines = 12;
constexpr int kColumns = 48;

std::vector<uint8_t> g_texture;
// MakeTexture() may move the storage, so the pointer holds only until the next texture is made.
const TextureHeader* TextureForFill(int fill) {
  return fill == 1 && !g_texture.empty() ? reinterpret_cast<const TextureHeader*>(g_texture.data()) : nullptr;
}

class RunListEquivalence : public testing_support::SmallFrameTest<kLines, kColumns> {
 protected:
  void SetUp() override {
    SmallFrameTest::SetUp();
    SetTextureLookup(&TextureForFill);
    reference::g_reference_lookup = &TextureForFill;
  }
  void TearDown() override {
    SetTextureLookup(nullptr);
    reference::g_reference_lookup = nullptr;
    SmallFrameTest::TearDown();
  }
  uint8_t* Row(int row) {
    int count = kColumns, bpp = 0;
    return g_VirtualFrameBuffer.GetRowPixels(row, 0, &count, &bpp);
  }
  // Returns a copy, because both drawers paint into the same buffers one after the other.
  std::vector<uint8_t> Frame() {
    std::vector<uint8_t> f;
    for (int row = 0; row < kLines; ++row) f.insert(f.end(), Row(row), Row(row) + kColumns * 4);
    return f;
  }
  void SetFrame(const std::vector<uint8_t>& f) {
    for (int row = 0; row < kLines; ++row) std::memcpy(Row(row), f.data() + row * kColumns * 4, kColumns * 4);
  }
};

// A random texture: 3 or 4 bytes a texel, mirrored or not, now and then wider
// than the drawer's tile.
void MakeTexture(std::mt19937& rng) {
  // About one in eight is 2100 to 2199 texels wide, beyond the 2048-word tile, to reach the direct
  // path.
  const bool wide = rng() % 8 == 0;
  const int w = wide ? 2100 + int(rng() % 100) : 1 + int(rng() % 9), h = 1 + int(rng() % 5);
  const bool four = rng() % 2;
  const int bytes = four ? 4 : 3;
  g_texture.assign(sizeof(TextureHeader) + size_t(w) * h * bytes, 0);
  for (size_t i = sizeof(TextureHeader); i < g_texture.size(); ++i) g_texture[i] = uint8_t(rng());
  // Taken after assign(), which may move the bytes.
  auto* t = reinterpret_cast<TextureHeader*>(g_texture.data());
  t->length_words = uint32_t((g_texture.size() + 1) / 2);
  t->four_bytes = four;
  t->columns = uint16_t(w);
  t->rows = uint16_t(h);
  t->mirror_x = rng() % 2;
  t->mirror_y = rng() % 2;
}

void MakeSpread(std::mt19937& rng) {
  // Slot 2 is the one that fill 66 selects.
  ColorSpread& s = g_ColorSpreads[2];
  s = ColorSpread{};
  s.kind = kSpreadFourCorners;
  for (SpreadColor* c : {&s.topLeft, &s.topRight, &s.bottomLeft, &s.bottomRight})
    *c = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
}

// Rows of random codes: coverage pixels, short and long runs of every kind,
// literals of 3 and 4 bytes, colour codes and (balanced) repeat blocks.
std::vector<uint8_t> RandomObject(std::mt19937& rng, int rows, int width) {
  std::vector<uint8_t> object = testing_support::RunListObject(0, int16_t(width), int16_t(rows), 0, {});
  auto put = [&](std::initializer_list<int> codes) {
    for (int c : codes) object.push_back(uint8_t(c));
  };
  // These shadow the decoder's state: the number of open blocks and the size of a literal pixel at
  // this point.
  int open = 0, bytes = 3;
  for (int r = 0; r < rows; ++r) {
    // No more than two blocks are open at once, well under the sixteen allowed, so the depth limit
    // does not cut the object short.
    if (open < 2 && rng() % 6 == 0) {
      // Each pass of a block starts from the same literal size.
      put({kRunRepeatStart, int(rng() % 3), 0, kRunPixels3});
      bytes = 3;
      ++open;
    }
    const int codes = 1 + int(rng() % 24);
    for (int i = 0; i < codes; ++i) {
      switch (rng() % 10) {
        case 0: case 1: case 2: put({int(rng() % 129)}); break;
        // The low five bits are 1 to 31 here, since 0 would make the next byte a count. The next
        // case covers that form.
        case 3: put({160 + 32 * int(rng() % 3) + 1 + int(rng() % 31)}); break;
        case 4: put({160 + 32 * int(rng() % 3), 1 + int(rng() % 60)}); break;
        case 5: {
          const int n = 1 + int(rng() % 15);
          if (rng() % 4) put({128 + n}); else put({kRunLongLiteral + int(rng() % 4), n, 0});
          // Exactly n pixels of the current size must follow, or the decoder would take the wrong
          // bytes for codes. The extra 255s make opaque 4-byte pixels common.
          for (int k = 0; k < n * bytes; ++k) put({rng() % 3 ? int(rng() % 256) : 255});
          break;
        }
        case 6:
          bytes = rng() % 2 ? 3 : 4;
          put({bytes == 3 ? kRunPixels3 : kRunPixels4});
          break;
        case 7: {
          const int n = 1 + int(rng() % 70);
          put({kRunLongSkip + int(rng() % 3), n, 0});
          break;
        }
        case 8:
          if (rng() % 2) put({kRunColour, 1, 2, 3}); else put({kRunColourOpacity, 1, 2, 3, int(rng() % 256)});
          break;
        default: put({int(rng() % 129)});
      }
    }
    put({kRunEndRow});
    // Closing behind an end of row makes blocks repeat whole rows. One still open at the object's
    // end needs no end code, as decoding stops there.
    if (open > 0 && rng() % 3 == 0) {
      put({kRunRepeatEnd});
      --open;
    }
  }
  put({kRunEndObject});
  return object;
}

TEST_F(RunListEquivalence, RandomObjectsMatchTheReferenceDrawer) {
  // The seed is fixed, so a failing round number leads back to the same object on the next run.
  std::mt19937 rng(20261219);
  for (int round = 0; round < 3000; ++round) {
    const int fill = std::array<int, 3>{0, 1, 66}[rng() % 3];
    if (fill == 1) MakeTexture(rng);
    if (fill == 66) MakeSpread(rng);
    // Half the colours at full strength (A = 255), as text mostly is.
    auto color = [&] {
      const uint32_t c = uint32_t(rng()) | (rng() % 2 ? 0xFF000000u : 0);
      return TextColor{c, uint8_t(rng() % 3 ? 255 : rng()), uint8_t(fill)};
    };
    const TextColor c1 = color();
    // About two thirds of the rounds use equal colours, which leaves the gradient off.
    const TextColor c2 = rng() % 3 ? c1 : color();
    const int rows = 1 + int(rng() % 8), width = 1 + int(rng() % 60);
    const std::vector<uint8_t> object = RandomObject(rng, rows, width);
    // Rows run from -4 to 11 and columns from -40 to 47, so objects can be clipped at any edge.
    const int row = int(rng() % (kLines + 4)) - 4, column = int(rng() % (kColumns + 40)) - 40;
    const int gradient_start = int(rng() % 5) - 2, gradient_rows = int(rng() % 8);

    // Random pixels, alpha included, show blending differences that a plain background could hide.
    std::vector<uint8_t> before(size_t(kLines) * kColumns * 4);
    for (auto& b : before) b = uint8_t(rng());
    SetFrame(before);
    g_DrawnRightColumn = 0;
    reference::DrawRunList(g_VirtualFrameBuffer, object.data(), row, column, c1, c2, gradient_start, gradient_rows, 0);
    const std::vector<uint8_t> expected = Frame();
    const int expected_right = g_DrawnRightColumn;

    // The first drawing changed both frame and extent, so both are put back before the second.
    SetFrame(before);
    g_DrawnRightColumn = 0;
    g_VirtualFrameBuffer.DrawRunList(object.data(), row, column, c1, c2, gradient_start, gradient_rows, 0);
    ASSERT_EQ(Frame(), expected) << "round " << round << " fill " << fill;
    ASSERT_EQ(g_DrawnRightColumn, expected_right) << "round " << round;
  }
}

}  // namespace

// The drawer notes the columns it drew on each row. Outside them a line
// buffer must stay zero: composition copies only those columns, and
// refilling a row from no background clears only those.
TEST_F(RunListEquivalence, LineBuffersAreZeroOutsideTheirDrawnColumns) {
  std::mt19937 rng(13);
  auto drawn = [](int row, int* from, int* to) {
    int count = kColumns, bpp = 0;
    const int slot = static_cast<int>(g_RowFlagTable.GetEntry(row) & kRowSlotMask);
    return reinterpret_cast<const uint32_t*>(
        g_VirtualFrameBuffer.ReadSlotPixels(row, slot, 0, &count, &bpp, from, to));
  };
  for (int round = 0; round < 1000; ++round) {
    for (int row = 0; row < kLines; ++row) {
      // Refilling clears only the columns noted as drawn. A pixel painted outside them in the last
      // round would survive and fail the check for zeros below.
      g_VirtualFrameBuffer.FillSlotFromBackground(static_cast<int>(g_RowFlagTable.GetEntry(row) & kRowSlotMask), row);
      int from = 0, to = 0;
      const uint32_t* line = drawn(row, &from, &to);
      ASSERT_GE(from, to) << "a refilled row holds nothing drawn";
      for (int x = 0; x < kColumns; ++x) ASSERT_EQ(line[x], 0u) << "round " << round << " row " << row << " x " << x;
    }
    // Up to three objects may fall on the same row, so its noted range has to cover them together.
    for (int objects = 1 + int(rng() % 3); objects > 0; --objects) {
      const int fill = std::array<int, 3>{0, 1, 66}[rng() % 3];
      if (fill == 1) MakeTexture(rng);
      if (fill == 66) MakeSpread(rng);
      const TextColor c = {uint32_t(rng()) | 0xFF000000u, 255, uint8_t(fill)};
      const std::vector<uint8_t> object = RandomObject(rng, 1 + int(rng() % 8), 1 + int(rng() % 60));
      const int row = int(rng() % (kLines + 4)) - 4, column = int(rng() % (kColumns + 40)) - 40;
      g_VirtualFrameBuffer.DrawRunList(object.data(), row, column, c, c, 0, 0, 0);
    }
    for (int row = 0; row < kLines; ++row) {
      int from = 0, to = 0;
      const uint32_t* line = drawn(row, &from, &to);
      for (int x = 0; x < kColumns; ++x) {
        // The range excludes to. Pixels inside it may hold any value, so they are not checked.
        if (x < from || x >= to) {
          ASSERT_EQ(line[x], 0u) << "round " << round << " row " << row << " x " << x;
        }
      }
    }
  }
}
