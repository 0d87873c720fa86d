#include "supervisor/cache_manager.h"

namespace pv5bg {

void ManageCache() {}
void LaunchCacheManager() {}
void CleanupVideoInFiles() {}
void ProcessInstantFile() {}

}  // namespace pv5bg
