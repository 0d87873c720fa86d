// Test helpers for the renderer's module-wide state: a guard that restores the
// prompt table, the error list and the interface paths, and a recorder of the
// boxes shown through the platform.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/process_exit.h"
#include "render/frame/interface_state.h"
#include "render/page/error_list.h"
#include "render/page/message_funnel.h"
#include "render/page/prompt_table.h"

namespace testing_support {

// Takes its copy on construction and writes it back on destruction, so changes last only as long
// as the guard's scope. Nested guards unwind correctly because the inner one is destroyed first.
class GlyphaneStateGuard {
 public:
  GlyphaneStateGuard() {
    std::memcpy(prompts_.data(), g_PromptTable, sizeof g_PromptTable);
    // The table copy holds only pointers, so the characters are saved separately, with one extra
    // byte for the terminator. Entries without text are skipped, and entries that share a buffer
    // share one map key.
    for (const PromptEntry& p : g_PromptTable)
      if (p.text) texts_[p.text] = std::string(p.text, p.text_length + 1);
    count_ = g_ErrorMessageCount;
    disabled_ = g_ErrorMessagesDisabled;
    std::memcpy(default_directory_, g_DefaultDirectory, sizeof default_directory_);
    default_set_ = g_DefaultDirectorySet;
    // Only the count starts fresh; the prompts, the disabled flag and the default directory keep
    // their current values until a test changes them.
    g_ErrorMessageCount = 0;
  }
  ~GlyphaneStateGuard() {
    std::memcpy(g_PromptTable, prompts_.data(), sizeof g_PromptTable);
    // Writes into the buffers seen at construction, whatever the table pointed to in the meantime.
    // Those buffers must therefore still exist and be writable when the guard ends.
    for (auto& [buffer, text] : texts_) std::memcpy(buffer, text.data(), text.size());
    g_Prompts = g_PromptTable;
    g_ErrorMessageCount = count_;
    g_ErrorMessagesDisabled = disabled_;
    std::memcpy(g_DefaultDirectory, default_directory_, sizeof default_directory_);
    g_DefaultDirectorySet = default_set_;
  }
  GlyphaneStateGuard(const GlyphaneStateGuard&) = delete;
  GlyphaneStateGuard& operator=(const GlyphaneStateGuard&) = delete;

 private:
  std::array<PromptEntry, kPromptCount> prompts_;
  std::map<char*, std::string> texts_;
  int32_t count_;
  int32_t disabled_;
  char default_directory_[kPathChars];
  uint8_t default_set_;
};

struct ShownBox {
  std::string caption, text;
  uint32_t buttons;  // button set and icon in the library's numbering
};

// Thrown by the exit hook so that control never returns to the code that asked for the exit. A
// test that expects a fatal exit has to catch it.
struct FatalExitCalled {
  int code;
};

// Records every platform box and answers from a queue of button ids (else
// with `fallback`, or the kind's default when that is negative); a fatal exit
// throws FatalExitCalled to unwind the test.
class BoxRecorder {
 public:
  // The lists are static, so they outlive the recorder and are emptied here, not in the
  // destructor. Queue answers after constructing the recorder, or they are lost.
  explicit BoxRecorder(int32_t fallback = -1) {
    boxes().clear();
    answers().clear();
    exits().clear();
    pf::SetMessageBoxHook([fallback](const std::string& caption, const std::string& text, pf::BoxKind kind,
                                     pf::BoxIcon icon, const pf::BoxOptions&) {
      boxes().push_back({caption, text, ButtonsOf(kind) | IconBits(icon)});
      // With fallback -1 and a queue holding only kAnswerNo, the first box gets No and the second
      // gets the default for its kind. A negative id in the queue also selects that default.
      int32_t id = fallback;
      if (!answers().empty()) {
        id = answers().front();
        answers().erase(answers().begin());
      }
      return id < 0 ? pf::DefaultAnswer(kind) : AnswerOf(id);
    });
    pf::SetFatalExitHook([](int code) {
      // The code is recorded before the throw, so it can still be checked if something on the way
      // up catches the exception.
      exits().push_back(code);
      throw FatalExitCalled{code};
    });
  }
  ~BoxRecorder() {
    // The hooks are cleared, not set back to earlier ones, so recorders must not overlap.
    pf::SetMessageBoxHook(nullptr);
    pf::SetFatalExitHook(nullptr);
  }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  // A function-local static needs no definition in a source file, and the hooks can reach it
  // without capturing the recorder.
  static std::vector<ShownBox>& boxes() {
    static std::vector<ShownBox> b;
    return b;
  }
  static std::vector<int32_t>& answers() {
    static std::vector<int32_t> a;
    return a;
  }
  static std::vector<int>& exits() {
    static std::vector<int> e;
    return e;
  }

 private:
  static uint32_t ButtonsOf(pf::BoxKind kind) {
    switch (kind) {
      case pf::BoxKind::OkCancel: return kBoxOkCancel;
      case pf::BoxKind::AbortRetryIgnore: return kBoxAbortRetryIgnore;
      case pf::BoxKind::YesNo: return kBoxYesNo;
      case pf::BoxKind::RetryCancel: return kBoxRetryCancel;
      case pf::BoxKind::Ok: break;
    }
    return kBoxOk;
  }
  static uint32_t IconBits(pf::BoxIcon icon) {
    switch (icon) {
      case pf::BoxIcon::Error: return kBoxIconStop;
      case pf::BoxIcon::Question: return kBoxIconQuestion;
      case pf::BoxIcon::Warning: return kBoxIconExclamation;
      case pf::BoxIcon::Information: return kBoxIconInformation;
      case pf::BoxIcon::None: break;
    }
    return 0;
  }
  static pf::BoxAnswer AnswerOf(int32_t id) {
    switch (id) {
      case kAnswerCancel: return pf::BoxAnswer::Cancel;
      case kAnswerAbort: return pf::BoxAnswer::Abort;
      case kAnswerRetry: return pf::BoxAnswer::Retry;
      case kAnswerIgnore: return pf::BoxAnswer::Ignore;
      case kAnswerYes: return pf::BoxAnswer::Yes;
      case kAnswerNo: return pf::BoxAnswer::No;
      // The OK id and ids not listed above both end up as Ok.
      default: return pf::BoxAnswer::Ok;
    }
  }
};

}  // namespace testing_support
