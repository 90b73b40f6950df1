#pragma once
#include <cstdint>
#include <string>

// The archives mounted for levels, so that the next level's load can unmount them. One
// instance for the life of the plug-in; it mounts through the installed cCustomFileSystem.
class cLevelArchiveList
{
public:
    static constexpr int MAX_ARCHIVES = 16;
    static constexpr int NAME_CHARS = 32;   // including the terminating NUL
    static constexpr int LEVEL_COUNT = 14;  // rows 1..13: the campaign; 14: our outpost level

    static cLevelArchiveList* Instance();
    // Empties the list (without unmounting) and clears the instance; on plug-in unload.
    static void DestroyInstance();
    // The empty list back as the instance; on plug-in load, so a plug-in loaded again mounts.
    static void CreateInstance();

    // Row 1..LEVEL_COUNT whose scene file equals the name exactly (letter case counts), else 0.
    static int FindLevel(const char* sceneFileName);
    static const char* GetSceneFile(int level);      // "unknown" outside 1..LEVEL_COUNT
    static const char* GetArchiveName(int level);    // "" outside 1..LEVEL_COUNT
    // Whether a scene file (a game path, as the loader opens it) is there to load in the game's
    // folder: in the archive its level mounts, in the archives mounted at start, or on disk.
    // Asked before the engine starts, so it reads the folder itself. Where something other than
    // a file stands on disk in the scene's place, `outUnusable` (when given) says what, naming it.
    static bool IsSceneShipped(const char* gameFolder, const char* sceneFileName, std::string* outUnusable = nullptr);

    // Mounts the row's archive on disk, searched before the others, and remembers it.
    bool Mount(int level);
    void UnmountAll();

    int GetCount() const { return mCount; }
    const char* GetName(int index) const { return index >= 0 && index < mCount ? mNames[index] : ""; }

private:
    char mNames[MAX_ARCHIVES][NAME_CHARS] = {};
    int mCount = 0;
};
