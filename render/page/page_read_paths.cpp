// Reading setup files and page files by name.
#include <cstring>
#include <string>

#include "render/frame/interface_state.h"
#include "render/page/message_funnel.h"
#include "render/page/page_path.h"
#include "render/page/page_prompt_access.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"

namespace {

// Position of the file-name part of a path (after its last separator).
size_t FileNameStart(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  // Without a separator the whole path is the name. In D:\a.b\news the last separator is at 6, so
  // the name starts at 7.
  return separator == std::string::npos ? 0 : separator + 1;
}

// Copies into a 260-byte path; false (nothing copied) when it does not fit.
bool StorePath(char* destination, const std::string& path) {
  // The terminator needs room too, so a path of exactly kPathChars characters is already too long.
  if (path.size() >= static_cast<size_t>(kPathChars)) return false;
  std::memcpy(destination, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

int32_t CPageFile::ReadSetup(const char* path, uint32_t flags) {
  PageStreamState stream;
  if (stream.OpenForReading(path) != 0) {
    ReportFileError(0, -1, stream.path(), stream.error());
    return -1;
  }
  uint8_t buffer[kStreamBufferLength];
  stream.SetReadBuffer(buffer, kStreamBufferLength);
  // The faces are unloaded only once the file is open, so a setup that cannot be opened leaves
  // them in place.
  for (int slot = 0; slot < kFaceSlots; ++slot) g_PageReaderLinks.unload_face(slot);
  const int32_t result = ParseStream(&stream, 1, flags);
  if (result != 0) ReportFileError(result, -1, stream.path(), stream.error());
  const int closed = stream.Close();
  if (closed != 0) ReportFileError(closed, -1, stream.path(), stream.error());
  return result;
}

int32_t CPageFile::ReadCurrentSetup(uint32_t flags) {
  const PromptEntry& name_prompt = PromptAt(15);
  std::string path = name_prompt.text != nullptr ? name_prompt.text : "";
  // A bare name is looked for in the default directory; a name holding a backslash is taken as it
  // stands.
  if (path.find('\\') == std::string::npos) path = std::string(g_DefaultDirectory) + "\\" + path;
  // The extension starts at the first dot of the file name, not of a folder.
  const size_t dot = path.find('.', FileNameStart(path));
  // C:\v1.2\NEWS.A.SET is cut to C:\v1.2\NEWS before the extension is added.
  if (dot != std::string::npos) path.resize(dot);
  path += ".SET";
  int32_t result = -1;
  SetPromptText(68, "");
  SetPromptText(65, "Audio");
  if (StorePath(g_WorkingPath, path)) {
    result = store_->ReadSetup(g_WorkingPath, flags);
  } else {
    // The result stays -1 here, yet the steps below still run.
    ReportFileError(-1, -1, path.substr(0, kPathChars - 1).c_str(), 0);
  }
  g_PageReaderLinks.resolve_setup_directories();
  g_PageReaderLinks.refresh_row_states();
  // Keeps the values in force after the setup, since ReadCurrentPage sets g_PageType back to 0 and
  // a page can change the others.
  setupPageType = g_PageType;
  setupPrompt8 = pagePrompt8;
  setupPrompt9 = PromptAt(9).value;
  for (int prompt = 0; prompt < kPromptCount; ++prompt) NotifyPromptChanged(prompt);
  return result;
}

int32_t CPageFile::ReadCurrentPage(int quiet, uint32_t flags) {
  g_PageReaderLinks.clear_character_cache();
  store_->ResetAllLines();
  g_PageReaderLinks.unload_logos();
  g_PageType = 0;
  // An empty page path asks for a blank page and counts as success; no file is opened.
  if (g_PagePath[0] == 0) {
    store_->ClearPage();
    g_PageReaderLinks.clear_background();
    g_PageReaderLinks.clear_color_boxes();
    store_->ClearChangeMarks();
    g_PageType = 0;
    PromptAt(9).value = 16000;
    SetPromptText(11, "");
    SetPromptText(66, "");
    NotifyPromptChanged(11);
    return 0;
  }
  std::string path = g_PagePath;
  const size_t name_start = FileNameStart(path);
  const size_t dot = path.rfind('.');
  // Only the last extension goes, so NEWS.V2.PAG becomes NEWS.V2; a dot in a folder name is left
  // alone.
  if (dot != std::string::npos && dot >= name_start) path.resize(dot);
  StorePath(g_PagePath, path);
  SetPromptText(11, path.c_str() + name_start);
  if (path.find('\\') == std::string::npos) {
    // BuildPagePath takes the name from prompt 11, so that prompt has to be set before this call.
    BuildPagePath();
  } else if (!StorePath(g_WorkingPath, path + ".PAG")) {
    // Emptied so that the load below cannot pick up the path of an earlier file.
    g_WorkingPath[0] = 0;
  }
  const int32_t result = store_->LoadPageFile(quiet, flags);
  for (int prompt : {8, 9, 10, 11}) NotifyPromptChanged(prompt);
  return result;
}
