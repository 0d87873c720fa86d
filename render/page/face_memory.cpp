/*
 * Loads typefaces, logos and textures into one pool and finds glyphs in them. Blocks are written
 * at free_ first and claimed afterwards by moving free_ up and free_bytes_ down together, so a
 * load that fails claims nothing. g_FaceSlots holds pointers into the pool, and a null data
 * pointer marks a slot as not loaded. Allocate has to succeed before a load can. Lengths and
 * offsets inside blocks count 16-bit words and are doubled to get bytes; slots count from 0, while
 * the face numbers taken by the lookups count from 1.
 */
#include "render/page/face_memory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "render/page/character_cache.h"
#include "render/page/message_funnel.h"
#include "render/page/prompt_table.h"

FaceSlot g_FaceSlots[kFaceSlotCount];
CFaceMemory g_FaceMemory;

const char kInsufficientFaceMemory[] =
    "Insufficient Typeface/Logo/Texture memory.\n\nIncrease this value in User Preferences\n(See SETTINGS menu).";

namespace {

constexpr int kTypefaceFolderPrompt = 13;
// A typeface is refused unless this many bytes stay free behind it.
constexpr int32_t kMinimumFreeAfterFace = 32768;
constexpr int kBaseNameChars = 256;
constexpr int kLogoColumns = 800, kLogoRows = 600;
constexpr int kTextureColumns = 320, kTextureRows = 240;

// Not owned here. While it is null, each picture load ends in the "Can not read" message.
FacePictureEncoder* g_picture_encoder = nullptr;

void ClearSlot(FaceSlot& slot) { std::memset(&slot, 0, sizeof(slot)); }

// Bounded copy that always leaves a terminator.
void CopyBounded(char* destination, const char* source, size_t capacity) {
  size_t n = 0;
  if (source)
    while (n + 1 < capacity && source[n]) ++n;
  std::memcpy(destination, source, n);
  destination[n] = 0;
}

// `capacity` is the size of the whole destination, including the text already there; what does not
// fit is dropped.
void AppendBounded(char* destination, const char* source, size_t capacity) {
  size_t used = std::strlen(destination);
  if (used + 1 < capacity) CopyBounded(destination + used, source, capacity - used);
}

// The face name of a typeface block: the long name when its offset lies inside
// the block, else the 16 bytes at the start.
void CopyFaceNameBounded(char* destination, const uint8_t* block, uint32_t block_bytes) {
  TypefaceHeader header;
  std::memcpy(&header, block, sizeof(header));
  // The offset counts words, so 40 means byte 80. The 64-bit product can't wrap and slip past the
  // block check.
  uint64_t at = uint64_t(header.long_name_offset_words) * 2;
  if (header.long_name_offset_words != 0 && at < block_bytes) {
    // The name may run up to the block's end with no terminator, so the scan stops there too.
    size_t room = std::min<uint64_t>(block_bytes - at, kFacePathChars);
    size_t n = 0;
    while (n < room && n + 1 < kFacePathChars && block[at + n]) ++n;
    std::memcpy(destination, block + at, n);
    destination[n] = 0;
    return;
  }
  // A name that fills the whole field has no terminator, so the field size bounds the scan.
  size_t n = 0;
  while (n < sizeof(header.name) && header.name[n]) ++n;
  std::memcpy(destination, header.name, n);
  destination[n] = 0;
}

}  // namespace

void SetFacePictureEncoder(FacePictureEncoder* encoder) { g_picture_encoder = encoder; }

CFaceMemory::~CFaceMemory() { FreePool(); }

bool CFaceMemory::Allocate(int megabytes) {
  // The slots point into the pool that is about to be freed or reused, so they are emptied first,
  // even when the new size is then refused.
  for (FaceSlot& slot : g_FaceSlots) ClearSlot(slot);
  // One megabyte gives 1048320 bytes. The 64-bit sum lets 2048 megabytes through, just under
  // INT32_MAX, and refuses 2049.
  const int64_t wanted = int64_t(megabytes) * 1048576 - 256;
  if (wanted <= 0 || wanted > INT32_MAX) {
    FreePool();
    return false;
  }
  // The pool lives for the library's lifetime: a held block of the same size is
  // reset, not allocated again.
  if (!base_ || size_ != wanted) {
    FreePool();
    base_ = new (std::nothrow) uint8_t[size_t(wanted)];
    if (!base_) return false;
  }
  size_ = int32_t(wanted);
  free_bytes_ = size_;
  free_ = base_;
  return true;
}

void CFaceMemory::FreePool() {
  delete[] base_;
  base_ = free_ = nullptr;
  size_ = free_bytes_ = 0;
}

// Reserves nothing: the caller writes at the returned pointer, then claims the space with
// CommitBlock or CommitBytes.
uint8_t* CFaceMemory::GetFree(int32_t* free_bytes) const {
  if (free_bytes) *free_bytes = free_bytes_;
  return free_;
}

// Takes the block's size from its first four bytes, a word count: 1001 words claim 2002 bytes.
// Capping at the free bytes also keeps the narrowing to 32 bits in range.
void CFaceMemory::CommitBlock(const uint8_t* block) {
  uint32_t words;
  std::memcpy(&words, block, 4);
  CommitBytes(int32_t(std::min<uint64_t>(uint64_t(words) * 2, uint64_t(std::max(free_bytes_, 0)))));
}

void CFaceMemory::CommitBytes(int32_t n) {
  if (n <= 0) return;
  // Whole words only: 7 bytes claim 8, but with just 7 left the claim drops to 6.
  n = (n + 1) & ~1;
  if (n > free_bytes_) n = free_bytes_ & ~1;  // never past the pool's end
  free_ += n;
  free_bytes_ -= n;
}

// Undoes claims by moving the free pointer back, never forward; a pointer outside the claimed part
// is ignored. Slots whose data lies in the released tail are not touched, so the caller must deal
// with them.
void CFaceMemory::ReleaseTail(uint8_t* new_free) {
  if (!base_ || new_free < base_ || new_free >= free_) return;
  free_bytes_ += int32_t(free_ - new_free);
  free_ = new_free;
}

// Stores at most `size` bytes; a longer file is cut without an error, which the caller can only
// notice from the contents. `length` stays 0 unless reading and closing both succeed.
int CFaceMemory::ReadWholeFile(const char* path, uint8_t* buffer, int32_t size, int32_t* length) {
  *length = 0;
  pf::File file;
  int error = file.Open(path ? path : "", pf::OpenMode::Read);
  if (error) return int(int16_t(error));
  int64_t got = file.Read(buffer, size_t(std::max(size, 0)));
  if (got < 0) {
    error = file.Error();
    file.Close();
    // A failed read must not return 0, so 5 stands in when the file gives no code.
    return int(int16_t(error ? error : 5));
  }
  error = file.Close();
  if (error) return int(int16_t(error));
  *length = int32_t(got);
  return 0;
}

// Tries the slot's own path, then the folder in the typeface prompt, reading straight into the
// free part of the pool. False means a bad slot, an empty path or a face that does not fit; a file
// error is reported here and still returns true.
bool CFaceMemory::LoadTypefaceFile(int slot_number, const char* extension) {
  if (slot_number < 0 || slot_number >= kFaceSlotCount) return false;
  FaceSlot& slot = g_FaceSlots[slot_number];
  if (slot.path[0] == 0) return false;

  // Base name: after the last separator up to the first '.'; the extension
  // replaces everything from that '.'.
  char* name_start = slot.path;
  for (char* p = slot.path; *p; ++p)
    if (*p == '\\' || *p == '/') name_start = p + 1;
  // Searching from the name on keeps a dot in a folder out of it. The first dot counts:
  // "roman.v2.abc" with ".xyz" becomes "roman.xyz".
  char* dot = std::strchr(name_start, '.');
  size_t base_length = std::min<size_t>(dot ? size_t(dot - name_start) : std::strlen(name_start), kBaseNameChars);
  char base_name[kBaseNameChars + 1];
  std::memcpy(base_name, name_start, base_length);
  base_name[base_length] = 0;
  char* cut = dot ? dot : name_start + std::strlen(name_start);
  *cut = 0;
  AppendBounded(slot.path, extension, kFacePathChars);

  slot.length = 0;
  slot.spare = 0;
  // Kept for the error report, since the second attempt overwrites slot.path.
  char first_path[kFacePathChars];
  CopyBounded(first_path, slot.path, sizeof(first_path));

  int32_t got = 0;
  int error = 0;
  // With a full pool nothing is read and `got` stays 0, which leads to the memory message below
  // instead of a file error.
  if (free_bytes_ > 0) {
    error = ReadWholeFile(slot.path, free_, free_bytes_, &got);
    if (error) {
      char second[kFacePathChars];
      CopyBounded(second, GetPromptText(kTypefaceFolderPrompt), sizeof(second));
      AppendBounded(second, "\\", sizeof(second));
      AppendBounded(second, base_name, sizeof(second));
      AppendBounded(second, extension, sizeof(second));
      CopyBounded(slot.path, second, kFacePathChars);
      error = ReadWholeFile(slot.path, free_, free_bytes_, &got);
    }
  }
  if (error) {
    // With the path empty, a later load of this slot returns false at once.
    slot.path[0] = 0;
    ReportFileError(error, 1, first_path, 0);
    return true;
  }

  // A file no longer than the header keeps this default and would need 2000 bytes to pass the
  // check below.
  uint32_t length_words = 1000;
  if (got > int32_t(sizeof(TypefaceHeader))) std::memcpy(&length_words, free_ + 16, 4);
  const int64_t bytes = int64_t(length_words) * 2;
  // A header that claims less than itself is as unusable as a short file.
  if (bytes < int64_t(sizeof(TypefaceHeader)) || got < bytes ||
      int64_t(free_bytes_) - bytes < kMinimumFreeAfterFace) {
    // Clears the path and name along with the data.
    ClearSlot(slot);
    ShowMessage(kInsufficientFaceMemory, 0);
    return false;
  }
  slot.length = int32_t(length_words);
  CopyFaceNameBounded(slot.name, free_, uint32_t(bytes));
  // Only the length the header claims is taken: a 6100-byte file claiming 3000 words uses 6000
  // bytes, and the next block overwrites the rest.
  slot.data = free_;
  uint16_t height;
  std::memcpy(&height, free_ + 20, 2);
  slot.design_height = height;
  free_ += bytes;
  free_bytes_ -= int32_t(bytes);
  return true;
}

int CFaceMemory::FindFreeLogoSlot() {
  // Indexed by face number, one above the slot, hence the extra entries.
  uint8_t used[kLastLogoSlot + 2];
  CollectUsedFaces(used, sizeof(used));
  // Logos that are not in use give up their slots before the search, so -1 means that every logo
  // slot is in use.
  for (int s = kFirstLogoSlot; s <= kLastLogoSlot; ++s)
    if (!used[s + 1]) g_FaceSlots[s].data = nullptr;
  g_CharacterCache.CompactPool(kCompactFresh);
  for (int s = kFirstLogoSlot; s <= kLastLogoSlot; ++s)
    if (!g_FaceSlots[s].data) return s;
  ShowMessage("Too Many Logos on the page", 0);
  return -1;
}

namespace {

// Reads a picture through the registered encoder and encodes it at the free
// pointer. Returns the words written, 0 on failure (reported here when the
// picture could not be read).
int32_t EncodePicture(const char* path, bool texture, uint8_t* out, int32_t free_bytes) {
  const int columns = texture ? kTextureColumns : kLogoColumns;
  const int rows = texture ? kTextureRows : kLogoRows;
  CBackgroundImage* image = g_picture_encoder ? g_picture_encoder->ReadPicture(path, columns, rows) : nullptr;
  if (!image) {
    char text[460];
    CopyBounded(text, texture ? "Can not read texture image\n" : "Can not read logo image\n", sizeof(text));
    char shown[kFacePathChars + 1];
    CopyBounded(shown, path, texture ? 201 : sizeof(shown));
    AppendBounded(text, shown, sizeof(text));
    CallUI(kUiFileError, 0, text);
    return 0;
  }
  int32_t words = texture ? g_picture_encoder->EncodeTexture(image, out, free_bytes)
                          : g_picture_encoder->EncodeLogo(image, out, free_bytes);
  // The picture is released whether or not encoding worked. A result of 0 or less goes back
  // without a message from here.
  g_picture_encoder->DestroyPicture(image);
  return words;
}

}  // namespace

// Returns the face number, slot + 1, on success, 0 when the picture fails and -1 when no slot is
// free. A slot outside the logo range asks for a free one.
int CFaceMemory::LoadLogoImage(const char* path, int slot) {
  if (slot < kFirstLogoSlot || slot > kLastLogoSlot) {
    slot = FindFreeLogoSlot();
    if (slot <= 0) return slot;
  }
  int32_t words = EncodePicture(path, false, free_, free_bytes_);
  if (words <= 0) return 0;
  FaceSlot& s = g_FaceSlots[slot];
  CopyBounded(s.path, path, kFacePathChars);
  s.data = free_;
  s.length = words;
  CommitBytes(words * 2);
  return slot + 1;
}

// Returns the slot itself, not slot + 1 as for logos. `texture` counts from 0, so texture 0 is the
// one GetTextureData(1) reads.
int CFaceMemory::LoadTextureImage(int texture, const char* path) {
  if (texture < 0 || texture > 7) return 0;
  const int slot = texture + kFirstTextureSlot;
  int32_t words = EncodePicture(path, true, free_, free_bytes_);
  if (words <= 0) return 0;
  FaceSlot& s = g_FaceSlots[slot];
  CopyBounded(s.path, path, kFacePathChars);
  s.data = free_;
  s.length = words;
  CommitBytes(words * 2);
  return slot;
}

void CFaceMemory::UnloadLogos() {
  for (int s = kFirstLogoSlot; s <= kLastLogoSlot; ++s) g_FaceSlots[s].data = nullptr;
  g_CharacterCache.CompactPool(kCompactFresh);
}

void CFaceMemory::ReleaseLogo(int n) {
  // Logo n counts from 1. Unlike UnloadLogos, this does not call CompactPool.
  if (n > 0 && n <= kLastLogoSlot - kFirstLogoSlot + 1) g_FaceSlots[n + kFirstLogoSlot - 1].data = nullptr;
}

// The path survives, so LoadTypefaceFile can load the slot again from it.
void CFaceMemory::UnloadFace(int slot) {
  if (slot < 0 || slot >= kFaceSlotCount || !g_FaceSlots[slot].data) return;
  FaceSlot& s = g_FaceSlots[slot];
  s.data = nullptr;
  s.length = 0;
  s.name[0] = 0;
  s.spare = 0;
  g_CharacterCache.CompactPool(kCompactFresh);
}

const TextureHeader* CFaceMemory::GetTextureData(int n) const {
  if (n < 1 || n > 8) return nullptr;
  const FaceSlot& slot = g_FaceSlots[n + kFirstTextureSlot - 1];
  // The header has to lie inside the block before its fields are read.
  if (!slot.data || int64_t(slot.length) * 2 < int64_t(sizeof(TextureHeader))) return nullptr;
  const auto* header = reinterpret_cast<const TextureHeader*>(slot.data);
  const int64_t bytes_per_pixel = header->four_bytes ? 4 : 3;
  if (header->columns == 0 || header->rows == 0) return nullptr;
  if ((header->mirror_x && header->columns < 2) || (header->mirror_y && header->rows < 2)) return nullptr;
  // The pixels must fit as well: 320 by 240 at 3 bytes needs 230400 bytes plus the header. The
  // 64-bit product can't overflow.
  const int64_t need = int64_t(sizeof(TextureHeader)) + int64_t(header->columns) * header->rows * bytes_per_pixel;
  if (need > int64_t(slot.length) * 2) return nullptr;
  return header;
}

const char* CFaceMemory::GetFaceName(int face) const {
  return face >= 1 && face <= kFaceSlotCount ? g_FaceSlots[face - 1].name : nullptr;
}

uint8_t* CFaceMemory::GetFaceData(int face) const {
  return face >= 1 && face <= kFaceSlotCount ? g_FaceSlots[face - 1].data : nullptr;
}

const char* CFaceMemory::GetLogoPath(int n) const {
  return n >= 1 && n <= 16 ? g_FaceSlots[n + kFirstLogoSlot - 1].path : nullptr;
}

// Only stores the path; LoadTypefaceFile does the loading. A null path empties it.
void CFaceMemory::SetFacePath(int slot, const char* path) {
  if (slot >= 0 && slot < kFaceSlotCount) CopyBounded(g_FaceSlots[slot].path, path, kFacePathChars);
}

// Falls back to the nearest loaded slot below: if face 5 is asked for and slots 4 and 3 are empty,
// slot 2 answers. Heights and glyphs both use this, so they come from the same face.
int FindLoadedTypefaceSlot(int face) {
  if (face < 1) return -1;
  for (int s = std::min(face, kFaceSlotCount) - 1; s >= 0; --s)
    if (g_FaceSlots[s].data) return s;
  return -1;
}

int CFaceMemory::GetFaceHeight(int face) const {
  int s = FindLoadedTypefaceSlot(face);
  return s < 0 ? 0 : g_FaceSlots[s].design_height;
}

namespace {

inline uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Entry `index` of a 256-entry table of 32-bit word offsets at `table_words`;
// 0 when the table does not lie inside the block.
uint32_t TableEntry(const uint8_t* block, uint64_t block_bytes, uint64_t table_bytes, int index) {
  // `table_bytes` is a byte offset, while the entry returned is still in words. The whole table
  // must fit, not just the entry asked for.
  if (table_bytes + 4 * kGlyphTableEntries > block_bytes) return 0;
  return Read32(block + table_bytes + 4 * index);
}

}  // namespace

// Texture faces have no glyphs, a logo face gives its one rendering whatever the code, and
// typefaces go through the index tables. `end` is set only on success and bounds what the caller
// may read from the glyph.
const uint8_t* CFaceMemory::FindGlyph(int face, uint16_t code, const uint8_t** end) const {
  if (face <= 0 || (face > kFirstTextureSlot && face <= kFirstLogoSlot) || face > kFaceSlotCount) return nullptr;
  if (face > kFirstLogoSlot) {
    const FaceSlot& slot = g_FaceSlots[face - 1];
    if (!slot.data || int64_t(slot.length) * 2 < int64_t(sizeof(LogoHeader))) return nullptr;
    if (end) *end = slot.data + int64_t(slot.length) * 2;
    return slot.data + offsetof(LogoHeader, rendering);
  }
  const int s = FindLoadedTypefaceSlot(face);
  if (s < 0) return nullptr;
  const FaceSlot& slot = g_FaceSlots[s];
  const uint8_t* block = slot.data;
  const uint64_t block_bytes = uint64_t(std::max(slot.length, 0)) * 2;
  if (block_bytes < sizeof(TypefaceHeader)) return nullptr;
  TypefaceHeader header;
  std::memcpy(&header, block, sizeof(header));
  uint64_t glyph_table;
  if (header.paged && header.index_offset_words) {
    // Two steps: code 0x1234 takes entry 0x12 for the page's table, then entry 0x34 in that table.
    uint32_t page = TableEntry(block, block_bytes, uint64_t(header.index_offset_words) * 2, code >> 8);
    if (!page) return nullptr;
    glyph_table = uint64_t(page) * 2;
  } else {
    // Without an index offset the table follows the header directly. Here only the low byte of the
    // code counts, so 0x0141 finds the same glyph as 0x41.
    glyph_table = header.index_offset_words ? uint64_t(header.index_offset_words) * 2 : sizeof(TypefaceHeader);
  }
  uint32_t glyph = TableEntry(block, block_bytes, glyph_table, code & 255);
  // Entry 0 means no glyph. This check covers the fixed record only; data behind it has to be
  // checked against `end`.
  if (!glyph || uint64_t(glyph) * 2 + sizeof(GlyphRecord) > block_bytes) return nullptr;
  if (end) *end = block + block_bytes;
  return block + uint64_t(glyph) * 2;
}
