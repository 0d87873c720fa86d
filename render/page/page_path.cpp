#include "render/page/page_path.h"

#include <cstring>

#include "render/frame/interface_state.h"
#include "render/page/prompt_table.h"

void BuildPagePath() {
  // Folder and name longer than the buffer are cut rather than written past it.
  char* out = g_WorkingPath;
  const size_t room = kPathChars - 1;
  size_t n = strnlen(GetPromptText(12), room);
  std::memcpy(out, GetPromptText(12), n);
  if (n > 3 && n < room) out[n++] = '\\';
  size_t name = strnlen(GetPromptText(11), room - n);
  std::memcpy(out + n, GetPromptText(11), name);
  n += name;
  size_t ext = room - n < 4 ? room - n : 4;
  std::memcpy(out + n, ".PAG", ext);
  out[n + ext] = '\0';
}
