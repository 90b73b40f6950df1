// The achievement pictures the mission queues: one at a time, each for its value in seconds.
#include "ui/cPlayerHud.h"

#include "Vision/VisScreenMask_cl.h"

#include <algorithm>
#include <cmath>

void cPlayerHud::UpdateTimedImages()
{
    // The pictures wait, hidden, while the HUD is off (a menu, its unit's flag, no unit).
    if (!IsShown())
    {
        for (cAchievementImage& image : mAchievementImages)
            if (image.mMask)
                image.mMask->SetVisibleBitmask(0u);
        return;
    }
    mTimedImageTime += FrameTime();
    while (!mAchievementImages.empty() && mTimedImageTime >= mAchievementImages.front().mValue)
    {
        mTimedImageTime -= mAchievementImages.front().mValue;
        if (VisScreenMask_cl* mask = mAchievementImages.front().mMask)
            mask->Release();
        mAchievementImages.erase(mAchievementImages.begin());
    }
    if (mAchievementImages.empty())
    {
        mTimedImageTime = 0.0f;
        return;
    }
    for (cAchievementImage& image : mAchievementImages)
        if (image.mMask)
            image.mMask->SetVisibleBitmask(0u);
    VisScreenMask_cl* first = mAchievementImages.front().mMask;
    if (!first)
        return;
    const float t = mTimedImageTime;
    const float d = mAchievementImages.front().mValue;
    float level = 1.0f;
    if (t < 1.0f)
        level = t;
    else if (t > d - 1.0f)
        level = d - t;
    level = std::clamp(std::isfinite(level) ? level : 0.0f, 0.0f, 1.0f);
    first->SetColor(VColorRef(255, 255, 255, static_cast<unsigned char>(std::lround(255.0f * level))));
    first->SetVisible(true);
    first->SetVisibleBitmask(GetContextBits());   // its player's view only
}
