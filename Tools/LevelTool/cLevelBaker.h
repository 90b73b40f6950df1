#pragma once
#include <filesystem>
#include <string>
#include <vector>

// Runs the level editor's save-time work on one scene, headless: wire links rebuilt, tree
// generators planted, height maps generated; then writes the record of every entity whose
// scene description names one. The same scene and data give the same bytes.
class cLevelBaker
{
public:
    // `scene` is a scene file on disk inside a level folder (<level>/data/level/<name>/...);
    // `dataRoot` the game's data folder (holding data/settings.txt), empty to look for it
    // above the level folder.
    cLevelBaker(std::filesystem::path scene, std::filesystem::path dataRoot);

    // False with the reason in GetError (naming the file and the field) when the scene, a
    // record name or a write fails.
    [[nodiscard]] bool Bake();
    const std::string& GetError() const { return mError; }
    // The records written, as their paths on disk.
    const std::vector<std::filesystem::path>& GetWritten() const { return mWritten; }

private:
    struct cRecord
    {
        int mEntity = -1;
        std::string mKey;
        std::filesystem::path mTarget;    // the file on disk, every link and letter case resolved
    };
    bool FindFolders();
    bool ReadRecordNames();
    [[nodiscard]] bool ResolveRecord(const std::string& gamePath, std::filesystem::path& target,
                                     std::string& why) const;
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool WriteRecord(const cRecord& record);

    std::filesystem::path mScene;
    std::filesystem::path mDataRoot;
    std::filesystem::path mLevelRoot;     // holds data/level/<name>
    std::filesystem::path mLevelDir;      // data/level/<name> itself, as the disk spells it, no links
    std::string mSceneGamePath;           // data\level\<name>\<file>
    std::string mLevelFolder;             // data\level\<name>\ (lower case)
    std::vector<cRecord> mRecords;
    std::vector<std::filesystem::path> mWritten;
    std::string mError;
};
