// Test helpers for the face pool: a guard that sets up a small pool and empty
// cache and restores the state afterwards, fixture files in the test folder, and
// a walker that shows the cache a list of text objects.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/text_object.h"
#include "support/glyphane_state.h"
#include "support/typeface_writer.h"

namespace testing_support {

// Text objects the cache and the face memory see as the page.
class TextObjectList : public CacheTextObjects {
 public:
  void ResetPreparation() override { ++resets; }
  void ForEachTextObject(void (*visit)(TextObject&, void*), void* context) override {
    for (TextObject* o : objects) visit(*o, context);
  }
  std::vector<TextObject*> objects;
  int resets = 0;
};

class FacePoolGuard {
 public:
  explicit FacePoolGuard(int megabytes = 1) {
    previous_objects_ = GetCacheTextObjects();
    g_FaceMemory.Allocate(megabytes);
    g_CharacterCache.Clear();
    g_CharacterCache.CompactPool(kCompactReset);
    SetCacheTextObjects(&page);
    g_GlyphError = 0;
  }
  ~FacePoolGuard() {
    g_CharacterCache.Clear();
    SetCacheTextObjects(previous_objects_);
    for (FaceSlot& s : g_FaceSlots) std::memset(&s, 0, sizeof s);
    SetFacePictureEncoder(nullptr);
  }
  FacePoolGuard(const FacePoolGuard&) = delete;
  FacePoolGuard& operator=(const FacePoolGuard&) = delete;

  // The page side's walker, in place before the guard took over.
  CacheTextObjects* PageWalker() const { return previous_objects_; }

  GlyphaneStateGuard state;
  TextObjectList page;

 private:
  CacheTextObjects* previous_objects_ = nullptr;
};

// A folder for fixture files, as a host path and as the Windows path text the
// library takes (drive Z: is the host root on both backends).
inline std::string TestFolder() {
  const char* tmp = std::getenv("PV_TEST_TMP");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  return folder + "/faces";
}
inline std::string LibraryPath(const std::string& host_path) { return "Z:" + host_path; }

// Writes `bytes` as <folder>/<name> and returns the host path.
std::string WriteFixture(const std::string& name, const std::vector<uint8_t>& bytes);

// A square glyph record of one contour, in outline units.
OutlineGlyph SquareGlyph(uint16_t code, int x0, int y0, int x1, int y1, int advance);

// A text object of a typeface character with the usual attributes.
TextObject MakeTextObject(int face, uint16_t code, int size);

}  // namespace testing_support
