/*
 * Checks how debugger events from the player become blocks of log lines, and how the event loop
 * paces itself. A test queues events in the fake system, calls PumpDebugEvents, and compares the
 * lines from TakeLog and the fake's records of waits, continued events and closed handles with the
 * expected ones. The pump shares the supervisor state with the tests through State(), where
 * debugger_attached matters here. Chained exception records come from a table keyed by address, so
 * no real process is involved.
 */
#include "supervisor/crash_logger.h"

#include <gtest/gtest.h>

#include "supervisor/supervisor_fixture.h"

namespace pv5bg {
namespace {

// Must equal the local time at which FakeClock starts, not its UTC time, which is two hours
// earlier. The fake's debug waits do not move the clock, so one stamp fits every block of a test.
const std::string kStamp = "2011/05/03 14:07:09:045";

// The chained argument is an address in the debuggee, not a pointer. The fake looks it up in
// debuggee_records, so a test that passes one also has to register a record under that address.
pf::DebugEvent Exception(uint32_t code, bool first_chance, std::vector<uint64_t> parameters, uint32_t flags = 0,
                         uint64_t chained = 0) {
  pf::DebugEvent e;
  e.kind = pf::DebugEventKind::Exception;
  e.process_id = 0xABC;
  e.thread_id = 0xDEF;
  e.first_chance = first_chance;
  e.exception.code = code;
  e.exception.flags = flags;
  e.exception.address = 0x00A1B2C3;
  e.exception.parameters = std::move(parameters);
  e.exception.chained_record = chained;
  return e;
}

pf::DebugEvent Simple(pf::DebugEventKind kind) {
  pf::DebugEvent e;
  e.kind = kind;
  e.process_id = 0xABC;
  e.thread_id = 0xDEF;
  return e;
}

class CrashLogger : public test::SupervisorTest {
 protected:
  void SetUp() override {
    SupervisorTest::SetUp();
    // The tests start as if a player were already being debugged; ProcessExitDetaches shows the
    // pump clearing this flag again.
    State().debugger_attached = true;
  }
};

TEST_F(CrashLogger, FirstChanceAccessViolationBlock) {
  system_.debug_events = {Exception(0xC0000005, true, {1, 0})};
  PumpDebugEvents();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "Debug Event : Exception (" + kStamp + ")", "{", "  Process Id = 0x00000ABC",
                           "  Thread Id = 0x00000DEF", "  First Chance", "  Type = Access Violation",
                           "  Exception Address = 0x00A1B2C3", "  Parameters", "  {",
                           "    Parameter[0] = 1, (0x00000001)", "    Parameter[1] = 0, (0x00000000)", "  }", "}"}));
  EXPECT_EQ(system_.continued, std::vector<pf::DebugEventKind>{pf::DebugEventKind::Exception});
  // The first wait may last 100 ms, and after a handled event the next one gets 1 ms. That second
  // wait finds the queue empty and ends the pump.
  EXPECT_EQ(system_.debug_waits, (std::vector<uint32_t>{100, 1}));
}

TEST_F(CrashLogger, NoncontinuableChainedRecordWithoutParameters) {
  pf::ExceptionInfo chained;
  chained.code = 0x12345678;
  chained.address = 0x10;
  system_.debuggee_records[0x7000] = chained;
  // Flags of 1 produce the "Noncontinuable" line, and first_chance false leaves out "First
  // Chance". An empty parameter list still prints its braces, and the chained record is nested two
  // spaces deeper without process and thread ids.
  system_.debug_events = {Exception(0xC0000025, false, {}, 1, 0x7000)};
  PumpDebugEvents();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "Debug Event : Exception (" + kStamp + ")", "{", "  Process Id = 0x00000ABC",
                           "  Thread Id = 0x00000DEF", "  Type = Noncontinuable Exception", "  Noncontinuable",
                           "  Exception Address = 0x00A1B2C3", "  Parameters", "  {", "  }", "  Chained Exception",
                           "  {", "    Type = Unknown", "    Exception Address = 0x00000010", "    Parameters", "    {",
                           "    }", "  }", "}"}));
}

// The fake answers each read of 0x7000 with the same record, so reading never fails and the logger
// has to stop by its own limit. The bound of 200 lines leaves that limit open and only proves that
// there is one.
TEST_F(CrashLogger, ACyclicChainInThePlayersMemoryEnds) {
  pf::ExceptionInfo self;
  self.code = 0x80000003;
  self.chained_record = 0x7000;  // points at itself
  system_.debuggee_records[0x7000] = self;
  system_.debug_events = {Exception(0x80000003, true, {}, 0, 0x7000)};
  PumpDebugEvents();
  EXPECT_LT(TakeLog().size(), 200u);
}

// The Other event sits in the middle of the queue to show that it adds no block yet does not stop
// the events behind it.
TEST_F(CrashLogger, OtherEventBlocksAndTheirHandles) {
  pf::DebugEvent process = Simple(pf::DebugEventKind::ProcessCreated);
  process.file_handle = 0x44;
  process.process_handle = 0x48;
  process.thread_handle = 0x4C;
  process.base = 0x400000;
  process.debug_info_offset = 12;
  process.debug_info_size = 34;
  process.start_address = 0x401000;
  process.local_base = 0x7FFD0000;
  pf::DebugEvent dll = Simple(pf::DebugEventKind::DllLoaded);
  dll.base = 0x10000000;
  pf::DebugEvent exit_thread = Simple(pf::DebugEventKind::ThreadExited);
  exit_thread.exit_code = 0x8001;
  system_.debug_events = {process, dll, Simple(pf::DebugEventKind::Other), Simple(pf::DebugEventKind::DebugString),
                          exit_thread};
  PumpDebugEvents();
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{
                "Debug Event: Create Thread (" + kStamp + ")", "{", "  Process Id = 0x00000ABC",
                "  Thread Id = 0x00000DEF", "  Image File Handle = 0x00000044", "  Process Handle = 0x00000048",
                "  Thread Handle = 0x0000004C", "  Base Of Image = 0x00400000", "  Debug Info File Offset = 12",
                "  Debug Info Size = 34", "  Start Address = 0x00401000", "  Local Base = 0x7FFD0000",
                "  Image Name = \"\"", "}", "Debug Event: Load Dll (" + kStamp + ")", "{", "  Process Id = 0x00000ABC",
                "  Thread Id = 0x00000DEF", "  Image File Handle = 0x00000000", "  Base Of Dll = 0x10000000",
                "  Debug Info File Offset = 0", "  Debug Info Size = 0", "  Image Name = \"\"", "}",
                "Debug Event: Output Debug String (" + kStamp + ")", "{", "  Process Id = 0x00000ABC",
                "  Thread Id = 0x00000DEF", "  Debug String = \"\"", "}", "Debug Event: Exit Thread (" + kStamp + ")",
                "{", "  Process Id = 0x00000ABC", "  Thread Id = 0x00000DEF", "  Exit Code = 0x00008001", "}"}));
  EXPECT_EQ(system_.continued.size(), 5u) << "unknown events are continued too";
  // The DLL event kept its default file handle, and that zero is handed over for closing just as
  // 0x44 is.
  EXPECT_EQ(system_.closed_debug_files, (std::vector<uint64_t>{0x44, 0}));
}

TEST_F(CrashLogger, ABurstIsTakenAHundredAtATime) {
  // With 150 events queued, the first pump takes 100 and leaves 50 for the second, so a flood of
  // events cannot hold up the caller without end.
  system_.debug_events.assign(150, Simple(pf::DebugEventKind::DllUnloaded));
  PumpDebugEvents();
  EXPECT_EQ(system_.continued.size(), 100u);
  PumpDebugEvents();
  EXPECT_EQ(system_.continued.size(), 150u);
}

TEST_F(CrashLogger, ProcessExitDetaches) {
  pf::DebugEvent exit_process = Simple(pf::DebugEventKind::ProcessExited);
  exit_process.exit_code = 0xC0000005;
  // The event behind the exit has to stay unhandled: one continued event shows that the pump stops
  // at the exit.
  system_.debug_events = {exit_process, Simple(pf::DebugEventKind::DllUnloaded)};
  PumpDebugEvents();
  EXPECT_FALSE(State().debugger_attached);
  EXPECT_EQ(system_.continued.size(), 1u);
  const std::vector<std::string> log = TakeLog();
  // The six lines are header, opening brace, process id, thread id, exit code and closing brace,
  // which puts the exit code at index 4.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[4], "  Exit Code = 0xC0000005");
}

TEST_F(CrashLogger, TypeTexts) {
  EXPECT_EQ(ExceptionTypeText(0xC00000FD), "Type = Stack Overflow");
  EXPECT_EQ(ExceptionTypeText(0x80000002), "Type = Datatype Misalignment");
  EXPECT_EQ(ExceptionTypeText(0xC0000094), "Type = Integer Divide By Zero");
  // A code without a text of its own falls back to "Unknown" and is not an error.
  EXPECT_EQ(ExceptionTypeText(0xE06D7363), "Type = Unknown");
}

}  // namespace
}  // namespace pv5bg
