#include "ai/cAiUnit.h"

#include "player/cGameStatistics.h"

cAiUnit::cAiUnit() : cBaseEntity(true)
{
    // Units blink in the thermal view from their first hit on.
    mHitBlink = 1;
}

bool cAiUnit::IsEnemyOf(const cAiUnit& other) const
{
    if (sTeamAttacks)
        return sTeamAttacks(other.mTeam, mTeam);
    return other.mTeam != mTeam;
}

cPlayer* cAiUnit::GetLocalController() const
{
    return mLocalControllers[0] ? mLocalControllers[0] : mLocalControllers[1];
}

int cAiUnit::GetKillStatisticsKind() const { return cGameStatistics::KILL_OTHER; }
