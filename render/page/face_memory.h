// The face pool: one block that holds the loaded typefaces, textures and logos
// and, behind them, the renderings of the character cache. Loading appends at
// the free pointer; space comes back only by the moving compaction of the cache.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/page/typeface_format.h"

struct TextObject;
class CBackgroundImage;

constexpr int kFaceSlotCount = 49;
constexpr int kFacePathChars = 260;
constexpr int kFirstTextureSlot = 25;  // fills 1..8, faces 26..33
constexpr int kFirstLogoSlot = 33;     // logos 1..16, faces 34..49
constexpr int kLastLogoSlot = 48;
constexpr int kBoxFaceSlot = 25;
constexpr int kPoolMegabytes = 64;
constexpr int kLineGlyphBytes = 12000;

struct FaceSlot {
  uint8_t* data;               // into the pool; null = empty
  int32_t length;              // 16-bit words
  char path[kFacePathChars];   // the file it came from (a picture path for logos)
  char name[kFacePathChars];   // face name from the typeface header
  int32_t design_height;
  int32_t spare;
};
static_assert(sizeof(void*) != 4 || sizeof(FaceSlot) == 536);

extern FaceSlot g_FaceSlots[kFaceSlotCount];

extern const char kInsufficientFaceMemory[];

// Reads and encodes logo and texture pictures into the pool. The picture side
// registers it; until then logo and texture pictures cannot be read.
class FacePictureEncoder {
 public:
  virtual ~FacePictureEncoder() = default;
  // Reads `path` into an image of columns x rows x 32 bits. Null when it cannot be read.
  virtual CBackgroundImage* ReadPicture(const char* path, int columns, int rows) = 0;
  // Encodes the image at `out`; words written, 0 when the pool is too small.
  virtual int32_t EncodeLogo(CBackgroundImage* image, uint8_t* out, int32_t free_bytes) = 0;
  virtual int32_t EncodeTexture(CBackgroundImage* image, uint8_t* out, int32_t free_bytes) = 0;
  virtual void DestroyPicture(CBackgroundImage* image) = 0;
};
void SetFacePictureEncoder(FacePictureEncoder* encoder);

class CFaceMemory {
 public:
  CFaceMemory() = default;
  virtual ~CFaceMemory();
  CFaceMemory(const CFaceMemory&) = delete;
  CFaceMemory& operator=(const CFaceMemory&) = delete;

  // Empties every slot and sets up a pool of megabytes MB less 256 bytes. The
  // block is allocated once and reused while its size stays.
  bool Allocate(int megabytes);
  void FreePool();
  uint8_t* GetFree(int32_t* free_bytes) const;
  uint8_t* PoolBase() const { return base_; }
  int32_t PoolSize() const { return size_; }
  int32_t FreeBytes() const { return free_bytes_; }
  void CommitBlock(const uint8_t* block);
  void CommitBytes(int32_t n);
  // Moves the free pointer down to `new_free` (the compaction's end), winning
  // back the bytes above it.
  void ReleaseTail(uint8_t* new_free);

  bool LoadTypefaceFile(int slot, const char* extension);
  int LoadLogoImage(const char* path, int slot);
  int LoadTextureImage(int texture, const char* path);
  int FindFreeLogoSlot();
  void UnloadLogos();
  void ReleaseLogo(int n);
  void UnloadFace(int slot);

  // Data of fill n (1..8); null when empty or unusable (no pixels, or a mirror
  // axis of one pixel, or rows past the slot), so that drawing takes it as solid.
  const TextureHeader* GetTextureData(int n) const;
  const char* GetFaceName(int face) const;
  uint8_t* GetFaceData(int face) const;
  const char* GetLogoPath(int n) const;
  void SetFacePath(int slot, const char* path);

  // Glyph record of a typeface (or a logo's RenderedCharacter) for a face and
  // code; null when there is none. `end` (optional) receives the end of the
  // face's data, past which the outline must not be read.
  const uint8_t* FindGlyph(int face, uint16_t code, const uint8_t** end = nullptr) const;
  const uint8_t* FindGlyph(const TextObject& object, const uint8_t** end = nullptr) const;
  int GetFaceHeight(int face) const;

  void BuildBoxFace(int shape, int size);
  // A glyph record in a fresh heap block of kLineGlyphBytes (free with delete[]).
  uint8_t* BuildLineGlyph(const TextObject& object, int advance, int kind) const;
  void CollectUsedFaces(uint8_t* map, int length) const;

  static int32_t EncodeRoundedBox(int height, int width, int radius_percent, int y_offset,
                                  int x_offset, uint8_t* out);
  static uint8_t* EncodeMove(uint8_t* out, int dx, int dy);
  static uint8_t* EncodeDelta(uint8_t* out, int v);
  static uint8_t* EncodeQuarterArc(uint8_t* out, int rx, int ry, bool rising);

  static int ReadWholeFile(const char* path, uint8_t* buffer, int32_t size, int32_t* length);

 private:
  uint8_t* base_ = nullptr;
  uint8_t* free_ = nullptr;
  int32_t size_ = 0;
  int32_t free_bytes_ = 0;
};

extern CFaceMemory g_FaceMemory;

// Slot of the highest loaded typeface at or below face - 1, or -1.
int FindLoadedTypefaceSlot(int face);
