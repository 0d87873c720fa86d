#include "console.h"

namespace console {

void AddArchiveFamily(std::vector<Handler>&, Console&) {}

}  // namespace console
