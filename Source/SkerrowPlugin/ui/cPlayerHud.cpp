#include "ui/cPlayerHud.h"

#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VRecorder.h"

#include <cstdio>

#include <cmath>

void cPlayerHud::SetHitDirection(float degrees, float seconds)
{
    if (!std::isfinite(degrees) || !std::isfinite(seconds))
        return;
    mHitDirection = degrees;
    mHitDirectionTime = seconds;
}

void cPlayerHud::Update(float frameSeconds)
{
    if (mHitDirectionTime >= 0.0f && std::isfinite(frameSeconds) && frameSeconds > 0.0f)
        mHitDirectionTime -= frameSeconds;
    // The frame's missile indicators are drawn: a missile still in flight reports again.
    for (int i = 0; i < mIncomingMissileCount; ++i)
        mIncomingMissiles[i].mActive = false;
}

void cPlayerHud::AddIncomingMissile(const VisVector_cl& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    cIncomingMissile* record = nullptr;
    for (int i = 0; i < mIncomingMissileCount && !record; ++i)
        if (!mIncomingMissiles[i].mActive)
            record = &mIncomingMissiles[i];
    if (!record && mIncomingMissileCount < MAX_INCOMING_MISSILES)
        record = &mIncomingMissiles[mIncomingMissileCount++];
    if (!record)
    {
        record = &mIncomingMissiles[0];
        for (cIncomingMissile& candidate : mIncomingMissiles)
            if (candidate.mOrder < record->mOrder)
                record = &candidate;
    }
    record->mActive = true;
    record->mPosition[0] = position.x;
    record->mPosition[1] = position.y;
    record->mPosition[2] = position.z;
    record->mOrder = ++mIncomingMissileOrder;
}

const cPlayerHud::cIncomingMissile& cPlayerHud::GetIncomingMissile(int index) const
{
    static const cIncomingMissile none;
    return index >= 0 && index < mIncomingMissileCount ? mIncomingMissiles[index] : none;
}

int cPlayerHud::CountActiveIncomingMissiles() const
{
    int active = 0;
    for (int i = 0; i < mIncomingMissileCount; ++i)
        active += mIncomingMissiles[i].mActive ? 1 : 0;
    return active;
}

void cPlayerHud::SetMarker(float x, float y, float z, int type, int slot, int param)
{
    if (slot < 0 || slot >= MARKER_SLOTS)
        return;
    cMarker& marker = mMarkers[slot];
    marker.mPosition[0] = x;
    marker.mPosition[1] = y;
    marker.mPosition[2] = z;
    marker.mType = type;
    marker.mParam = param;
}

const cPlayerHud::cMarker& cPlayerHud::GetMarker(int slot) const
{
    static const cMarker empty;
    return slot >= 0 && slot < MARKER_SLOTS ? mMarkers[slot] : empty;
}

void cPlayerHud::QueueAchievement(const char* textureName, float seconds)
{
    std::snprintf(mLastAchievement, sizeof(mLastAchievement), "%s", textureName ? textureName : "");
    mLastAchievementTime = seconds;
    ++mAchievementCount;
}

void cPlayerHud::SetUnit(const cRefTargetEntity* unit)
{
    const int role = mPlayer ? mPlayer->GetRole() : 0;
    if (mUnit.RefersTo(unit) && mUnitRole == role)
        return;
    mUnit.Set(unit);
    mUnitRole = role;
}

void cPlayerHud::SetMissionAreaWarning(bool outside)
{
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (overlay && overlay->IsHidden())
        return;
    if (outside && overlay)
        overlay->PlayVoiceEvent(VOICE_EVENT_MISSION_AREA);
    if (mMissionAreaWarning != outside)
        VRecorder::Record("HudMissionAreaWarning %d", outside ? 1 : 0);
    mMissionAreaWarning = outside;
}
