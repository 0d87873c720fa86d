// Reading a page file into the store.
#include <cstring>

#include "render/frame/interface_state.h"
#include "render/page/attribute_table.h"
#include "render/page/message_funnel.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/prompt_table.h"

// Copies the stored attributes of an object into the current colours and the prompts that show
// them. The colours are set even while g_Prompts is still null.
void RestoreCurrentAttributes(const TextObject& o) {
  // Slots 2 and 3 are left out, so those two current colours keep their values.
  static const int kSlots[] = {0, 1, 4, 5, 6, 7, 8, 9};
  for (int slot : kSlots) g_CurrentColors[slot] = o.colors[slot];
  if (g_Prompts == nullptr) return;
  const struct {
    int prompt;
    int value;
  } values[] = {
      {29, o.spread},    {30, o.edgeSpread}, {57, o.attrA},     {3, o.rotation},   {7, o.face},
      {0, o.size},       {1, o.aspect},      {2, o.slant},      {4, o.edgeKind},   {5, o.edgeStyle},
      {6, o.edgeSize},   {54, o.attrB},      {55, o.attrC},     {56, o.attrD},     {38, o.spacing},
      {81, o.attrF},     {39, o.extent[0]},  {42, o.extent[3]}, {40, static_cast<int8_t>(o.extent[1])},
      {41, static_cast<int8_t>(o.extent[2])}, {43, static_cast<int8_t>(o.extent[4])},
      {44, static_cast<int8_t>(o.extent[5])},
  };
  // The extents cast through int8_t are sign-extended first, so a byte 0xF0 arrives as -16 and not
  // as 240.
  for (const auto& v : values) g_Prompts[v.prompt].value = static_cast<int16_t>(v.value);
}

namespace {

// A page and a setup that name each other are re-read once, not without end.
int g_reread_depth = 0;

}  // namespace

int32_t CPageStore::LoadPageFile(int quiet, uint32_t flags) {
  const bool reporting = quiet == 0 && (flags & kParseKeepVariables) == 0;
  int32_t result = 0;
  PageStreamState stream;
  if (stream.OpenForReading(g_WorkingPath) != 0) {
    if (reporting) ReportFileError(0, -1, stream.path(), stream.error());
    ClearChangeMarks();
    return -1;
  }
  uint8_t buffer[kStreamBufferLength];
  stream.SetReadBuffer(buffer, kStreamBufferLength);
  TextObject saved = {};
  // Records in the stream can change the current attributes, so they are saved here and put back
  // once the stream is closed, whatever the parse returned.
  ApplyCurrentAttributes(kAttrAllButCode, kAllColorGroups, &saved);
  result = page_file_.ParseStream(&stream, 0, flags);
  if (result != 0 && reporting) ReportFileError(result, -1, stream.path(), stream.error());
  const int closed = stream.Close();
  // A failed close replaces the parse result; a good close leaves a parse error standing.
  if (closed != 0) {
    result = closed;
    if (reporting) ReportFileError(closed, -1, stream.path(), stream.error());
  }
  ResetCursor();
  g_PageStoreHooks.set_current_attributes(saved);
  if (page_file_.setupNameChanged != 0 && (flags & kParseStopOnSetupName) != 0 && g_reread_depth == 0) {
    // While the depth is 1, the LoadPageFile reached through ReadCurrentPage skips this branch and
    // clears the change marks itself.
    ++g_reread_depth;
    page_file_.ReadCurrentSetup(flags);
    result = page_file_.ReadCurrentPage(quiet, flags);
    --g_reread_depth;
    return result;
  }
  ClearChangeMarks();
  return result;
}
