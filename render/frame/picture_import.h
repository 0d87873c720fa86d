// Shared state and helpers of the picture readers: one import at a time, one
// 4096-byte buffered reader over the open picture, the picture folder fall-back
// and the dispatch by file extension.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/frame/picture_target.h"

// Where the picture bytes come from: a file, or memory for tests and fuzzing.
class ImportStream {
 public:
  virtual ~ImportStream() = default;
  // Bytes read, 0 at the end, -1 on error.
  virtual int64_t Read(void* buffer, size_t count) = 0;
  virtual bool Seek(int64_t offset) = 0;
};

constexpr int kImportBufferSize = 4096;

extern ImportStream* g_ImportFile;
extern uint8_t g_ImportBuffer[kImportBufferSize];
extern int32_t g_ImportBufferPos;
extern int32_t g_ImportBufferCount;
extern int32_t g_ImportEndMark;  // 0 reading, -1 end of file or read error, 1 past the last row
extern int32_t g_ImportPlacedRows;
extern int32_t g_ImportPlacedColumns;
extern int32_t g_ImportFitMode;
extern int32_t g_ImportHasTransparency;
extern int32_t g_ImportCancelRequested;

// Empties the buffered reader and clears the end mark.
void ResetImportBuffer();
// Refills the buffer from the stream; false (end mark -1) when nothing came.
bool RefillImportBuffer();
// Next byte; 0 once the end mark is set or the stream has ended.
uint8_t ImportReadByte();
// Copies n bytes; -1 when the stream ended first or the end mark was already
// set. Bytes that could not be read are zero-filled.
int ImportReadBytes(void* destination, size_t n);
// Drops n bytes; -1 as ImportReadBytes.
int ImportSkipBytes(uint64_t n);
// Seeks the stream and empties the buffer; false when the seek fails.
bool ImportSeek(int64_t offset);

// Base name of a path for the picture folder fall-back: its characters up to
// the first '.', control or non-ASCII character, restarted after a backslash,
// at most 256 kept.
std::string ImportBaseName(const std::string& path);
// Prompt number of the picture folder the fall-back looks in.
constexpr int kPictureFolderPrompt = 31;

// Reader body, run with g_ImportFile open and the buffer empty.
using ImportStreamReader = int (*)(ImportTarget& target, int fit_mode);

// Opens `path` (or <picture folder>\<base name>.<ext>), runs `body`, closes.
// 1 when neither can be opened.
int ReadImportFile(const char* path, const char* ext, ImportTarget& target, int fit_mode,
                   ImportStreamReader body);
// Same over bytes in memory (tests, fuzzing).
int ReadImportMemory(const uint8_t* data, size_t size, ImportTarget& target, int fit_mode,
                     ImportStreamReader body);

// Dispatch by extension: upper-cases the extension of `path` in place.
// 2 for no extension or one no reader takes.
int ReadPictureFile(char* path, ImportTarget& target, int fit_mode);

bool IsSameAspect(int64_t a, int64_t b, int64_t c, int64_t d);
void RequestImportCancel();
bool IsImportCancelled();
// Deletes a file: 0, or an errno value.
int16_t RemoveFile(const char* path);
