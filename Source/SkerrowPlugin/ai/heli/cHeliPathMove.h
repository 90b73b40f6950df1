#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

class VisPath_cl;
class cHeliAI;

// One scripted flight along engine paths: a move path gives the position, a look path (or
// the move path a little ahead) the point faced, an optional up path the "up" direction.
// The path parameter runs 0..1; its segment bookkeeping spreads it evenly over n - 1
// segments of n nodes.
struct cHeliPathMoveEntry
{
    cHeliPathMoveEntry();
    ~cHeliPathMoveEntry();
    cHeliPathMoveEntry(const cHeliPathMoveEntry&) = delete;
    cHeliPathMoveEntry& operator=(const cHeliPathMoveEntry&) = delete;

    // Without a move path nothing starts. turnPhysicsOff takes the helicopter out of the
    // collisions (group 15) until the entry stops.
    void Start(VisPath_cl* move, VisPath_cl* look, VisPath_cl* up, float start, bool turnPhysicsOff);
    void Stop();
    void SetParameter(float t);
    void Update(float dt);
    bool IsActive() const { return mActive != 0; }
    // The look direction from the look angle, turned by the look unit's extra angle.
    VisVector_cl ComputeLookDirection();
    // The straight length of the move path's segment (the closing one of a closed path too).
    float SegmentLength(int32_t index) const;

    VSmartPtr<VisPath_cl> mMovePath;
    VSmartPtr<VisPath_cl> mLookPath;
    VSmartPtr<VisPath_cl> mUpPath;       // kept by Stop
    cEntityHandle mHeli;
    uint8_t mActive = 0;
    float mPathLength = 0.0f;
    float mParameter = 0.0f;             // in timed mode it may grow past 1
    int32_t mNodeCount = 0;
    int32_t mSegmentIndex = 0;
    float mSegmentFraction = 0.0f;
    float mSegmentLength = 0.0f;
    float mFlyTime = 0.0f;               // above 0: the whole path in this many seconds
    float mSmoothTime = 0.0f;            // timed mode: half-width of the averaging window
    float mLookOffset = 0.0f;            // 0.01 when the look path is the move path
    float mLookModeWeight = 0.0f;
    int32_t mSavedCollisionGroup = 0;    // 0: nothing saved
    float mLookModeBlendTime = 0.0f;
    float mLookModeBlendProgress = 0.0f;
    float mLookModeTarget = 0.0f;
    float mLookModeStart = 0.0f;
    float mParameterSpeed = 0.0f;        // parameter units per fixed step
    float mSpeedBlendTime = 0.0f;
    float mSpeedBlendElapsed = 0.0f;
    float mSpeedBlendStart = 0.0f;
    float mSpeedBlendTarget = 0.0f;
    float mCurrentSpeed = -1.0f;         // units per second; below 0: not set yet
    float mAcceleration = 1.0f;          // largest speed change in one update
    cEntityHandle mLookUnit;
    VisVector_cl mLookUnitPosition{0.0f, 0.0f, 0.0f, 1.0f};
    float mLookUnitSmoothing = 0.1f;
    float mLookUnitWeight = 0.0f;
    float mLookUnitFadeTime = 0.05f;
    float mLookUnitBlend = 0.0f;
    float mLookUnitExtraAngle = 0.0f;    // radians
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLookTarget{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mUpPathPoint{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLookDirection{1.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mUpVector{0.0f, 0.0f, 1.0f, 1.0f};
    float mLookAngle = 0.0f;             // radians

private:
    void Evaluate(float t);
    void EvaluateUp(float t);
    void LookUnitStep();
};

// The scripted flight of one helicopter: two entries so that a new flight can fade in over
// the running one. The setters act on the current entry.
class cHeliPathMove
{
public:
    static constexpr int32_t ENTRY_COUNT = 2;

    cHeliPathMove() = default;

    void SetHeli(const cHeliAI* heli);
    void SetPaths(VisPath_cl* move, VisPath_cl* look, VisPath_cl* up, float start, bool turnPhysicsOff);
    // Ignored while a fly time is set; a path without length keeps the previous speed.
    void SetSpeed(float speed, float blendTime);
    // Ignored while a fly time is set; a distance of 0 keeps the previous speed.
    void SetSpeedByDistance(float distance, float speed);
    void SetAcceleration(float acceleration);
    void SetFlyTime(float flyTime, float smoothTime);
    void SetLookDirection(float radians);
    void SetLookMode(bool on);
    // Blends the look mode to on or off over the time (at least one step).
    void ChangeLookMode(bool on, float seconds);
    void BeginBlend(float seconds);
    void Update(float dt);
    void Reset();
    void RestartAtProgress(float parameter, float speed);

    VisVector_cl GetPosition() const;
    VisVector_cl GetLookTarget() const;
    VisVector_cl GetUpPathPoint() const;
    VisVector_cl GetUpVector(bool& hasUpPath) const;
    VisVector_cl GetLookDirection();
    float GetLookModeWeight() const;
    bool HasUpPath() const;
    void GetProgress(float& parameter, float& speed) const;
    bool IsActive() const { return Current().IsActive(); }
    float GetBlendWeight() const { return mBlendWeight; }
    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    cHeliPathMoveEntry& Current() { return mEntries[mCurrentIndex]; }
    const cHeliPathMoveEntry& Current() const { return mEntries[mCurrentIndex]; }
    const cHeliPathMoveEntry& Other() const { return mEntries[1 - mCurrentIndex]; }

private:
    VisVector_cl Blend(const VisVector_cl& other, const VisVector_cl& current) const;

    cHeliPathMoveEntry mEntries[ENTRY_COUNT];
    int32_t mEntryCount = ENTRY_COUNT;
    int32_t mCurrentIndex = 0;
    float mBlendWeight = 1.0f;
    float mBlendTimeLeft = 0.0f;

public:
    // The current entry looks toward the unit (none fades the look away). A unit taken over
    // from none starts its smoothed position where the unit stands. Weight and smoothing are
    // blend factors, kept within 0 to 1.
    void SetLookUnit(const cRefTargetEntity* unit, float fadeTime, float extraRadians, float weight, float smoothing);
};
