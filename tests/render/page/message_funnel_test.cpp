/*
 * Checks how messages, questions, file errors, prompt changes and fatal errors pass through
 * UI_CallBack and its wrappers to a message box and the error list. g_ErrorMessagesDisabled
 * decides whether a box is shown, and when it is set, a fixed answer is returned instead. Shown or
 * not, the text is added to the error list. BoxRecorder supplies queued answers and keeps the
 * boxes and exits for the tests to inspect, so answers have to be queued before the call that uses
 * them.
 */
#include "render/page/message_funnel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "render/page/error_list.h"
#include "render/page/prompt_table.h"
#include "support/glyphane_state.h"

namespace {

using testing_support::BoxRecorder;
using testing_support::GlyphaneStateGuard;

// Both members are built anew for each test. The tests rely on that when they index boxes from 0
// and expect the error count to start at 0.
class MessageFunnel : public ::testing::Test {
 protected:
  GlyphaneStateGuard guard;
  BoxRecorder recorder;
};

TEST_F(MessageFunnel, EnabledAnswersMapToButtonIds) {
  g_ErrorMessagesDisabled = 0;
  // Answers are used up in the order of the calls below.
  BoxRecorder::answers() = {kAnswerRetry, kAnswerIgnore, kAnswerNo};
  EXPECT_EQ(ShowMessageBox("t", "c", kBoxAbortRetryIgnore), kAnswerRetry);
  EXPECT_EQ(ShowMessageBox("t", "c", kBoxAbortRetryIgnore), kAnswerIgnore);
  EXPECT_EQ(ShowMessageBox("t", "c", kBoxYesNoCancel), kAnswerNo);
  EXPECT_EQ(BoxRecorder::boxes()[0].buttons, kBoxAbortRetryIgnore);
  // The Cancel button is dropped: a request for Yes, No and Cancel is shown with Yes and No only.
  EXPECT_EQ(BoxRecorder::boxes()[2].buttons, kBoxYesNo);
}

TEST_F(MessageFunnel, BoxesStartDisabled) { EXPECT_EQ(g_ErrorMessagesDisabled, 1); }

TEST_F(MessageFunnel, DisabledBoxesAnswerByButtonSet) {
  // The answer depends on the button set and not on the icon bits added to it. Sets with no entry
  // of their own, 0x6 and 0xF, answer 0.
  const struct { uint32_t buttons; int32_t answer; } cases[] = {
      {kBoxOk, kAnswerOk},           {kBoxOkCancel, kAnswerCancel},
      {kBoxAbortRetryIgnore, kAnswerAbort}, {kBoxYesNoCancel, kAnswerYes},
      {kBoxYesNo | kBoxIconQuestion, kAnswerYes}, {kBoxRetryCancel, kAnswerCancel},
      {0x6, 0},                      {0xF | kBoxIconStop, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ShowMessageBox("t", "c", c.buttons), c.answer) << c.buttons;
  EXPECT_TRUE(BoxRecorder::boxes().empty());
  // All eight calls were listed although no box was shown.
  EXPECT_EQ(g_ErrorMessageCount, 8);
}

TEST_F(MessageFunnel, QuestionWhileDisabledAnswersYesAndIsListed) {
  EXPECT_EQ(UI_CallBack(kUiQuestion, 0, "Replace it?"), kQuestionYes);
  EXPECT_TRUE(BoxRecorder::boxes().empty());
  ASSERT_EQ(g_ErrorMessageCount, 1);
  EXPECT_STREQ(ErrorListEntry(0), "Replace it?");
}

TEST_F(MessageFunnel, EnabledBoxesAreShownWithTheirCaptions) {
  g_ErrorMessagesDisabled = 0;
  // No and Yes go to the two questions. The plain message returns 0 without needing a queued
  // answer.
  BoxRecorder::answers() = {kAnswerNo, kAnswerYes};
  EXPECT_EQ(UI_CallBack(kUiQuestion, 0, "Q1"), 0);
  EXPECT_EQ(UI_CallBack(kUiQuestion, 0, "Q2"), kQuestionYes);
  EXPECT_EQ(UI_CallBack(kUiMessage, 5, "note"), 0);
  const auto& boxes = BoxRecorder::boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "Warning");
  EXPECT_EQ(boxes[0].buttons, kBoxYesNo | kBoxIconQuestion);
  EXPECT_EQ(boxes[2].caption, "Scrivent");
  EXPECT_EQ(boxes[2].text, "note");
  EXPECT_EQ(boxes[2].buttons, kBoxOk);
  EXPECT_EQ(g_ErrorMessageCount, 3);
}

TEST_F(MessageFunnel, FileErrorPrefixesTheCLibraryText) {
  g_ErrorMessagesDisabled = 0;
  UI_CallBack(kUiFileError, ENOENT, "C:\\PAGES\\NEWS.PAG");
  // Error number 0 has no system text to put in front, so the caller's text stands alone.
  UI_CallBack(kUiFileError, 0, "only this");
  const auto& boxes = BoxRecorder::boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, std::string(std::strerror(ENOENT)) + "\nC:\\PAGES\\NEWS.PAG");
  EXPECT_EQ(boxes[0].caption, "File Access Error");
  EXPECT_EQ(boxes[0].buttons, kBoxOk | kBoxIconExclamation);
  EXPECT_EQ(boxes[1].text, "only this");
}

TEST_F(MessageFunnel, FileErrorBoundsALongText) {
  g_ErrorMessagesDisabled = 0;
  std::string long_text(5000, 'p');
  UI_CallBack(kUiFileError, EACCES, long_text.c_str());
  ASSERT_EQ(BoxRecorder::boxes().size(), 1u);
  // Two limits apply. The box keeps 256 characters of the caller's text after the system text,
  // while the list entry holds 255 characters in total.
  EXPECT_EQ(BoxRecorder::boxes()[0].text, std::string(std::strerror(EACCES)) + "\n" + std::string(256, 'p'));
  EXPECT_EQ(std::strlen(ErrorListEntry(0)), 255u);
}

TEST_F(MessageFunnel, PromptChangeClampsNumbersOnly) {
  // Numeric prompts are held to their own ranges: prompt 0 to -600 through 600, while 5 rises to
  // 10 in prompt 1 and -41 to -40 in prompt 25. Other kinds keep what was stored, but every entry
  // is still marked changed with -1.
  const struct { int index, stored, expected; } cases[] = {
      {0, 700, 600}, {0, -700, -600}, {0, 12, 12}, {1, 5, 10}, {25, -41, -40},
      {11, 700, 700},   // kind 0
      {4, 99, 99},      // named choice
      {46, 999, 999},   // flag
  };
  for (const auto& c : cases) {
    g_PromptTable[c.index].value = static_cast<int16_t>(c.stored);
    g_PromptTable[c.index].changed = 0;
    EXPECT_EQ(UI_CallBack(kUiPromptChanged, c.index, nullptr), 0);
    EXPECT_EQ(g_PromptTable[c.index].value, c.expected) << c.index;
    EXPECT_EQ(g_PromptTable[c.index].changed, -1);
  }
  EXPECT_EQ(g_ErrorMessageCount, 0);
}

TEST_F(MessageFunnel, PromptChangeWithABadNumberChangesNothing) {
  // One past the last prompt and one before the first: the nearest numbers outside the table on
  // either side.
  EXPECT_EQ(UI_CallBack(kUiPromptChanged, kPromptCount, nullptr), 0);
  EXPECT_EQ(UI_CallBack(kUiPromptChanged, -1, nullptr), 0);
}

TEST_F(MessageFunnel, NoticesDoNothing) {
  g_ErrorMessagesDisabled = 0;
  EXPECT_EQ(UI_CallBack(kUiRefresh, 0, nullptr), 0);
  EXPECT_EQ(UI_CallBack(kUiFaceLoaded, 3, "x"), 0);
  NotifyFaceLoaded(4);
  EXPECT_TRUE(BoxRecorder::boxes().empty());
  EXPECT_EQ(g_ErrorMessageCount, 0);
}

TEST_F(MessageFunnel, UnknownCodeNamesCodeAndValue) {
  g_ErrorMessagesDisabled = 0;
  UI_CallBack(5, 7, "ignored");
  ASSERT_EQ(BoxRecorder::boxes().size(), 1u);
  // The caller's text is replaced by the code and the value.
  EXPECT_EQ(BoxRecorder::boxes()[0].text, "Unknown UI_CallBack code\nFunction Code = 5\nvariable = 7");
  EXPECT_EQ(BoxRecorder::boxes()[0].caption, "Scrivent");
}

TEST_F(MessageFunnel, FatalErrorShowsItsBoxThenEndsTheProcess) {
  // The exit is recorded and throws FatalExitCalled, so the test can go on. Exits are cleared on
  // each pass, but boxes add up: only the enabled pass shows one, while both passes exit.
  for (int disabled : {0, 1}) {
    g_ErrorMessagesDisabled = disabled;
    BoxRecorder::exits().clear();
    EXPECT_THROW(UI_CallBack(kUiFatalError, 0, nullptr), testing_support::FatalExitCalled);
    EXPECT_EQ(BoxRecorder::exits().size(), 1u);
  }
  ASSERT_EQ(BoxRecorder::boxes().size(), 1u);
  EXPECT_EQ(BoxRecorder::boxes()[0].text, "Fatal error occured\nAborting Program");
  EXPECT_EQ(BoxRecorder::boxes()[0].buttons, kBoxOk | kBoxIconStop);
}

TEST_F(MessageFunnel, SharedWrappers) {
  g_ErrorMessagesDisabled = 0;
  EXPECT_EQ(ShowMessage("TEXT BUFFER FULL", -1), 0);
  EXPECT_EQ(CallUI(kUiMessage, 0, "via CallUI"), 0);
  // The wrapper uses the same range check as the direct call, so 900 becomes 600. It shows no box,
  // which leaves two in total.
  g_PromptTable[0].value = 900;
  NotifyPromptChanged(0);
  EXPECT_EQ(g_PromptTable[0].value, 600);
  ASSERT_EQ(BoxRecorder::boxes().size(), 2u);
  EXPECT_EQ(BoxRecorder::boxes()[0].text, "TEXT BUFFER FULL");
}

TEST_F(MessageFunnel, ReportFileError) {
  // The first argument is an error number that takes precedence over the last one, and the one
  // used is returned. When both are 0, nothing is shown.
  g_ErrorMessagesDisabled = 0;
  EXPECT_EQ(ReportFileError(0, 1, nullptr, 0), 0);
  EXPECT_EQ(ReportFileError(0, 1, "A.PAG", 0), 0);
  EXPECT_TRUE(BoxRecorder::boxes().empty());

  EXPECT_EQ(ReportFileError(0, 1, "A.PAG", ENOENT), ENOENT);  // the file's own error
  EXPECT_EQ(ReportFileError(EACCES, 1, "B.PAG", ENOENT), EACCES);
  EXPECT_EQ(ReportFileError(ENOENT, 0, "C.PAG", 0), ENOENT);  // code 3: shown as unknown
  EXPECT_EQ(ReportFileError(ENOENT, 1, nullptr, 0), ENOENT);
  const auto& boxes = BoxRecorder::boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, std::string(std::strerror(ENOENT)) + "\nA.PAG");
  EXPECT_EQ(boxes[1].text, std::string(std::strerror(EACCES)) + "\nB.PAG");
  EXPECT_EQ(boxes[2].text, "Unknown UI_CallBack code\nFunction Code = 3\nvariable = " + std::to_string(ENOENT));
  // A null name counts as empty text, so the message ends right after the line break.
  EXPECT_EQ(boxes[3].text, std::string(std::strerror(ENOENT)) + "\n");
}

TEST_F(MessageFunnel, ErrorListHoldsFortyEntries) {
  // The list keeps the oldest entries. Once 40 are in, the 41st text, "m40", is dropped and "m39"
  // stays last.
  for (int i = 0; i < 41; ++i) ShowMessage(("m" + std::to_string(i)).c_str(), 0);
  EXPECT_EQ(g_ErrorMessageCount, 40);
  EXPECT_STREQ(ErrorListEntry(39), "m39");
  EXPECT_EQ(ErrorListEntry(40), nullptr);
  EXPECT_EQ(ErrorListEntry(-1), nullptr);
  ClearErrorList();
  EXPECT_EQ(g_ErrorMessageCount, 0);
  EXPECT_EQ(ErrorListEntry(0), nullptr);
  // After clearing, new entries start again at index 0.
  ShowMessage("again", 0);
  EXPECT_STREQ(ErrorListEntry(0), "again");
}

TEST_F(MessageFunnel, ErrorListCutsLongTexts) {
  // Lengths on both sides of the limit: 255 characters survive whole, while 256 and 1000 are cut
  // to 255.
  const std::string cases[] = {std::string(255, 'a'), std::string(256, 'b'), std::string(1000, 'c')};
  for (const std::string& text : cases) AppendErrorMessage(text.c_str());
  EXPECT_EQ(std::string(ErrorListEntry(0)), cases[0]);
  EXPECT_EQ(std::string(ErrorListEntry(1)), std::string(255, 'b'));
  EXPECT_EQ(std::string(ErrorListEntry(2)), std::string(255, 'c'));
  // A null text still takes an entry, stored as an empty string.
  AppendErrorMessage(nullptr);
  EXPECT_STREQ(ErrorListEntry(3), "");
}

}  // namespace
