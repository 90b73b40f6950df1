#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisParticleEffectFile_cl.h"   // entries hold counted references
#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <vector>

class cBaseEntity;

// One die effect waiting to play: where (offset from the entity), which file, when.
struct cDelayedDieEffectEntry
{
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f, 1.0f};
    VString mFileName;                                   // "data\effect\" + the effect's name
    float mDelaySeconds = 0.0f;
    VSmartPtr<VisParticleEffectFile_cl> mResource;       // null until the file is loaded
    bool mLoaded = false;
    bool mPlayed = false;
};

// The die effects of a destroyed entity, each played after its delay at the entity plus its
// offset, one a visit; one out of view is passed over. Effects not preloaded are loaded in
// the background first; a component set to wait starts its delays only once every one of
// them has arrived. Endless smoke goes to the debris limiter. It removes itself when all
// have played, or once its entity is gone.
class cDelayedDieEffectComponent : public tComponentRecord2<cBaseEntity>
{
public:
    static constexpr int32_t UPDATE_BUDGET = 5;
    static constexpr int MAX_ENTRIES = 16;
    static constexpr int LOAD_KIND = 6;   // background-load kind; the entry index is its value
    static constexpr int MAX_PLAYED = 999;

    // False when the list is full (the effect is dropped) or the name is empty.
    [[nodiscard]] bool AddEffect(float delaySeconds, const VisVector_cl& offset, const char* name);
    void SetWaitForLoads() { mWaitForLoads = true; }
    // The background load of an entry is over: with the file opened the effect system's
    // resource replaces the entry's, otherwise the entry only counts as loaded.
    void OnEffectLoaded(int entryIndex, bool opened);

    void OnCreate();
    void Update(float dtSeconds);

    int GetEntryCount() const { return static_cast<int>(mEntries.size()); }
    const cDelayedDieEffectEntry& GetEntry(int index) const { return mEntries[index]; }
    bool IsWaitingForLoads() const { return mWaitForLoads; }

    // The file the background loader opens for an effect: its compiled ".vpfx" beside the ".xml".
    static VString CompiledEffectName(const VString& fileName);

    // Seconds of game time; unset, the game manager's. Tests set their own.
    static inline double (*sNowSeconds)() = nullptr;

private:
    bool AreAllLoaded() const;

    cEntityHandle mOwnerHandle;    // a record outliving its entity must not reach through mOwner
    // Held by the records in use only: the manager makes all 1,024 records at load. Reserved
    // whole at the first entry, so an entry never moves while the component holds it.
    std::vector<cDelayedDieEffectEntry> mEntries;
    bool mWaitForLoads = false;
    bool mStarted = false;
    double mStartSeconds = 0.0;
    int mPlayedCount = 0;
};

extern template class tComponentManager2<cDelayedDieEffectComponent>;
