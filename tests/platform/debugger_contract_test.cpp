/*
 * Checks the platform debugger without a real debuggee: attaching to process 0 fails, and events
 * and exception records scripted by the test come out of the ordinary wait and read calls until
 * the script is cleared.
 */
#include "platform/debugger.h"

#include <gtest/gtest.h>

namespace {

TEST(DebuggerContract, AttachingToNoProcessFails) {
  EXPECT_FALSE(pf::DebugAttach(0));
  pf::DebugEvent event;
  EXPECT_FALSE(pf::WaitDebugEvent(event, 0)) << "not attached: no events";
}

TEST(DebuggerContract, ScriptedEventsAndRecordsComeFirst) {
  pf::DebugEvent exception;
  exception.kind = pf::DebugEventKind::Exception;
  exception.process_id = 12;
  exception.exception.code = 0xC0000005;
  // The same address is given to the record scripted below, so the chain can be followed.
  exception.exception.chained_record = 0x1000;
  exception.exception.parameters = {1, 0};
  pf::QueueScriptedDebugEvent(exception);
  pf::ExceptionInfo chained;
  chained.code = 0x80000003;
  pf::SetScriptedExceptionRecord(0x1000, chained);

  pf::DebugEvent got;
  ASSERT_TRUE(pf::WaitDebugEvent(got, 0));
  EXPECT_EQ(got.kind, pf::DebugEventKind::Exception);
  EXPECT_EQ(got.exception.parameters, (std::vector<uint64_t>{1, 0}));
  EXPECT_TRUE(pf::ContinueDebugEvent(got));
  pf::ExceptionInfo record;
  ASSERT_TRUE(pf::ReadDebuggeeExceptionRecord(12, 0x1000, record));
  EXPECT_EQ(record.code, 0x80000003u);
  // Nothing is scripted at address 0, so the read must fail.
  EXPECT_FALSE(pf::ReadDebuggeeExceptionRecord(12, 0, record));
  pf::ClearDebugScript();
  EXPECT_FALSE(pf::WaitDebugEvent(got, 0));
}

}  // namespace
