/*
 * Hands out projected marks from a fixed array and takes them back. The numbers of unused slots
 * sit on a stack: creating a mark pops one, removing it resets the mark and pushes its slot again.
 * Free and live counts therefore add up to CAPACITY between calls.
 */
#include "Vision/VWallmarkManager.h"

#include "Vision/VRecorder.h"
#include "Vision/VisError_cl.h"

#include <cmath>

namespace
{
bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const VisMatrix3x3_cl& m)
{
    for (int row = 0; row < 3; ++row)
        if (!IsFinite(m.GetRow(row)))
            return false;
    return true;
}
}  // namespace

VWallmarkManager::VWallmarkManager()
{
    // Pushed from the highest slot down, so slot 0 lies on top and the first marks take slots 0,
    // 1, 2 and so on.
    for (int slot = CAPACITY - 1; slot >= 0; --slot)
        mFreeSlots[mFreeCount++] = slot;
}

VWallmarkManager& VWallmarkManager::GlobalManager()
{
    static VWallmarkManager manager;
    return manager;
}

VProjectedWallmark* VWallmarkManager::CreateWallmark(VTextureObject* texture, int kind, const VisVector_cl& position,
                                                     const VisMatrix3x3_cl& orientation, VColorRef colour,
                                                     float lifetime, float fadeSeconds)
{
    if (!texture || !IsFinite(position) || !IsFinite(orientation))
        return nullptr;
    if (mFreeCount > 0)
    {
        VProjectedWallmark& mark = mMarks[mFreeSlots[--mFreeCount]];
        mark = VProjectedWallmark();
        mark.mInUse = true;
        mark.mNumber = mNextNumber++;
        mark.mTexture = texture;
        mark.mKind = kind;
        mark.mPosition = position;
        // The finite check does not look at w, so w is set to 1 whatever the caller passed.
        mark.mPosition.w = 1.0f;
        mark.mOrientation = orientation;
        mark.mColour = colour;
        mark.mLifetime = lifetime;
        mark.mFadeSeconds = fadeSeconds;
        ++mLiveCount;
        VRecorder::Record("Wallmark %d Create %s kind %d at (%.2f %.2f %.2f) colour %u %u %u %u", mark.mNumber,
                          texture->GetFileName(), kind, position.x, position.y, position.z, colour.GetRed(),
                          colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
        return &mark;
    }
    if (!mReportedFull)
        VisError_cl::Get().Warning("Wallmark manager full (%d marks)", CAPACITY);
    mReportedFull = true;
    return nullptr;
}

void VWallmarkManager::RemoveWallmark(VProjectedWallmark* mark)
{
    // The range test comes before mInUse is read, so a pointer from outside the array is not
    // followed.
    if (!mark || mark < mMarks || mark >= mMarks + CAPACITY || !mark->mInUse)
        return;
    // Recorded before the reset below, which sets the number back to 0.
    VRecorder::Record("Wallmark %d Remove", mark->mNumber);
    *mark = VProjectedWallmark();
    mFreeSlots[mFreeCount++] = static_cast<int>(mark - mMarks);
    --mLiveCount;
    mReportedFull = false;
}

void VWallmarkManager::RemoveAll()
{
    // Removal resets a mark in place and moves no other, so the walk can go on across it.
    for (VProjectedWallmark& mark : mMarks)
        if (mark.mInUse)
            RemoveWallmark(&mark);
}

const VProjectedWallmark* VWallmarkManager::GetLive(int index) const
{
    if (index < 0)
        return nullptr;
    // The index counts down on live marks only. With slots 0 and 2 live, index 1 drops to 0 at
    // slot 0, passes slot 1 and returns slot 2.
    for (const VProjectedWallmark& mark : mMarks)
        if (mark.mInUse && index-- == 0)
            return &mark;
    return nullptr;
}
