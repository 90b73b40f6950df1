/*
 * Keeps one process-wide size, stored and read back atomically; setting it resizes no buffer here.
 */
#include "Vision/VDiskFileStreamCacheManager.h"

#include <atomic>

namespace
{
std::atomic<int> gReadCacheSize{VDiskFileStreamCacheManager::DEFAULT_READ_CACHE_SIZE};
}

void VDiskFileStreamCacheManager::SetReadCacheSize(int bytes)
{
    gReadCacheSize.store(bytes < 0 ? 0 : bytes);
}

int VDiskFileStreamCacheManager::GetReadCacheSize()
{
    return gReadCacheSize.load();
}
