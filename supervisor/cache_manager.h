// Command files, "*.VideoIn" clean-up and the cache manager.
#pragma once

namespace pv5bg {

void ManageCache();
void LaunchCacheManager();
void CleanupVideoInFiles();
void ProcessInstantFile();

}  // namespace pv5bg
