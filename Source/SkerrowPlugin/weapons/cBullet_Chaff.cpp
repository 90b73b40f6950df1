#include "weapons/cBullet.h"

#include "ai/units/cAiUnit.h"
#include "weapons/BulletTypes.h"
#include "weapons/cChaff.h"

namespace
{
// A rocket asks for chaff only once it is clear of its launcher.
constexpr float CHAFF_BAIT_AGE = 0.25f;
}

void cBullet::DivertToChaff(cChaff& chaff)
{
    cRefTargetEntity* former = mTarget.Get();
    if (former && !dynamic_cast<cChaff*>(former))
        mNextTarget = former->GetHandle();
    mTarget = chaff.GetHandle();
    // The pass test measures against the chaff homed on now, never a former one.
    mChaffDistance = -1.0f;
}

void cBullet::AskTargetForChaff()
{
    if (!mChaffBait || (mPoolType != BULLET_POOL_ROCKET && mPoolType != BULLET_POOL_GRENADE) ||
        !(mAge > CHAFF_BAIT_AGE))
        return;
    auto* unit = dynamic_cast<cAiUnit*>(mTarget.Get());
    if (unit && !unit->IsPlayerControlled())
        unit->LaunchChaff();
}
