#pragma once

#include <mutex>
#include <string>

#include "Vision/IVFileStreamManager.h"

// The engine's own file manager: game paths on the local disk. Backslashes
// become slashes and every name matches case-insensitively, so game data written
// on a case-blind file system opens unchanged. Reads go to the file as they are
// asked for, never through a mapping that a file cut on disk would turn into a fault;
// a replaced file is written beside the old one and swapped in only when complete.
class VDiskFileStreamManager : public IVFileStreamManager
{
public:
    IVFileInStream* Open(const char* path, int flags = 0) override;
    // Flag VFILE_CREATE_APPEND appends; otherwise the file is replaced on Close.
    IVFileOutStream* Create(const char* path, int flags = VFILE_CREATE_REPLACE) override;
    bool Exists(const char* path) override;

    bool AddDataDirectory(const char* path) override;
    void RemoveAllDataDirectories() override;
    bool SetDataDirectory(int index, const char* path) override;
    VString GetDataDirectory(int index) const override;
    int GetNumDataDirectories() const override;
    bool SetOutputDirectory(const char* path) override;
    VString GetOutputDirectory() const override;

    // The disk path a game path reads from: searched through the data directories
    // (the working directory when there are none). Absolute paths stay as they are.
    // False when no such file exists or the path climbs out of its directory.
    [[nodiscard]] bool ResolveForReading(const char* path, std::string& outDiskPath) const;
    // The disk path a game path is created at: under the output directory, else
    // the first data directory, else the working directory. Existing folders and
    // files are matched case-insensitively; the parent folder must exist.
    [[nodiscard]] bool ResolveForWriting(const char* path, std::string& outDiskPath) const;

private:
    mutable std::mutex mLock;                     // opens come from the loader's worker too
    std::string mDataDirectories[MAX_DATA_DIRECTORIES];
    int mDataDirectoryCount = 0;
    std::string mOutputDirectory;
};
