#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"

namespace {

using pf::BoxAnswer;
using pf::BoxIcon;
using pf::BoxKind;

struct HookGuard {
  ~HookGuard() { pf::SetMessageBoxHook(nullptr); }
};

TEST(MessageBox, DefaultAnswerIsTheFirstButton) {
  EXPECT_EQ(pf::DefaultAnswer(BoxKind::Ok), BoxAnswer::Ok);
  EXPECT_EQ(pf::DefaultAnswer(BoxKind::YesNo), BoxAnswer::Yes);
  EXPECT_EQ(pf::DefaultAnswer(BoxKind::OkCancel), BoxAnswer::Ok);
  EXPECT_EQ(pf::DefaultAnswer(BoxKind::RetryCancel), BoxAnswer::Retry);
  EXPECT_EQ(pf::DefaultAnswer(BoxKind::AbortRetryIgnore), BoxAnswer::Abort);
}

TEST(MessageBox, HookTakesEveryBoxBeforeTheQueue) {
  HookGuard guard;
  struct Seen {
    std::string caption, text;
    BoxKind kind;
    BoxIcon icon;
  };
  std::vector<Seen> seen;
  pf::SetMessageBoxHook([&](const std::string& caption, const std::string& text, BoxKind kind, BoxIcon icon) {
    seen.push_back({caption, text, kind, icon});
    return BoxAnswer::No;
  });
  pf::QueueMessageBoxAnswer(BoxAnswer::Ignore);
  EXPECT_EQ(pf::ShowMessageBox("Warning", "Line one\nLine two", BoxKind::YesNo, BoxIcon::Question), BoxAnswer::No);
  EXPECT_EQ(pf::ShowMessageBox("Scrivent", "x", BoxKind::Ok), BoxAnswer::No);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].caption, "Warning");
  EXPECT_EQ(seen[0].text, "Line one\nLine two");
  EXPECT_EQ(seen[0].kind, BoxKind::YesNo);
  EXPECT_EQ(seen[0].icon, BoxIcon::Question);
  EXPECT_EQ(seen[1].icon, BoxIcon::None);

  // The queued answer was left for the first box without a hook.
  pf::SetMessageBoxHook(nullptr);
  EXPECT_EQ(pf::ShowMessageBox("c", "t", BoxKind::AbortRetryIgnore, BoxIcon::Error), BoxAnswer::Ignore);
}

TEST(MessageBox, QueuedAnswersComeInOrder) {
  pf::QueueMessageBoxAnswer(BoxAnswer::Cancel);
  pf::QueueMessageBoxAnswer(BoxAnswer::Retry);
  EXPECT_EQ(pf::ShowMessageBox("c", "first", BoxKind::RetryCancel, BoxIcon::Warning), BoxAnswer::Cancel);
  EXPECT_EQ(pf::ShowMessageBox("c", "second", BoxKind::RetryCancel, BoxIcon::Warning), BoxAnswer::Retry);
#ifndef _WIN32
  // With the queue empty the posix backend answers with the default (a real
  // box would be shown on Windows).
  EXPECT_EQ(pf::ShowMessageBox("c", "third", BoxKind::OkCancel, BoxIcon::Information), BoxAnswer::Ok);
#endif
}

}  // namespace
