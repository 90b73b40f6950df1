/*
 * Tracks a named animation state, the playback of its clip and the blend from the state before.
 * SetState takes blend time, length and loop flag from an optional table, or defaults without one,
 * and starts a fresh control; Update then shrinks the remaining blend and advances that control by
 * the same time step.
 */
#include "Vision/VTransitionStateMachine.h"

#include <cmath>
#include <cstdint>

namespace
{
bool IsTime(float seconds) { return std::isfinite(seconds) && seconds >= 0.0f; }

// A name cannot hold '\0', so no two pairs share a key.
std::string PairKey(const char* from, const char* to)
{
    // Without the separator, "ab" to "c" and "a" to "bc" would share a key. Null counts as an
    // empty name.
    return std::string(from ? from : "") + '\0' + (to ? to : "");
}
}

VisAnimControl_cl::VisAnimControl_cl(float lengthSeconds, bool looped)
    : mLength(IsTime(lengthSeconds) ? lengthSeconds : 0.0f), mLooped(looped)
{
}

void VisAnimControl_cl::SetSpeed(float speed)
{
    if (!std::isfinite(speed))
        return;
    // A backwards start begins at the last frame.
    if (speed < 0.0f && mSpeed >= 0.0f && mTime == 0.0f && !mEndReached)
        mTime = mLength;
    mSpeed = speed;
}

void VisAnimControl_cl::Advance(float seconds)
{
    if (mPaused || !IsTime(seconds) || mSpeed == 0.0f)
        return;
    // A clip without length ends at once; going on would divide by zero in fmod.
    if (mLength <= 0.0f)
    {
        mEndReached = true;
        return;
    }
    mTime += seconds * mSpeed;
    if (mTime >= mLength || mTime <= 0.0f)
    {
        mEndReached = true;
        // With length 2, a time of 2.5 wraps to 0.5. Played backwards, -0.5 stays negative after
        // the inner fmod, so adding the length gives 1.5. An unlooped clip stops at 2 or 0.
        if (mLooped)
            mTime = std::fmod(std::fmod(mTime, mLength) + mLength, mLength);
        else
            mTime = mTime >= mLength ? mLength : 0.0f;
    }
}

bool VTransitionTable::SetDefaultBlendTime(float seconds)
{
    if (!IsTime(seconds))
        return false;
    mDefaultBlend = seconds;
    return true;
}

bool VTransitionTable::SetBlendTime(const char* from, const char* to, float seconds)
{
    if (!IsTime(seconds))
        return false;
    mBlends[PairKey(from, to)] = seconds;
    return true;
}

bool VTransitionTable::AddSequence(const char* name, float lengthSeconds, bool looped)
{
    if (!name || !*name || !IsTime(lengthSeconds))
        return false;
    mSequences[name] = {lengthSeconds, looped};
    return true;
}

float VTransitionTable::GetBlendTime(const char* from, const char* to) const
{
    const auto found = mBlends.find(PairKey(from, to));
    return found == mBlends.end() ? mDefaultBlend : found->second;
}

bool VTransitionTable::HasSequence(const char* name) const { return name && mSequences.count(name) != 0; }

float VTransitionTable::GetSequenceLength(const char* name) const
{
    const auto found = name ? mSequences.find(name) : mSequences.end();
    return found == mSequences.end() ? DEFAULT_SEQUENCE_SECONDS : found->second.mLength;
}

bool VTransitionTable::IsSequenceLooped(const char* name) const
{
    const auto found = name ? mSequences.find(name) : mSequences.end();
    // An unknown sequence counts as looped, as it does in SetState without a table.
    return found == mSequences.end() || found->second.mLooped;
}

VTransitionStateMachine::VTransitionStateMachine(const VTransitionTable* table) : mTable(table) {}

bool VTransitionStateMachine::SetState(const char* name)
{
    // Setting the current state again changes nothing, so repeated calls do not restart its clip.
    if (!name || !*name || mState == name)
        return false;
    // Looked up before mState is overwritten, since the blend starts from the old state.
    const float blend = mTable ? mTable->GetBlendTime(mState.c_str(), name) : VTransitionTable::DEFAULT_BLEND_SECONDS;
    const float length = mTable ? mTable->GetSequenceLength(name) : VTransitionTable::DEFAULT_SEQUENCE_SECONDS;
    const bool looped = mTable ? mTable->IsSequenceLooped(name) : true;
    // The first state shows at once: there is nothing to blend from.
    mBlendTotal = mState.empty() ? 0.0f : blend;
    mBlendLeft = mBlendTotal;
    mState = name;
    mActive = VisAnimControl_cl(length, looped);
    ++mChanges;
    return true;
}

float VTransitionStateMachine::GetBlendWeight() const
{
    if (mBlendTotal <= 0.0f)
        return 1.0f;
    // Rises from 0 to 1: with 0.05 of 0.2 seconds left, the weight is 0.75.
    return 1.0f - mBlendLeft / mBlendTotal;
}

void VTransitionStateMachine::Update(float seconds)
{
    if (!IsTime(seconds))
        return;
    if (mBlendLeft > 0.0f)
    {
        mBlendLeft -= seconds;
        // A blend left with less than a rounding error is over.
        if (mBlendLeft < 1e-5f)
            mBlendLeft = 0.0f;
    }
    // The new clip already plays while it blends in.
    mActive.Advance(seconds);
}
