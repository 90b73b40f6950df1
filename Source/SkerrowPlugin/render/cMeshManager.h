#pragma once
#include <map>
#include <memory>
#include <vector>

#include "Vision/VCallback.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "core/cStringKey64.h"
#include "entities/cEntityHandle.h"

class VDynamicMesh;
class VResourceSnapshot;
class iZipLoadHost;
struct ZipLoadRequest;

// A model whose resources stream in before it is loaded, and who wants it.
class cMeshPreloadRecord
{
public:
    cMeshPreloadRecord();
    ~cMeshPreloadRecord();

    // Minus the main camera's distance to the nearest requester still alive; -1e6 for none.
    void UpdatePriority();

    std::vector<cEntityHandle> mRequesters;
    std::unique_ptr<VResourceSnapshot> mSnapshot;   // null until the resource list has been read
    VString mModelName;
    float mPriority = 0.0f;
    cStringKey64 mKey;                                // of the resource list's path
};

// The model cache: every model the game asked for, loaded once and kept by path (a missing
// one is kept as none, so it is not looked for again), and the streaming of models' resource
// lists ("<model>_data\resources.vres") before the model loads, nearest requesters first.
// One static instance.
class cMeshManager : public IVisCallbackHandler_cl
{
public:
    static constexpr int PRELOAD_KIND = 10;
    static constexpr int RESOURCE_LIST_CHARS = 256;   // the list's name buffer, terminator included
    static constexpr float NO_REQUESTER_PRIORITY = -1000000.0f;
    static constexpr float STEP_SECONDS = 0.05f;
    // Above this smoothed frame time the work waits while the player is watching.
    static constexpr float SLOW_FRAME_SECONDS = 1.0f / 17.0f;
    static constexpr int SORT_PASSES = 15;
    static constexpr int SORT_PASSES_CUTSCENE = 20;
    static constexpr int FINISHED_PER_STEP = 2;
    static constexpr int FINISHED_PER_STEP_CUTSCENE = 3;

    static cMeshManager& Get();
    // The game manager's per-step call.
    static void Step();

    cMeshManager();
    ~cMeshManager() override;

    // The model of that path, loaded now when the cache does not hold it; null when missing.
    VDynamicMesh* LoadMesh(const char* path);
    // True, with the mesh (null for a missing file), when the cache holds the path.
    [[nodiscard]] bool FindMesh(const char* path, VDynamicMesh*& mesh) const;
    [[nodiscard]] bool FindMesh(const char* path) const;
    // Queues the model's resource list once per model; an empty handle requests for nobody.
    void PreloadModelResources(const char* path, const cEntityHandle& requester);
    // Once per fixed step: sorts, then advances the nearest loading records.
    void Update();
    // Forgets every model and request (scene teardown).
    void Reset();
    // At level start: the engine's resource managers' unload and purge timing.
    static void SetResourceUnloadIntervals();
    // Resource events: a changed file is looked up again at its next load.
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
    // The background loader's delivery of a resource list.
    static void OnResourceFileLoaded(ZipLoadRequest* request);

    // Who says whether the player is watching (the game manager's loading host); null: never.
    void SetHost(iZipLoadHost* host) { mHost = host; }
    // Seconds from a steady clock; null restores the engine's (the wall clock in real time).
    void SetClock(double (*nowSeconds)()) { mNowSeconds = nowSeconds; }

    int GetPreloadCount() const { return static_cast<int>(mPreloads.size()); }
    int GetActiveCount() const { return static_cast<int>(mActive.size()); }
    const cMeshPreloadRecord* GetActive(int index) const;
    float GetSmoothedFrameSeconds() const { return mSmoothedSeconds; }

private:
    void OnListLoaded(ZipLoadRequest& request);
    void Finish(cMeshPreloadRecord& record);

    std::map<cStringKey64, VSmartPtr<VDynamicMesh>> mMeshes;
    std::map<cStringKey64, std::unique_ptr<cMeshPreloadRecord>> mPreloads;
    std::vector<cMeshPreloadRecord*> mActive;

    iZipLoadHost* mHost = nullptr;
    double (*mNowSeconds)() = nullptr;
    double mLastSeconds = 0.0;
    bool mHasLastTime = false;
    float mSmoothedSeconds = 0.0f;
};
