// The one road of every dialog, notice and change notification of the library.
#pragma once
#include <cstdint>

// UI_CallBack codes.
enum UiCode : int32_t {
  kUiQuestion = 0,       // Yes/No box; 89 when answered Yes
  kUiMessage = 1,        // OK box
  kUiFileError = 2,      // C library error text of the value, then the text
  kUiPromptChanged = 4,  // value = prompt number; clamps kinds 1 and 2
  kUiRefresh = 16,
  kUiFatalError = 17,    // box, then the process ends
  kUiFaceLoaded = 19,
};

// Button sets and icons of ShowMessageBox (the Win32 numbering the callers pass).
enum : uint32_t {
  kBoxOk = 0x0,
  kBoxOkCancel = 0x1,
  kBoxAbortRetryIgnore = 0x2,
  kBoxYesNoCancel = 0x3,
  kBoxYesNo = 0x4,
  kBoxRetryCancel = 0x5,
  kBoxIconStop = 0x10,
  kBoxIconQuestion = 0x20,
  kBoxIconExclamation = 0x30,
  kBoxIconInformation = 0x40,
};
// Answers (Win32 button ids).
enum : int32_t {
  kAnswerOk = 1, kAnswerCancel = 2, kAnswerAbort = 3, kAnswerRetry = 4,
  kAnswerIgnore = 5, kAnswerYes = 6, kAnswerNo = 7,
};
constexpr int32_t kQuestionYes = 89;  // UI_CallBack's answer to a question answered Yes
constexpr int kFatalExitCode = 3;     // exit code of an aborted process

int32_t UI_CallBack(int32_t code, int32_t value, const char* text);

// Shows a box through the platform whatever the message-box setting, without
// listing it; the answer as a button id.
int32_t ShowPlatformBox(const char* caption, const char* text, uint32_t buttons);

// The platform's box for code that shows its own boxes whatever the setting.
struct UiPlatform {
  int32_t (*show_box)(const char* caption, const char* text, uint32_t buttons);  // a button id
};
const UiPlatform& CurrentUiPlatform();

// A box while boxes are enabled, else the box's default answer; the text always
// goes to the error list.
int32_t ShowMessageBox(const char* text, const char* caption, uint32_t buttons);
// The default answer of a button set (low four bits).
int32_t DefaultBoxAnswer(uint32_t buttons);

int32_t CallUI(int32_t code, int32_t value, const char* text);
int32_t ShowMessage(const char* text, int32_t value);
void NotifyPromptChanged(int index);
void NotifyFaceLoaded(int face);
// Tells the player the page was read again (code 16, value 0, no text).
void NotifyRefresh();

// Reports a file error. `file_path` names the page-stream file (null: no file);
// with a file and error 0 the file's own `file_error` is taken. Code 2 when
// `flag` is nonzero, code 3 (shown as an unknown code) otherwise. Returns the error.
int32_t ReportFileError(int32_t error, int32_t flag, const char* file_path, int32_t file_error);
