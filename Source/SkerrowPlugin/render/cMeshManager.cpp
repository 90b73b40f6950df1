/*
 * Caches models by path and streams a model's resources in before the model itself is loaded. A
 * preload starts as a background request for the resource list; its delivery becomes a snapshot in
 * mActive, Update advances the snapshots at the end of that list, and Finish loads the model
 * through LoadMesh and drops the record. mPreloads owns the records while mActive merely points at
 * them, so a record has to leave mActive before it is erased from the map. Resource events remove
 * changed files from the cache.
 */
#include "render/cMeshManager.h"

#include "core/cZipLoadTask.h"
#include "core/iZipLoadHost.h"
#include "entities/cRefTargetEntity.h"

#include "Vision/IVTimer.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VRecorder.h"
#include "Vision/VResourceManager.h"
#include "Vision/VResourceSnapshot.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int SNAPSHOT_USAGE = 1;

VisionResourceCreator_cl gResourceCreator;

// The engine's managers and their unload and purge phases, an eighth of a second apart.
struct cUnloadTiming
{
    const char* mManager;
    float mUnloadPhase;
    float mPurgePhase;
};
// Unload and purge phases interleave, so no two entries share one: Textures unload at 0.25 and
// purge at 0.375, before MeshBuffer starts at 0.5.
constexpr cUnloadTiming UNLOAD_TIMINGS[] = {
    {"Static/Dynamic Meshes", 0.0f, 0.125f},
    {"Textures", 0.25f, 0.375f},
    {"MeshBuffer", 0.5f, 0.625f},
    {"Bitmaps", 0.75f, 0.875f},
};
}

cMeshPreloadRecord::cMeshPreloadRecord() = default;
// Defined here because the header only forward declares VResourceSnapshot, and unique_ptr needs
// the complete type to delete it.
cMeshPreloadRecord::~cMeshPreloadRecord() = default;

// Negating the distance makes nearer mean higher: live requesters 30 and 80 units away give -30.
void cMeshPreloadRecord::UpdatePriority()
{
    const VisVector_cl& camera = Vision::GetMainCameraPosition();
    bool found = false;
    float nearest = 0.0f;
    for (const cEntityHandle& handle : mRequesters)
    {
        const cRefTargetEntity* entity = handle.Get();
        if (!entity)
            continue;
        const float distance = (entity->GetPosition() - camera).GetLength();
        // The found flag lets the first live requester set the distance, since the starting value
        // of 0 would otherwise beat them all.
        if (!found || distance < nearest)
            nearest = distance;
        found = true;
    }
    mPriority = found ? -nearest : cMeshManager::NO_REQUESTER_PRIORITY;
}

cMeshManager& cMeshManager::Get()
{
    static cMeshManager manager;
    return manager;
}

void cMeshManager::Step()
{
    VRecorder::Record("MeshManager::Step");
    Get().Update();
}

cMeshManager::cMeshManager() { (void)VResourceManager::OnResourceEvent().RegisterCallback(this); }

// The callback goes first, so no resource event reaches the manager while its containers are being
// emptied.
cMeshManager::~cMeshManager()
{
    (void)VResourceManager::OnResourceEvent().DeregisterCallback(this);
    Reset();
}

// A cached null is returned like a cached mesh, so a path that was missing once stays null until a
// resource event or Reset removes its entry.
VDynamicMesh* cMeshManager::LoadMesh(const char* path)
{
    if (!path || !path[0])
        return nullptr;
    const cStringKey64 key = MakePathKey(path);
    if (const auto cached = mMeshes.find(key); cached != mMeshes.end())
        return cached->second.GetPtr();
    // operator[] creates the empty entry before the file is looked for; that entry is what
    // remembers a missing model.
    VSmartPtr<VDynamicMesh>& mesh = mMeshes[key];
    if (VModelTable::Global().Exists(path))
        mesh = VModelTable::Global().LoadDynamicMesh(path);
    return mesh.GetPtr();
}

// The mesh argument is left untouched when the result is false, and a true result can still come
// with a null mesh.
bool cMeshManager::FindMesh(const char* path, VDynamicMesh*& mesh) const
{
    if (!path || !path[0])
        return false;
    const auto cached = mMeshes.find(MakePathKey(path));
    if (cached == mMeshes.end())
        return false;
    mesh = cached->second.GetPtr();
    return true;
}

bool cMeshManager::FindMesh(const char* path) const
{
    VDynamicMesh* ignored = nullptr;
    return FindMesh(path, ignored);
}

void cMeshManager::PreloadModelResources(const char* path, const cEntityHandle& requester)
{
    if (!path || !path[0])
        return;
    char listName[RESOURCE_LIST_CHARS];
    const int length = snprintf(listName, sizeof(listName), "%s_data\\resources.vres", path);
    // snprintf returns the length it needed without the terminator. The suffix takes 20
    // characters, so a path of 235 gives 255 and fits, while 236 gives 256 and is refused.
    if (length < 0 || length >= RESOURCE_LIST_CHARS)
    {
        // No list name fits: the model comes at once, without streaming its resources first.
        (void)LoadMesh(path);
        return;
    }
    // OnListLoaded rebuilds this key from the request's name, so both sides must make it from the
    // list's path and not the model's.
    const cStringKey64 key = MakePathKey(listName);
    const auto existing = mPreloads.find(key);
    if (existing == mPreloads.end())
    {
        cZipLoadTask::Instance().AddRequest(cZipLoadRequester{}, listName, 0, PRELOAD_KIND, nullptr, 0,
                                            &cMeshManager::OnResourceFileLoaded);
        auto record = std::make_unique<cMeshPreloadRecord>();
        record->mModelName = path;
        record->mKey = key;
        if (!requester.IsEmpty())
            record->mRequesters.push_back(requester);
        // With no requester stored this yields NO_REQUESTER_PRIORITY, which ranks the model behind
        // those somebody nearby is waiting for.
        record->UpdatePriority();
        mPreloads.emplace(key, std::move(record));
        return;
    }
    cMeshPreloadRecord& record = *existing->second;
    if (requester.IsEmpty())
        return;
    // The same handle may be stored twice; that does no harm to the priority, which uses just the
    // smallest distance.
    record.mRequesters.push_back(requester);
    record.UpdatePriority();
    if (record.mSnapshot)
        for (cMeshPreloadRecord* active : mActive)
            active->UpdatePriority();
}

// Static so that it can serve as the loader's plain callback; requests of another kind are
// ignored.
void cMeshManager::OnResourceFileLoaded(ZipLoadRequest* request)
{
    if (request && request->kind == PRELOAD_KIND)
        Get().OnListLoaded(*request);
}

void cMeshManager::OnListLoaded(ZipLoadRequest& request)
{
    const auto found = mPreloads.find(MakePathKey(request.name.AsChar()));
    if (found == mPreloads.end())
        return;   // asked for before a reset
    cMeshPreloadRecord& record = *found->second;
    auto snapshot = std::make_unique<VResourceSnapshot>(SNAPSHOT_USAGE);
    // A null stream and an unreadable list take the same way out. The record is not in mActive
    // yet, so erasing it from the map is enough.
    if (!request.stream || !snapshot->LoadFromBinaryFile(request.stream))
    {
        // Nothing to stream: the model comes now rather than never.
        VisError_cl::Get().Warning("Resource list %s could not be read; model %s loads at once",
                                   VPrintableText(request.name.AsChar()).c_str(),
                                   VPrintableText(record.mModelName.AsChar()).c_str());
        (void)LoadMesh(record.mModelName.AsChar());
        mPreloads.erase(found);
        return;
    }
    record.mSnapshot = std::move(snapshot);
    record.UpdatePriority();
    // Update sorts by the snapshot's priority, not the record's, so it has to be handed over
    // before the record joins mActive.
    record.mSnapshot->SetPriority(record.mPriority);
    record.mSnapshot->ScheduleResources(&gResourceCreator, VisFile_cl::Get().GetManager());
    // The raw pointer stays valid while the map grows, because the record lives on the heap behind
    // a unique_ptr.
    mActive.push_back(&record);
}

void cMeshManager::Update()
{
    const bool cutscene = mHost && mHost->IsOverlayHidden();
    // A pass moves a record at most one place towards the end, so long lists are sorted over
    // several steps: a nearest record 40 places from the end needs three steps of 15 passes.
    const int sortPasses = cutscene ? SORT_PASSES_CUTSCENE : SORT_PASSES;
    const int finishCount = cutscene ? FINISHED_PER_STEP_CUTSCENE : FINISHED_PER_STEP;

    // Bubble passes: the farthest (lowest priority) drift to the front, the nearest to the end.
    if (mActive.size() > 1)
        for (int pass = 0; pass < sortPasses; ++pass)
            for (size_t i = mActive.size() - 1; i >= 1; --i)
                if (mActive[i - 1]->mSnapshot->GetPriority() > mActive[i]->mSnapshot->GetPriority())
                    std::swap(mActive[i - 1], mActive[i]);

    // The engine's clock: a scripted run's slow or drawn frames hold nothing back.
    const double now = mNowSeconds ? mNowSeconds() : Vision::GetTimer()->GetTickCount();
    // The first call has no earlier time to compare with and counts as 0 seconds.
    const float seconds = mHasLastTime ? static_cast<float>(now - mLastSeconds) : 0.0f;
    mLastSeconds = now;
    mHasLastTime = true;
    // A slow frame counts at once and fades afterwards. After a 0.2 s frame, frames of 0.02 s give
    // 0.065 and then 0.031, so with a limit of about 0.059 one further step is still held back.
    mSmoothedSeconds = seconds > mSmoothedSeconds ? seconds : 0.25f * mSmoothedSeconds + 0.75f * seconds;
    // Sorting and timekeeping are done by now, so a skipped step just delays the streaming.
    // Without a host nothing is held back.
    if (mSmoothedSeconds > SLOW_FRAME_SECONDS && mHost && mHost->IsLivePlay())
        return;

    // The last records as the step found them: one finishing must not make the next one skipped.
    cMeshPreloadRecord* nearest[FINISHED_PER_STEP_CUTSCENE] = {};
    const int count = std::min(finishCount, GetActiveCount());
    for (int i = 0; i < count; ++i)
        nearest[i] = mActive[mActive.size() - 1 - static_cast<size_t>(i)];
    for (int i = 0; i < count; ++i)
    {
        cMeshPreloadRecord& record = *nearest[i];
        record.mSnapshot->VirtualUpdate(STEP_SECONDS);
        // Finish destroys the record, so nothing may use the reference after this call.
        if (record.mSnapshot->GetHandledCount() == record.mSnapshot->GetEntryCount())
            Finish(record);
    }
}

// Failed resources do not keep the model from loading: with 12 entries and 2 failures the message
// says 10 of 12. The name and the counts are read while the record still exists.
void cMeshManager::Finish(cMeshPreloadRecord& record)
{
    VisError_cl::Get().SystemMessage(
        "Model %s streamed in with %d of its %d resources", VPrintableText(record.mModelName.AsChar()).c_str(),
        record.mSnapshot->GetEntryCount() - record.mSnapshot->GetFailedCount(), record.mSnapshot->GetEntryCount());
    (void)LoadMesh(record.mModelName.AsChar());
    mActive.erase(std::find(mActive.begin(), mActive.end(), &record));
    mPreloads.erase(record.mKey);
}

void cMeshManager::Reset()
{
    mMeshes.clear();
    // The borrowed pointers go before the records they point at.
    mActive.clear();
    mPreloads.clear();
}

void cMeshManager::SetResourceUnloadIntervals()
{
    for (const cUnloadTiming& timing : UNLOAD_TIMINGS)
    {
        VResourceManager* manager = VResourceManager::FindByName(timing.mManager);
        if (!manager)
            continue;
        manager->SetAutoUnloadInterval(1.0f, 3.0f, true, timing.mUnloadPhase);
        manager->SetAutoPurgeInterval(1.0f, 3.0f, timing.mPurgePhase);
    }
}

void cMeshManager::OnHandleCallback(IVisCallbackDataObject_cl* data)
{
    // The sender is checked before the cast, because only data from this event is known to have
    // the type cast to below.
    if (!data || data->mSender != &VResourceManager::OnResourceEvent())
        return;
    const auto* event = static_cast<const VisResourceCallbackData_cl*>(data);
    const char* name = event->mFileName ? event->mFileName : "";
    // Drops a single leading slash, so that \Models\a.model matches the key of Models\a.model; a
    // name starting with two backslashes is kept whole.
    if ((name[0] == '\\' || name[0] == '/') && name[1] != '\\')
        ++name;
    if (!name[0] || !strchr(name, '.') || event->mEventCode != VRESOURCE_EVENT_FILE_CHANGED)
        return;
    // Entries for missing models go too, so a file that has turned up since is found by the next
    // LoadMesh.
    mMeshes.erase(MakePathKey(name));
}

const cMeshPreloadRecord* cMeshManager::GetActive(int index) const
{
    return index >= 0 && index < GetActiveCount() ? mActive[static_cast<size_t>(index)] : nullptr;
}
