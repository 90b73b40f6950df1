/*
 * Keeps one fixed-size list of dead entities and destroys a few of them per processing step.
 * Deaths are appended with PendingDestruction_Add; PendingDestruction_Process sorts the list,
 * refreshes a smoothed frame time, may stop there while the game runs slowly, and otherwise
 * destroys seen entities from the front and closes the gaps. All functions share gPending, whose
 * first count entries are the ones in use. Its two function pointers replace the engine clock and
 * the running-game test, and PendingDestruction_Clear leaves them set.
 */
#include "entities/PendingDestruction.h"

#include "states/cGameState.h"
#include "entities/cBaseEntity.h"
#include "player/cBulletTPSGameCamera.h"
#include "ui/cGuiOverlay.h"

#include "Vision/IVTimer.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"

#include <utility>

namespace
{
// Bounds the sort's work in one step. The list keeps its order between steps, so an unfinished
// sort goes on from where it stopped.
constexpr int MAX_SORT_PASSES = 16;

struct cPendingList
{
    cEntityHandle entries[PENDING_DESTRUCTION_CAPACITY];
    int count = 0;
    bool reportedFull = false;
    float averageFrameSeconds = 0.0f;
    double lastSeconds = 0.0;
    bool hasLastTime = false;
    double (*nowSeconds)() = nullptr;
    bool (*isRunningGame)() = nullptr;
};

cPendingList gPending;

// A removed entity is on its way out of the scene: it counts as gone.
cBaseEntity* Resolve(const cEntityHandle& handle)
{
    auto* entity = dynamic_cast<cBaseEntity*>(handle.Get());
    return entity && !entity->IsRemoved() ? entity : nullptr;
}

// Bubble sort from the back, so one pass carries the farthest entry to the front. While all
// entries resolve, 16 passes put at least the 16 farthest in place, more than the 7 one step
// destroys.
void SortFarthestFirst()
{
    const VisVector_cl& camera = Vision::GetMainCameraPosition();
    for (int pass = 0; pass < MAX_SORT_PASSES; ++pass)
    {
        bool swapped = false;
        for (int i = gPending.count - 1; i > 0; --i)
        {
            const cBaseEntity* earlier = Resolve(gPending.entries[i - 1]);
            const cBaseEntity* later = Resolve(gPending.entries[i]);
            // Without an entity there is no position to compare; the entry stays put until Compact
            // drops it.
            if (!earlier || !later)
                continue;
            const float earlierSq = (earlier->GetPosition() - camera).GetLengthSquared();
            const float laterSq = (later->GetPosition() - camera).GetLengthSquared();
            if (laterSq > earlierSq)
            {
                std::swap(gPending.entries[i - 1], gPending.entries[i]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

// Rises at once with a slow frame, falls by halves as frames speed up again.
void UpdateFrameTime()
{
    // The engine's clock: a scripted run's slow or drawn frames hold nothing back.
    const double now = gPending.nowSeconds ? gPending.nowSeconds() : Vision::GetTimer()->GetTickCount();
    // The first reading has nothing to subtract from, so it only sets the starting time and the
    // average stays as it is.
    if (!gPending.hasLastTime)
    {
        gPending.lastSeconds = now;
        gPending.hasLastTime = true;
        return;
    }
    const float frameSeconds = static_cast<float>(now - gPending.lastSeconds);
    gPending.lastSeconds = now;
    // With an average of 0.02, a frame of 0.1 gives 0.1 at once; a following frame of 0.02 gives
    // 0.06, already under the 0.0625 limit.
    if (frameSeconds <= gPending.averageFrameSeconds)
        gPending.averageFrameSeconds = (gPending.averageFrameSeconds + frameSeconds) * 0.5f;
    else
        gPending.averageFrameSeconds = frameSeconds;
}

bool IsRunningGame()
{
    if (gPending.isRunningGame)
        return gPending.isRunningGame();
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    return cGameState::GetCurrentGameState() == cGameState::PLAY && !cGameState::IsChangePending() &&
           !(overlay && overlay->mFirstFlag);
}

// Moves the entries that still resolve to the front in their order, which keeps the sort's work,
// and clears the slots behind them.
void Compact()
{
    int kept = 0;
    for (int i = 0; i < gPending.count; ++i)
    {
        if (Resolve(gPending.entries[i]))
            gPending.entries[kept++] = gPending.entries[i];
    }
    for (int i = kept; i < gPending.count; ++i)
        gPending.entries[i].Clear();
    gPending.count = kept;
    if (kept < PENDING_DESTRUCTION_CAPACITY)
        gPending.reportedFull = false;
}
}

bool PendingDestruction_Add(const cEntityHandle& handle)
{
    if (gPending.count >= PENDING_DESTRUCTION_CAPACITY)
    {
        if (!gPending.reportedFull)
            VisError_cl::Get().Warning("Pending destructions full (%d): a killed entity is left undestroyed",
                                       PENDING_DESTRUCTION_CAPACITY);
        gPending.reportedFull = true;
        return false;
    }
    gPending.entries[gPending.count++] = handle;
    return true;
}

void PendingDestruction_Process()
{
    if (gPending.count > 0)
        SortFarthestFirst();
    // Must come before the early return: without new readings a slow average could never fall and
    // the hold would never end.
    UpdateFrameTime();
    if (IsRunningGame() && gPending.averageFrameSeconds > PENDING_DESTRUCTION_SLOW_FRAME_SECONDS &&
        !IsLocalBulletCameraActive())
        return;

    int destroyed = 0;
    // Skipped entities do not use up the step's limit, and count is read anew each time, so a
    // death listed by a destruction can still be reached in this loop.
    for (int i = 0; i < gPending.count && destroyed < PENDING_DESTRUCTIONS_PER_STEP; ++i)
    {
        cBaseEntity* entity = Resolve(gPending.entries[i]);
        if (!entity || !entity->WasVisibleInAnyLastFrame())
            continue;
        // Cleared first: the destruction may remove the entity or list new deaths.
        gPending.entries[i].Clear();
        entity->Destroy();
        ++destroyed;
    }
    Compact();
}

void PendingDestruction_Clear()
{
    for (int i = 0; i < gPending.count; ++i)
        gPending.entries[i].Clear();
    gPending.count = 0;
    gPending.reportedFull = false;
    gPending.averageFrameSeconds = 0.0f;
    // lastSeconds needs no reset, because the next reading only replaces it.
    gPending.hasLastTime = false;
}

int PendingDestruction_GetCount() { return gPending.count; }

cEntityHandle PendingDestruction_GetHandle(int row)
{
    return row >= 0 && row < gPending.count ? gPending.entries[row] : cEntityHandle();
}

float PendingDestruction_GetAverageFrameSeconds() { return gPending.averageFrameSeconds; }

void PendingDestruction_SetClock(double (*nowSeconds)()) { gPending.nowSeconds = nowSeconds; }

void PendingDestruction_SetRunningGameQuery(bool (*isRunningGame)()) { gPending.isRunningGame = isRunningGame; }
