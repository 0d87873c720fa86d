/*
 * Feeds the format readers from one global buffered stream and chooses the reader by file
 * extension. An entry function resets the buffer, builds a file or memory stream on its stack and
 * publishes it in g_ImportFile while the reader body runs. The body pulls bytes through the read
 * helpers, which refill the buffer as needed and stop as soon as g_ImportEndMark is not zero.
 * Because all this state is global, a reader body must not start another import.
 */
#include "render/frame/picture_import.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "render/frame/picture_readers.h"
#include "render/page/logo_rendering.h"
#include "render/page/prompt_table.h"

ImportStream* g_ImportFile = nullptr;
uint8_t g_ImportBuffer[kImportBufferSize];
int32_t g_ImportBufferPos = 0;
int32_t g_ImportBufferCount = 0;
int32_t g_ImportEndMark = 0;
int32_t g_ImportPlacedRows = 0;
int32_t g_ImportPlacedColumns = 0;
int32_t g_ImportFitMode = 0;
int32_t g_ImportHasTransparency = 0;
int32_t g_ImportCancelRequested = 0;

namespace {

constexpr size_t kMaxPathChars = 260;  // including the terminating NUL
constexpr size_t kMaxBaseName = 256;

class FileImportStream : public ImportStream {
 public:
  bool Open(const std::string& path) { return file_.Open(path, pf::OpenMode::Read) == 0; }
  int64_t Read(void* buffer, size_t count) override { return file_.Read(buffer, count); }
  bool Seek(int64_t offset) override { return file_.Seek(offset); }

 private:
  pf::File file_;
};

class MemoryImportStream : public ImportStream {
 public:
  // The bytes are borrowed, not copied, and must stay alive until the import returns.
  MemoryImportStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t Read(void* buffer, size_t count) override {
    size_t n = pos_ < size_ ? size_ - pos_ : 0;
    if (n > count) n = count;
    if (n != 0) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
  }
  bool Seek(int64_t offset) override {
    if (offset < 0) return false;
    // A seek past the end lands on the end and succeeds; the next Read then returns 0.
    pos_ = static_cast<uint64_t>(offset) < size_ ? static_cast<size_t>(offset) : size_;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

int RunImport(ImportStream& stream, ImportTarget& target, int fit_mode, ImportStreamReader body) {
  g_ImportFile = &stream;
  int result = body(target, fit_mode);
  // The stream lives on the caller's stack, so the global pointer must not outlast this call.
  g_ImportFile = nullptr;
  return result;
}

// Logo and texture pictures are read through these readers too; their encoder
// registers itself at load once it is linked.
const bool g_logo_encoder_linked = LogoRenderingsRegistered();

}  // namespace

void ResetImportBuffer() {
  g_ImportBufferPos = 0;
  g_ImportBufferCount = 0;
  g_ImportEndMark = 0;
}

// Position and count are cleared before reading, so a failed refill leaves an empty buffer, not
// old bytes that could be served again. End of file and read error both set the mark to -1.
bool RefillImportBuffer() {
  g_ImportBufferPos = 0;
  g_ImportBufferCount = 0;
  int64_t n = g_ImportFile ? g_ImportFile->Read(g_ImportBuffer, kImportBufferSize) : -1;
  if (n <= 0) {
    g_ImportEndMark = -1;
    return false;
  }
  g_ImportBufferCount = static_cast<int32_t>(n);
  return true;
}

// A returned 0 may be a real byte or the end, so callers that care must test g_ImportEndMark after
// the call.
uint8_t ImportReadByte() {
  if (g_ImportEndMark != 0) return 0;
  if (g_ImportBufferPos >= g_ImportBufferCount && !RefillImportBuffer()) return 0;
  return g_ImportBuffer[g_ImportBufferPos++];
}

int ImportReadBytes(void* destination, size_t n) {
  auto* out = static_cast<uint8_t*>(destination);
  while (n != 0) {
    // A mark of 1 fails as well, even with bytes still buffered, so a reader that wants data
    // behind its last row has to clear the mark first.
    if (g_ImportEndMark != 0 ||
        (g_ImportBufferPos >= g_ImportBufferCount && !RefillImportBuffer())) {
      std::memset(out, 0, n);
      return -1;
    }
    // Copies what the buffer holds and goes round again: 10 bytes wanted at position 4090 of 4096
    // come as 6 and then 4.
    size_t chunk = static_cast<size_t>(g_ImportBufferCount - g_ImportBufferPos);
    if (chunk > n) chunk = n;
    std::memcpy(out, g_ImportBuffer + g_ImportBufferPos, chunk);
    g_ImportBufferPos += static_cast<int32_t>(chunk);
    out += chunk;
    n -= chunk;
  }
  return 0;
}

// Skips by reading through the buffer, not by seeking, so a skip past the end is noticed and sets
// the mark.
int ImportSkipBytes(uint64_t n) {
  while (n != 0) {
    if (g_ImportEndMark != 0 ||
        (g_ImportBufferPos >= g_ImportBufferCount && !RefillImportBuffer()))
      return -1;
    uint64_t chunk = static_cast<uint64_t>(g_ImportBufferCount - g_ImportBufferPos);
    if (chunk > n) chunk = n;
    g_ImportBufferPos += static_cast<int32_t>(chunk);
    n -= chunk;
  }
  return 0;
}

// The buffer is emptied even when the seek fails. The end mark is left as it is, so after reaching
// the end a caller must clear it before reading again.
bool ImportSeek(int64_t offset) {
  g_ImportBufferPos = 0;
  g_ImportBufferCount = 0;
  return g_ImportFile != nullptr && g_ImportFile->Seek(offset);
}

// For example, art\logo.v2.pcx gives "logo". Characters beyond the 256th are dropped, but scanning
// goes on, since a later separator starts the name afresh.
std::string ImportBaseName(const std::string& path) {
  std::string name;
  for (unsigned char c : path) {
    if (c == '\\' || c == '/') {
      name.clear();
      continue;
    }
    if (c == '.' || c < ' ' || c > 127) break;
    if (name.size() < kMaxBaseName) name.push_back(static_cast<char>(c));
  }
  return name;
}

int ReadImportFile(const char* path, const char* ext, ImportTarget& target, int fit_mode,
                   ImportStreamReader body) {
  // Clears any end mark left by the previous import; otherwise the first read would fail at once.
  ResetImportBuffer();
  std::string first = path ? path : "";
  FileImportStream stream;
  if (!stream.Open(first)) {
    if (first.empty()) return 1;
    const char* folder = GetPromptText(kPictureFolderPrompt);
    std::string second = std::string(folder ? folder : "") + "\\" + ImportBaseName(first) + "." + ext;
    // The joined path may have at most 259 characters, which leaves room for the terminating NUL.
    if (second.size() >= kMaxPathChars || !stream.Open(second)) return 1;
  }
  return RunImport(stream, target, fit_mode, body);
}

int ReadImportMemory(const uint8_t* data, size_t size, ImportTarget& target, int fit_mode,
                     ImportStreamReader body) {
  ResetImportBuffer();
  MemoryImportStream stream(data, size);
  return RunImport(stream, target, fit_mode, body);
}

// The path must be writable, and its extension stays upper-cased even when no reader takes it. A
// null path returns 2.
int ReadPictureFile(char* path, ImportTarget& target, int fit_mode) {
  char* dot = path ? std::strrchr(path, '.') : nullptr;
  if (dot == nullptr) return 2;
  for (char* p = dot + 1; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  const char* ext = dot + 1;
  if (std::strcmp(ext, "BMP") == 0) return ReadBmpFile(path, target, fit_mode);
  if (std::strcmp(ext, "GIF") == 0) return ReadGifFile(path, target, fit_mode);
  if (std::strcmp(ext, "PCX") == 0) return ReadPcxFile(path, target, fit_mode);
  if (std::strcmp(ext, "TGA") == 0) return ReadTgaFile(path, target, fit_mode);
  if (std::strcmp(ext, "TIF") == 0) return ReadTifFile(path, target, fit_mode);
  if (std::strcmp(ext, "JPG") == 0 || std::strcmp(ext, "JPEG") == 0)
    return ReadJpegFile(path, target, fit_mode);
  return 2;
}

// Compares a/b with c/d by cross-multiplying and accepts a difference below a tenth of the smaller
// product. 480 by 640 against 3 by 4 gives 1920 twice and matches; 400 by 640 gives 1600 against
// 1920, and 320 is not below 160.
bool IsSameAspect(int64_t a, int64_t b, int64_t c, int64_t d) {
  int64_t x = a * d;
  int64_t y = b * c;
  int64_t diff = x > y ? x - y : y - x;
  return diff < (x < y ? x : y) / 10;
}

void RequestImportCancel() { g_ImportCancelRequested = 1; }
bool IsImportCancelled() { return false; }

int16_t RemoveFile(const char* path) {
  // errno is cleared first so that an old value is not reported for this call. A failure that
  // leaves it at 0 is returned as ENOENT.
  errno = 0;
  if (pf::RemoveFile(path ? path : "")) return 0;
  return static_cast<int16_t>(errno != 0 ? errno : ENOENT);
}
