/*
 * Plays a dead entity's effects one after another on their own delays. AddEffect queues an entry
 * and, when its file is not preloaded, sends a background request whose result comes back through
 * OnEffectLoaded under the entry's index. Update starts one shared clock, plays at most one due
 * entry a visit and removes the component at the end. Entries are appended and never erased, so an
 * index stays good while a load is under way.
 */
#include "entities/cDelayedDieEffectComponent.h"

#include "MyGameManager.h"
#include "core/cZipLoadTask.h"
#include "entities/cBaseEntity.h"
#include "physics/cDebrisLimiter.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisParticleEffect_cl.h"

#include "Vision/VisParticleEffectFile_cl.h"

#include <cmath>
#include <cstring>
#include <strings.h>

template class tComponentManager2<cDelayedDieEffectComponent>;

namespace
{
constexpr const char* EFFECT_FOLDER = "data\\effect\\";

double NowSeconds()
{
    if (cDelayedDieEffectComponent::sNowSeconds)
        return cDelayedDieEffectComponent::sNowSeconds();
    return MyGameManager::GlobalManager().GetGameTime();
}
}

// "smoke.xml" becomes "smoke.vpfx". The extension is matched in any letter case, and a name
// without it comes back unchanged.
VString cDelayedDieEffectComponent::CompiledEffectName(const VString& fileName)
{
    const char* name = fileName.AsChar();
    const size_t length = std::strlen(name);
    if (length >= 4 && strcasecmp(name + length - 4, ".xml") == 0)
        return VString(name, static_cast<int>(length - 4)) + ".vpfx";
    return fileName;
}

void cDelayedDieEffectComponent::OnCreate() { mOwnerHandle.Set(mOwner); }

bool cDelayedDieEffectComponent::AddEffect(float delaySeconds, const VisVector_cl& offset, const char* name)
{
    if (!name || !name[0] || GetEntryCount() >= MAX_ENTRIES)
        return false;
    if (mEntries.empty())
        mEntries.reserve(MAX_ENTRIES);
    const int index = GetEntryCount();
    cDelayedDieEffectEntry& entry = mEntries.emplace_back();
    entry.mOffset = offset;
    entry.mFileName = VString(EFFECT_FOLDER) + name;
    // An infinite delay would never elapse and would keep the component from removing itself, so
    // it plays without delay instead.
    entry.mDelaySeconds = std::isfinite(delaySeconds) ? delaySeconds : 0.0f;
    entry.mResource = cEffectSystem::Get().FindPreloadedEffect(entry.mFileName.AsChar());
    entry.mLoaded = static_cast<bool>(entry.mResource);
    if (!entry.mLoaded)
    {
        // The request carries the owner's handle, so OnCreate must have set it before the first
        // effect is added.
        const cEntityHandle requester = mOwnerHandle;
        cZipLoadTask::Instance().AddRequest(cZipLoadRequester{requester.GetIndex(), requester.GetSerial()},
                                            CompiledEffectName(entry.mFileName).AsChar(), index, LOAD_KIND, nullptr,
                                            0, nullptr);
    }
    return true;
}

void cDelayedDieEffectComponent::OnEffectLoaded(int entryIndex, bool opened)
{
    if (entryIndex < 0 || entryIndex >= GetEntryCount())
        return;
    cDelayedDieEffectEntry& entry = mEntries[entryIndex];
    if (opened)
        entry.mResource = cEffectSystem::Get().LoadParticleEffect(entry.mFileName.AsChar());
    // Set after a failed open as well; otherwise a component that waits for its loads would never
    // start.
    entry.mLoaded = true;
}

bool cDelayedDieEffectComponent::AreAllLoaded() const
{
    for (const cDelayedDieEffectEntry& entry : mEntries)
        if (!entry.mLoaded)
            return false;
    return true;
}

void cDelayedDieEffectComponent::Update(float)
{
    auto& manager = tComponentManager2<cDelayedDieEffectComponent>::Instance();
    if (!mOwner || !mOwnerHandle.RefersTo(mOwner))
    {
        manager.Remove(mIndex, mSerial, true);
        return;
    }
    const double now = NowSeconds();
    if (!mStarted)
    {
        if (mWaitForLoads && !AreAllLoaded())
            return;
        // Delays count from this visit, not from when the effects were added.
        mStarted = true;
        mStartSeconds = now;
    }
    const double elapsed = now - mStartSeconds;
    bool allPlayed = true;
    for (int i = 0; i < GetEntryCount(); ++i)
    {
        cDelayedDieEffectEntry& entry = mEntries[i];
        if (entry.mPlayed)
            continue;
        if (elapsed < entry.mDelaySeconds)
        {
            allPlayed = false;
            continue;
        }
        // Marked before the file is requested, so a failed load is not tried again on the next
        // visit.
        entry.mPlayed = true;
        cEffectSystem& effects = cEffectSystem::Get();
        if (!entry.mResource)
            entry.mResource = effects.RequestParticleEffect(entry.mFileName.AsChar());
        // Skipping a failed file does not use up the visit: the loop goes on and may play the next
        // due entry.
        if (!entry.mResource)
            continue;   // a file that cannot be loaded is passed over
        VisVector_cl offset = entry.mOffset;
        offset.w = 1.0f;
        const VisVector_cl position = mOwner->GetWorldMatrix().TransformPoint(offset);
        // The view is tested once, when the entry is due. An effect out of view has still had its
        // turn and will not appear if the camera turns to it later.
        if (IsInCameraView(position))
        {
            VisParticleEffect_cl* instance = effects.SpawnParticleEffect(
                entry.mFileName.AsChar(), position, VisVector_cl(0.0f, -90.0f, 0.0f), 1.0f);
            if (instance)
            {
                if (instance->HasEndlessGroup())
                    cDebrisLimiter::Get().AddEffect(instance);
                effects.ApplySceneAmbient(*instance, effects.GetLevelParticleColor(), 0.07f, 0.25f);
            }
        }
        // One a visit, so the effects of one death come at least a visit apart.
        if (++mPlayedCount > MAX_PLAYED)
            break;
        // A later entry still to play ends the visit. With none left, allPlayed decides: for
        // delays of 3 and 0 seconds, the second entry plays first while the first has already
        // cleared allPlayed, so the component stays.
        for (int later = i + 1; later < GetEntryCount(); ++later)
            if (!mEntries[later].mPlayed)
                return;
        break;
    }
    // An empty list also ends here, on the first visit, so effects have to be added before then.
    if (allPlayed || mPlayedCount > MAX_PLAYED)
        manager.Remove(mIndex, mSerial, true);
}
