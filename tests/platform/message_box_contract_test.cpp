/*
 * Pins down where the answer of a message box comes from: an installed hook takes the box first,
 * then an answer queued beforehand, and on posix the default button when the queue is empty. The
 * hook and the queue outlive a single call and are shared by the tests here, so each test has to
 * remove its hook and use up what it queued. An answer left over would go to a box of a later
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"

namespace {

using pf::BoxAnswer;
using pf::BoxIcon;
using pf::BoxKind;

// Removes the hook on every way out, a failed ASSERT included, because the hook refers to a vector
// local to the test.
struct HookGuard {
  ~HookGuard() { pf::SetMessageBoxHook(nullptr); }
};

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
  pf::BoxOptions second;
  second.second_is_default = true;
  // An Ok box has one button, so asking for the second changes nothing there.
  const struct {
    BoxKind kind;
    BoxAnswer first, second;
  } cases[] = {
      {BoxKind::Ok, BoxAnswer::Ok, BoxAnswer::Ok},
      {BoxKind::YesNo, BoxAnswer::Yes, BoxAnswer::No},
      {BoxKind::OkCancel, BoxAnswer::Ok, BoxAnswer::Cancel},
      {BoxKind::RetryCancel, BoxAnswer::Retry, BoxAnswer::Cancel},
      {BoxKind::AbortRetryIgnore, BoxAnswer::Abort, BoxAnswer::Retry},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pf::DefaultAnswer(c.kind), c.first);
    EXPECT_EQ(pf::DefaultAnswer(c.kind, second), c.second);
  }
}

TEST(MessageBox, HookTakesEveryBoxBeforeTheQueue) {
  HookGuard guard;
  struct Seen {
    std::string caption, text;
    BoxKind kind;
    BoxIcon icon;
    pf::BoxOptions options;
  };
  std::vector<Seen> seen;
  pf::SetMessageBoxHook([&](const std::string& caption, const std::string& text, BoxKind kind, BoxIcon icon,
                            const pf::BoxOptions& options) {
    seen.push_back({caption, text, kind, icon, options});
    // No is not a button of the second box, yet it comes back: the hook's answer is passed on
    // unchanged.
    return BoxAnswer::No;
  });
  pf::QueueMessageBoxAnswer(BoxAnswer::Ignore);
  pf::BoxOptions owned;
  owned.owner = 0x1234;
  owned.second_is_default = true;
  owned.foreground = true;
  EXPECT_EQ(pf::ShowMessageBox("Warning", "Line one\nLine two", BoxKind::YesNo, BoxIcon::Question, owned),
            BoxAnswer::No);
  // Icon and options are left out here, so the checks on the second record show the defaults.
  EXPECT_EQ(pf::ShowMessageBox("Scrivent", "x", BoxKind::Ok), BoxAnswer::No);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].caption, "Warning");
  EXPECT_EQ(seen[0].text, "Line one\nLine two");
  EXPECT_EQ(seen[0].kind, BoxKind::YesNo);
  EXPECT_EQ(seen[0].icon, BoxIcon::Question);
  EXPECT_EQ(seen[0].options.owner, 0x1234u);
  EXPECT_TRUE(seen[0].options.second_is_default);
  EXPECT_TRUE(seen[0].options.foreground);
  EXPECT_EQ(seen[1].icon, BoxIcon::None);
  EXPECT_EQ(seen[1].options.owner, 0u);
  EXPECT_FALSE(seen[1].options.second_is_default || seen[1].options.foreground);

  // The queued answer was left for the first box without a hook.
  pf::SetMessageBoxHook(nullptr);
  EXPECT_EQ(pf::ShowMessageBox("c", "t", BoxKind::AbortRetryIgnore, BoxIcon::Error), BoxAnswer::Ignore);
}

TEST(MessageBox, QueuedAnswersComeInOrder) {
  pf::QueueMessageBoxAnswer(BoxAnswer::Cancel);
  pf::QueueMessageBoxAnswer(BoxAnswer::Retry);
  // Cancel is not the default of this box, so it must come from the queue.
  EXPECT_EQ(pf::ShowMessageBox("c", "first", BoxKind::RetryCancel, BoxIcon::Warning), BoxAnswer::Cancel);
  EXPECT_EQ(pf::ShowMessageBox("c", "second", BoxKind::RetryCancel, BoxIcon::Warning), BoxAnswer::Retry);
#ifndef _WIN32
  // With the queue empty the posix backend answers with the default (a real
  // box would be shown on Windows).
  EXPECT_EQ(pf::ShowMessageBox("c", "third", BoxKind::OkCancel, BoxIcon::Information), BoxAnswer::Ok);
  pf::BoxOptions no_first;
  no_first.second_is_default = true;
  EXPECT_EQ(pf::ShowMessageBox("c", "fourth", BoxKind::YesNo, BoxIcon::Warning, no_first), BoxAnswer::No);
#endif
}

}  // namespace
