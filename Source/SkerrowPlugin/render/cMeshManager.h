#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vision/VSmartPtr.h"

class VDynamicMesh;
class cEntityHandle;

// The model cache: every model the game asked for, loaded once and kept by path (a missing
// one is kept as none, so it is not looked for again). One static instance.
class cMeshManager
{
public:
    static cMeshManager& Get();
    static void Step();

    // The model of that path, loaded now when the cache does not hold it; null when missing.
    VDynamicMesh* LoadMesh(const char* path);
    // True, with the mesh, when the cache holds the model.
    [[nodiscard]] bool FindMesh(const char* path, VDynamicMesh*& mesh) const;
    // Queues the model on the background loader once per model; it enters the cache when
    // it has been opened. The requester's handle orders nothing yet: it names who asked.
    void PreloadModelResources(const char* path, const cEntityHandle& requester);
    // Forgets every model and request (level change).
    void Clear();

    static constexpr int PRELOAD_KIND = 10;

private:
    struct cCachedMesh
    {
        std::string key;
        VSmartPtr<VDynamicMesh> mesh;
    };
    const cCachedMesh* Find(const std::string& key) const;

    std::vector<cCachedMesh> mMeshes;
    std::vector<std::string> mRequested;
};
