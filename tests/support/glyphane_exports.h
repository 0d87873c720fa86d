// The Glyphane library loaded as the player loads it, with the exports the
// host test and the sample-page tool drive, found by their exported names.
#pragma once
#include <cstdint>
#include <string>

#include "platform/loadable_module.h"

namespace testing_support {

#pragma pack(push, 1)
struct DibHeader {
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bit_count;
  uint32_t compression, image_size;
  int32_t x_ppm, y_ppm;
  uint32_t used, important;
};
#pragma pack(pop)
static_assert(sizeof(DibHeader) == 40);

// Drive Z: names the host's root, under wine and in our posix platform alike.
inline std::string WindowsPath(const std::string& host) {
  std::string path = "Z:" + host;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

class GlyphaneExports {
 public:
  explicit GlyphaneExports(const std::string& path) : module_(path) {
    Bind(DisableErrorMessages, "DisableErrorMessages");
    Bind(InitializeTR_Ex, "InitializeTR_Ex");
    Bind(SetImageDimensions, "SetImageDimensions");
    Bind(RenderPageFile, "RenderPageFile");
    Bind(ReadPageFile, "ReadPageFile");
    Bind(GetBitmapHeader, "GetBitmapHeader");
    Bind(GetBitmapData, "GetBitmapData");
    Bind(DumpRollScans, "DumpRollScans");
    Bind(DumpCrawlScans, "DumpCrawlScans");
    Bind(GetErrorMessageCount, "GetErrorMessageCount");
    Bind(GetErrorMessageString, "GetErrorMessageString");
    Bind(TerminateTR, "TerminateTR");
  }
  bool Loaded() const { return module_.Loaded(); }
  // Every export above was found.
  bool Complete() const { return Loaded() && missing_ == 0; }
  const pf::LoadableModule& Module() const { return module_; }

  // Frame bytes of the last GetBitmapData (width x |height| x 4), or 0.
  size_t FrameBytes() const {
    const DibHeader* h = GetBitmapHeader ? GetBitmapHeader() : nullptr;
    if (!h || h->bit_count != 32 || h->width <= 0) return 0;
    return size_t(h->width) * size_t(h->height < 0 ? -h->height : h->height) * 4;
  }

  int32_t (*DisableErrorMessages)(int32_t) = nullptr;
  const char* (*InitializeTR_Ex)(const char*, int32_t, int32_t, int32_t, int32_t) = nullptr;
  int32_t (*SetImageDimensions)(int32_t, int32_t) = nullptr;
  int32_t (*RenderPageFile)(const char*, int32_t*) = nullptr;
  int32_t (*ReadPageFile)(const char*, int16_t, int32_t*) = nullptr;
  DibHeader* (*GetBitmapHeader)() = nullptr;
  uint8_t* (*GetBitmapData)() = nullptr;
  int32_t (*DumpRollScans)(int32_t) = nullptr;
  int32_t (*DumpCrawlScans)(int32_t) = nullptr;
  int32_t (*GetErrorMessageCount)() = nullptr;
  const char* (*GetErrorMessageString)(int32_t) = nullptr;
  int32_t (*TerminateTR)() = nullptr;

 private:
  template <typename F>
  void Bind(F& f, const char* name) {
    f = module_.FindFunction<F>(name);
    if (!f) ++missing_;
  }
  pf::LoadableModule module_;
  int missing_ = 0;
};

}  // namespace testing_support
