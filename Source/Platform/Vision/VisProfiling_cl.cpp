/*
 * Turns pairs of wall-clock stamps into per-frame section times and formats them as text.
 * BeginSection stamps a start, EndSection adds the elapsed time to that section's sum, and Update
 * folds the sums into last, average and maximum values before clearing them. GetPageLine reads
 * those folded values, so the screen shows the last frame Update closed and not the one still
 * running. The state is one unsynchronised object, so the calls belong on a single thread.
 */
#include "Vision/VisProfiling_cl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
using tClock = std::chrono::steady_clock;

// Averages follow the last second or so at 60 frames a second.
constexpr double AVERAGE_WEIGHT = 1.0 / 60.0;

const char* const SECTION_NAMES[VisProfiling_cl::SECTION_COUNT] = {
    "Pre-think", "Entity think", "Post-think", "Update loop", "Physics", "Render tick",
};

struct cTimes
{
    double mLastMs = 0.0;
    double mAverageMs = 0.0;
    double mMaxMs = 0.0;
    bool mSeen = false;

    void Add(double ms)
    {
        mLastMs = ms;
        // The first sample seeds the average, which would otherwise climb slowly from 0. After
        // that an average of 16 ms meeting a 22 ms frame moves to 16 + 6/60 = 16.1.
        mAverageMs = mSeen ? mAverageMs + (ms - mAverageMs) * AVERAGE_WEIGHT : ms;
        mMaxMs = std::max(mMaxMs, ms);
        mSeen = true;
    }
};

struct cProfiling
{
    int mPage = 0;
    cTimes mFrame;
    cTimes mSections[VisProfiling_cl::SECTION_COUNT];
    double mFrameSumMs[VisProfiling_cl::SECTION_COUNT] = {};
    tClock::time_point mStarted[VisProfiling_cl::SECTION_COUNT] = {};
    bool mRunning[VisProfiling_cl::SECTION_COUNT] = {};
    tClock::time_point mFrameStart = {};
    bool mFrameStarted = false;
    // A request only: the next Update serves it.
    bool mResetMaxima = false;
};

cProfiling gProfiling;

bool InRange(VisProfiling_cl::eSection section)
{
    return section >= 0 && section < VisProfiling_cl::SECTION_COUNT;
}

double MillisecondsBetween(tClock::time_point from, tClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}
}

void VisProfiling_cl::NextPage() { gProfiling.mPage = (gProfiling.mPage + 1) % PAGE_COUNT; }
// Adding PAGE_COUNT keeps the left operand from going negative: page 0 gives (0 + 3 - 1) % 3 = 2,
// while -1 % 3 would be -1.
void VisProfiling_cl::PreviousPage() { gProfiling.mPage = (gProfiling.mPage + PAGE_COUNT - 1) % PAGE_COUNT; }
int VisProfiling_cl::GetPage() { return gProfiling.mPage; }
void VisProfiling_cl::ResetProfilingMaxValues() { gProfiling.mResetMaxima = true; }

void VisProfiling_cl::BeginSection(eSection section)
{
    if (!InRange(section))
        return;
    // A second begin without an end moves the stamp, so the time since the first one is dropped.
    gProfiling.mStarted[section] = tClock::now();
    gProfiling.mRunning[section] = true;
}

void VisProfiling_cl::EndSection(eSection section)
{
    if (!InRange(section) || !gProfiling.mRunning[section])
        return;
    gProfiling.mRunning[section] = false;
    gProfiling.mFrameSumMs[section] += MillisecondsBetween(gProfiling.mStarted[section], tClock::now());
}

void VisProfiling_cl::Update()
{
    const tClock::time_point now = tClock::now();
    // Cleared before the new times are added, so the frame being closed supplies the first new
    // maxima.
    if (gProfiling.mResetMaxima)
    {
        gProfiling.mFrame.mMaxMs = 0.0;
        for (cTimes& times : gProfiling.mSections)
            times.mMaxMs = 0.0;
        gProfiling.mResetMaxima = false;
    }
    // The first call has no earlier stamp to measure from and only records one.
    if (gProfiling.mFrameStarted)
        gProfiling.mFrame.Add(MillisecondsBetween(gProfiling.mFrameStart, now));
    gProfiling.mFrameStart = now;
    gProfiling.mFrameStarted = true;
    for (int i = 0; i < SECTION_COUNT; ++i)
    {
        // A section that did not run adds 0, which pulls its average down.
        gProfiling.mSections[i].Add(gProfiling.mFrameSumMs[i]);
        gProfiling.mFrameSumMs[i] = 0.0;
    }
}

int VisProfiling_cl::GetPageLineCount()
{
    switch (gProfiling.mPage)
    {
    case 1: return 2;
    case 2: return 1 + SECTION_COUNT;
    default: return 0;
    }
}

bool VisProfiling_cl::GetPageLine(int index, char* buffer, size_t bytes)
{
    // Page 0 has no lines, so it fails here and the code below deals with pages 1 and 2 only.
    if (!buffer || bytes == 0 || index < 0 || index >= GetPageLineCount())
        return false;
    const cTimes& frame = gProfiling.mFrame;
    if (gProfiling.mPage == 1)
    {
        // The rate comes from the smoothed average: 20 ms reads as 50.0. Until a frame has been
        // measured it reads 0.0.
        if (index == 0)
            std::snprintf(buffer, bytes, "Frame time (ms): %.2f  avg %.2f  max %.2f", frame.mLastMs, frame.mAverageMs,
                          frame.mMaxMs);
        else
            std::snprintf(buffer, bytes, "Frames per second: %.1f",
                          frame.mAverageMs > 0.0 ? 1000.0 / frame.mAverageMs : 0.0);
        return true;
    }
    if (index == 0)
    {
        std::snprintf(buffer, bytes, "Step times (ms): this frame / avg / max");
        return true;
    }
    const cTimes& times = gProfiling.mSections[index - 1];
    std::snprintf(buffer, bytes, "%s: %.2f / %.2f / %.2f", SECTION_NAMES[index - 1], times.mLastMs, times.mAverageMs,
                  times.mMaxMs);
    return true;
}
