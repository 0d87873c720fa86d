// Message-box hook and answer queue, shared by both backends.
#include <deque>
#include <mutex>

#include "platform/message_box.h"
#include "backend.h"

namespace pf {
namespace {

struct BoxState {
  std::mutex mutex;
  MessageBoxHook hook;
  std::deque<BoxAnswer> queue;
};

BoxState& State() {
  static BoxState state;
  return state;
}

}  // namespace

// The second button of AbortRetryIgnore is Retry. Ok has a single button, so second_is_default
// changes nothing there.
BoxAnswer DefaultAnswer(BoxKind kind, const BoxOptions& options) {
  const bool second = options.second_is_default;
  switch (kind) {
    case BoxKind::YesNo: return second ? BoxAnswer::No : BoxAnswer::Yes;
    case BoxKind::OkCancel: return second ? BoxAnswer::Cancel : BoxAnswer::Ok;
    case BoxKind::RetryCancel: return second ? BoxAnswer::Cancel : BoxAnswer::Retry;
    case BoxKind::AbortRetryIgnore: return second ? BoxAnswer::Retry : BoxAnswer::Abort;
    case BoxKind::Ok: break;
  }
  return BoxAnswer::Ok;
}

// Picks one of three routes: the hook, else the oldest queued answer, else the native box with no
// answer supplied.
BoxAnswer ShowMessageBox(const std::string& caption, const std::string& text, BoxKind kind,
                         BoxIcon icon, const BoxOptions& options) {
  MessageBoxHook hook;
  BoxAnswer queued{};
  bool have_queued = false;
  {
    BoxState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Copied under the lock, so replacing the hook during a call does not destroy the one running.
    hook = s.hook;
    // With a hook set the queue is left alone, and its answers wait until the hook is removed.
    if (!hook && !s.queue.empty()) {
      queued = s.queue.front();
      s.queue.pop_front();
      have_queued = true;
    }
  }
  // Called outside the lock: a hook may show further boxes.
  if (hook) return hook(caption, text, kind, icon, options);
  // The pointer refers to a local and is good only for the duration of this call.
  return detail::ShowNativeBox(caption, text, kind, icon, options, have_queued ? &queued : nullptr);
}

void SetMessageBoxHook(MessageBoxHook hook) {
  BoxState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // An empty function removes the hook, and later boxes use the queue again.
  s.hook = std::move(hook);
}

void QueueMessageBoxAnswer(BoxAnswer answer) {
  BoxState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.queue.push_back(answer);
}

}  // namespace pf
