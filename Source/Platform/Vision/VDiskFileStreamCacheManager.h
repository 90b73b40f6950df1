#pragma once

// The disk manager's read cache. Reads go to the file, which the kernel's page cache
// already serves, so the engine only keeps the size it was given.
class VDiskFileStreamCacheManager
{
public:
    static constexpr int DEFAULT_READ_CACHE_SIZE = 0x40000;

    static void SetReadCacheSize(int bytes);   // negative sizes count as 0
    static int GetReadCacheSize();
};
