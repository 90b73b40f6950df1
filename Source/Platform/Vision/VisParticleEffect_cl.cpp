/*
 * Runs the life of a particle effect: Advance ages its groups, and the effect finishes once none
 * is endless or still within its lifetime. Finished and removed are flags that are set and not
 * cleared, and either one makes the effect dead and stops its ageing. The constructor and
 * destructor keep a shared list of live effects up to date. Pause and visibility changes reach the
 * call log only when the value really changes.
 */
#include "Vision/VisParticleEffect_cl.h"

#include "Vision/VLiveList.h"

#include "Vision/VModule.h"
#include "Vision/VRecorder.h"

#include <algorithm>
#include <atomic>

V_IMPLEMENT_DYNAMIC(VisParticleEffect_cl, VisObject3D_cl, &gEngineModule)

namespace
{
VLiveList<VisParticleEffect_cl>& LiveList()
{
    // Never destroyed: objects held by other statics leave it during exit.
    static auto* list = new VLiveList<VisParticleEffect_cl>();
    return *list;
}
// Atomic, so effects created on different threads still get different numbers, starting at 1.
std::atomic<int> gEffectsMade{0};
}

VisParticleEffect_cl::VisParticleEffect_cl(const char* fileName, const VisVector_cl& position)
    : mFileName(fileName)
    , mNumber(++gEffectsMade)
{
    SetPosition(position);
    LiveList().Add(this);
    VRecorder::Record("Effect %d Create %s at (%.2f %.2f %.2f)", mNumber, mFileName.AsChar(), position.x, position.y,
                      position.z);
}

VisParticleEffect_cl::~VisParticleEffect_cl()
{
    LiveList().Remove(this);
    VRecorder::Record("Effect %d Destroy", mNumber);
}

void VisParticleEffect_cl::SetFinished()
{
    if (IsDead())
        return;
    mFinished = true;
    VRecorder::Record("Effect %d Finished", mNumber);
}

void VisParticleEffect_cl::Remove()
{
    // Tests only the removed flag, so an effect that has already finished can still be taken out
    // of the scene graph.
    if (mRemoved)
        return;
    mRemoved = true;
    DetachFromParent();
    VRecorder::Record("Effect %d Remove", mNumber);
}

void VisParticleEffect_cl::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    VRecorder::Record("Effect %d Visible %d", mNumber, visible ? 1 : 0);
}

void VisParticleEffect_cl::SetPause(bool paused)
{
    if (mPaused == paused)
        return;
    mPaused = paused;
    VRecorder::Record("Effect %d %s", mNumber, paused ? "Pause" : "Resume");
}

int VisParticleEffect_cl::GetLiveCount() { return LiveList().GetCount(); }
VisParticleEffect_cl* VisParticleEffect_cl::GetLive(int index) { return LiveList().Get(index); }

void VisParticleEffect_cl::AddGroup(const VisParticleGroupDesc_cl& desc)
{
    cGroupState& group = mGroups.emplace_back();
    group.mDesc = desc;
}

bool VisParticleEffect_cl::HasEndlessGroup() const
{
    if (IsDead())
        return false;
    for (const cGroupState& group : mGroups)
        if (group.mDesc.mEndless)
            return true;
    return false;
}

float VisParticleEffect_cl::GetLifeFraction() const
{
    float fraction = 0.0f;
    for (const cGroupState& group : mGroups)
        if (!group.mDesc.mEndless && group.mDesc.mLifetimeSeconds > 0.0f)
            fraction = std::max(fraction, group.mAgeSeconds / group.mDesc.mLifetimeSeconds);
    return fraction;
}

void VisParticleEffect_cl::Advance(float seconds)
{
    // Written as a negated comparison so that a NaN step is turned away along with zero and
    // negative ones.
    if (IsDead() || mPaused || !(seconds > 0.0f))
        return;
    bool allDone = true;
    for (cGroupState& group : mGroups)
    {
        // Groups past their lifetime keep ageing while the others run on.
        group.mAgeSeconds += seconds;
        if (group.mDesc.mEndless || group.mAgeSeconds < group.mDesc.mLifetimeSeconds)
            allDone = false;
    }
    // An effect without groups shows nothing and is over at once.
    if (allDone)
        SetFinished();
}
