// PV5Bg's entry: the Windows program entry on Windows, main elsewhere.
#include <string>

#include "supervisor/clock_source.h"
#include "supervisor/startup.h"

#ifdef _WIN32
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  pv5bg::RaiseTimerResolution();
  // The exit code is kept in a variable so that the timer resolution is restored before the
  // return.
  const int code = pv5bg::RunSupervisor(reinterpret_cast<uintptr_t>(instance), command_line ? command_line : "");
  pv5bg::RestoreTimerResolution();
  return code;
}
#else
int main(int argc, char** argv) {
  std::string command_line;
  // Arguments are joined by single blanks with none in front, so a lone /mc matches the exact
  // comparison in RunSupervisor.
  for (int i = 1; i < argc; ++i) command_line += (i > 1 ? " " : "") + std::string(argv[i]);
  pv5bg::RaiseTimerResolution();
  const int code = pv5bg::RunSupervisor(0, command_line);
  pv5bg::RestoreTimerResolution();
  return code;
}
#endif
