#pragma once

#include <atomic>

#include "Vision/IVFileStreamManager.h"

class VDiskFileStreamManager;

// The engine's file object: every open and create of the engine and the game goes
// through its current manager. The game installs its archive file system here and
// keeps the manager it replaced as its fall-back.
class VisFile_cl
{
public:
    static VisFile_cl& Get();

    // Holds one reference to the current manager; null brings back the disk manager.
    // Main thread, while no other thread opens files.
    void SetManager(IVFileStreamManager* manager);
    IVFileStreamManager* GetManager() const;          // never null
    VDiskFileStreamManager* GetDiskManager() const;   // the engine's own, also when replaced

    [[nodiscard]] IVFileInStream* Open(const char* path, int flags = 0);
    [[nodiscard]] IVFileOutStream* Create(const char* path, int flags = VFILE_CREATE_REPLACE);
    [[nodiscard]] bool Exists(const char* path);

    bool AddDataDirectory(const char* path);
    void RemoveAllDataDirectories();
    bool SetOutputDirectory(const char* path);

private:
    VisFile_cl();
    VisFile_cl(const VisFile_cl&) = delete;
    VisFile_cl& operator=(const VisFile_cl&) = delete;

    VDiskFileStreamManager* mDiskManager;   // one reference, kept for the life of the process
    std::atomic<IVFileStreamManager*> mManager;   // one reference; read by the loader's worker too
};
