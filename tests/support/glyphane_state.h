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

class GlyphaneStateGuard {
 public:
  GlyphaneStateGuard() {
    std::memcpy(prompts_.data(), g_PromptTable, sizeof g_PromptTable);
    for (const PromptEntry& p : g_PromptTable)
      if (p.text) texts_[p.text] = std::string(p.text, p.text_length + 1);
    count_ = g_ErrorMessageCount;
    disabled_ = g_ErrorMessagesDisabled;
    std::memcpy(default_directory_, g_DefaultDirectory, sizeof default_directory_);
    default_set_ = g_DefaultDirectorySet;
    g_ErrorMessageCount = 0;
  }
  ~GlyphaneStateGuard() {
    std::memcpy(g_PromptTable, prompts_.data(), sizeof g_PromptTable);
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
  pf::BoxKind kind;
  pf::BoxIcon icon;
};

struct FatalExitCalled {
  int code;
};

// Records every platform box and answers from a queue (else the kind's
// default); a fatal exit throws FatalExitCalled to unwind the test.
class BoxRecorder {
 public:
  BoxRecorder() {
    pf::SetMessageBoxHook([this](const std::string& caption, const std::string& text, pf::BoxKind kind,
                                 pf::BoxIcon icon) {
      boxes.push_back({caption, text, kind, icon});
      if (answers.empty()) return pf::DefaultAnswer(kind);
      pf::BoxAnswer a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
    pf::SetFatalExitHook([this](int code) {
      exits.push_back(code);
      throw FatalExitCalled{code};
    });
  }
  ~BoxRecorder() {
    pf::SetMessageBoxHook(nullptr);
    pf::SetFatalExitHook(nullptr);
  }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  std::vector<ShownBox> boxes;
  std::vector<pf::BoxAnswer> answers;
  std::vector<int> exits;
};

}  // namespace testing_support
