/*
 * Answers questions about a path for callers that hold only a plain area. The area is asked
 * through the iPathAreaAnswers interface if it has one; otherwise a fixed answer is given, except
 * that the loop question also knows node paths.
 */
#include "ai/nav/iPathAreaAnswers.h"

#include "ai/nav/AreaGeometry.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "ai/nav/cDriver.h"
#include "ai/units/cAiUnit.h"

namespace
{
constexpr float END_REACH_EXTRA = 100.0f;

const iPathAreaAnswers* AnswersOf(const cAiArea& area) { return dynamic_cast<const iPathAreaAnswers*>(&area); }
}

bool PathArea_IsLoopPath(const cAiArea& area)
{
    if (const iPathAreaAnswers* answers = AnswersOf(area))
        return answers->IsLoop();
    if (const auto* nodes = dynamic_cast<const cAiPathAreaNode*>(&area))
        return nodes->mLoop == 1;
    return false;
}

int PathArea_GetFarPathEndIndex(const cAiArea& area, const VisVector_cl& position)
{
    const iPathAreaAnswers* answers = AnswersOf(area);
    return answers ? answers->GetFarPathEnd(position) : 0;
}

bool PathArea_IsAtPathEnd(const cAiArea& area, const cAiUnit& unit, bool forward)
{
    const iPathAreaAnswers* answers = AnswersOf(area);
    // An area without path answers has no end to walk to, so the unit counts as already there.
    return answers ? answers->IsUnitAtPathEnd(unit, forward) : true;
}

bool PathArea_UnitReachesEnd(const cAiUnit& unit, float endRadius, const VisVector_cl& end)
{
    const cDriver* driver = unit.GetDriver();
    // With an end radius of 50, a unit radius of 10 and no driver, the unit reaches the end from
    // anything nearer than 160.
    const float reach = endRadius + END_REACH_EXTRA + unit.GetRadius() + (driver ? driver->GetReachDistance() : 0.0f);
    return reach > Area_GroundDistance(unit.GetPosition(), end);
}
