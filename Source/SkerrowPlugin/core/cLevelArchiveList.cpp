#include "core/cLevelArchiveList.h"

#include "core/cCustomFileSystem.h"
#include "core/cStringKey64.h"
#include "core/cZipArchive.h"
#include "core/cZipIndexRecord.h"

#include "System/cReadableFile.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VPrintablePath.h"
#include "Vision/VSmartPtr.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{
struct cLevelRow
{
    const char* sceneFile;
    const char* archive;
};

// Row 0 is a placeholder that no scene matches.
constexpr cLevelRow LEVELS[cLevelArchiveList::LEVEL_COUNT + 1] = {
    {"unknown", ""},
    {"data\\level\\afg1\\afg1.vscene", "archives\\afg1"},
    {"data\\level\\afg2\\afg2.vscene", "archives\\afg2"},
    {"data\\level\\afg3\\afg3.vscene", "archives\\afg3"},
    {"data\\level\\afg4\\afg4.vscene", "archives\\afg4"},
    {"data\\level\\col1\\col1.vscene", "archives\\col1"},
    {"data\\level\\col2\\col2.vscene", "archives\\col2"},
    {"data\\level\\col4\\col4.vscene", "archives\\col4"},
    {"data\\level\\som1\\som1.vscene", "archives\\som1"},
    {"data\\level\\som2\\som2.vscene", "archives\\som2"},
    {"data\\level\\som3\\som3.vscene", "archives\\som3"},
    {"data\\level\\ira1\\ira1.vscene", "archives\\ira1"},
    {"data\\level\\ira2\\ira2.vscene", "archives\\ira2"},
    {"data\\level\\ira3\\ira3.vscene", "archives\\ira3"},
    {"data\\level\\outpost\\outpost.vscene", "archives\\outpost"},
};

cLevelArchiveList gList;
cLevelArchiveList* gInstance = &gList;
}

cLevelArchiveList* cLevelArchiveList::Instance()
{
    return gInstance;
}

void cLevelArchiveList::DestroyInstance()
{
    gList.mCount = 0;
    gInstance = nullptr;
}

void cLevelArchiveList::CreateInstance()
{
    gList.mCount = 0;
    gInstance = &gList;
}

int cLevelArchiveList::FindLevel(const char* sceneFileName)
{
    if (!sceneFileName)
        return 0;
    for (int level = 1; level <= LEVEL_COUNT; ++level)
        if (std::strcmp(LEVELS[level].sceneFile, sceneFileName) == 0)
            return level;
    return 0;
}

const char* cLevelArchiveList::GetSceneFile(int level)
{
    return level >= 1 && level <= LEVEL_COUNT ? LEVELS[level].sceneFile : LEVELS[0].sceneFile;
}

const char* cLevelArchiveList::GetArchiveName(int level)
{
    return level >= 1 && level <= LEVEL_COUNT ? LEVELS[level].archive : LEVELS[0].archive;
}

namespace
{
// Whether an archive's index lists the key with a record its data holds, read quietly: the game
// names a broken archive itself when it mounts it. An archive that is there but cannot say, or
// whose record of the key its data does not hold, sets `outUnusable` naming its file: the level
// it would hold is not missing but damaged.
bool ArchiveHolds(const std::string& base, const cStringKey64& key, std::string& outUnusable)
{
    const std::string indexPath = base + ".index";
    cReadableFile index;
    if (!index.Open(indexPath.c_str()))
    {
        if (!index.IsMissing())
            outUnusable = index.GetError();
        return false;
    }
    const uint64_t indexBytes = index.GetSize();
    if (indexBytes % cZipIndexRecord::BYTES != 0 ||
        indexBytes / cZipIndexRecord::BYTES > cZipArchive::MAX_INDEX_RECORDS)
    {
        outUnusable = VPrintablePath(indexPath) + ": not an archive's index of whole records";
        return false;
    }
    uint8_t chunk[256 * cZipIndexRecord::BYTES];
    for (uint64_t at = 0; at < indexBytes;)
    {
        const uint64_t want = std::min<uint64_t>(indexBytes - at, sizeof(chunk));
        uint64_t got = 0;
        if (!index.ReadAt(at, chunk, want, got) || got != want)
        {
            outUnusable = VPrintablePath(indexPath) + ": could not be read whole";
            return false;
        }
        for (uint64_t offset = 0; offset < got; offset += cZipIndexRecord::BYTES)
        {
            const cZipIndexRecord record = cZipIndexRecord::Read(chunk + offset);
            if (!(record.key == key))
                continue;
            const std::string dataPath = base + ".data";
            cReadableFile data;
            if (!data.Open(dataPath.c_str()))
            {
                outUnusable = data.IsMissing() ? VPrintablePath(dataPath) + ": missing beside its index"
                                               : data.GetError();
                return false;
            }
            if (record.IsPlausible(data.GetSize()))
                return true;
            outUnusable = VPrintablePath(dataPath) + ": its " + std::to_string(data.GetSize()) +
                          " bytes do not hold the scene's record (offset " + std::to_string(record.offset) + ", " +
                          std::to_string(record.compressedSize) + " bytes packed)";
            return false;
        }
        at += got;
    }
    return false;
}
}

bool cLevelArchiveList::IsSceneShipped(const char* gameFolder, const char* sceneFileName, std::string* outUnusable)
{
    if (!gameFolder || !sceneFileName || sceneFileName[0] == '\0')
        return false;
    // The archives the program mounts at start, then the level's own, as the game mounts them.
    const char* archives[] = {"archives\\system", "archives\\models", GetArchiveName(FindLevel(sceneFileName))};
    const cStringKey64 key = MakePathKey(sceneFileName);
    std::string damaged;
    for (const char* archive : archives)
    {
        if (archive[0] == '\0')
            continue;
        std::string base = std::string(gameFolder) + "/" + archive;
        for (char& c : base)
            c = c == '\\' ? '/' : c;
        std::string unusable;
        if (ArchiveHolds(base, key, unusable))
            return true;
        if (damaged.empty())
            damaged = unusable;
    }
    // On disk, found as the game's file manager finds it (letter case aside).
    VSmartPtr<VDiskFileStreamManager> disk(new VDiskFileStreamManager);
    std::string path;
    struct stat info;
    if (disk->AddDataDirectory(gameFolder) && disk->ResolveForReading(sceneFileName, path))
    {
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return true;
        // A folder or a pipe in the scene's place is no level missing: the player is told what stands there.
        cReadableFile probe;
        if (!probe.Open(path.c_str()) && !probe.IsMissing())
            damaged = probe.GetError();
    }
    // Nowhere to be found, but an archive that might hold it is damaged: that is what the player hears.
    if (outUnusable)
        *outUnusable = damaged;
    return false;
}

bool cLevelArchiveList::Mount(int level)
{
    cCustomFileSystem* fileSystem = cCustomFileSystem::Instance();
    if (level < 1 || level > LEVEL_COUNT || !fileSystem || mCount == MAX_ARCHIVES)
        return false;
    if (!fileSystem->AddZipFile(LEVELS[level].archive, false, true, ""))
        return false;
    std::strncpy(mNames[mCount], LEVELS[level].archive, NAME_CHARS - 1);
    mNames[mCount][NAME_CHARS - 1] = '\0';
    ++mCount;
    return true;
}

void cLevelArchiveList::UnmountAll()
{
    if (cCustomFileSystem* fileSystem = cCustomFileSystem::Instance())
        for (int i = 0; i < mCount; ++i)
            fileSystem->RemoveZipFile(mNames[i]);
    mCount = 0;
}
