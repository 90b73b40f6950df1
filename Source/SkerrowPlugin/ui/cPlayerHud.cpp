#include "ui/cPlayerHud.h"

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
}

void cPlayerHud::QueueAchievement(const char* textureName, float seconds)
{
    std::snprintf(mLastAchievement, sizeof(mLastAchievement), "%s", textureName ? textureName : "");
    mLastAchievementTime = seconds;
    ++mAchievementCount;
}
