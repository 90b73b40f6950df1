#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>

class cAiUnit;
class cRefTargetEntity;

// A panicking unit. The record does not steer: behaviours ask whether the unit panics. It
// passes panic on to the units within its class's panic range every half second, and ends
// by itself once its delay and then its duration have run out (a duration of 0 never ends).
struct cPanicComponent : tComponentRecord<cAiUnit>
{
    static constexpr float SPREAD_PERIOD = 0.5f;

    float mSpreadTimer = SPREAD_PERIOD;
    float mDelay = 0.0f;
    float mDuration = 0.0f;

    void Update(float dtSeconds);
};

// A blast fired by a player: it frightens every unit within its radius at the next step.
struct cPanicSource
{
    cEntityHandle mSource;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    float mRadius = 0.0f;
};

class cPanicComponentManager final : public tComponentManager<cPanicComponent, cAiUnit, 128>
{
public:
    static constexpr uint32_t MAX_SOURCES = 128;
    static constexpr uint32_t SOURCES_PER_STEP = 6;
    // Every unit a spread or a source reaches panics this long, after this delay.
    static constexpr float SPREAD_DELAY = 3.0f;
    static constexpr float SPREAD_DURATION = 3.0f;

    cPanicComponentManager() : tComponentManager("Panic") {}
    ~cPanicComponentManager() override;

    // The records, then at most SOURCES_PER_STEP queued sources.
    void Update(float dtSeconds) override;
    // The records only: queued sources stay.
    void Reset() override;

    // Queues a blast of a unit a local player controls. Ignored for any other source, a
    // radius not above 0 (or not finite), and a point within the new radius of the last
    // queued one; false as well when the list is full (logged once).
    bool AddPanicSource(const cRefTargetEntity* source, const VisVector_cl& position, float radius);
    void ProcessSources();
    uint32_t GetSourceCount() const { return mSourceCount; }
    const cPanicSource& GetSource(uint32_t row) const { return mSources[row]; }

    static cPanicComponentManager& Instance();

private:
    void ClearSources();

    cPanicSource mSources[MAX_SOURCES];
    uint32_t mSourceCount = 0;
    bool mSourcesFullReported = false;
};

cComponentManagerBase* Panic_GetManager();

// Makes every unit of the unit grid within the radius of the point start to panic
// (SPREAD_DELAY, SPREAD_DURATION), in the order the search finds them.
void Panic_FrightenAround(const VisVector_cl& point, float radius);
