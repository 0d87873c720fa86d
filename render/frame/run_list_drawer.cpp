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

inline uint32_t LoadWord(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
inline void StoreWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

// old * (128 - t) + new * t over 128 for each byte, two bytes per multiply:
// a lane never exceeds 255 * 128, so nothing carries into the next one.
inline uint32_t BlendLevel(uint32_t old, uint32_t c, uint32_t t) {
  const uint32_t keep = 128 - t;
  const uint32_t low = (((old & 0x00FF00FFu) * keep + (c & 0x00FF00FFu) * t) >> 7) & 0x00FF00FFu;
  const uint32_t high = ((((old >> 8) & 0x00FF00FFu) * keep + ((c >> 8) & 0x00FF00FFu) * t) >> 7) & 0x00FF00FFu;
  return low | high << 8;
}

// Premultiplied "over" with the sum saturated.
inline void BlendOver(uint8_t* px, const uint8_t* c, int a) {
  const int keep = 256 - a;
  for (int i = 0; i < 4; ++i) {
    int v = ((px[i] * keep) >> 8) + c[i];
    px[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

// Texel bytes (R, G, B[, A]) as a line-buffer word.
inline uint32_t TexelWord(const uint8_t* t, bool four) {
  const uint32_t a = four ? t[3] : 255u;
  return t[2] | static_cast<uint32_t>(t[1]) << 8 | static_cast<uint32_t>(t[0]) << 16 | a << 24;
}

// Open repeat blocks: {position just after the count, repeats still to run}.
struct RepeatStack {
  struct Entry {
    const uint8_t* start;
    int left;
  } entries[kRepeatDepth];  // entries below depth only
  int depth = 0;

  // Code 151: where decoding goes on.
  const uint8_t* End(const uint8_t* p) {
    if (depth == 0) return p;
    Entry& top = entries[depth - 1];
    if (top.left > 0) {
      --top.left;
      return top.start;
    }
    --depth;
    return p;
  }
  // Code 159; false when a 17th block would open.
  bool Open(const uint8_t* p, int repeats) {
    if (depth == kRepeatDepth) return false;
    entries[depth++] = {p, repeats};
    return true;
  }
};

// Four line-buffer words; only ever copied through memory, never passed.
typedef uint32_t Words4 __attribute__((vector_size(16)));

// n pixels of a solid colour from column x at `level`, clipped to the row.
inline void FillSolid(uint32_t* line, int x, int n, int level, uint32_t word, int columns) {
  if (level <= 0) return;
  const int from = x < 0 ? 0 : x;
  const int to = x + n < columns ? x + n : columns;
  if (level >= 128) {
    // Four words at a time, the last four overlapping the ones before, and
    // short runs as one or two overlapping pairs: no loop tail to step through.
    const int count = to - from;
    uint32_t* d = line + from;
    if (count >= 4) {
      const Words4 four = {word, word, word, word};
      for (int i = 0; i + 4 < count; i += 4) std::memcpy(d + i, &four, 16);
      std::memcpy(d + count - 4, &four, 16);
    } else if (count >= 2) {
      const uint64_t pair = word | static_cast<uint64_t>(word) << 32;
      std::memcpy(d, &pair, 8);
      std::memcpy(d + count - 2, &pair, 8);
    } else if (count == 1) {
      d[0] = word;
    }
  } else {
    for (int i = from; i < to; ++i) line[i] = BlendLevel(line[i], word, static_cast<uint32_t>(level));
  }
}

// n literal pixels from column x; the current level becomes the last one's a.
template <bool kDraw>
inline const uint8_t* DrawLiterals(const uint8_t* p, int n, int bytes, uint32_t* line, int x, int columns,
                                   int& level) {
  if (!kDraw) return p + static_cast<int64_t>(n) * bytes;
  for (int i = 0; i < n; ++i, p += bytes) {
    const int a = bytes == 4 ? p[3] : 255;
    level = a;
    if (static_cast<unsigned>(x + i) >= static_cast<unsigned>(columns) || a == 0) continue;
    uint8_t* px = reinterpret_cast<uint8_t*>(line + x + i);
    const uint8_t c[4] = {p[2], p[1], p[0], static_cast<uint8_t>(a)};
    if (a == 255) std::memcpy(px, c, 4); else BlendOver(px, c, a);
  }
  return p;
}

// One row of a solid colour. Everything the loop touches is a local or an
// argument, so pixel stores cannot force the decoder's state out of
// registers. Without kDraw the row is only read. `more` is false when the
// object ended; x is the screen column after the row.
// kFullStrength: the colour's strength is 255, so a coverage code is its level.
template <bool kDraw, bool kFullStrength = false>
const uint8_t* DecodeSolidRow(const uint8_t* p, uint32_t* line, int columns, uint32_t word, int strength, int& x_out,
                              int& bytes_io, RepeatStack& repeats, bool& more) {
  int x = x_out, bytes = bytes_io, level = 0;
  const int full = kFullStrength ? 128 : strength * 128 / 256;
  const uint32_t multiplier = static_cast<uint32_t>(strength);
  for (;;) {
    const unsigned code = *p++;
    if (code <= 128) {
      // A blend at 0 keeps the pixel and one at 128 replaces it: no branch on the level.
      const uint32_t at = kFullStrength ? code : code * multiplier >> 8;
      if (kDraw && static_cast<unsigned>(x) < static_cast<unsigned>(columns)) line[x] = BlendLevel(line[x], word, at);
      level = static_cast<int>(at);
      ++x;
      continue;
    }
    if (code >= 160) {
      int n = code & 31;
      if (n == 0) n = *p++;
      if (code < 192) {
        level = 0;
      } else if (code < 224) {
        if (kDraw) FillSolid(line, x, n, level, word, columns);
      } else {
        if (kDraw) FillSolid(line, x, n, full, word, columns);
        level = 128;
      }
      x += n;
      continue;
    }
    if (code == kRunEndRow) {
      more = true;
      x_out = x;
      bytes_io = bytes;
      return p;
    }
    if (code < 144) {
      const int n = static_cast<int>(code) - 128;
      p = DrawLiterals<kDraw>(p, n, bytes, line, x, columns, level);
      x += n;
      continue;
    }
    int n = 0;
    if (code >= kRunLongSkip) {
      n = ReadCount(p);
      p += 2;
    }
    switch (code) {
      case kRunEndObject: more = false; x_out = x; bytes_io = bytes; return p;
      case kRunPixels3: bytes = 3; break;
      case kRunPixels4Alt:
      case kRunPixels4: bytes = 4; break;
      case kRunColour: p += 3; level = 255; break;
      case kRunColourOpacity: level = p[3]; p += 4; break;
      case kRunRepeatEnd: p = repeats.End(p); break;
      case kRunLongSkip: x += n; level = 0; break;
      case kRunLongCurrent:
        if (kDraw) FillSolid(line, x, n, level, word, columns);
        x += n;
        break;
      case kRunLongFull:
        if (kDraw) FillSolid(line, x, n, full, word, columns);
        x += n;
        level = 128;
        break;
      case kRunRepeatStart:
        // A 17th open block stops the object rather than overflow the stack.
        if (!repeats.Open(p, n)) {
          more = false;
          x_out = x;
          bytes_io = bytes;
          return p;
        }
        break;
      default:  // 155-158: n literal pixels, on drawn and read rows alike
        p = DrawLiterals<kDraw>(p, n, bytes, line, x, columns, level);
        x += n;
        break;
    }
  }
}

enum class Source { Solid, Texture, Spread };

class RunListDrawer {
 public:
  RunListDrawer(CVirtualFrameBuffer& vfb, const uint8_t* object, int row, int column, const TextColor& c1,
                const TextColor& c2, int gradient_start, int gradient_rows, int start_offset_flag);
  void Draw();

 private:
  void DrawSolid();
  void PrepareColor(const TextColor& c1, const TextColor& c2);
  void PrepareSource(const TextColor& c1);
  void StepGradientRow(int r);
  void AdvanceTextureRow(int r);
  // Decodes one row of a texture or spread fill; false when the object ended.
  bool DecodeRow(uint8_t* line);
  // Draws n pixels from screen column x, object column position, at level > 0.
  void Paint(uint8_t* line, int x, int position, int n, int level);
  // The line buffer a screen row is drawn into; null when it is not drawn.
  uint8_t* RowLine(int screen_row) const;
  void NoteDrawn(int screen_row, int x) const;
  // Lines of the next kPrefetchRows rows, fetched ahead of drawing: StartAhead
  // fills them, LineAhead(r) hands out row r's and fetches row r + kPrefetchRows.
  void Prefetch(const uint8_t* line) const;
  void StartAhead(uint8_t** ahead);
  uint8_t* LineAhead(uint8_t** ahead, int r);
  void PaintTexture(uint8_t* px, int position, int count, int level);
  void PaintSpread(uint8_t* px, int position, int count, int level);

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

  // The first pass over a text line finds its line buffers out of the cache:
  // the rows this far ahead are fetched while one is decoded: the bytes from
  // the object's first column to its last one's, the first and last line and
  // every 64 bytes between, up to three.
  static constexpr int kPrefetchRows = 4;
  static constexpr int kCodesAhead = 256;  // bytes of codes fetched ahead of decoding
  bool prefetch_ = false;
  int prefetch_from_ = 0, prefetch_last_ = 0, prefetch_middle_ = 0;
  int x_ = 0;  // screen column after the last decoded row
  int pixel_bytes_ = 3;
  RepeatStack repeats_;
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
  // The columns the object can reach, as 64-byte lines from its first pixel.
  const int from = column_ < 0 ? 0 : column_;
  const int to = column_ + width_ < columns_ ? column_ + width_ : columns_;
  if (from < to) {
    prefetch_from_ = from * 4;
    prefetch_last_ = (to - from) * 4 - 1;
    // Wide objects: the hardware streams long runs itself.
    prefetch_middle_ = prefetch_last_ / 64 < 3 ? prefetch_last_ / 64 : 3;
    prefetch_ = true;
  }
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

void RunListDrawer::Paint(uint8_t* line, int x, int position, int n, int level) {
  const int from = x < 0 ? 0 : x;
  const int to = x + n < columns_ ? x + n : columns_;
  if (from >= to) return;
  uint8_t* px = line + static_cast<int64_t>(from) * 4;
  const int count = to - from;
  position += from - x;
  if (source_ == Source::Texture) {
    PaintTexture(px, position, count, level);
  } else {
    PaintSpread(px, position, count, level);
  }
}

void RunListDrawer::PaintTexture(uint8_t* px, int position, int count, int level) {
  // Locals: pixel stores may alias every member, so keep them out of the loop.
  const int width = texture_width_;
  const bool four = texel_bytes_ == 4;
  const int period = mirror_x_ ? 2 * width - 2 : width;
  const uint8_t* texels = texture_row_;
  int k = position % period;
  if (period > kTileWords) {
    for (int i = 0; i < count; ++i) {
      const uint32_t c = TexelWord(texels + (k < width ? k : period - k) * texel_bytes_, four);
      StoreWord(px + 4 * i, level >= 128 ? c : BlendLevel(LoadWord(px + 4 * i), c, level));
      if (++k == period) k = 0;
    }
    return;
  }
  if (!tile_ready_) {
    const int bytes = texel_bytes_;
    for (int i = 0; i < period; ++i) tile_[i] = TexelWord(texels + (i < width ? i : period - i) * bytes, four);
    tile_ready_ = true;
  }
  const uint32_t* tile = tile_;
  if (level >= 128) {
    // Whole stretches of the tile at a time.
    while (count > 0) {
      const int chunk = period - k < count ? period - k : count;
      std::memcpy(px, tile + k, static_cast<size_t>(chunk) * 4);
      px += static_cast<size_t>(chunk) * 4;
      count -= chunk;
      k = 0;
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    StoreWord(px + 4 * i, BlendLevel(LoadWord(px + 4 * i), tile[k], level));
    if (++k == period) k = 0;
  }
}

void RunListDrawer::PaintSpread(uint8_t* px, int position, int count, int level) {
  const int width = spread_width_;
  const Color5* spread = spread_row_;
  int column = position % width;
  for (int i = 0; i < count; ++i) {
    const uint8_t* s = spread[column].c;
    int t = (256 - s[4]) * level / 256;
    if (t > 128) t = 128;
    if (t > 0) {
      const uint32_t c = s[2] | static_cast<uint32_t>(s[1]) << 8 | static_cast<uint32_t>(s[0]) << 16 |
                         static_cast<uint32_t>(s[3]) << 24;
      StoreWord(px + 4 * i, BlendLevel(LoadWord(px + 4 * i), c, static_cast<uint32_t>(t)));
    }
    if (++column == width) column = 0;
  }
}

bool RunListDrawer::DecodeRow(uint8_t* line) {
  // The decoding state lives in locals for the whole row: pixel stores through
  // `line` could otherwise alias it and force a reload after every one.
  const uint8_t* p = p_;
  int x = column_, position = 0, level = 0;
  int bytes = pixel_bytes_;
  const int columns = columns_;
  const int strength = strength_;
  const int full = strength * 128 / 256;
  const bool spread = source_ == Source::Spread;

  // n pixels at `at`; on a spread the level after the run comes from its last
  // position, drawn or clipped.
  auto run = [&](int n, int at) {
    if (n <= 0) return;
    const int x0 = x, pos0 = position;
    x += n;
    position += n;
    if (spread && spread_row_) {
      const uint8_t* s = spread_row_[(pos0 + n - 1) % spread_width_].c;
      level = at > 0 ? (256 - s[4]) * at / 256 : 0;
    }
    if (line && at > 0) Paint(line, x0, pos0, n, at);
  };
  auto literals = [&](int n) {
    for (int i = 0; i < n; ++i, p += bytes, ++x, ++position) {
      const int a = bytes == 4 ? p[3] : 255;
      level = a;
      if (!line || x < 0 || x >= columns || a == 0) continue;
      uint8_t* px = line + static_cast<int64_t>(x) * 4;
      const uint8_t c[4] = {p[2], p[1], p[0], static_cast<uint8_t>(a)};
      if (a == 255) std::memcpy(px, c, 4); else BlendOver(px, c, a);
    }
  };
  auto finish = [&](bool more) {
    p_ = p;
    x_ = x;
    pixel_bytes_ = bytes;
    return more;
  };

  for (;;) {
    const uint8_t code = *p++;
    if (code <= 128) {
      const int at = code * strength / 256;
      run(1, at);
      if (!spread) level = at;
      continue;
    }
    if (code < 144) {
      literals(code - 128);
      continue;
    }
    if (code >= 160) {
      int n = code & 31;
      if (n == 0) n = *p++;
      if (code < 192) {
        run(n, 0);
        level = 0;
      } else if (code < 224) {
        run(n, level);
      } else {
        run(n, full);
        if (!spread) level = 128;
      }
      continue;
    }
    switch (code) {
      case kRunEndRow: return finish(true);
      case kRunEndObject: return finish(false);
      case kRunPixels3: bytes = 3; break;
      case kRunPixels4Alt:
      case kRunPixels4: bytes = 4; break;
      case kRunColour: p += 3; level = 255; break;
      case kRunColourOpacity: level = p[3]; p += 4; break;
      case kRunRepeatEnd: p = repeats_.End(p); break;
      case kRunLongSkip: run(ReadCount(p), 0); p += 2; level = 0; break;
      case kRunLongCurrent: run(ReadCount(p), level); p += 2; break;
      case kRunLongFull: {
        const int n = ReadCount(p);
        p += 2;
        run(n, full);
        if (!spread) level = 128;
        break;
      }
      case kRunRepeatStart: {
        const int n = ReadCount(p);
        p += 2;
        // A 17th open block stops the object rather than overflow the stack.
        if (!repeats_.Open(p, n)) return finish(false);
        break;
      }
      default: {  // 155-158: n literal pixels, on drawn and read rows alike
        const int n = ReadCount(p);
        p += 2;
        literals(n);
        break;
      }
    }
  }
}

uint8_t* RunListDrawer::RowLine(int screen_row) const {
  if (screen_row < 0 || screen_row >= kRowCount) return nullptr;
  const uint32_t word = g_RowFlagTable.GetEntry(screen_row);
  if (!(word & kRowValid) || (word & kRowSlotMask) == 0) return nullptr;
  return vfb_.DrawingLine(static_cast<int>(word & kRowSlotMask));
}

// Row `screen_row`, which RowLine gave a line, was drawn from the object's column up to x.
inline void RunListDrawer::NoteDrawn(int screen_row, int x) const {
  vfb_.MarkDrawn(static_cast<int>(g_RowFlagTable.GetEntry(screen_row) & kRowSlotMask), column_, x);
}

// Always inlined: on its own the function holds nothing but prefetches, and
// the compiler would take it for one without effect and drop its calls.
__attribute__((always_inline)) inline void RunListDrawer::Prefetch(const uint8_t* line) const {
  if (!line || !prefetch_) return;
  const uint8_t* first = line + prefetch_from_;
  __builtin_prefetch(first, 1, 3);
  __builtin_prefetch(first + 64, 1, 3);  // mostly the last line but one of a character, or the next one's
  __builtin_prefetch(first + prefetch_last_, 1, 3);
  for (int i = 2; i <= prefetch_middle_; ++i) __builtin_prefetch(first + 64 * i, 1, 3);
}

inline uint8_t* RunListDrawer::LineAhead(uint8_t** ahead, int r) {
  // Rows past the header's height (a code list longer than it says) are not fetched ahead.
  if (r >= height_) return RowLine(row_ + r);
  uint8_t*& slot = ahead[r % kPrefetchRows];
  uint8_t* line = slot;
  if (r + kPrefetchRows < height_) {
    slot = RowLine(row_ + r + kPrefetchRows);
    Prefetch(slot);
  }
  return line;
}

void RunListDrawer::StartAhead(uint8_t** ahead) {
  for (int r = 0; r < kPrefetchRows && r < height_; ++r) {
    ahead[r] = RowLine(row_ + r);
    Prefetch(ahead[r]);
  }
}

void RunListDrawer::DrawSolid() {
  int right = g_DrawnRightColumn;
  const uint8_t* p = p_;
  int bytes = pixel_bytes_;
  const int columns = columns_;
  uint8_t* ahead[kPrefetchRows];
  StartAhead(ahead);
  // The codes of a cached character are seldom in the cache either.
  for (int i = 1; i <= kCodesAhead / 64; ++i) __builtin_prefetch(p + 64 * i, 0, 3);
  for (int r = 0, screen_row = row_; screen_row <= kRowCount - 1; ++r, ++screen_row) {
    __builtin_prefetch(p + kCodesAhead, 0, 3);
    StepGradientRow(r);
    uint8_t* line = LineAhead(ahead, r);
    int x = column_;
    bool more = false;
    if (line) {
      uint32_t* words = reinterpret_cast<uint32_t*>(line);
      const uint32_t word = LoadWord(color_.c);
      if (strength_ == 256) {
        p = DecodeSolidRow<true, true>(p, words, columns, word, strength_, x, bytes, repeats_, more);
      } else {
        p = DecodeSolidRow<true>(p, words, columns, word, strength_, x, bytes, repeats_, more);
      }
      NoteDrawn(screen_row, x);
      if (more && x + 1 > right) right = x + 1;
    } else {
      p = DecodeSolidRow<false>(p, nullptr, columns, 0, strength_, x, bytes, repeats_, more);
    }
    if (!more) break;
  }
  if (right > g_DrawnRightColumn) g_DrawnRightColumn = right;
}

void RunListDrawer::Draw() {
  if (source_ == Source::Solid) return DrawSolid();
  int right = g_DrawnRightColumn;
  uint8_t* ahead[kPrefetchRows];
  StartAhead(ahead);
  for (int r = 0, screen_row = row_; screen_row <= kRowCount - 1; ++r, ++screen_row) {
    StepGradientRow(r);
    AdvanceTextureRow(r);
    uint8_t* line = LineAhead(ahead, r);
    bool more = DecodeRow(line);
    if (line) NoteDrawn(screen_row, x_);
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
