/*
 * Attaches to a process and passes its Win32 debug events on as DebugEvent values, with addresses
 * and handles widened to 64-bit integers. After DebugAttach the caller alternates WaitDebugEvent
 * and ContinueDebugEvent, and the debuggee stays stopped between the two; DebugDetach ends the
 * session. Win32 ties waiting and continuing to the thread that attached. Scripted events are
 * handed out before real ones and are continued without a system call.
 */
#include "platform/debugger.h"

#include <windows.h>

#include "../common/debug_script.h"

namespace pf {
namespace {

uint64_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
uint64_t HandleValue(HANDLE h) { return reinterpret_cast<uintptr_t>(h); }

// Serves both live events and records read from the debuggee's memory. The chained record is kept
// as an address in the debuggee, so it can't be followed here; ReadDebuggeeExceptionRecord fetches
// it.
void CopyRecord(const EXCEPTION_RECORD& record, ExceptionInfo& out) {
  out.code = record.ExceptionCode;
  out.flags = record.ExceptionFlags;
  out.address = Address(record.ExceptionAddress);
  out.chained_record = Address(record.ExceptionRecord);
  // Capped at the size of the ExceptionInformation array, since a record read from another process
  // can hold any count and the copy below would run past the end.
  const DWORD count = record.NumberParameters < EXCEPTION_MAXIMUM_PARAMETERS ? record.NumberParameters
                                                                               : EXCEPTION_MAXIMUM_PARAMETERS;
  out.parameters.assign(record.ExceptionInformation, record.ExceptionInformation + count);
}

void Convert(const DEBUG_EVENT& in, DebugEvent& out) {
  // Clears what an earlier event left, so fields that the current kind doesn't fill hold their
  // defaults.
  out = DebugEvent();
  out.process_id = in.dwProcessId;
  out.thread_id = in.dwThreadId;
  switch (in.dwDebugEventCode) {
    case EXCEPTION_DEBUG_EVENT:
      out.kind = DebugEventKind::Exception;
      out.first_chance = in.u.Exception.dwFirstChance != 0;
      CopyRecord(in.u.Exception.ExceptionRecord, out.exception);
      break;
    case CREATE_THREAD_DEBUG_EVENT:
      out.kind = DebugEventKind::ThreadCreated;
      out.thread_handle = HandleValue(in.u.CreateThread.hThread);
      out.start_address = Address(reinterpret_cast<const void*>(in.u.CreateThread.lpStartAddress));
      out.local_base = Address(in.u.CreateThread.lpThreadLocalBase);
      break;
    case CREATE_PROCESS_DEBUG_EVENT:
      // The debugger has to close this file handle itself, for which there is
      // CloseDebugFileHandle. The system closes the process and thread handles after the exit
      // event is continued.
      out.kind = DebugEventKind::ProcessCreated;
      out.file_handle = HandleValue(in.u.CreateProcessInfo.hFile);
      out.process_handle = HandleValue(in.u.CreateProcessInfo.hProcess);
      out.thread_handle = HandleValue(in.u.CreateProcessInfo.hThread);
      out.base = Address(in.u.CreateProcessInfo.lpBaseOfImage);
      out.debug_info_offset = in.u.CreateProcessInfo.dwDebugInfoFileOffset;
      out.debug_info_size = in.u.CreateProcessInfo.nDebugInfoSize;
      out.start_address = Address(reinterpret_cast<const void*>(in.u.CreateProcessInfo.lpStartAddress));
      out.local_base = Address(in.u.CreateProcessInfo.lpThreadLocalBase);
      break;
    case EXIT_THREAD_DEBUG_EVENT:
      out.kind = DebugEventKind::ThreadExited;
      out.exit_code = in.u.ExitThread.dwExitCode;
      break;
    case EXIT_PROCESS_DEBUG_EVENT:
      out.kind = DebugEventKind::ProcessExited;
      out.exit_code = in.u.ExitProcess.dwExitCode;
      break;
    case LOAD_DLL_DEBUG_EVENT:
      out.kind = DebugEventKind::DllLoaded;
      out.file_handle = HandleValue(in.u.LoadDll.hFile);
      out.base = Address(in.u.LoadDll.lpBaseOfDll);
      out.debug_info_offset = in.u.LoadDll.dwDebugInfoFileOffset;
      out.debug_info_size = in.u.LoadDll.nDebugInfoSize;
      break;
    case UNLOAD_DLL_DEBUG_EVENT:
      out.kind = DebugEventKind::DllUnloaded;
      out.base = Address(in.u.UnloadDll.lpBaseOfDll);
      break;
    // Only the kind is passed on; the text stays in the debuggee.
    case OUTPUT_DEBUG_STRING_EVENT:
      out.kind = DebugEventKind::DebugString;
      break;
    default:
      out.kind = DebugEventKind::Other;
      break;
  }
}

}  // namespace

bool DebugAttach(uint32_t process_id) {
  if (!DebugActiveProcess(process_id)) return false;
  // By default Windows ends the debuggee when the debugging thread exits, and this turns that off.
  // It needs an existing debug connection, so it comes after the attach.
  DebugSetProcessKillOnExit(FALSE);
  return true;
}

bool DebugDetach(uint32_t process_id) { return DebugActiveProcessStop(process_id) != 0; }

bool WaitDebugEvent(DebugEvent& out, uint32_t ms) {
  if (detail::TakeScriptedDebugEvent(out)) return true;
  DEBUG_EVENT event{};
  // A timeout and an error both return false and leave out as it was.
  if (!WaitForDebugEvent(&event, ms)) return false;
  Convert(event, out);
  return true;
}

bool ContinueDebugEvent(const DebugEvent& event) {
  // A scripted event has no stopped thread behind it, so there is nothing to resume.
  if (detail::LastEventWasScripted()) return true;
  // Exceptions go back as not handled so that the debuggee's own handlers see them; DBG_CONTINUE
  // would swallow them.
  const DWORD status = event.kind == DebugEventKind::Exception ? DBG_EXCEPTION_NOT_HANDLED : DBG_CONTINUE;
  return ::ContinueDebugEvent(event.process_id, event.thread_id, status) != 0;
}

// Fetches one link of an exception chain. Scripted records are tried first, and address 0 marks
// the end of the chain.
bool ReadDebuggeeExceptionRecord(uint32_t process_id, uint64_t address, ExceptionInfo& out) {
  if (detail::FindScriptedExceptionRecord(address, out)) return true;
  if (!address) return false;
  HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, process_id);
  if (!process) return false;
  EXCEPTION_RECORD record{};
  SIZE_T got = 0;
  const bool ok = ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), &record,
                                    sizeof record, &got) &&
                  got == sizeof record;
  CloseHandle(process);
  if (ok) CopyRecord(record, out);
  return ok;
}

void CloseDebugFileHandle(uint64_t handle) {
  if (handle) CloseHandle(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)));
}

}  // namespace pf
