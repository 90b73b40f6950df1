/*
 * Moves a bound widget property through timed keyframes once per update. Setters append keyframes,
 * and each update advances the chain's current one together with every looping one, then combines
 * their values into the target. Numbers are interpolated, while strings are switched when a
 * keyframe starts. Keyframe scripts may call the setters during the walk, so a generation counter
 * tells the walk when its list has been changed under it. The target must stay alive while it is
 * bound.
 */
#include "ui/tMenuAnimator.h"

#include "ui/cMenuSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace
{
// Chained keyframes take turns, one current at a time; all other loop modes run in parallel on
// every update.
bool IsChained(int loop) { return loop == LOOP_NONE || loop == LOOP_ALL; }

// The absolute value lets elapsed time run below zero, which is how a pong keyframe plays
// backwards.
float Progress(float elapsed, float duration)
{
    if (duration == 0.0f)
        return 1.0f;
    return std::clamp(std::fabs(elapsed) / duration, 0.0f, 1.0f);
}
}

template <class T>
void tMenuAnimator<T>::Bind(cMenuSystem* menus, T* target, float neutral)
{
    mMenuSystem = menus;
    mTarget = target;
    mNeutral = neutral;
}

template <class T>
void tMenuAnimator<T>::Clear()
{
    mKeyframes.clear();
    mCurrent = -1;
    ++mGeneration;
}

template <class T>
void tMenuAnimator<T>::Set(const T& value, float time, const char* script, int loop)
{
    // Only the first call after an update clears the old chain. This happens even for a time of 0,
    // so an immediate write also stops a running animation.
    if (mRestart)
    {
        mRestart = false;
        Clear();
    }
    if (time == 0.0f)
    {
        if (mTarget)
            *mTarget = value;
        return;
    }
    tMenuKeyframe<T>& keyframe = mKeyframes.emplace_back();
    keyframe.mTarget = value;
    keyframe.mDuration = time;
    keyframe.mScript = script ? script : "";
    keyframe.mStoredBy = cMenuSystem::GetScriptMethod();
    keyframe.mLoop = loop;
    // This start value serves a keyframe that begins without a handover; one reached through the
    // chain has it overwritten when its predecessor ends.
    if constexpr (std::is_arithmetic_v<T>)
        keyframe.mStart = mTarget ? *mTarget : T{};
    ++mGeneration;
}

template <class T>
int tMenuAnimator<T>::EndKeyframe(size_t index, float& carry)
{
    tMenuKeyframe<T>& k = mKeyframes[index];
    if (k.mElapsed < k.mDuration)
        return -2;
    switch (k.mLoop)
    {
    case LOOP_NONE:
        // The surplus time passes to the next keyframe. With a duration of 1 and an elapsed time
        // of 1.25, the carry is 0.25 and this keyframe is pinned at 1, so it keeps its target
        // value if visited again.
        carry = k.mElapsed - k.mDuration;
        k.mElapsed = k.mDuration;
        mCurrent = -1;
        for (size_t next = index + 1; next < mKeyframes.size(); ++next)
            if (IsChained(mKeyframes[next].mLoop))
            {
                mCurrent = static_cast<int>(next);
                return mCurrent;
            }
        return -1;
    case LOOP_ALL:
        // Restarting rewinds every keyframe, including those running in parallel to the chain.
        for (tMenuKeyframe<T>& each : mKeyframes)
            each.mElapsed = 0.0f;
        mCurrent = 0;
        return 0;
    case LOOP_LOOP: k.mElapsed -= k.mDuration; break;
    // Elapsed time then climbs from minus the duration back to the duration. With a duration of 2,
    // 2.5 becomes -1.5 and progress reads 0.75, falling to 0 and rising to 1 again.
    case LOOP_PONG: k.mElapsed -= 2.0f * k.mDuration; break;
    default: break;   // other values hold their target
    }
    return -2;
}

template <class T>
void tMenuAnimator<T>::Update()
{
    // Set before the scripts run, so a setter called from a keyframe script replaces the chain
    // rather than extending it.
    mRestart = true;
    if (!mTarget || mKeyframes.empty())
        return;
    // A chain that has run out is picked up at the first keyframe again. Finished ones are still
    // at their full duration, so the walk passes through them within this update and the last
    // target holds.
    if (mCurrent < 0 || mCurrent >= static_cast<int>(mKeyframes.size()))
        mCurrent = 0;
    const uint32_t generation = mGeneration;
    const float step = mMenuSystem ? mMenuSystem->GetFrameTime() : 0.0f;
    float carry = step;
    [[maybe_unused]] const T before = *mTarget;
    [[maybe_unused]] float floatSum = mNeutral;
    // Menu scripts set integer targets anywhere in the int range: the distance between two,
    // and the sum of parallel loops, are taken wider and brought back at the end.
    [[maybe_unused]] int64_t intSum = 0;
    for (size_t i = 0; i < mKeyframes.size(); ++i)
    {
        if (static_cast<int>(i) != mCurrent && IsChained(mKeyframes[i].mLoop))
            continue;
        const bool chained = IsChained(mKeyframes[i].mLoop);
        if constexpr (std::is_arithmetic_v<T>)
        {
            // The current keyframe takes the carry, which is the whole step until a predecessor in
            // this same walk hands over its surplus. Parallel keyframes always take the whole
            // step.
            mKeyframes[i].mElapsed += chained ? carry : step;
            float t = Progress(mKeyframes[i].mElapsed, mKeyframes[i].mDuration);
            if (!mKeyframes[i].mScript.IsEmpty() && mMenuSystem)
            {
                // Copied because the script may set this property and so destroy the keyframe that
                // holds the text. For the same reason the reference k is taken only after the
                // script has returned.
                const VString script = mKeyframes[i].mScript;
                t = std::clamp(mMenuSystem->RunKeyframeScript(script.AsChar(), t, mKeyframes[i].mStoredBy), 0.0f, 1.0f);
                // The script set this property again: its new chain takes over.
                if (generation != mGeneration)
                    return;
                // A failing statement is reported once, then the step goes on without it.
                if (mMenuSystem->LastStatementFailed())
                    mKeyframes[i].mScript = VString();
            }
            tMenuKeyframe<T>& k = mKeyframes[i];
            T v;
            if constexpr (std::is_same_v<T, float>)
                v = k.mStart + (k.mTarget - k.mStart) * t;
            else
            {
                const int64_t span = int64_t{k.mTarget} - k.mStart;
                // Truncation rounds towards the start value: a span of 10 at 0.37 moves 3, and a
                // span of -10 moves -3.
                const auto moved = static_cast<int64_t>(std::trunc(static_cast<float>(span) * t));
                v = static_cast<T>(std::clamp<int64_t>(k.mStart + moved, INT32_MIN, INT32_MAX));
            }
            // The value was computed before this call, so the frame in which a keyframe ends still
            // uses its final progress.
            const int taken = EndKeyframe(i, carry);
            if (taken >= 0)
            {
                // Integers start the next keyframe from the value before this update.
                if constexpr (std::is_same_v<T, float>)
                    mKeyframes[static_cast<size_t>(taken)].mStart = v;
                else
                    mKeyframes[static_cast<size_t>(taken)].mStart = before;
                // A keyframe that handed over down the chain adds nothing this frame.
                if (taken > 0)
                    v = std::is_same_v<T, float> ? static_cast<T>(mNeutral) : T{};
            }
            // With a neutral value of 100, keyframes at 50 and 200 give 50 and then 100. A value
            // equal to the neutral one changes nothing, which is why a keyframe that handed over
            // contributes exactly that.
            if constexpr (std::is_same_v<T, float>)
                floatSum = mNeutral == 0.0f ? floatSum + v : floatSum * v / mNeutral;
            else
                intSum += v;
        }
        else
        {
            // Strings switch: a keyframe assigns its text when it starts (or when its script
            // holds the time at 0), then runs out its time.
            const float t = Progress(mKeyframes[i].mElapsed, mKeyframes[i].mDuration);
            // Progress is read before time is added, so a keyframe just taken over from the chain
            // still stands at 0 and writes its text in this same update.
            bool assign = t == 0.0f;
            if (!mKeyframes[i].mScript.IsEmpty() && mMenuSystem)
            {
                const VString script = mKeyframes[i].mScript;
                assign = mMenuSystem->RunKeyframeScript(script.AsChar(), t, mKeyframes[i].mStoredBy) <= 0.0f;
                if (generation != mGeneration)
                    return;
                if (mMenuSystem->LastStatementFailed())
                    mKeyframes[i].mScript = VString();
            }
            tMenuKeyframe<T>& k = mKeyframes[i];
            if (assign)
                *mTarget = k.mTarget;
            k.mElapsed += chained ? carry : step;
            (void)EndKeyframe(i, carry);
        }
    }
    // Strings were already written inside the loop and need no combining here.
    if constexpr (std::is_same_v<T, float>)
        *mTarget = floatSum;
    else if constexpr (std::is_same_v<T, int32_t>)
        *mTarget = static_cast<int32_t>(std::clamp<int64_t>(intSum, INT32_MIN, INT32_MAX));
}

// The member bodies live in this source file, so a further property type needs its own
// instantiation here to link.
template class tMenuAnimator<float>;
template class tMenuAnimator<int32_t>;
template class tMenuAnimator<VString>;
template class tMenuAnimator<VUniString>;
