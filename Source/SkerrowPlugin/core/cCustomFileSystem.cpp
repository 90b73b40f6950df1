/*
 * Serves file opens from a table of already inflated entries, then from the mounted archives in
 * slot order, then from plain files. A path is turned into one key, and that key is used for the
 * table and for the archives alike. The slot array is guarded by the cache's own lock, so an open
 * holds off mounts and unmounts while it walks the slots. Install has to run before Instance gives
 * a manager to mount archives on.
 */
#include "core/cCustomFileSystem.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"
#include "core/cStringKey64.h"
#include "core/cWin32FileSystem.h"
#include "core/cZipArchive.h"
#include "core/cZipCache.h"
#include "core/cZipInStream.h"
#include "Vision/VPrintableText.h"

#include <mutex>

namespace
{
cCustomFileSystem* gInstance = nullptr;
}

cCustomFileSystem::cCustomFileSystem()
    : mCache(new cZipCache)
{
    mCache->AddRef();
}

cCustomFileSystem::~cCustomFileSystem()
{
    mCache->Clear();
    {
        std::lock_guard<std::recursive_mutex> guard(mCache->GetLock());
        for (uint32_t slot = 0; slot < mArchiveCount; ++slot)
        {
            mArchives[slot]->Release();
            mArchives[slot] = nullptr;
        }
        mArchiveCount = 0;
    }
    // The block above has ended, so the guard has let go of the mutex inside the cache before this
    // reference, perhaps the last one, is dropped.
    mCache->Release();
}

void cCustomFileSystem::Install()
{
    if (Vision::IsInEditor() || gInstance)
        return;
    // Construction records the engine's current manager through the base class, so it must come
    // before SetManager; the other way round the previous manager would not be the engine's.
    gInstance = new cCustomFileSystem;
    gInstance->AddRef();
    VisFile_cl::Get().SetManager(gInstance);
}

cCustomFileSystem* cCustomFileSystem::Instance()
{
    return gInstance;
}

void cCustomFileSystem::Uninstall()
{
    if (Vision::IsInEditor())
        return;
    cCustomFileSystem* instance = gInstance;
    // Cleared before the release, so Instance already gives null if the release runs the
    // destructor.
    gInstance = nullptr;
    if (instance)
        instance->Release();
}

bool cCustomFileSystem::AddZipFile(const char* name, bool loadIntoMemory, bool prepend, const char* extensionFilter)
{
    if (!name)
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(mCache->GetLock());
        // A duplicate name counts as success and keeps its slot, even when `prepend` asks for the
        // front.
        for (uint32_t slot = 0; slot < mArchiveCount; ++slot)
            if (mArchives[slot]->GetName() == name)
                return true;
        if (mArchiveCount == MAX_ARCHIVES)
        {
            VisError_cl::Get().Warning("Archive %s not mounted: all %u archive slots are taken",
                                       VPrintableText(name).c_str(), MAX_ARCHIVES);
            return false;
        }
    }
    // The files are read before the lock is taken, so the loader's opens do not wait on the disk.
    cZipArchive* archive = new cZipArchive(name, loadIntoMemory, extensionFilter, mCache);
    archive->AddRef();

    std::lock_guard<std::recursive_mutex> guard(mCache->GetLock());
    if (prepend)
    {
        // Moves from the top down so no pointer is overwritten before it is copied: with two
        // archives, slot 1 goes to slot 2, then slot 0 to slot 1, which frees slot 0.
        for (uint32_t slot = mArchiveCount; slot > 0; --slot)
            mArchives[slot] = mArchives[slot - 1];
        mArchives[0] = archive;
    }
    else
    {
        mArchives[mArchiveCount] = archive;
    }
    ++mArchiveCount;
    return true;
}

void cCustomFileSystem::RemoveZipFile(const char* name)
{
    if (!name)
        return;
    cZipArchive* removed = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(mCache->GetLock());
        for (uint32_t slot = 0; slot < mArchiveCount && !removed; ++slot)
        {
            if (!(mArchives[slot]->GetName() == name))
                continue;
            removed = mArchives[slot];
            // Closes the gap and keeps the search order: removing slot 0 of three moves 1 to 0 and
            // 2 to 1, then slot 2 is nulled and the count becomes 2.
            for (uint32_t later = slot + 1; later < mArchiveCount; ++later)
                mArchives[later - 1] = mArchives[later];
            mArchives[--mArchiveCount] = nullptr;
        }
        if (removed)
            mCache->DropArchive(removed);
    }
    if (removed)
        removed->Release();
}

IVFileStreamManager* cCustomFileSystem::GetFallback() const
{
    if (cWin32FileSystem* plainFiles = cWin32FileSystem::Instance())
        return plainFiles;
    return GetPreviousManager();
}

IVFileInStream* cCustomFileSystem::OpenFromArchives(const char* name, int flags, bool streamingAllowed)
{
    if (!name)
        return nullptr;
    const cStringKey64 key = MakePathKey(name);
    std::lock_guard<std::recursive_mutex> guard(mCache->GetLock());
    const uint8_t* shared = nullptr;
    uint32_t size = 0;
    if (mCache->FindDecompressed(key, shared, size))
    {
        // Lookup and construction share one hold of the lock, so RemoveZipFile cannot drop the
        // entry's bytes between them.
        IVFileInStream* stream = new cZipInStream(mCache, name, shared, size, key);
        stream->AddRef();
        return stream;
    }
    for (uint32_t slot = 0; slot < mArchiveCount; ++slot)
        if (IVFileInStream* stream = mArchives[slot]->Open(key, name, streamingAllowed))
            return stream;
    return GetFallback()->Open(name, flags);
}

IVFileInStream* cCustomFileSystem::InternalOpen(const char* name, int flags)
{
    return OpenFromArchives(name, flags, true);
}

IVFileInStream* cCustomFileSystem::OpenForLoader(const char* name)
{
    return OpenFromArchives(name, 0, false);
}

IVFileOutStream* cCustomFileSystem::Create(const char* path, int flags)
{
    // Writing goes to the replaced manager directly, not through GetFallback, and never into an
    // archive.
    return GetPreviousManager()->Create(path, flags);
}

bool cCustomFileSystem::Exists(const char* path)
{
    if (!path)
        return false;
    const cStringKey64 key = MakePathKey(path);
    // An archive whose filter refuses the extension is passed over, but a later archive or the
    // disk can still answer for the path.
    for (uint32_t slot = 0; slot < mArchiveCount; ++slot)
        if (mArchives[slot]->AcceptsExtension(path) && mArchives[slot]->HasEntry(key))
            return true;
    return GetFallback()->Exists(path);
}
