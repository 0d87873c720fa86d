/*
 * Checks the arguments of a host program's calls and turns them into commands for the command
 * processor or direct calls to the engine. Calls that test Ready answer a refusal value until the
 * processor is initialised, while the prompt, directory and error list calls work without it. Two
 * flags link the calls: g_PageChanged says that changed values still await rendering, and
 * g_OutputBuilt that the output bitmap has been built from the current frame. Calls that alter the
 * page or the frame set or clear these flags, and GetBitmapData settles both before it hands out
 * pixels.
 */
#include "render/frame/exported_interface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/text.h"
#include "render/frame/command_processor.h"
#include "render/frame/engine_links.h"
#include "render/frame/interface_state.h"
#include "render/frame/roll_step.h"
#include "render/frame/video_config.h"
#include "render/frame/video_format.h"
#include "render/page/error_list.h"
#include "render/page/prompt_table.h"
#include "render/page/text_copy.h"

namespace glyphane {

namespace {

constexpr char kTextEffects[] = "Text Effects Not Supported";
// A second object with the same text, so PrepareTextFX and RenderTextFX return different
// addresses.
constexpr char kTextEffectsAgain[] = "Text Effects Not Supported";
constexpr char kInitializationError[] = "INITIALIZATION ERROR";
// Counts the terminator: 99 characters pass, 100 are refused.
constexpr int kVariableChars = 100;

bool Ready() { return g_CommandProcessor.IsInitialised(); }

// Sets g_DefaultDirectory to the program's folder, else the current folder.
void DefaultToProgramFolder() {
  std::string program = pf::ProgramPath();
  if (!program.empty()) {
    // Cutting at the last backslash drops the program's file name and the slash itself, so
    // C:\App\tool.exe leaves C:\App.
    size_t cut = program.rfind('\\');
    if (cut != std::string::npos) program.resize(cut);
    CopyTextTerminated(g_DefaultDirectory, program.c_str(), kPathChars);
    return;
  }
  // Reached when the program path is empty. If this lookup fails as well, g_DefaultDirectory keeps
  // what it held.
  std::string current;
  if (pf::GetCurrentFolder(current)) CopyTextTerminated(g_DefaultDirectory, current.c_str(), kPathChars);
}

// Splits a setup path into folder and setup name. The name stops at a control
// character or at the '.' of the file-name part; the folder is everything
// before the last backslash. False for a path too long for the buffers.
bool TakeSetupPath(const char* path) {
  // A zero byte is below 0x20 too, so the scan also ends at the terminator. The unsigned cast
  // keeps characters from 0x80 up from reading as negative and ending the path early.
  size_t n = 0;
  while (n < kPathChars && static_cast<unsigned char>(path[n]) >= 0x20) ++n;
  if (n >= static_cast<size_t>(kPathChars)) return false;
  std::string text(path, n);
  size_t slash = text.rfind('\\');
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  // The dot is sought in the name alone, so dots in folder names do no harm: C:\v1.2\NEWS.SET
  // gives the folder C:\v1.2 and the name NEWS.
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  // A bare name leaves the folder as it was.
  if (slash != std::string::npos) CopyTextTerminated(g_DefaultDirectory, text.substr(0, slash).c_str(), kPathChars);
  CopyTextTerminated(GetPromptText(15), name.c_str(), kPromptPathLength + 1);
  return true;
}

// Common part of ReadPageFile and RenderPageFile, which differ in the command sent and in how they
// leave g_PageChanged.
int32_t ReadOrRender(int32_t code, const char* path, int32_t flags, PageInfo* info) {
  if (!Ready() || !path) return -1;
  // Tested before either buffer is written, so a refused path leaves the previous page's paths in
  // place.
  if (std::strlen(path) >= static_cast<size_t>(kPathChars)) return -1;
  CopyTextTerminated(g_PagePath, path, kPathChars);
  CopyTextTerminated(g_WorkingPath, path, kPathChars);
  g_OutputBuilt = 0;
  return SendCommand(code, flags, info);
}

}  // namespace

int32_t ChangeVariableValue(const char* name, const char* value) {
  if (!name || !value) return 0;
  // Names and values must fit the 100-character buffers; longer ones match nothing.
  if (std::strlen(name) >= kVariableChars || std::strlen(value) >= kVariableChars) return 0;
  // The converted strings are locals and live until the wide version has returned.
  std::u16string wide_name = pf::AnsiToUtf16(name);
  std::u16string wide_value = pf::AnsiToUtf16(value);
  return ChangeVariableValue_W(wide_name.c_str(), wide_value.c_str());
}

int32_t ChangeVariableValue_W(const char16_t* name, const char16_t* value) {
  if (!Ready() || !name || !value) return 0;
  NoteRowsRendered(false);
  if (engine::SetSubstitutionValue(name, value) == 0) return 0;
  // Rendering is put off until GetBitmapData, so several variables can be changed for the price of
  // one render.
  g_PageChanged = 1;
  return 1;
}

uint8_t* CompositeBackgroundColor(uint32_t colour) {
  BitmapInfoHeader* header = GetBitmapHeader();
  // This call may render and rebuild the bitmap, so it has to come before the blend, which works
  // directly on those pixels.
  uint8_t* pixels = GetBitmapData();
  if (!header || !pixels) return nullptr;
  NoteRowsRendered(false);  // the frame no longer shows the rows as composed
  engine::BlendOverColor(pixels, header->width * header->height, colour);
  return pixels;
}

int32_t DisableErrorMessages(int32_t flag) {
  g_ErrorMessagesDisabled = flag;
  // The list is emptied whichever way the flag is set.
  ClearErrorList();
  return flag;
}

int32_t DumpCrawlScans(int32_t n) {
  if (!Ready()) return 0;
  g_OutputBuilt = 0;
  return SendCommand(kCmdCrawlScans, n, nullptr);
}

int32_t DumpRollScans(int32_t n) {
  if (!Ready()) return 0;
  g_OutputBuilt = 0;
  return SendCommand(kCmdRollScans, n, nullptr);
}

uint32_t GetBackgroundColor() {
  uint32_t c = 0;
  if (!Ready() || !engine::FirstColorBoxColor(&c)) return 0;
  uint32_t b0 = c & 0xFF, b1 = (c >> 8) & 0xFF, b2 = (c >> 16) & 0xFF, b3 = c >> 24;
  // Exchanges the first and third bytes and keeps the top one: 0x80112233 becomes 0x80332211. A
  // result of 0 can also mean that there is no box or no initialised processor.
  return b3 << 24 | b0 << 16 | b1 << 8 | b2;
}

uint8_t GetBackgroundImageWindow(ScreenRect* out) {
  if (!Ready() || !out) return 0;
  return engine::BackgroundWindow(out) ? 1 : 0;
}

uint8_t* GetBitmapData() {
  if (!Ready()) return nullptr;
  if (g_PageChanged) {
    g_OutputBuilt = 0;
    // The change flag is cleared and the command then repeated until it answers 0, so the bitmap
    // is built from a finished frame and not between two steps.
    g_PageChanged = 0;
    while (SendCommand(kCmdRenderChanged, 0, nullptr) != 0) {
    }
  }
  // Without a change since the last build, repeated calls return the same bits at no cost.
  if (!g_OutputBuilt) {
    engine::BuildOutputBitmap();
    g_OutputBuilt = 1;
  }
  return engine::OutputBits();
}

BitmapInfoHeader* GetBitmapHeader() {
  // Unlike GetBitmapData, this neither renders nor rebuilds anything.
  if (!Ready()) return nullptr;
  return static_cast<BitmapInfoHeader*>(engine::OutputDib());
}

int32_t GetCrawlDirection() {
  if (!Ready()) return 0;
  return SendCommand(kCmdCrawlDirection, 0, nullptr);
}

char* GetDefaultDirectory() { return g_DefaultDirectory; }

int32_t GetErrorMessageCount() { return g_ErrorMessageCount; }

char* GetErrorMessageString(int32_t i) { return const_cast<char*>(ErrorListEntry(i)); }

char* GetFaceFilename(int32_t face) {
  // Callers number faces from 1 to 25, the engine from 0 to 24.
  if (face < 1 || face > 25) return nullptr;
  return const_cast<char*>(engine::FaceFilename(face - 1));
}

int32_t GetNextUsedFace(int32_t n) {
  // The answer is one above the index found, so it can be passed back as the next start: after an
  // answer of 3 the search resumes at index 3, which is face 4.
  for (int i = n < 0 ? 0 : n; i < 25; ++i)
    if (engine::IsTypefaceUsed(i)) return i + 1;
  return -1;
}

char* GetPromptString(uint32_t index) {
  // The index is unsigned, so a negative number from the caller becomes a huge one and fails this
  // single test.
  if (index >= static_cast<uint32_t>(kPromptCount)) return nullptr;
  return g_PromptTable[index].text;
}

int32_t GetPromptValue(uint32_t index) {
  if (index >= static_cast<uint32_t>(kPromptCount)) return 0;
  return g_PromptTable[index].value;
}

char* GetTypefaceName(int32_t face) {
  if (face < 1 || face > 25) return nullptr;
  return const_cast<char*>(engine::TypefaceName(face - 1));
}

uint8_t* GetUnscaledScanline(int32_t row) {
  if (!Ready() || row < 0 || row >= g_ScreenLines) return nullptr;
  return const_cast<uint8_t*>(engine::UnscaledScanline(row));
}

int32_t GetVideoWindowPosition(ScreenRect* out) {
  if (!Ready() || !out) return 0;
  // The low two bits select the case: 1 is a placed window, 2 the whole frame. For 0 and 3 the
  // caller's rectangle is left untouched.
  switch (engine::VideoWindowMode() & 3) {
    case 1:
      engine::VideoWindowRect(out);
      return 1;
    case 2:
      *out = {0, 0, g_ScreenColumns - 1, g_ScreenLines - 1};
      return 2;
    default:
      return 0;
  }
}

const char* InitializeTR(const char* setup_path, int32_t second) {
  return InitializeTR_Ex(setup_path, second, 0, 0, 0);
}

// Returns null on success and an error text otherwise. The unnamed second argument is ignored.
const char* InitializeTR_Ex(const char* setup_path, int32_t, int32_t lines, int32_t columns, int32_t pixel_width) {
  g_OutputBuilt = 0;
  // Done before the setup path is split, so a folder given in that path still replaces the default
  // one.
  if (!g_DefaultDirectorySet) DefaultToProgramFolder();
  if (!setup_path || setup_path[0] == '\0') {
    CopyTextTerminated(GetPromptText(15), "DEFAULT", kPromptPathLength + 1);
  } else if (!TakeSetupPath(setup_path)) {
    return kInitializationError;
  }
  // Static, so the address handed to the processor stays valid after this function returns; it is
  // filled anew on each call.
  static CommandInitRecord record;
  record = {g_PromptTable, g_PagePath, g_DefaultDirectory};

  // The video format is looked up in the default directory, so the folder must be settled by now.
  if (!ReadVideoFormat(g_DefaultDirectory, lines, columns, pixel_width)) return g_InitErrorText;
  // The current folder carries the drive, so no separate drive change is needed.
  if (g_DefaultDirectory[0] != '\0') pf::SetCurrentFolder(g_DefaultDirectory);
  engine::InitSubstitutionVariables();
  if (SendCommand(kCmdInitialize, 0, &record) < 0) return kInitializationError;
  return nullptr;
}

int32_t PageHasTextFX() { return 0; }

const char* PrepareTextFX() { return kTextEffects; }

int32_t ReadNewSetupFile(const char* path) {
  if (!Ready() || !path) return -1;
  size_t n = std::strlen(path);
  if (n > static_cast<size_t>(kPromptPathLength)) return -1;
  // Prompt 15 receives the whole path here, with folder and extension, where TakeSetupPath stores
  // the bare name.
  CopyTextTerminated(GetPromptText(15), path, kPromptPathLength + 1);
  const char* slash = std::strrchr(path, '\\');
  if (slash) {
    size_t folder = static_cast<size_t>(slash - path);
    // A longer folder is not taken over and the previous one stays. The terminator is written by
    // hand because memcpy copies just the folder's characters.
    if (folder < 256) {
      std::memcpy(g_DefaultDirectory, path, folder);
      g_DefaultDirectory[folder] = '\0';
    }
  }
  return SendCommand(kCmdReadSetup, 1, nullptr);
}

int32_t ReadPageFile(const char* path, int16_t flags, PageInfo* info) {
  int32_t result = ReadOrRender(kCmdReadPage, path, flags, info);
  // The page has been read but not rendered, so the next GetBitmapData call renders it.
  if (Ready() && path) g_PageChanged = 1;
  return result;
}

int32_t RenderBufferedData(GlobalBlock page) {
  if (!Ready()) return -1;
  // Even a re-render of the current page makes a new frame, so the built
  // (perhaps scaled) bitmap is stale in both cases.
  g_OutputBuilt = 0;
  if (!page) return SendCommand(kCmdRenderBuffer, 0, nullptr);
  // The player allocates the block itself.
  int32_t result = -1;
  size_t size = 0;
  void* bytes = pf::GlobalLockCallerBlock(page, &size);
  if (bytes) {
    // The command takes a 32-bit length, so a larger block is cut to UINT32_MAX instead of
    // wrapping to a small number.
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
    MemoryPage memory = {static_cast<const uint8_t*>(bytes), length};
    // The record points straight into the locked block, so the command must run before the unlock
    // below.
    result = SendCommand(kCmdRenderBuffer, 0, &memory);
    pf::GlobalUnlockCallerBlock(page);
  }
  return result;
}

int32_t RenderChangedValues(ScreenRect* out) {
  if (!Ready()) return 0;
  // Sends the command once, where GetBitmapData repeats it until the answer is 0.
  return SendCommand(kCmdRenderChanged, 0, out);
}

int32_t RenderPageFile(const char* path, PageInfo* info) {
  int32_t result = ReadOrRender(kCmdRenderPage, path, -1, info);
  // The page was rendered by the command itself, so GetBitmapData need not do it again.
  if (Ready()) g_PageChanged = 0;
  return result;
}

const char* RenderTextFX() { return kTextEffectsAgain; }

int32_t ResetErrorMessages() {
  ClearErrorList();
  return 0;
}

int32_t ResizeRenderor(int32_t lines, int32_t columns, int32_t pixel_width) {
  if (!Ready()) return 0;
  // A frame the buffers cannot hold is refused before anything is stored.
  if (lines <= 0 || columns <= 0 || lines > kMaxFrameLines || columns > kMaxFrameColumns) return 0;
  g_ScreenLines = lines;
  g_ScreenColumns = columns;
  // A width of 0 or less selects the default for this frame size.
  g_PixelWidth = pixel_width > 0 ? pixel_width : DefaultPixelWidth(lines, columns);
  g_OutputBuilt = 0;
  // The command carries no sizes, so the globals above must be stored first.
  return SendCommand(kCmdResize, 0, nullptr) >= 0 ? 1 : 0;
}

int32_t SetImageDimensions(int32_t rows, int32_t columns) {
  if (!Ready()) return 0;
  g_OutputBuilt = 0;
  return engine::SetOutputSize(rows, columns);
}

int32_t SetPromptString(uint32_t index, const char* text) {
  if (index >= static_cast<uint32_t>(kPromptCount) || !text) return -1;
  PromptEntry& p = g_PromptTable[index];
  NoteRowsRendered(false);
  // An entry without a text buffer accepts the call but stores nothing.
  if (!p.text) return 0;
  CopyText(p.text, text, static_cast<size_t>(p.text_length));
  // text_length leaves out the terminator, so this index is the byte after the longest text.
  p.text[p.text_length] = '\0';  // the buffer has room for it
  return 0;
}

int32_t SetPromptValue(uint32_t index, int32_t value) {
  if (index >= static_cast<uint32_t>(kPromptCount)) return -1;
  PromptEntry& p = g_PromptTable[index];
  NoteRowsRendered(false);
  int32_t result = 0;
  // With a range of 0 to 100, -5 is stored as 0 and answers 1, while 150 is stored as 100 and
  // answers 2. Limiting before the 16-bit cast keeps 70000 from wrapping to 4464.
  if (value < p.minimum) {
    value = p.minimum;
    result = 1;
  }
  if (value > p.maximum) {
    value = p.maximum;
    result = 2;
  }
  p.value = static_cast<int16_t>(value);
  // Set even when the new value equals the old one.
  p.changed = -1;
  return result;
}

void SetWorkingDirectory(const char* folder) {
  if (!folder || std::strlen(folder) >= static_cast<size_t>(kPathChars)) return;
  CopyTextTerminated(g_DefaultDirectory, folder, kPathChars);
  // Keeps InitializeTR_Ex from replacing this folder with the program's own.
  g_DefaultDirectorySet = 1;
}

int32_t TerminateTR() { return SendCommand(kCmdTerminate, 0, nullptr); }

int32_t WriteNewSetupFile(const char* path) {
  if (!Ready()) return -1;
  char local[kPathChars];
  // A path that does not fit is refused; a null path is passed on as null.
  if (path && !CopyTextTerminated(local, path, sizeof local)) return -1;
  // Nonzero when writing failed (the old interface answered 0 regardless).
  return SendCommandWord(kCmdWriteSetup, 0, path ? local : nullptr) != 0 ? 1 : 0;
}

}  // namespace glyphane
