#include "ai/units/cUnitTrace.h"

#include "ai/units/UnitTraceArsenal.h"
#include "ai/heli/UnitTraceHeli.h"
#include "ai/units/UnitTraceGround.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cCoverData.h"
#include "ai/heli/cHeliAI.h"
#include "ai/nav/cUnitPathFollower.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cStaticBaseEntity.h"
#include "render/WorldTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr float STEP_SECONDS = 0.05f;
float gInterval = 0.0f;
// Counted in fixed steps: summed float seconds drift off the interval within a minute.
int64_t gStepsToNext = 0;
int64_t gIntervalSteps = 0;

// The node of the cover the unit holds reserved; -1 when it holds none (a unit placed into a
// building sits without a reservation).
int32_t UnitTraceReservedNode(const cCoverData& cover, const cAiUnit& unit)
{
    for (int32_t i = 0; i < cover.GetNodeCount(); ++i)
        if (cover.GetNode(i).mReservedBy.Get() == &unit)
            return i;
    return -1;
}
}

void cUnitTrace::SetInterval(float seconds)
{
    gInterval = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    gIntervalSteps = gInterval > 0.0f ? std::max<int64_t>(1, std::llround(gInterval / STEP_SECONDS)) : 0;
    gStepsToNext = 0;
}

float cUnitTrace::GetInterval() { return gInterval; }

void cUnitTrace::Step(float gameTime, FILE* out)
{
    if (gInterval <= 0.0f || !out)
        return;
    if (gStepsToNext > 0)
    {
        --gStepsToNext;
        if (gStepsToNext > 0)
            return;
    }
    gStepsToNext = gIntervalSteps;
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    for (const cEntityHandle& handle : registry->GetUnits())
    {
        const auto* unit = dynamic_cast<const cAiUnit*>(handle.Get());
        if (!unit || unit->GetLifeState() == cAiUnit::LIFE_DEAD)
            continue;
        const VisVector_cl position = unit->GetPosition();
        const VType* type = unit->GetTypeId();
        fprintf(out, "unit %.2f %s %s %.2f %.2f %.2f\n", gameTime, unit->GetObjectKey(),
                type ? type->GetClassName() : "?", position.x, position.y, position.z);
        UnitTrace_WriteArsenal(*unit, gameTime, out);
        UnitTrace_WriteHeli(*unit, gameTime, out);
        UnitTrace_WriteShots(*unit, gameTime, out);
        UnitTrace_WriteGround(*unit, gameTime, out);
        // A scripted path flight shows where on its path the helicopter is and how fast.
        if (const auto* heli = dynamic_cast<const cHeliAI*>(unit); heli && heli->IsPathMoveActive())
        {
            float parameter = 0.0f;
            float speed = 0.0f;
            heli->GetPathMove().GetProgress(parameter, speed);
            fprintf(out, "pathflight %.2f %s %.4f %.1f\n", gameTime, unit->GetObjectKey(), parameter, speed);
        }
        // A unit using cover: its follow state, the cover entity, whether it is shielded, the
        // node it holds reserved.
        if (const cUnitPathFollower* follower = unit->GetPathFollower(); follower && follower->GetCoverData())
        {
            const cStaticBaseEntity* cover = follower->GetCoverEntity();
            fprintf(out, "cover %.2f %s %d %s %d %d\n", gameTime, unit->GetObjectKey(),
                    static_cast<int>(follower->GetFollowState()), cover ? cover->GetObjectKey() : "-",
                    follower->IsCoverSafeFromTarget() ? 1 : 0,
                    static_cast<int>(UnitTraceReservedNode(*follower->GetCoverData(), *unit)));
        }
    }
    UnitTrace_WriteCues(gameTime, out);
    UnitTrace_WriteWorld(gameTime, out);
    fflush(out);
}
