// CVirtualFrameBuffer::DrawRunList: decodes a run-list object into the line
// buffers with coverage, colour, opacity, a vertical gradient, texture tiles or
// colour-spread rows. Every character, logo and box reaches the pixels here.
#include <cstring>

#include "render/frame/color_boxes.h"
#include "render/frame/spread_generator.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/run_list.h"
#include "render/page/text_object.h"
#include "render/page/typeface_format.h"

namespace {

TextureLookup g_texture_lookup = nullptr;

constexpr int kRepeatDepth = 16;
constexpr int kHeaderBytes = 24;

inline int16_t Read16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline uint16_t ReadCount(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Line-buffer order: B, G, R, A (A the opacity written).
struct Bgra {
  uint8_t c[4];
};

inline void Replace(uint8_t* px, const uint8_t* c) { std::memcpy(px, c, 4); }

// old * (128 - t) + new * t over 128: never above 255, no carry between bytes.
inline void BlendLevel(uint8_t* px, const uint8_t* c, int t) {
  const int keep = 128 - t;
  for (int i = 0; i < 4; ++i) px[i] = static_cast<uint8_t>((px[i] * keep + c[i] * t) >> 7);
}

// Premultiplied "over" with the sum saturated.
inline void BlendOver(uint8_t* px, const uint8_t* c, int a) {
  const int keep = 256 - a;
  for (int i = 0; i < 4; ++i) {
    int v = ((px[i] * keep) >> 8) + c[i];
    px[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

enum class Source { Solid, Texture, Spread };

class RunListDrawer {
 public:
  RunListDrawer(CVirtualFrameBuffer& vfb, const uint8_t* object, int row, int column, const TextColor& c1,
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
  const uint8_t* p_;
  int row_, column_;
  int height_ = 0, width_ = 1;
  int columns_ = 0;

  // Drawing colour (B, G, R, opacity) and strength multiplier A + 1.
  Bgra color_{};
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
  bool tile_ready_ = false;
  const Color5* spread_row_ = nullptr;
  int spread_width_ = 1;

  int x_ = 0;        // screen column of the next pixel position
  int position_ = 0; // object column of the next pixel position (anchors the source)
  int level_ = 0;    // current level
  int pixel_bytes_ = 3;
  struct Repeat {
    const uint8_t* start;
    int left;
  } repeats_[kRepeatDepth]{};
  int depth_ = 0;
};

RunListDrawer::RunListDrawer(CVirtualFrameBuffer& vfb, const uint8_t* object, int row, int column,
                             const TextColor& c1, const TextColor& c2, int gradient_start, int gradient_rows,
                             int start_offset_flag)
    : vfb_(vfb), row_(row), column_(column) {
  height_ = Read16(object + 12) + Read16(object + 14);
  width_ = Read16(object + 10) - Read16(object + 8);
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

void RunListDrawer::PrepareColor(const TextColor& c1, const TextColor& c2) {
  gradient_ = std::memcmp(&c1, &c2, sizeof(TextColor)) != 0;
  // Every solid colour is drawn premultiplied by its opacity.
  uint32_t c = c1.color;
  int opacity = c1.opacity;
  int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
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
    InitColorGradient(&gradient_state_, first, second, gradient_start_ > 0 ? gradient_start_ : 0, gradient_rows_);
  }
}

void RunListDrawer::PrepareSource(const TextColor& c1) {
  int fill = c1.fill;
  if (fill >= 1 && fill <= 8 && g_texture_lookup) {
    const TextureHeader* t = g_texture_lookup(fill);
    // Headers come from files: a texture needs a size and all its texels.
    if (t && t->columns >= 1 && t->rows >= 1) {
      int bytes = t->four_bytes ? 4 : 3;
      uint64_t need = sizeof(TextureHeader) + static_cast<uint64_t>(t->columns) * t->rows * bytes;
      if (static_cast<uint64_t>(t->length_words) * 2 >= need) {
        texels_ = reinterpret_cast<const uint8_t*>(t) + sizeof(TextureHeader);
        texel_bytes_ = bytes;
        texture_width_ = t->columns;
        texture_height_ = t->rows;
        mirror_x_ = t->mirror_x != 0 && texture_width_ > 1;
        mirror_y_ = t->mirror_y != 0 && texture_height_ > 1;
        source_ = Source::Texture;
      }
    }
  } else if (fill >= 64 && fill <= 127) {
    g_SpreadGenerator.Begin(g_ColorSpreads[fill - 64], height_ > 0 ? height_ : 1, width_);
    spread_width_ = width_ < kSpreadRowPixels ? width_ : kSpreadRowPixels;
    source_ = Source::Spread;
  }
}

void RunListDrawer::StepGradientRow(int r) {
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

void RunListDrawer::AdvanceTextureRow(int r) {
  if (source_ == Source::Texture) {
    int index;
    if (mirror_y_) {
      int period = 2 * texture_height_ - 2;
      int k = r % period;
      index = k < texture_height_ ? k : period - k;
    } else {
      index = r % texture_height_;
    }
    texture_row_ = texels_ + static_cast<int64_t>(index) * texture_width_ * texel_bytes_;
    tile_ready_ = false;
  } else if (source_ == Source::Spread) {
    spread_row_ = g_SpreadGenerator.NextLine();
  }
}

void RunListDrawer::Run(uint8_t* line, int n, int level) {
  if (n <= 0) return;
  int x0 = x_, pos0 = position_;
  x_ += n;
  position_ += n;
  if (source_ == Source::Spread && spread_row_) {
    // The level after the run comes from its last position, drawn or clipped.
    const uint8_t* s = spread_row_[(pos0 + n - 1) % spread_width_].c;
    level_ = level > 0 ? (256 - s[4]) * level / 256 : 0;
  }
  if (!line || level <= 0) return;
  int from = x0 < 0 ? 0 : x0;
  int to = x_ < columns_ ? x_ : columns_;
  if (from >= to) return;
  uint8_t* px = line + static_cast<int64_t>(from) * 4;
  int pos = pos0 + (from - x0);
  switch (source_) {
    case Source::Solid:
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
      int k = pos % period;
      if (period <= kTileWords) {
        if (!tile_ready_) {
          for (int i = 0; i < period; ++i) {
            const uint8_t* t = texels + (i < width ? i : period - i) * bytes;
            uint32_t a = bytes == 4 ? t[3] : 255u;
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
        if (t > 128) t = 128;
        uint8_t c[4] = {s[2], s[1], s[0], s[3]};
        if (t > 0) BlendLevel(px, c, t);
        if (++column == width) column = 0;
      }
      break;
    }
  }
}

void RunListDrawer::Literals(uint8_t* line, int n) {
  const int bytes = pixel_bytes_;
  for (int i = 0; i < n; ++i, p_ += bytes, ++x_, ++position_) {
    int a = bytes == 4 ? p_[3] : 255;
    level_ = a;
    if (!line || x_ < 0 || x_ >= columns_ || a == 0) continue;
    uint8_t* px = line + static_cast<int64_t>(x_) * 4;
    uint8_t c[4] = {p_[2], p_[1], p_[0], static_cast<uint8_t>(a)};
    if (a == 255) Replace(px, c); else BlendOver(px, c, a);
  }
}

bool RunListDrawer::DecodeRow(uint8_t* line) {
  x_ = column_;
  position_ = 0;
  level_ = 0;
  const int full = strength_ * 128 / 256;
  for (;;) {
    const uint8_t code = *p_++;
    if (code <= 128) {
      int level = code * strength_ / 256;
      Run(line, 1, level);
      if (source_ != Source::Spread) level_ = level;
      continue;
    }
    if (code < 144) {
      Literals(line, code - 128);
      continue;
    }
    if (code >= 160) {
      int n = code & 31;
      if (n == 0) n = *p_++;
      if (code < 192) {
        Run(line, n, 0);
        level_ = 0;
      } else if (code < 224) {
        Run(line, n, level_);
      } else {
        Run(line, n, full);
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
      case kRunColour: p_ += 3; level_ = 255; break;
      case kRunColourOpacity: level_ = p_[3]; p_ += 4; break;
      case kRunRepeatEnd:
        if (depth_ > 0) {
          Repeat& top = repeats_[depth_ - 1];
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

void RunListDrawer::Draw() {
  int right = g_DrawnRightColumn;
  for (int r = 0, screen_row = row_; screen_row <= kRowCount - 1; ++r, ++screen_row) {
    StepGradientRow(r);
    AdvanceTextureRow(r);
    uint8_t* line = nullptr;
    if (screen_row >= 0) {
      uint32_t word = g_RowFlagTable.GetEntry(screen_row);
      if (word & kRowValid) line = vfb_.SlotBuffer(static_cast<int>(word & kRowSlotMask));
      if (line && (word & kRowSlotMask) == 0) line = nullptr;
    }
    bool more = DecodeRow(line);
    if (line && more && x_ + 1 > right) right = x_ + 1;
    if (!more) break;
  }
  if (right > g_DrawnRightColumn) g_DrawnRightColumn = right;
}

}  // namespace

void SetTextureLookup(TextureLookup lookup) { g_texture_lookup = lookup; }

void CVirtualFrameBuffer::DrawRunList(const uint8_t* object, int row, int column, const TextColor& first,
                                      const TextColor& second, int gradient_start, int gradient_rows,
                                      int start_offset_flag) {
  if (!object) return;
  RunListDrawer drawer(*this, object, row, column, first, second, gradient_start, gradient_rows, start_offset_flag);
  drawer.Draw();
}
