/*
 * Turns the debug events of the attached player into log blocks and lets the player run on.
 * PumpDebugEvents takes an event, has it logged, closes the image file handle where there is one
 * and then continues the event; the player stands still until that last step. Exception records go
 * through LogRecord, which calls itself for chained records with a deeper indent. The event for
 * the player's exit clears debugger_attached in the shared state.
 */
#include "supervisor/crash_logger.h"

#include <cstdint>

#include "supervisor/supervisor_state.h"

namespace pv5bg {
namespace {

// Bounds one call, so that a player with a steady stream of events cannot hold the caller; the
// remaining events wait for the next call.
constexpr int kEventsPerCall = 100;
// A chain read from the player's memory could loop; real chains are short.
constexpr int kChainLimit = 16;

void Lines(std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) State().log.Line(line);
}

// Keeps the low 32 bits of the value; 32-bit addresses and handles fit whole.
std::string Hex(uint64_t value) { return "0x" + Hex8(static_cast<uint32_t>(value)); }

// Depth counts the links already followed. The first record has depth 0 and the last possible one
// depth 16, so at most 17 records are logged; starting at indent 2, the deepest is indented by 34
// blanks.
void LogRecord(uint32_t process_id, const pf::ExceptionInfo& record, int indent, int depth) {
  const std::string prefix(static_cast<size_t>(indent), ' ');
  SupervisorLog& log = State().log;
  log.Line(prefix + ExceptionTypeText(record.code));
  // Bit 0 is the Windows flag for an exception after which the program cannot continue.
  if (record.flags & 1) log.Line(prefix + "Noncontinuable");
  log.Line(prefix + "Exception Address = " + Hex(record.address));
  log.Line(prefix + "Parameters");
  log.Line(prefix + "{");
  for (size_t i = 0; i < record.parameters.size(); ++i) {
    const uint32_t value = static_cast<uint32_t>(record.parameters[i]);
    log.Line(prefix + "  Parameter[" + std::to_string(i) + "] = " + std::to_string(value) + ", (" + Hex(value) + ")");
  }
  log.Line(prefix + "}");
  pf::ExceptionInfo chained;
  // The memory is read only when there is a link and the limit is not reached. A failed read ends
  // the chain without a line of its own.
  if (record.chained_record && depth < kChainLimit &&
      System().ReadExceptionRecord(process_id, record.chained_record, chained)) {
    log.Line(prefix + "Chained Exception");
    log.Line(prefix + "{");
    LogRecord(process_id, chained, indent + 2, depth + 1);
    log.Line(prefix + "}");
  }
}

void LogEvent(const pf::DebugEvent& e) {
  SupervisorLog& log = State().log;
  const char* header = nullptr;
  switch (e.kind) {
    case pf::DebugEventKind::Exception: header = "Debug Event : Exception ("; break;
    case pf::DebugEventKind::ThreadCreated:
    case pf::DebugEventKind::ProcessCreated: header = "Debug Event: Create Thread ("; break;
    case pf::DebugEventKind::ThreadExited: header = "Debug Event: Exit Thread ("; break;
    case pf::DebugEventKind::ProcessExited: header = "Debug Event: Exit Process ("; break;
    case pf::DebugEventKind::DllLoaded: header = "Debug Event: Load Dll ("; break;
    case pf::DebugEventKind::DllUnloaded: header = "Debug Event: Unload Dll ("; break;
    case pf::DebugEventKind::DebugString: header = "Debug Event: Output Debug String ("; break;
    // Unknown kinds leave before anything is logged, so a block that was opened also gets its
    // closing brace.
    default: return;
  }
  log.Event(header);
  Lines({"{", "  Process Id = " + Hex(e.process_id), "  Thread Id = " + Hex(e.thread_id)});
  switch (e.kind) {
    case pf::DebugEventKind::Exception:
      // First chance means that the debugger sees the exception before the player's own handlers,
      // which may still deal with it.
      if (e.first_chance) log.Line("  First Chance");
      LogRecord(e.process_id, e.exception, 2, 0);
      break;
    case pf::DebugEventKind::ThreadCreated:
      Lines({"  Thread Handle = " + Hex(e.thread_handle), "  Start Address = " + Hex(e.start_address),
             "  Local Base = " + Hex(e.local_base)});
      break;
    case pf::DebugEventKind::ProcessCreated:
      Lines({"  Image File Handle = " + Hex(e.file_handle), "  Process Handle = " + Hex(e.process_handle),
             "  Thread Handle = " + Hex(e.thread_handle), "  Base Of Image = " + Hex(e.base),
             "  Debug Info File Offset = " + std::to_string(e.debug_info_offset),
             "  Debug Info Size = " + std::to_string(e.debug_info_size), "  Start Address = " + Hex(e.start_address),
             "  Local Base = " + Hex(e.local_base), "  Image Name = \"\""});
      break;
    case pf::DebugEventKind::ThreadExited:
    case pf::DebugEventKind::ProcessExited: log.Line("  Exit Code = " + Hex(e.exit_code)); break;
    case pf::DebugEventKind::DllLoaded:
      Lines({"  Image File Handle = " + Hex(e.file_handle), "  Base Of Dll = " + Hex(e.base),
             "  Debug Info File Offset = " + std::to_string(e.debug_info_offset),
             "  Debug Info Size = " + std::to_string(e.debug_info_size), "  Image Name = \"\""});
      break;
    case pf::DebugEventKind::DllUnloaded: log.Line("  Base Of Dll = " + Hex(e.base)); break;
    case pf::DebugEventKind::DebugString: log.Line("  Debug String = \"\""); break;
    default: break;
  }
  log.Line("}");
}

}  // namespace

// Looks the Windows exception code up in a short table: 0xC0000005 gives "Type = Access
// Violation". A code that is not listed, such as 0xE06D7363 of a Visual C++ throw, gives "Type =
// Unknown".
std::string ExceptionTypeText(uint32_t code) {
  struct Name {
    uint32_t code;
    const char* text;
  };
  static const Name kNames[] = {
      {0x80000002, "Datatype Misalignment"},  {0x80000003, "Breakpoint"},
      {0x80000004, "Single Step"},            {0xC0000005, "Access Violation"},
      {0xC0000006, "In Page Error"},          {0xC000001D, "Illegal Instruction"},
      {0xC0000025, "Noncontinuable Exception"}, {0xC0000026, "Invalid Disposition"},
      {0xC000008C, "Array Bounds Exceeded"},  {0xC000008D, "Float Denormal Operand"},
      {0xC000008E, "Float Divide By Zero"},   {0xC000008F, "Float Inexact Result"},
      {0xC0000090, "Float Invalid Operation"}, {0xC0000091, "Float Overflow"},
      {0xC0000092, "Float Stack Check"},      {0xC0000093, "Float Underflow"},
      {0xC0000094, "Integer Divide By Zero"}, {0xC0000095, "Integer Overflow"},
      {0xC0000096, "Private Instruction"},    {0xC00000FD, "Stack Overflow"},
  };
  for (const Name& n : kNames) {
    if (n.code == code) return std::string("Type = ") + n.text;
  }
  return "Type = Unknown";
}

void LogExceptionRecord(uint32_t process_id, const pf::ExceptionInfo& record, int indent) {
  // Starts at depth 0, so the full chain limit applies whatever indent the caller chose.
  LogRecord(process_id, record, indent, 0);
}

void PumpDebugEvents() {
  SupervisorState& s = State();
  pf::DebugEvent event;
  // Only the first wait is 100 ms long. The later ones in the loop take 1 ms, enough to collect
  // what is already pending.
  if (!System().WaitDebugEvent(event, 100)) return;
  for (int count = 1;; ++count) {
    LogEvent(event);
    if (event.kind == pf::DebugEventKind::ProcessCreated || event.kind == pf::DebugEventKind::DllLoaded) {
      // These two events hand the debugger an open file handle that it must close itself;
      // otherwise each loaded DLL would leave one behind.
      System().CloseDebugFileHandle(event.file_handle);
    }
    // Comes before both returns below, so that no event taken from the queue is left unanswered
    // with the player halted. The exit event needs it too.
    System().ContinueDebugEvent(event);
    if (event.kind == pf::DebugEventKind::ProcessExited) {
      s.debugger_attached = false;
      return;
    }
    if (count >= kEventsPerCall) return;
    // A fresh event, so that no fields of the previous one show up in the next block.
    event = pf::DebugEvent();
    if (!System().WaitDebugEvent(event, 1)) return;
  }
}

}  // namespace pv5bg
