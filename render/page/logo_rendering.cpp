/*
 * Turns a picture file into a logo or texture in the face memory, then draws the logo at an
 * object's size and derives its blurred edge. ReadPicture yields a bitmap, EncodeLogo or
 * EncodeTexture packs it, RenderLogo scales the packed logo into a cached face rendering, and
 * RenderLogoEdge builds on the coverage in that face. Output is written straight into the free
 * part of g_FaceMemory. Reclaiming cached characters can move what is stored there, so pointers
 * into it must be fetched again after room is made.
 */
#include "render/page/logo_rendering.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "render/frame/background_image.h"
#include "render/frame/picture_import.h"
#include "render/frame/video_format.h"
#include "render/page/box_blur.h"
#include "render/page/character_cache.h"
#include "render/page/edge_profile.h"
#include "render/page/message_funnel.h"
#include "render/page/run_list.h"
#include "render/page/text_object.h"
#include "render/page/typeface_format.h"

CLogoRenderer g_LogoRenderer;

namespace {

constexpr int kLogoFitMode = 1024;  // halve together to fit, placement byte 0
constexpr int kPathChars = 260;
constexpr int32_t kRenderingVariant = 0;

// Writes an end code pair; null when it does not fit.
uint8_t* EndObject(uint8_t* p, uint8_t* end, int codes) {
  // A null p passes straight through, so a chain of row encoders needs just one check after the
  // end codes.
  if (!p || end - p < codes) return nullptr;
  for (int i = 0; i < codes; ++i) *p++ = kRunEndObject;
  return p;
}

// Lengths are in 16-bit words, rounded up: 7 bytes make 4 words.
int32_t WordsOf(const uint8_t* start, const uint8_t* end) {
  return static_cast<int32_t>((end - start + 1) / 2);
}

struct PictureRows {
  const uint8_t* bits = nullptr;
  int stride = 0;
  int bytes_per_pixel = 4;
  int rows = 0;
  int columns = 0;
  // Height of the whole bitmap, which Row needs to turn the order round; rows and columns above
  // count only the placed part.
  int bitmap_rows = 0;
  // The picture is bottom-up: its top row is the last in memory.
  const uint8_t* Row(int r) const { return bits + static_cast<int64_t>(stride) * (bitmap_rows - 1 - r); }
};

bool PlacedPicture(CBackgroundImage* image, PictureRows* out) {
  if (!image || !image->GetBits()) return false;
  FrameBufferInfo info{};
  image->GetInfo(&info);
  if (info.bits_per_pixel != 24 && info.bits_per_pixel != 32) return false;
  out->bits = image->GetBits();
  out->bytes_per_pixel = info.bits_per_pixel / 8;
  // Each row is padded to a multiple of 4 bytes: 5 columns of 24 bits need 15 bytes and take (120
  // + 31) >> 3 = 18, cut down to 16.
  out->stride = static_cast<int>(((static_cast<int64_t>(info.columns) * info.bits_per_pixel + 31) >> 3) & ~3LL);
  out->bitmap_rows = info.rows;
  out->rows = std::min(image->PlacedRows(), info.rows);
  // The limit on columns protects the fixed row buffer in EncodeLogo.
  out->columns = std::min({image->PlacedColumns(), info.columns, kRunLineBufferPixels});
  return out->rows > 0 && out->columns > 0;
}

}  // namespace

bool CLogoRenderer::EnsurePoolRoom(int rows, int columns, bool five, int32_t free_bytes) {
  // Allows 4 bytes a pixel, or 5 when coverage follows the colours, with 6 more for each row and
  // 82 for the whole: 50 rows of 100 columns with coverage need 506 x 50 + 82 = 25382.
  const int64_t need = (int64_t{columns} * (five ? 5 : 4) + 6) * rows + 82;
  if (free_bytes >= need) return true;
  // Cached characters go one call at a time until the room suffices, so no more of the cache is
  // lost than needed.
  while (g_CharacterCache.Reclaim(true)) {
    if (g_FaceMemory.FreeBytes() >= need) return true;
  }
  if (g_FaceMemory.FreeBytes() >= need) return true;
  ShowMessage(kInsufficientFaceMemory, 0);
  return false;
}

uint8_t* CLogoRenderer::ConvertPictureRow(uint8_t* out, uint8_t* end, const uint8_t* row,
                                          int columns, uint32_t* line, PixelRowMode& mode) {
  // Swaps the first and third bytes, leaving the fourth on top: bytes 10 20 30 FF in hex become
  // 0xFF102030. The mode carries over from row to row, so rows must be encoded in order with the
  // same mode object.
  for (int x = 0; x < columns; ++x, row += 4)
    line[x] = uint32_t{row[2]} | uint32_t{row[1]} << 8 | uint32_t{row[0]} << 16 | uint32_t{row[3]} << 24;
  return EncodePixelRow(out, end, columns, line, mode);
}

// Has no end check of its own: EncodeTexture compares the full size with the free room before the
// first row. The source advances 4 bytes a pixel even when 3 are written.
uint8_t* CLogoRenderer::CopyPixelRow(uint8_t* out, const uint8_t* row, int columns, bool four_bytes) {
  for (int x = 0; x < columns; ++x, row += 4) {
    *out++ = row[2];
    *out++ = row[1];
    *out++ = row[0];
    if (four_bytes) *out++ = row[3];
  }
  return out;
}

// On success the caller owns the image and gives it back through DestroyPicture; on every failure
// it is deleted here and null is returned.
CBackgroundImage* CLogoRenderer::ReadPicture(const char* path, int columns, int rows) {
  char local[kPathChars];
  if (!path) return nullptr;
  std::strncpy(local, path, sizeof local - 1);
  // strncpy adds no terminator when the path fills the buffer, so longer paths are cut to 259
  // characters.
  local[sizeof local - 1] = '\0';
  std::unique_ptr<CBackgroundImage> image(new (std::nothrow) CBackgroundImage());
  if (!image) return nullptr;
  image->Allocate(FrameBufferInfo{columns, rows, 32, rows});
  ImportTarget target;
  target.pixels = image->GetBits();
  FrameBufferInfo info{};
  image->GetInfo(&info);
  target.info = {info.columns, info.rows, info.bits_per_pixel, info.allocated_rows};
  if (!target.pixels) return nullptr;
  int result = ReadPictureFile(local, target, kLogoFitMode);
  if (target.placed) {
    image->SetPlacedSize(target.placed_rows, target.placed_columns);
    image->SetKeyColor(target.key_color);
  }
  // 3: placed, without the scaling it wanted.
  if (result != 0 && result != 3) return nullptr;
  return image.release();
}

void CLogoRenderer::DestroyPicture(CBackgroundImage* image) { delete image; }

// Returns the length in words, or 0 on failure. The unnamed pointer is ignored because making room
// can move the free area. Nothing here claims the bytes written, so after a failure they are still
// free space.
int32_t CLogoRenderer::EncodeLogo(CBackgroundImage* image, uint8_t*, int32_t free_bytes) {
  PictureRows picture;
  if (!PlacedPicture(image, &picture) || picture.bytes_per_pixel != 4) return 0;
  if (!EnsurePoolRoom(picture.rows, picture.columns, false, free_bytes)) return 0;
  uint8_t* out = g_FaceMemory.GetFree(&free_bytes);  // reclaiming may have moved it
  uint8_t* end = out + free_bytes;
  if (free_bytes < static_cast<int32_t>(sizeof(LogoHeader))) return 0;
  std::memset(out, 0, sizeof(LogoHeader));
  uint8_t* p = out + sizeof(LogoHeader);
  PixelRowMode mode;
  uint32_t line[kRunLineBufferPixels];
  for (int r = 0; r < picture.rows && p; ++r)
    p = ConvertPictureRow(p, end, picture.Row(r), picture.columns, line, mode);
  p = EndObject(p, end, 2);
  if (!p) return 0;
  auto* header = reinterpret_cast<LogoHeader*>(out);
  header->length_words = static_cast<uint32_t>(WordsOf(out, p));
  header->rows = static_cast<uint16_t>(picture.rows);
  // The logo stands wholly above the baseline, so its row count serves as both rows_above and
  // ascent.
  header->rendering.advance_x = static_cast<int16_t>(picture.columns);
  header->rendering.width = static_cast<int16_t>(picture.columns);
  header->rendering.rows_above = static_cast<int16_t>(picture.rows);
  header->rendering.ascent = static_cast<int16_t>(picture.rows);
  return static_cast<int32_t>(header->length_words);
}

int32_t CLogoRenderer::EncodeTexture(CBackgroundImage* image, uint8_t*, int32_t free_bytes) {
  PictureRows picture;
  if (!PlacedPicture(image, &picture) || picture.bytes_per_pixel != 4) return 0;
  if (!EnsurePoolRoom(picture.rows, picture.columns, false, free_bytes)) return 0;
  uint8_t* out = g_FaceMemory.GetFree(&free_bytes);
  // This flag is global, not part of the image, so it must still describe this picture when the
  // texture is encoded.
  const bool four = g_ImportHasTransparency != 0;
  const int64_t bytes = sizeof(TextureHeader) +
                        int64_t{picture.rows} * picture.columns * (four ? 4 : 3) + 1;
  if (bytes > free_bytes) return 0;
  std::memset(out, 0, sizeof(TextureHeader));
  uint8_t* p = out + sizeof(TextureHeader);
  for (int r = 0; r < picture.rows; ++r) p = CopyPixelRow(p, picture.Row(r), picture.columns, four);
  *p++ = 0;
  auto* header = reinterpret_cast<TextureHeader*>(out);
  header->length_words = static_cast<uint32_t>(WordsOf(out, p));
  header->four_bytes = four ? 1 : 0;
  header->columns = static_cast<uint16_t>(picture.columns);
  header->rows = static_cast<uint16_t>(picture.rows);
  return static_cast<int32_t>(header->length_words);
}

// Draws the stored logo at the object's size, never larger than it was stored, and caches the
// result as variant 0. Null means no logo, no usable size, no room or a failed cache entry.
RenderedCharacter* CLogoRenderer::RenderLogo(TextObject& object) {
  const auto* logo = reinterpret_cast<const RenderedCharacter*>(g_FaceMemory.FindGlyph(object));
  if (!logo) return nullptr;
  const int r = logo->rows_above, c = logo->width;
  // A logo with no rows or columns, or a frame of no pixel width, has no rendering.
  if (r <= 0 || c <= 0 || c > kRunLineBufferPixels || g_PixelWidth <= 0) return nullptr;
  // A negative size counts by its magnitude, and 0 becomes one row.
  int h = std::clamp<int>(object.size, -r, r);
  if (h == 0) h = 1;
  h = h < 0 ? -h : h;
  // Width follows height in proportion, corrected by aspect in percent and by pixel width in
  // sixteenths. A logo of 100 rows and 200 columns at size 50, aspect 100 and pixel width 16 gives
  // 5000 x 200 / 10000 = 100.
  uint64_t w = uint64_t{object.aspect} * uint32_t(h) * 16 / uint32_t(g_PixelWidth) * uint32_t(c) /
               (uint32_t(r) * 100u);
  if (w > uint64_t(c)) w = uint64_t(c);  // a logo is never enlarged
  if (w == 0) w = 1;
  const int width = static_cast<int>(w);

  int32_t free_bytes = 0;
  g_FaceMemory.GetFree(&free_bytes);
  if (!EnsurePoolRoom(h, width, true, free_bytes)) return nullptr;
  // The logo may have moved while room was made.
  logo = reinterpret_cast<const RenderedCharacter*>(g_FaceMemory.FindGlyph(object));
  if (!logo) return nullptr;
  uint8_t* out = g_FaceMemory.GetFree(&free_bytes);
  uint8_t* end = out + free_bytes;

  // These belong to the glyph rasteriser and are shared with its own work, hence the reset before
  // use and again after the last row.
  RunDecodeState& decode = g_GlyphRasteriser.DecodeState();
  PixelRowMode& mode = g_GlyphRasteriser.PixelMode();
  uint32_t* line = g_GlyphRasteriser.LineBuffer();
  decode = RunDecodeState();
  mode = PixelRowMode();
  std::memset(out, 0, sizeof(RenderedCharacter));
  uint8_t* colours = out + sizeof(RenderedCharacter);
  uint8_t* p = colours;

  CImageScaler& scaler = g_GlyphRasteriser.Scaler();
  scaler.Setup(r, c, h, width, 4);
  const uint8_t* source = logo->RunList();
  int decoded = 0;
  uint32_t scaled[kRunLineBufferPixels];
  if (scaler.Begin(0, h - 1, 0, width - 1)) {
    int n = 0;
    for (int step; (step = scaler.Next(&n)) != CImageScaler::kPassOver;) {
      if (step == CImageScaler::kFeedRow) {
        // The run list can only be read forwards, so rows before the wanted one are decoded too,
        // each overwriting the last. If one row is decoded and row 3 is asked for, rows 1, 2 and 3
        // are read and row 3 stays in the buffer.
        while (decoded <= n && decoded < r) {
          source = DecodeRunListRow(source, decode, line);
          ++decoded;
        }
        scaler.FeedRow(reinterpret_cast<const uint8_t*>(line));
      } else {
        std::memcpy(scaled, scaler.TakeRow(), static_cast<size_t>(width) * 4);
        // Once the output is full, p stays null and the scaler simply runs on to the end of its
        // pass.
        if (p) p = EncodePixelRow(p, end, width, scaled, mode);
      }
    }
  }
  p = EndObject(p, end, 1);
  // The coverage: the opacity of the rows just written.
  uint8_t* coverage = p;
  // The colours are read again from their first row, so decoding must start from a fresh state.
  decode = RunDecodeState();
  mode = PixelRowMode();
  const uint8_t* again = colours;
  for (int row = 0; row < h && p; ++row) {
    again = DecodeRunListRow(again, decode, line);
    p = EncodeAlphaRow(p, end, width, line);
  }
  p = EndObject(p, end, 2);
  decode = RunDecodeState();
  mode = PixelRowMode();
  if (!p) return nullptr;

  auto* rendering = reinterpret_cast<RenderedCharacter*>(out);
  rendering->length_words = static_cast<uint32_t>(WordsOf(out, p));
  rendering->advance_x = static_cast<int16_t>(width);
  rendering->width = static_cast<int16_t>(width);
  rendering->rows_above = static_cast<int16_t>(h);
  rendering->ascent = static_cast<int16_t>(h);
  // Byte distance from the colour rows to the coverage rows; CoverageOf adds it to RunList() to
  // find them.
  rendering->extra = static_cast<uint32_t>(coverage - colours);
  // Add reports failure through this global, so an older error must be cleared first.
  g_GlyphError = 0;
  g_CharacterCache.Add(object, kRenderingVariant, rendering);
  return g_GlyphError == 0 ? rendering : nullptr;
}

namespace {

// The coverage rows (levels 0..128) of a logo's face rendering.
std::vector<uint8_t> CoverageOf(const RenderedCharacter& face, int rows, int columns) {
  // Starting from zeros leaves the rest of a row transparent when its codes end before the full
  // width.
  std::vector<uint8_t> levels(static_cast<size_t>(rows) * columns, 0);
  RunDecodeState state;
  const uint8_t* p = face.RunList() + face.extra;
  for (int row = 0; row < rows; ++row) {
    uint8_t* out = levels.data() + static_cast<size_t>(row) * columns;
    int x = 0;
    for (;;) {
      int level = 0, count = 0;
      p = DecodeRunCode(p, state, &level, &count);
      if (count <= 0) break;  // row end (or the object's end)
      for (; count > 0 && x < columns; --count) out[x++] = static_cast<uint8_t>(std::clamp(level, 0, 128));
      x += count;  // beyond the width: dropped
    }
  }
  return levels;
}

}  // namespace

RenderedCharacter* CLogoRenderer::RenderLogoEdge(TextObject& object, uint32_t packed, int variant) {
  // The low byte is the spread, followed by kind, style and size: 0x20010304 means spread 4, kind
  // 3, style 1 and size 32.
  const int spread = packed & 0xff;
  const int kind = (packed >> 8) & 0xff, style = (packed >> 16) & 0xff, size = (packed >> 24) & 0xff;
  constexpr int kRow = CBoxBlur::kRowPixels;
  // Each round starts from the beginning, blur state included, because a failed round has already
  // fed rows to the blur. It ends with an edge, or with null when there is no face or nothing more
  // can be reclaimed.
  for (;;) {
    const int radius = g_GlyphBlur.InitBlur(spread);
    EdgeProfile P{};
    BuildEdgeProfile(kind, size, style, &P);
    const int steps = P.sweep / 8;
    const int widen = (P.end_shift - P.start_shift) / 8;
    // A sweep drifting left starts further right so that its last copy stays inside the row: with
    // drift -1, 4 steps and spread 3, copies start at column 5 and end at column 1.
    const int first_column = (P.drift < 0 ? steps : 0) + spread - 2;

    RenderedCharacter* face = g_GlyphRasteriser.RenderCharacter(object, 1);
    if (!face) return nullptr;
    const int h = face->rows_above, fw = face->width;
    if (h <= 0 || fw <= 0) return nullptr;
    // Face, widening, blur on both sides and drift together: 100 + 2 + 2 x 3 + 1 x 4 = 112
    // columns, cut to the row buffer if larger.
    const int coded_width = std::min(fw + widen + 2 * radius + (P.drift < 0 ? -P.drift : P.drift) * steps, kRow);
    const std::vector<uint8_t> levels = CoverageOf(*face, h, fw);

    int32_t free_bytes = 0;
    uint8_t* out = g_FaceMemory.GetFree(&free_bytes);
    uint8_t* end = out + free_bytes - CGlyphRasteriser::kWriteStop;
    uint8_t* p = end - out > static_cast<int>(sizeof(RenderedCharacter)) ? out + sizeof(RenderedCharacter) : nullptr;
    // The edge begins with the face's metrics, which is why the fields below are adjusted instead
    // of set.
    if (p) std::memcpy(out, face, sizeof(RenderedCharacter));

    uint8_t row[kRow];
    uint8_t placed[kRow];
    // Starts above the face by the length of the sweep: with 2 steps, row -2 receives source row 0
    // through k = 2. From row h on, the blur gets only blank rows.
    for (int i = -steps; i <= h + radius && p; ++i) {
      std::memset(row, 0, sizeof row);
      for (int k = 0; k <= std::max(steps, 0); ++k) {
        const int src = i + k;
        if (src < 0 || src >= h) continue;
        // The source row, each run extended to the right by `widen` columns.
        std::memset(placed, 0, sizeof placed);
        const uint8_t* in = levels.data() + static_cast<size_t>(src) * fw;
        const int at = first_column + k * P.drift;
        for (int x = 0; x < fw; ++x) {
          if (in[x] == 0) continue;
          const int last = (x + 1 < fw && in[x + 1] != 0) ? x : x + std::max(widen, 0);
          for (int c = x; c <= last; ++c) {
            const int col = at + c;
            if (col >= 0 && col < kRow) placed[col] = std::max(placed[col], in[x]);
          }
        }
        // Overlapping copies take the stronger level instead of a sum, so the row stays within 0
        // to 128 before the blur.
        for (int col = 0; col < kRow; ++col) row[col] = std::max(row[col], placed[col]);
      }
      g_GlyphBlur.BlurRow(coded_width, row);
      p = EncodeCoverageRow(p, end, coded_width, row);
    }
    p = EndObject(p, end, 2);
    if (!p) {
      // Giving up one cached character may free enough room; when none is left to give up, the
      // edge fails.
      if (!g_CharacterCache.Reclaim(true)) return nullptr;
      continue;  // the face rendering may have moved: fetch it again
    }
    auto* edge = reinterpret_cast<RenderedCharacter*>(out);
    edge->length_words = static_cast<uint32_t>(WordsOf(out, p));
    edge->extra = 0;
    // The blur radius widens the box on this side too, and a positive left also brings in
    // offset_x: first column 0, radius 2, left 4 and offset 1 give -7.
    edge->first_column = static_cast<int16_t>(edge->first_column - (radius + (P.left > 0 ? P.left + P.offset_x : P.left)));
    edge->width = static_cast<int16_t>(edge->width + P.right + radius);
    edge->rows_above = static_cast<int16_t>(edge->rows_above + (P.above > 0 ? P.above + P.offset_y : P.above) + radius);
    edge->last_row = static_cast<int16_t>(edge->last_row + P.below + radius);
    edge->descent = static_cast<int16_t>(edge->descent + P.below + radius);
    edge->ascent = static_cast<int16_t>(edge->ascent + P.above + radius);
    g_GlyphError = 0;
    g_CharacterCache.Add(object, variant, edge);
    return g_GlyphError == 0 ? edge : nullptr;
  }
}

bool LogoRenderingsRegistered() {
  // The static makes the registration run once, whether the constant below or an outside caller
  // gets here first.
  static const bool registered = [] {
    SetFacePictureEncoder(&g_LogoRenderer);
    SetLogoRenderings(&g_LogoRenderer);
    return true;
  }();
  return registered;
}

namespace {
const bool g_logo_renderings_registered = LogoRenderingsRegistered();
}  // namespace
