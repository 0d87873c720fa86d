/*
 * Turns numbered UI requests into message boxes, prompt clamping or nothing at all, and hands the
 * answer back as an integer. The small wrappers at the end each fix a request code and pass
 * through UI_CallBack, which picks the action. Text for the user goes on to ShowMessageBox, which
 * asks the platform or, while g_ErrorMessagesDisabled is nonzero, takes a default answer, and then
 * adds the text to the error list. Button flags carry the box kind in their low four bits and the
 * icon in the next four, so one of each can be combined with |.
 */
#include "render/page/message_funnel.h"

#include <cstdio>
#include <cstring>

#include "platform/message_box.h"
#include "platform/process_exit.h"

#include "render/page/error_list.h"
#include "render/page/prompt_table.h"

namespace {

pf::BoxKind KindOf(uint32_t buttons) {
  switch (buttons & 0xF) {
    case kBoxOkCancel: return pf::BoxKind::OkCancel;
    case kBoxAbortRetryIgnore: return pf::BoxKind::AbortRetryIgnore;
    case kBoxYesNoCancel:  // the platform has no three-button question; Yes/No is nearest
    case kBoxYesNo: return pf::BoxKind::YesNo;
    case kBoxRetryCancel: return pf::BoxKind::RetryCancel;
    // An unlisted kind still gives a box that can be dismissed, with OK alone.
    default: return pf::BoxKind::Ok;
  }
}

pf::BoxIcon IconOf(uint32_t buttons) {
  switch (buttons & 0xF0) {
    case kBoxIconStop: return pf::BoxIcon::Error;
    case kBoxIconQuestion: return pf::BoxIcon::Question;
    case kBoxIconExclamation: return pf::BoxIcon::Warning;
    case kBoxIconInformation: return pf::BoxIcon::Information;
    default: return pf::BoxIcon::None;
  }
}

int32_t AnswerId(pf::BoxAnswer a) {
  switch (a) {
    case pf::BoxAnswer::Ok: return kAnswerOk;
    case pf::BoxAnswer::Cancel: return kAnswerCancel;
    case pf::BoxAnswer::Yes: return kAnswerYes;
    case pf::BoxAnswer::No: return kAnswerNo;
    case pf::BoxAnswer::Retry: return kAnswerRetry;
    case pf::BoxAnswer::Abort: return kAnswerAbort;
    case pf::BoxAnswer::Ignore: return kAnswerIgnore;
  }
  return 0;
}

// The buffer fits exactly at the limits: 256 characters of error text, the newline, 256 of the
// given text and the terminating zero make 514. With value 0 the given text stands alone.
int32_t ShowFileError(int32_t value, const char* text) {
  // Error text (at most 256) and "\n", then the given text (at most 256).
  char buffer[2 * 256 + 2] = {0};
  if (value != 0) {
    std::snprintf(buffer, 257, "%s", std::strerror(value));
    std::strcat(buffer, "\n");
  }
  if (text) std::strncat(buffer, text, 256);
  return ShowMessageBox(buffer, "File Access Error", kBoxOk | kBoxIconExclamation);
}

void ClampPrompt(int32_t index) {
  if (index < 0 || index >= kPromptCount) return;  // the funnel is also a public road
  PromptEntry& p = g_Prompts[index];
  if (p.kind == kPromptSigned || p.kind == kPromptUnsigned) {
    // The minimum is applied last, so it wins if the two limits ever cross. With limits 0 and 10,
    // a value of 12 becomes 10 and -3 becomes 0.
    if (p.value > p.maximum) p.value = p.maximum;
    if (p.value < p.minimum) p.value = p.minimum;
  }
  // Set for every kind of prompt, whether or not the value had to be clamped.
  p.changed = -1;
}

}  // namespace

int32_t ShowPlatformBox(const char* caption, const char* text, uint32_t buttons) {
  return AnswerId(pf::ShowMessageBox(caption ? caption : "", text ? text : "", KindOf(buttons), IconOf(buttons)));
}

const UiPlatform& CurrentUiPlatform() {
  static const UiPlatform platform = {&ShowPlatformBox};
  return platform;
}

// The answer when no box may be shown. Both yes/no kinds answer yes, so a kUiQuestion request then
// returns kQuestionYes without anyone being asked.
int32_t DefaultBoxAnswer(uint32_t buttons) {
  switch (buttons & 0xF) {
    case kBoxOk: return kAnswerOk;
    case kBoxOkCancel: return kAnswerCancel;
    case kBoxAbortRetryIgnore: return kAnswerAbort;
    case kBoxYesNoCancel:
    case kBoxYesNo: return kAnswerYes;
    case kBoxRetryCancel: return kAnswerCancel;
    default: return 0;
  }
}

int32_t ShowMessageBox(const char* text, const char* caption, uint32_t buttons) {
  if (!text) text = "";
  int32_t result;
  if (g_ErrorMessagesDisabled == 0) {
    result = ShowPlatformBox(caption, text, buttons);
  } else {
    result = DefaultBoxAnswer(buttons);
  }
  // Runs in both cases, so a suppressed message still reaches the list; a shown one is added after
  // its box returns.
  AppendErrorMessage(text);
  return result;
}

// Only kUiQuestion gives a meaningful result; the other codes return 0, whatever button was
// pressed.
int32_t UI_CallBack(int32_t code, int32_t value, const char* text) {
  switch (code) {
    case kUiQuestion:
      return ShowMessageBox(text, "Warning", kBoxYesNo | kBoxIconQuestion) == kAnswerYes ? kQuestionYes : 0;
    case kUiMessage:
      ShowMessageBox(text, "Scrivent", kBoxOk);
      return 0;
    case kUiFileError:
      ShowFileError(value, text);
      return 0;
    case kUiPromptChanged:
      ClampPrompt(value);
      return 0;
    case kUiRefresh:
    case kUiFaceLoaded:
      return 0;
    case kUiFatalError:
      ShowMessageBox("Fatal error occured\nAborting Program", "Scrivent", kBoxOk | kBoxIconStop);
      pf::FatalExit(kFatalExitCode);  // returns only to a test hook
      return 0;
    default: {
      char buffer[128];
      std::snprintf(buffer, sizeof buffer, "Unknown UI_CallBack code\nFunction Code = %i\nvariable = %i",
                    static_cast<int>(code), static_cast<int>(value));
      ShowMessageBox(buffer, "Scrivent", kBoxOk);
      return 0;
    }
  }
}

int32_t CallUI(int32_t code, int32_t value, const char* text) { return UI_CallBack(code, value, text); }

int32_t ShowMessage(const char* text, int32_t value) { return UI_CallBack(kUiMessage, value, text); }

void NotifyPromptChanged(int index) { UI_CallBack(kUiPromptChanged, index, nullptr); }

void NotifyFaceLoaded(int face) { UI_CallBack(kUiFaceLoaded, face, nullptr); }

void NotifyRefresh() { UI_CallBack(kUiRefresh, 0, nullptr); }

int32_t ReportFileError(int32_t error, int32_t flag, const char* file_path, int32_t file_error) {
  // file_error counts only when a path is given and error is 0: with a path, error 0 and
  // file_error 2, 2 is reported and returned; without a path the result is 0 and nothing is
  // reported.
  if (file_path && error == 0) error = file_error;
  if (error != 0) UI_CallBack(flag ? kUiFileError : 3, error, file_path);
  return error;
}
