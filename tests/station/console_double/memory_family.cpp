#include "console.h"

namespace console {

void AddMemoryFamily(std::vector<Handler>&, Console&) {}

}  // namespace console
