// Posix message boxes: written to stderr, answered from the test queue or
// with the default button.
#include <cstdio>

#include "platform/message_box.h"
#include "../common/backend.h"

namespace pf::detail {

BoxAnswer ShowNativeBox(const std::string& caption, const std::string& text, BoxKind kind,
                        BoxIcon, const BoxOptions& options, const BoxAnswer* queued) {
  std::fprintf(stderr, "[message box] %s\n%s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  return queued ? *queued : DefaultAnswer(kind, options);
}

}  // namespace pf::detail
