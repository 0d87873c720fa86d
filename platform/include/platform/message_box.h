// Message boxes. The posix backend writes caption and text to stderr and
// answers from a queue tests can fill, else with the default answer of its
// kind. A test hook on both backends takes every box before it is shown.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace pf {

enum class BoxKind { Ok, YesNo, OkCancel, RetryCancel, AbortRetryIgnore };
enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct BoxOptions {
  uintptr_t owner = 0;             // owner window (a WindowHandle); 0: none
  bool second_is_default = false;  // No, Cancel or Retry is the default button
  bool foreground = false;         // brought to the foreground
};

BoxAnswer ShowMessageBox(const std::string& caption, const std::string& text, BoxKind kind,
                         BoxIcon icon = BoxIcon::None, const BoxOptions& options = {});
// The default button of the kind: the first, or the second when the options say so.
BoxAnswer DefaultAnswer(BoxKind kind, const BoxOptions& options = {});

// Test hook: when set, every box goes to it instead of the screen.
using MessageBoxHook = std::function<BoxAnswer(const std::string& caption, const std::string& text, BoxKind,
                                               BoxIcon, const BoxOptions&)>;
void SetMessageBoxHook(MessageBoxHook hook);
// Queue of answers for boxes shown without a hook, on both backends (win32
// shows no box while an answer is queued).
void QueueMessageBoxAnswer(BoxAnswer answer);

}  // namespace pf
