/*
 * Answers time queries through one global pointer, which starts at the system clock and can be
 * exchanged by SetClockSource, and keeps track of the raised timer resolution.
 */
#include "supervisor/clock_source.h"

#include "platform/clock.h"
#include "platform/timer_resolution.h"

namespace pv5bg {
namespace {

class SystemClock final : public ClockSource {
 public:
  FileTime UtcNow() override { return static_cast<FileTime>(pf::GetUtcFileTime()); }
  FileTime LocalNow() override { return static_cast<FileTime>(pf::GetLocalFileTime()); }
  uint32_t TickCount() override { return static_cast<uint32_t>(pf::TickMs()); }
};

SystemClock g_system_clock;
ClockSource* g_clock = &g_system_clock;

}  // namespace

FileTime GetUtcNow() { return g_clock->UtcNow(); }
FileTime GetLocalNow() { return g_clock->LocalNow(); }
uint32_t GetTickCountMs() { return g_clock->TickCount(); }

void SetClockSource(ClockSource* source) { g_clock = source ? source : &g_system_clock; }

namespace {
bool g_timer_raised = false;
}

void RaiseTimerResolution() {
  // The system expects one end for each begin, so the flag turns a second raise into a no-op.
  if (!g_timer_raised) g_timer_raised = pf::BeginTimerPeriod(1);
}

void RestoreTimerResolution() {
  // When ending fails the flag stays set, and a later call tries again.
  if (g_timer_raised && pf::EndTimerPeriod(1)) g_timer_raised = false;
}

}  // namespace pv5bg
