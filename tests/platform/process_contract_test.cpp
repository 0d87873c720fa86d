/*
 * Starts real child processes and checks what their handles tell: exit codes, ids, counters and
 * whether they still run. The program serves as its own child: StartChild runs it again with a
 * filter for one disabled test and an action, and that test exits or sleeps as told. A final exit
 * code is read only after waiting for the end, and the caller closes both the process and the
 * thread handle.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/files.h"

namespace {

// The test program starts itself as the child; the disabled test below is
// what the child runs, told what to do by one argument.
bool StartChild(const std::string& action, pf::StartedProcess& child) {
  const std::string self = pf::ProgramPath();
  // The path is quoted because it may hold blanks; the last argument is no gtest flag, so gtest
  // leaves it for the child to read.
  const std::string line = "\"" + self + "\" --gtest_also_run_disabled_tests --gtest_filter=ProcessChild.DISABLED_Act " +
                           "pv-child=" + action;
  return pf::StartProcess(self, line, "", child);
}

TEST(ProcessChild, DISABLED_Act) {
  for (const std::string& arg : ::testing::internal::GetArgvs()) {
    // 14 is the length of the prefix up to the colon, as 15 is for sleep. _Exit ends the child at
    // once, so gtest cannot replace the code with its own result.
    if (arg.rfind("pv-child=exit:", 0) == 0) std::_Exit(std::atoi(arg.c_str() + 14));
    if (arg.rfind("pv-child=sleep:", 0) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg.c_str() + 15)));
      std::_Exit(0);
    }
  }
}

TEST(ProcessContract, ExitCodesOfProcessAndThreadAndTheirIds) {
  pf::StartedProcess child;
  ASSERT_TRUE(StartChild("exit:7", child));
  ASSERT_TRUE(pf::WaitForEnd(child.process, 30000));
  ASSERT_TRUE(pf::WaitForEnd(child.thread, 30000));
  uint32_t code = 0;
  EXPECT_TRUE(pf::GetProcessExitCode(child.process, code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(pf::GetThreadExitCode(child.thread, code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(pf::ProcessIdOfHandle(child.process), child.process_id);
  EXPECT_EQ(pf::ProcessIdOfThreadHandle(child.thread), child.process_id);
  // A thread handle is no process handle and the other way round.
  EXPECT_EQ(pf::ProcessIdOfHandle(child.thread), 0u);
  EXPECT_EQ(pf::ProcessIdOfThreadHandle(child.process), 0u);
  EXPECT_FALSE(pf::GetProcessExitCode(child.thread, code));
  EXPECT_TRUE(pf::CloseProcessHandle(child.process));
  EXPECT_TRUE(pf::CloseProcessHandle(child.thread));
}

// A code alone cannot tell this child from a running one, since 259 is also kStillActive; only the
// wait can.
TEST(ProcessContract, ExitCode259IsSeenAsEndedByWaiting) {
#ifndef _WIN32
  GTEST_SKIP() << "posix exit statuses have 8 bits; 259 cannot be given";
#endif
  pf::StartedProcess child;
  ASSERT_TRUE(StartChild("exit:259", child));
  ASSERT_TRUE(pf::WaitForEnd(child.process, 30000));
  uint32_t code = 0;
  EXPECT_TRUE(pf::GetProcessExitCode(child.process, code));
  EXPECT_EQ(code, pf::kStillActive);
  pf::CloseProcessHandle(child.process);
  pf::CloseProcessHandle(child.thread);
}

TEST(ProcessContract, RunningChildIsProbedFoundAndTerminated) {
  pf::StartedProcess child;
  ASSERT_TRUE(StartChild("sleep:60000", child));
  uint32_t code = 0;
  EXPECT_TRUE(pf::GetProcessExitCode(child.process, code));
  EXPECT_EQ(code, pf::kStillActive);
  EXPECT_TRUE(pf::GetThreadExitCode(child.thread, code));
  EXPECT_EQ(code, pf::kStillActive);
  // A timeout of 0 only asks, and false means the child still runs.
  EXPECT_FALSE(pf::WaitForEnd(child.process, 0));

  // Give the child a moment to map its image before probing it.
  std::vector<uint32_t> ids;
  // Tries up to 100 times, 50 ms apart, about 5 seconds. It looks for the child's id among the
  // results, since the parent runs the same image.
  for (int i = 0; i < 100 && std::find(ids.begin(), ids.end(), child.process_id) == ids.end(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ids = pf::FindProcessesByImageName(pf::PathFileName(pf::ProgramPath()));
  }
  EXPECT_NE(std::find(ids.begin(), ids.end(), child.process_id), ids.end());
  uint32_t handles = 0;
  EXPECT_TRUE(pf::GetHandleCount(child.process, handles));  // wine counts none
  pf::MemoryCounters memory;
  EXPECT_TRUE(pf::GetMemoryCounters(child.process, memory));
  EXPECT_GT(memory.working_set, 0u);

  // 0x8001 needs more than the 8 bits of a posix exit status, yet it is expected back whole on
  // both platforms.
  EXPECT_TRUE(pf::TerminateWithCode(child.process, 0x8001));
  ASSERT_TRUE(pf::WaitForEnd(child.process, 30000));
  EXPECT_TRUE(pf::GetProcessExitCode(child.process, code));
  EXPECT_EQ(code, 0x8001u);
  pf::CloseProcessHandle(child.process);
  pf::CloseProcessHandle(child.thread);
}

TEST(ProcessContract, MissingProgramAndClosedHandlesAreRefused) {
  pf::StartedProcess child;
  EXPECT_FALSE(pf::StartProcess("C:\\no\\such\\program.exe", "program.exe", "", child));
  ASSERT_TRUE(StartChild("exit:0", child));
  ASSERT_TRUE(pf::WaitForEnd(child.process, 30000));
  pf::CloseProcessHandle(child.process);
  pf::CloseProcessHandle(child.thread);
  // The closed handle values are used again on purpose. Opening anything in between could reuse
  // the number and make these checks hit a live handle.
  EXPECT_EQ(pf::ProcessIdOfHandle(child.process), 0u);
  uint32_t code = 0;
  EXPECT_FALSE(pf::GetProcessExitCode(child.process, code));
  EXPECT_FALSE(pf::TerminateWithCode(child.process, 1));
  EXPECT_EQ(pf::ProcessIdOfHandle(0), 0u);
}

TEST(ProcessContract, OwnHandlesNameTheOwnProcess) {
  pf::ProcessHandle process = 0, thread = 0;
  // Sharing with the own id puts the handles into this process, which then has to close them.
  ASSERT_TRUE(pf::ShareOwnHandlesWith(pf::CurrentProcessId(), process, thread));
  EXPECT_EQ(pf::ProcessIdOfHandle(process), pf::CurrentProcessId());
  EXPECT_EQ(pf::ProcessIdOfThreadHandle(thread), pf::CurrentProcessId());
  pf::CloseProcessHandle(process);
  pf::CloseProcessHandle(thread);
}

}  // namespace
