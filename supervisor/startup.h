// The program's start-up order and main loop.
#pragma once
#include <cstdint>
#include <string>

namespace pv5bg {

// `command_line` is the text after the program's name and its blanks.
// Returns the program's exit code.
int RunSupervisor(uintptr_t program_instance, const std::string& command_line);

}  // namespace pv5bg
