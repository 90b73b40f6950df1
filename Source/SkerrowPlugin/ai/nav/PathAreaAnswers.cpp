#include "ai/nav/iPathAreaAnswers.h"

#include "ai/nav/cAiArea.h"
#include "ai/nav/cAiPathAreaNode.h"

namespace
{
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
    return answers ? answers->IsUnitAtPathEnd(unit, forward) : true;
}
