// Win32 message boxes: MessageBoxA, unless a test queued the answer.
#include <windows.h>

#include "platform/message_box.h"
#include "../common/backend.h"

namespace pf::detail {
namespace {

UINT KindFlags(BoxKind kind) {
  switch (kind) {
    case BoxKind::YesNo: return MB_YESNO;
    case BoxKind::OkCancel: return MB_OKCANCEL;
    case BoxKind::RetryCancel: return MB_RETRYCANCEL;
    case BoxKind::AbortRetryIgnore: return MB_ABORTRETRYIGNORE;
    case BoxKind::Ok: break;
  }
  return MB_OK;
}

// None adds no bits, so the result can be ORed with the button flags whatever the icon.
UINT IconFlags(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information: return MB_ICONINFORMATION;
    case BoxIcon::Warning: return MB_ICONWARNING;
    case BoxIcon::Error: return MB_ICONERROR;
    case BoxIcon::Question: return MB_ICONQUESTION;
    case BoxIcon::None: break;
  }
  return 0;
}

// MessageBoxA returns 0 on failure, which is no button id, so the kind and the options decide the
// answer then.
BoxAnswer FromId(int id, BoxKind kind, const BoxOptions& options) {
  switch (id) {
    case IDOK: return BoxAnswer::Ok;
    case IDCANCEL: return BoxAnswer::Cancel;
    case IDYES: return BoxAnswer::Yes;
    case IDNO: return BoxAnswer::No;
    case IDRETRY: return BoxAnswer::Retry;
    case IDABORT: return BoxAnswer::Abort;
    case IDIGNORE: return BoxAnswer::Ignore;
    default: return DefaultAnswer(kind, options);  // the box could not be shown
  }
}

}  // namespace

// A queued answer is returned before a window opens, so a test that has one never waits for a
// user. It is not checked against the kind: a queued Yes comes back even for an Ok box.
BoxAnswer ShowNativeBox(const std::string& caption, const std::string& text, BoxKind kind,
                        BoxIcon icon, const BoxOptions& options, const BoxAnswer* queued) {
  if (queued) return *queued;
  UINT flags = KindFlags(kind) | IconFlags(icon);
  // Moves the initial focus to the second button: in a YesNo box, Enter then answers No.
  if (options.second_is_default) flags |= MB_DEFBUTTON2;
  if (options.foreground) flags |= MB_SETFOREGROUND;
  const int id = ::MessageBoxA(reinterpret_cast<HWND>(options.owner), text.c_str(), caption.c_str(), flags);
  return FromId(id, kind, options);
}

}  // namespace pf::detail
