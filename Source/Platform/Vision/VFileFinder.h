#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One entry of a listed game directory.
struct VFileFindEntry
{
    std::string mName;
    bool mIsDirectory = false;
};

// Lists game directories and reads file times through the engine's own disk manager.
namespace VFileFinder
{
// The entries of the game directory ("data\effect\") whose names match the pattern ("*.*" for
// every entry, "*.xml": '*' any run of characters, case ignored), sorted by name. False when the directory
// cannot be found.
[[nodiscard]] bool List(const char* directory, const char* pattern, std::vector<VFileFindEntry>& out);
// The last-write time of an existing game file in nanoseconds; false when it cannot be read.
[[nodiscard]] bool GetFileLastWriteTime(const char* path, int64_t& outTime);
}
