#pragma once

#include "Vision/VString.h"

#include <cstdint>
#include <vector>

class cMenuSystem;

// How a keyframe ends; the values are the script's constants.
enum eLoop : int
{
    LOOP_NONE = 0,
    LOOP_ALL = 1,
    LOOP_LOOP = 2,
    LOOP_PONG = 3,
    LOOP_MAX = 4,
};

template <class T>
struct tMenuKeyframe
{
    T mTarget{};
    float mDuration = 0.0f;
    VString mScript;
    const char* mStoredBy = nullptr;   // the script method that gave the statement (a static name)
    int mLoop = LOOP_NONE;
    T mStart{};
    float mElapsed = 0.0f;
};

// Animates one widget property along a chain of keyframes, with looping keyframes running
// beside the chain. Instantiated for float, int32_t, VString and VUniString. The first
// setter call after an update replaces the chain; later calls in the same frame extend it.
template <class T>
class tMenuAnimator
{
public:
    // Floats combine their parallel keyframes around the neutral value (0 adds, else multiplies).
    void Bind(cMenuSystem* menus, T* target, float neutral = 0.0f);
    // Time exactly 0 writes the value at once; otherwise a keyframe is appended.
    void Set(const T& value, float time, const char* script, int loop);
    void Update();
    void Clear();
    int GetKeyframeCount() const { return static_cast<int>(mKeyframes.size()); }
    int GetCurrentKeyframe() const { return mCurrent; }

private:
    // The end of keyframe `index` once its time is up: the chain moves on (the index of the
    // later keyframe that took over, or -1 at its end) or starts again at the first (0); -2
    // otherwise.
    int EndKeyframe(size_t index, float& carry);

    cMenuSystem* mMenuSystem = nullptr;
    std::vector<tMenuKeyframe<T>> mKeyframes;
    int mCurrent = -1;
    T* mTarget = nullptr;
    float mNeutral = 0.0f;
    bool mRestart = true;
    // Counts replacements of the chain: a keyframe script that set the property again ends
    // the walk that ran it.
    uint32_t mGeneration = 0;
};
