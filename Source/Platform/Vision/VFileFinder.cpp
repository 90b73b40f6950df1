/*
 * Lists directories and reads file times on disk paths resolved by the engine's disk manager. Both
 * functions trim the game path, resolve it through the data directories and then ask the file
 * system directly. Without a disk manager both return false.
 */
#include "Vision/VFileFinder.h"

#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VisFile_cl.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>

namespace
{
bool MatchNoCase(const char* pattern, const char* name)
{
    if (*pattern == '\0')
        return *name == '\0';
    if (*pattern == '*')
    {
        // Tries '*' against ever longer runs, starting with none: for "*.xml" and "a.xml" it takes
        // "a", then ".xml" matches the rest. The empty tail is tried too, so a trailing '*'
        // matches.
        for (const char* rest = name;; ++rest)
        {
            if (MatchNoCase(pattern + 1, rest))
                return true;
            if (*rest == '\0')
                return false;
        }
    }
    if (*name == '\0')
        return false;
    return std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*name)) &&
           MatchNoCase(pattern + 1, name + 1);
}

std::string TrimSeparators(const char* path)
{
    std::string out = path ? path : "";
    std::replace(out.begin(), out.end(), '\\', '/');
    // "data\effect\" becomes "data/effect"; "/" becomes "", which the resolver refuses.
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return out;
}
}

namespace VFileFinder
{
bool List(const char* directory, const char* pattern, std::vector<VFileFindEntry>& out)
{
    out.clear();
    if (!pattern)
        return false;
    std::string disk;
    VDiskFileStreamManager* manager = VisFile_cl::Get().GetDiskManager();
    if (!manager || !manager->ResolveForReading(TrimSeparators(directory).c_str(), disk))
        return false;
    DIR* dir = opendir(disk.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir))
    {
        // "*.*" names every entry, with or without a dot, as the engine's finder does.
        if (std::string(pattern) != "*.*" && !MatchNoCase(pattern, entry->d_name))
            continue;
        struct stat info;
        const std::string full = disk + "/" + entry->d_name;
        // An entry that vanished since readdir, or a link without a target, is left out and the
        // listing goes on.
        if (stat(full.c_str(), &info) != 0)
            continue;
        out.push_back(VFileFindEntry{entry->d_name, S_ISDIR(info.st_mode)});
    }
    closedir(dir);
    // Byte order, so "B" comes before "a"; readdir promises no order.
    std::sort(out.begin(), out.end(), [](const VFileFindEntry& a, const VFileFindEntry& b) { return a.mName < b.mName; });
    return true;
}

bool GetFileLastWriteTime(const char* path, int64_t& outTime)
{
    std::string disk;
    VDiskFileStreamManager* manager = VisFile_cl::Get().GetDiskManager();
    if (!path || !manager || !manager->ResolveForReading(TrimSeparators(path).c_str(), disk))
        return false;
    struct stat info;
    if (stat(disk.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    // Widened before multiplying; 1,700,000,000 seconds give 1.7e18, within the signed 64-bit
    // limit of about 9.2e18.
    outTime = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}
}
