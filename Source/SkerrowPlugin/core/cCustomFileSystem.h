#pragma once
#include "core/cForwardingFileManager.h"

#include <cstdint>

class cZipArchive;
class cZipCache;

// The game's file manager, installed over the engine's: every open looks in the table of
// already inflated entries, then in the mounted archives in their order, then on disk.
class cCustomFileSystem : public cForwardingFileManager
{
public:
    static constexpr uint32_t MAX_ARCHIVES = 16;

    // Outside the editor, and once: becomes the engine's file manager, keeping the one it replaces.
    static void Install();
    static cCustomFileSystem* Instance();
    // Drops the instance's reference; the engine keeps the manager until it lets it go.
    static void Uninstall();

    // Mounts base + ".index" / ".data" (paths relative to the working directory). A name
    // already mounted is left as it is. False only when all slots are taken.
    bool AddZipFile(const char* name, bool loadIntoMemory, bool prepend, const char* extensionFilter);
    // A name that is not mounted is ignored. Streamed entries still open keep reading.
    void RemoveZipFile(const char* name);

    IVFileInStream* Open(const char* path, int flags = 0) override { return InternalOpen(path, flags); }
    IVFileInStream* InternalOpen(const char* name, int flags);
    // The background loader's open: never streams an entry, so the stream is whole when handed over.
    IVFileInStream* OpenForLoader(const char* name);
    IVFileOutStream* Create(const char* path, int flags = VFILE_CREATE_REPLACE) override;
    // Answers from the archives' entry maps without opening anything.
    bool Exists(const char* path) override;

    uint32_t GetArchiveCount() const { return mArchiveCount; }
    const cZipArchive* GetArchive(uint32_t slot) const { return slot < mArchiveCount ? mArchives[slot] : nullptr; }
    cZipCache* GetCache() const { return mCache; }

    // Made by Install; public so that tests can run a manager of their own.
    cCustomFileSystem();
    ~cCustomFileSystem() override;

private:
    IVFileInStream* OpenFromArchives(const char* name, int flags, bool streamingAllowed);
    IVFileStreamManager* GetFallback() const;

    cZipArchive* mArchives[MAX_ARCHIVES] = {};   // one reference each; searched from slot 0
    uint32_t mArchiveCount = 0;
    cZipCache* mCache;                           // one reference
};
