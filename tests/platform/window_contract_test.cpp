/*
 * Takes a hidden window from class registration through messages and a timer to its destruction,
 * then checks popup menu answers and the cursor position set through test hooks. The window
 * procedure records what it receives in g_seen, and the test pumps the queue with DrainUntil until
 * the expected record appears or a quit arrives. A sent message returns the procedure's answer
 * directly, while a posted one needs that pumping.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/process.h"

namespace {

struct Seen {
  uint32_t message;
  uintptr_t first;
};
// Never cleared, so SawMessage also finds messages that arrived before the step being checked.
std::vector<Seen> g_seen;

intptr_t Procedure(pf::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
  g_seen.push_back(Seen{message, first});
  if (message == pf::kWmUser + 0x10) return 42;
  // The close message ends in this destroy message through the default procedure, and the 5 comes
  // back as the quit code from DrainMessages.
  if (message == pf::kWmDestroy) pf::PostQuit(5);
  return pf::DefaultWindowProcedure(window, message, first, second);
}

bool SawMessage(uint32_t message, uintptr_t first) {
  for (const Seen& s : g_seen) {
    if (s.message == message && s.first == first) return true;
  }
  return false;
}

// Drains until `done` or about two seconds passed; the quit code in `quit`.
template <typename Done>
bool DrainUntil(Done done, int* quit = nullptr) {
  // 400 rounds of 5 ms make the two seconds. A quit also returns true, even if `done` never held,
  // so a caller that cares has to look at `quit`.
  for (int i = 0; i < 400; ++i) {
    int code = 0;
    if (!pf::DrainMessages(code)) {
      if (quit) *quit = code;
      return true;
    }
    if (done()) return true;
    pf::SleepMs(5);
  }
  return false;
}

TEST(WindowContract, HiddenWindowMessagesTimersAndQuit) {
  pf::WindowClass wc;
  wc.name = "PV5_Contract_Window";
  wc.procedure = Procedure;
  wc.black_background = true;
  ASSERT_TRUE(pf::RegisterWindowClass(wc));
  const pf::WindowHandle window = pf::CreateHiddenPopup(wc.name, "Contract", 0, 0, 200, 200);
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(pf::IsWindowHandle(window));
  EXPECT_EQ(pf::FindTopLevelWindow(wc.name), window);
  EXPECT_EQ(pf::FindTopLevelWindow("PV5_No_Such_Class"), 0u);
  EXPECT_EQ(pf::WindowProcessId(window), pf::CurrentProcessId());
  EXPECT_EQ(pf::WindowProcessId(0), 0u);

  EXPECT_EQ(pf::SendWindowMessage(window, pf::kWmUser + 0x10, 7, 0), 42);
  ASSERT_TRUE(pf::PostWindowMessage(window, pf::kWmUser + 0x11, 9, 0));
  EXPECT_TRUE(DrainUntil([] { return SawMessage(pf::kWmUser + 0x11, 9); }));

  ASSERT_TRUE(pf::StartWindowTimer(window, 1, 20));
  EXPECT_TRUE(DrainUntil([] { return SawMessage(pf::kWmTimer, 1); }));
  EXPECT_TRUE(pf::StopWindowTimer(window, 1));

  pf::AddTrayIcon(window, 0x100010BA, pf::kWmUser + 1, 0, "Contract");  // no shell under test: may fail
  pf::RemoveTrayIcon(window, 0x100010BA);

  int quit = -1;
  ASSERT_TRUE(pf::PostWindowMessage(window, pf::kWmClose, 0, 0));
  // The condition never holds, so a true result can only mean that the quit arrived.
  EXPECT_TRUE(DrainUntil([] { return false; }, &quit));
  EXPECT_EQ(quit, 5);
  EXPECT_TRUE(SawMessage(pf::kWmDestroy, 0));
  EXPECT_FALSE(pf::IsWindowHandle(window));
}

TEST(WindowContract, QueuedMenuAnswersAndCursorHook) {
  const std::vector<pf::MenuItem> items = {{40001, "Re&boot Machine"}, {0, ""}, {40005, "&Close"}};
  pf::QueueMenuAnswer(40005);
  pf::QueueMenuAnswer(12345);
  // Queued answers are used up in order, one for each call: 40005 is in the menu and is returned,
  // then 12345 is not and gives 0.
  EXPECT_EQ(pf::TrackPopupMenuAt(0, items, 10, 10), 40005u);
  EXPECT_EQ(pf::TrackPopupMenuAt(0, items, 10, 10), 0u) << "an id the menu lacks chooses nothing";
  // A menu resource this program lacks: the items are the menu.
  pf::QueueMenuAnswer(40001);
  EXPECT_EQ(pf::TrackPopupMenuAt(0, items, 10, 10, 102), 40001u);
  pf::SetCursorScreenPosForTests(300, 400);
  int x = 0, y = 0;
  ASSERT_TRUE(pf::GetCursorScreenPos(x, y));
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 400);
}

}  // namespace
