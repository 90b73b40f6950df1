#include "player/cPlayer.h"

#include "ai/cAiUnit.h"
#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"

#include "Vision/VRecorder.h"

#include <climits>
#include <cmath>
#include <cstdint>

void cPlayer::PreThink() { VRecorder::Record("Player%d::PreThink", mIndex); }
void cPlayer::PostThink()
{
    VRecorder::Record("Player%d::PostThink", mIndex);
    if (auto* unit = dynamic_cast<cAiUnit*>(mControlledUnit.Get()))
        unit->RegenerateHitPoints();
}

void cPlayer::AddScoreCounter(int points)
{
    const int64_t sum = static_cast<int64_t>(mScoreCounter) + points;
    mScoreCounter = sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

void cPlayer::AddEntityClassScore(VisBaseEntity_cl* entity)
{
    const auto* baseEntity = dynamic_cast<const cBaseEntity*>(entity);
    const cBaseEntityClass* configuration = baseEntity ? baseEntity->GetBaseEntityClass() : nullptr;
    if (configuration)
        AddScoreCounter(configuration->mScore);
}

float cPlayer::GetMouseSensitivity() const
{
    return mMouseSensitivityMin + (mMouseSensitivityMax - mMouseSensitivityMin) * mMouseSensitivityBlend;
}

void cPlayer::SetMouseSensitivity(float minimum, float maximum, float blend)
{
    // Settings and menus feed these; a non-finite one would poison every later step's input.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(blend))
        return;
    mMouseSensitivityMin = minimum;
    mMouseSensitivityMax = maximum;
    mMouseSensitivityBlend = blend;
}
