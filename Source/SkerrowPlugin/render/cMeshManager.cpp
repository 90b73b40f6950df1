#include "render/cMeshManager.h"

#include "core/cZipLoadTask.h"
#include "entities/cEntityHandle.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VRecorder.h"

#include <algorithm>

namespace
{
void OnModelOpened(ZipLoadRequest* request)
{
    if (request && request->stream)
        (void)cMeshManager::Get().LoadMesh(request->name.AsChar());
}
}

cMeshManager& cMeshManager::Get()
{
    static cMeshManager manager;
    return manager;
}

void cMeshManager::Step() { VRecorder::Record("MeshManager::Step"); }

const cMeshManager::cCachedMesh* cMeshManager::Find(const std::string& key) const
{
    for (const cCachedMesh& cached : mMeshes)
        if (cached.key == key)
            return &cached;
    return nullptr;
}

VDynamicMesh* cMeshManager::LoadMesh(const char* path)
{
    if (!path || !path[0])
        return nullptr;
    const std::string key = VModelTable::NormalisePath(path);
    if (const cCachedMesh* cached = Find(key))
        return cached->mesh.GetPtr();
    cCachedMesh& added = mMeshes.emplace_back();
    added.key = key;
    added.mesh = VModelTable::Global().LoadDynamicMesh(path);
    return added.mesh.GetPtr();
}

bool cMeshManager::FindMesh(const char* path, VDynamicMesh*& mesh) const
{
    if (!path || !path[0])
        return false;
    const cCachedMesh* cached = Find(VModelTable::NormalisePath(path));
    if (!cached)
        return false;
    mesh = cached->mesh.GetPtr();
    return true;
}

void cMeshManager::PreloadModelResources(const char* path, const cEntityHandle& requester)
{
    if (!path || !path[0])
        return;
    const std::string key = VModelTable::NormalisePath(path);
    if (Find(key) || std::find(mRequested.begin(), mRequested.end(), key) != mRequested.end())
        return;
    mRequested.push_back(key);
    cZipLoadTask::Instance().AddRequest(cZipLoadRequester{requester.GetIndex(), requester.GetSerial()}, path, 0,
                                        PRELOAD_KIND, nullptr, 0, &OnModelOpened);
}

void cMeshManager::Clear()
{
    mMeshes.clear();
    mRequested.clear();
}
