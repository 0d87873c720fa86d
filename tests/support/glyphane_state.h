// Test helpers for the renderer's module-wide state: a guard that restores the
// prompt table and the error list, and a recorder of the boxes the funnel shows.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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
    platform_ = CurrentUiPlatform();
    g_ErrorMessageCount = 0;
  }
  ~GlyphaneStateGuard() {
    std::memcpy(g_PromptTable, prompts_.data(), sizeof g_PromptTable);
    for (auto& [buffer, text] : texts_) std::memcpy(buffer, text.data(), text.size());
    g_Prompts = g_PromptTable;
    g_ErrorMessageCount = count_;
    g_ErrorMessagesDisabled = disabled_;
    SetUiPlatform(platform_);
  }
  GlyphaneStateGuard(const GlyphaneStateGuard&) = delete;
  GlyphaneStateGuard& operator=(const GlyphaneStateGuard&) = delete;

 private:
  std::array<PromptEntry, kPromptCount> prompts_;
  std::map<char*, std::string> texts_;
  int32_t count_;
  int32_t disabled_;
  UiPlatform platform_;
};

struct ShownBox {
  std::string caption, text;
  uint32_t buttons;
};

// Records every box the funnel shows and answers from a queue (else with `fallback`).
class BoxRecorder {
 public:
  explicit BoxRecorder(int32_t fallback = kAnswerOk) {
    fallback_ = fallback;
    boxes().clear();
    answers().clear();
    SetUiPlatform({&Show, &Exit});
  }
  static std::vector<ShownBox>& boxes() { static std::vector<ShownBox> b; return b; }
  static std::vector<int32_t>& answers() { static std::vector<int32_t> a; return a; }
  static std::vector<int>& exits() { static std::vector<int> e; return e; }

  struct FatalExitCalled { int code; };

 private:
  static inline int32_t fallback_ = kAnswerOk;
  static int32_t Show(const char* caption, const char* text, uint32_t buttons) {
    boxes().push_back({caption, text, buttons});
    if (answers().empty()) return fallback_;
    int32_t a = answers().front();
    answers().erase(answers().begin());
    return a;
  }
  // Unwinds the test instead of ending the process.
  static void Exit(int code) {
    exits().push_back(code);
    throw FatalExitCalled{code};
  }
};

}  // namespace testing_support
