// Logos and textures: encoding a picture into the face pool (a logo as rows
// of literal pixels, a texture as raw rows), the logo's face rendering at a
// text size (colours and coverage) and its edge rendering.
#pragma once
#include <cstdint>

#include "render/page/face_memory.h"
#include "render/page/glyph_rasteriser.h"

class CBackgroundImage;

class CLogoRenderer : public FacePictureEncoder, public LogoRenderings {
 public:
  // FacePictureEncoder
  CBackgroundImage* ReadPicture(const char* path, int columns, int rows) override;
  int32_t EncodeLogo(CBackgroundImage* image, uint8_t* out, int32_t free_bytes) override;
  int32_t EncodeTexture(CBackgroundImage* image, uint8_t* out, int32_t free_bytes) override;
  void DestroyPicture(CBackgroundImage* image) override;
  // LogoRenderings
  RenderedCharacter* RenderLogo(TextObject& object) override;
  RenderedCharacter* RenderLogoEdge(TextObject& object, uint32_t packed, int variant) override;

  // True when the pool has room for a rendering of rows x columns (five bytes
  // a pixel, or four); reclaims cache space until it has or nothing more goes,
  // then says so. `free_bytes` is what the caller saw; the pool is asked again
  // after every reclaim, so callers must fetch the free pointer afresh.
  static bool EnsurePoolRoom(int rows, int columns, bool five, int32_t free_bytes);
  // Picture row (B, G, R, A bytes) into the line buffer as pixel values, then one literal row.
  static uint8_t* ConvertPictureRow(uint8_t* out, uint8_t* end, const uint8_t* row, int columns,
                                    uint32_t* line, PixelRowMode& mode);
  // Picture row as R, G, B (, A) bytes.
  static uint8_t* CopyPixelRow(uint8_t* out, const uint8_t* row, int columns, bool four_bytes);
};

extern CLogoRenderer g_LogoRenderer;
// Registers the renderer with the face memory and the rasteriser (done at load).
bool LogoRenderingsRegistered();
