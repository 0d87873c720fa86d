#include "console.h"

namespace console {

void AddHiLowFamily(std::vector<Handler>&, Console&) {}

}  // namespace console
