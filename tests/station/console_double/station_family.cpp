#include "console.h"

namespace console {

void AddStationFamily(std::vector<Handler>&, Console&) {}

}  // namespace console
