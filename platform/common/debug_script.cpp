/*
 * Holds a queue of debug events and a map of exception records keyed by address. Taking an event
 * pops the oldest and notes whether the script supplied one. Records are copied out and stay in
 * place for repeated lookups.
 */
#include "debug_script.h"

#include <deque>

namespace pf {
namespace {
std::deque<DebugEvent> g_events;
std::map<uint64_t, ExceptionInfo> g_records;
bool g_last_scripted = false;
}  // namespace

namespace detail {

bool TakeScriptedDebugEvent(DebugEvent& out) {
  g_last_scripted = !g_events.empty();
  if (!g_last_scripted) return false;
  out = g_events.front();
  g_events.pop_front();
  return true;
}

bool FindScriptedExceptionRecord(uint64_t address, ExceptionInfo& out) {
  auto found = g_records.find(address);
  if (found == g_records.end()) return false;
  out = found->second;
  return true;
}

bool LastEventWasScripted() { return g_last_scripted; }

}  // namespace detail

void QueueScriptedDebugEvent(const DebugEvent& event) { g_events.push_back(event); }
void SetScriptedExceptionRecord(uint64_t address, const ExceptionInfo& record) { g_records[address] = record; }
// g_last_scripted keeps its value, so an event taken before the clear still counts as scripted.
void ClearDebugScript() {
  g_events.clear();
  g_records.clear();
}

}  // namespace pf
