/*
 * Spreads panic from panicking units and from queued blasts. A step updates the records first and
 * then takes blasts from the queue; both paths end in Panic_FrightenAround, which asks the unit
 * grid who is near and starts the panic there. Starting a panic can remove units or records, so
 * handles are resolved one by one and a record checks itself after spreading.
 */
#include "ai/behaviours/cPanicComponent.h"

#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cSpatialGrid.h"
#include "entities/tComponentManagerTable.h"

#include "Vision/VisError_cl.h"

#include <cmath>

namespace
{
constexpr float STEP = COMPONENT_STEP_SECONDS;
// Steps of 0.05 leave a rest of a few ulps: a 3 s delay lasts 60 steps, not 61.
constexpr float STEP_REST = 1e-4f;
}

void Panic_FrightenAround(const VisVector_cl& point, float radius)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    cSpatialGrid* grid = registry ? registry->GetUnitGrid() : nullptr;
    if (!grid)
        return;
    cSpatialGrid::cUnitQueryResult found;
    (void)grid->QueryCircle(point, radius, found, cSpatialGrid::cUnitQueryResult::CAPACITY);
    for (int i = 0; i < found.mCount; ++i)
    {
        // A unit removed by an earlier unit's start no longer resolves.
        if (auto* unit = dynamic_cast<cAiUnit*>(found.mHandles[i].Get()))
            (void)unit->StartPanic(cPanicComponentManager::SPREAD_DELAY, cPanicComponentManager::SPREAD_DURATION);
    }
}

void cPanicComponent::Update(float)
{
    cAiUnit* owner = mOwner;
    if (!owner)
        return;
    // Counts in fixed steps, whatever time the caller passes. At 0.05 s a step, the 0.5 s period
    // spreads panic on every tenth update.
    mSpreadTimer -= STEP;
    if (mSpreadTimer <= STEP_REST)
    {
        const cAiActorClass* actorClass = owner->GetActorClass();
        Panic_FrightenAround(owner->GetPosition(), actorClass ? actorClass->mPanicRange : 0.0f);
        // The owner may have lost this very record: a unit whose behaviour forbids panic does.
        if (mIndex < 0 || mOwner != owner)
            return;
        mSpreadTimer = SPREAD_PERIOD;
    }
    // The duration starts only after the delay has run out: 3 s of each at 0.05 s make 60 + 60
    // steps, and the record goes on the 120th.
    if (mDelay > STEP_REST)
    {
        mDelay -= STEP;
        return;
    }
    if (mDuration > STEP_REST)
    {
        mDuration -= STEP;
        // The removal comes last because this record may no longer be the owner's afterwards.
        if (mDuration <= STEP_REST)
            owner->RemovePanicRecord();
    }
}

cPanicComponentManager::~cPanicComponentManager() { ClearSources(); }

void cPanicComponentManager::Update(float dtSeconds)
{
    UpdateAll(dtSeconds);
    ProcessSources();
}

void cPanicComponentManager::Reset()
{
    tComponentManager::Reset();
    mSourcesFullReported = false;
}

bool cPanicComponentManager::AddPanicSource(const cRefTargetEntity* source, const VisVector_cl& position,
                                            float radius)
{
    const auto* unit = dynamic_cast<const cAiUnit*>(source);
    if (!unit || (!unit->mLocalControllers[0] && !unit->mLocalControllers[1]))
        return false;
    if (!std::isfinite(radius) || radius <= 0.0f)
        return false;
    // Only the entry in the last slot is compared, and against the new radius: at radius 10 a
    // blast 8 away is dropped, one 12 away is queued.
    if (mSourceCount > 0)
    {
        const VisVector_cl& last = mSources[mSourceCount - 1].mPosition;
        const float dx = position.x - last.x;
        const float dy = position.y - last.y;
        const float dz = position.z - last.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= radius)
            return false;
    }
    if (mSourceCount >= MAX_SOURCES)
    {
        // The flag keeps a full queue from repeating the warning until Reset clears it.
        if (!mSourcesFullReported)
            VisError_cl::Get().Warning("Panic: %u blasts wait already; further blasts frighten nobody", MAX_SOURCES);
        mSourcesFullReported = true;
        return false;
    }
    cPanicSource& entry = mSources[mSourceCount++];
    entry.mSource.Set(unit);
    entry.mPosition = VisVector_cl(position.x, position.y, position.z, 1.0f);
    entry.mRadius = radius;
    return true;
}

void cPanicComponentManager::ProcessSources()
{
    // Entries A, B, C, D are handled as A, D, C, B. At six a step, a full queue of 128 takes 22
    // steps.
    for (uint32_t done = 0; done < SOURCES_PER_STEP && mSourceCount > 0; ++done)
    {
        const cPanicSource source = mSources[0];
        Panic_FrightenAround(source.mPosition, source.mRadius);
        // The last entry fills the hole: after the first, entries go from the end.
        if (mSourceCount > 1)
            mSources[0] = mSources[mSourceCount - 1];
        // Blanking the freed slot also drops its handle to the source unit.
        mSources[--mSourceCount] = cPanicSource{};
    }
}

void cPanicComponentManager::ClearSources()
{
    for (cPanicSource& source : mSources)
        source = cPanicSource{};
    mSourceCount = 0;
}

cPanicComponentManager& cPanicComponentManager::Instance()
{
    static cPanicComponentManager manager;
    return manager;
}

cComponentManagerBase* Panic_GetManager() { return &cPanicComponentManager::Instance(); }
