/*
 * Holds the one state object; a reset overwrites it in place, so references from State() stay
 * valid.
 */
#include "supervisor/supervisor_state.h"

namespace pv5bg {
namespace {
SupervisorState g_state;
}  // namespace

SupervisorState& State() { return g_state; }

void ResetState() {
  g_state.log.Close();
  g_state = SupervisorState();
}

}  // namespace pv5bg
