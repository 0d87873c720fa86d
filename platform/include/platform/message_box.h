// Message boxes. The posix backend writes caption and text to stderr and
// answers from a queue tests can fill, else with the default answer of its
// kind. A test hook on both backends takes every box before it is shown.
#pragma once
#include <functional>
#include <string>

namespace pf {

enum class BoxKind { Ok, YesNo, OkCancel, RetryCancel, AbortRetryIgnore };
enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

BoxAnswer ShowMessageBox(const std::string& caption, const std::string& text, BoxKind kind,
                         BoxIcon icon = BoxIcon::None);
BoxAnswer DefaultAnswer(BoxKind kind);  // the first button of the kind

// Test hook: when set, every box goes to it instead of the screen.
using MessageBoxHook =
    std::function<BoxAnswer(const std::string& caption, const std::string& text, BoxKind, BoxIcon)>;
void SetMessageBoxHook(MessageBoxHook hook);
// Queue of answers for boxes shown without a hook, on both backends (win32
// shows no box while an answer is queued).
void QueueMessageBoxAnswer(BoxAnswer answer);

}  // namespace pf
