#pragma once

// The engine's frame timer. The game reads frame times only through it, so a
// scripted clock can stand in for the wall clock in tests and headless runs.
class IVTimer
{
public:
    virtual ~IVTimer() = default;

    // Advances to the next frame: the time since the previous Update becomes the frame time.
    virtual void Update() = 0;
    // Seconds since the timer started, read now (moves on inside a frame for the real clock).
    virtual double GetTickCount() const = 0;
    // Time of the current frame and the frame time, both in seconds.
    float GetTime() const { return mTime; }
    float GetTimeDifference() const { return mFrameTime; }
    void SetTime(float time) { mTime = time; }
    void SetFrameTime(float frameTime) { mFrameTime = frameTime; }

    // The game's clock: each Update adds the frame's time, but never more than the game takes
    // from one frame (0: no limit). Headless it keeps the tick count's pace to the last bit; in a
    // window a load or a slow frame adds no more than the game's steps take from it, so what is
    // timed on it happens at the same step with or without a window.
    void SetMostGameFrameTime(double seconds) { mMostGameFrameTime = seconds; }
    // This frame's part of the game's clock, and the clock at the frame's start.
    float GetGameFrameTime() const { return mGameFrameTime; }
    double GetGameClock() const { return mGameClock; }

protected:
    // After the frame time is set: the tick count moved on by these seconds.
    void AdvanceGameClock(double elapsedSeconds);

    float mTime = 0.0f;
    float mFrameTime = 0.0f;

private:
    double mMostGameFrameTime = 0.0;
    float mGameFrameTime = 0.0f;
    double mGameClock = 0.0;
};

// Wall clock (CLOCK_MONOTONIC).
class VDefaultTimer : public IVTimer
{
public:
    VDefaultTimer();
    void Update() override;
    double GetTickCount() const override;

private:
    double mStart = 0.0;
    double mLastTick = 0.0;
};

// A clock that advances by a given amount per frame and stands still inside a
// frame; GetTickCount only moves when a test says so.
class VScriptedTimer : public IVTimer
{
public:
    explicit VScriptedTimer(double frameTimeSeconds = 1.0 / 60.0) : mNextFrameTime(frameTimeSeconds) {}

    void Update() override;
    double GetTickCount() const override { return mTickCount; }

    void SetNextFrameTime(double seconds) { mNextFrameTime = seconds; }
    // Time passing inside a frame, e.g. while the frame runs its steps.
    void AdvanceTickCount(double seconds) { mTickCount += seconds; }

private:
    double mNextFrameTime;
    double mTickCount = 0.0;
};
