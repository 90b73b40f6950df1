#include "ai/units/OutpostAiFixture.h"

#include "ai/behaviours/StateMachineTables.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "mission/cScriptEventQueue.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The outpost in play with guards given path behaviours on their post, a circle: a place
// without path ends, so every walk ends at once at an end.
class OutpostPathBehaviour : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        if (HasFatalFailure())
            return;
        EnterPlay();
    }

    // Runs the frames, taking the queued script events of that name as they come; the step
    // count of each.
    std::vector<uint32_t> RunCollecting(int frames, const char* eventName, const char* parameter)
    {
        std::vector<uint32_t> steps;
        cScriptEventQueue& queue = cScriptEventQueue::Instance();
        for (int frame = 0; frame < frames; ++frame)
        {
            RunFrame();
            for (int i = 0; i < queue.GetCount(); ++i)
                if (std::strcmp(queue.Get(i)->mEventName, eventName) == 0 &&
                    std::strcmp(queue.Get(i)->mParameter, parameter) == 0)
                    steps.push_back(StepCount());
            queue.Clear();
        }
        return steps;
    }
};
}

// A path walker on its post reports the end of each walk and waits 4.5 s before it turns.
TEST_F(OutpostPathBehaviour, APathWalkerReportsEachEndOfItsWalkAndWaitsBeforeTurning)
{
    cAiUnit* guard = Unit("guard_4");
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->GetCurrentArea(), nullptr);
    ASSERT_TRUE(guard->ChangeStateMachine(ab_PathWalker, true));
    const std::string post = guard->GetCurrentArea()->GetObjectKey();
    const std::vector<uint32_t> ends = RunCollecting(600, "PathWalker_TargetReached", post.c_str());
    ASSERT_GE(ends.size(), 2u);
    for (size_t i = 1; i < ends.size(); ++i)
    {
        // At least 9 waiting periods of 10 steps; a walk that ends at once may run the next
        // update early.
        EXPECT_GE(ends[i] - ends[i - 1], 90u) << i;
        EXPECT_LE(ends[i] - ends[i - 1], 130u) << i;
    }
    const char* direction = guard->GetBehaviourParameter("PathWalker_MoveDirection").AsChar();
    EXPECT_TRUE(std::strcmp(direction, "0") == 0 || std::strcmp(direction, "1") == 0) << direction;
}

// A guard sent onto its flee path tells the script it fled, once, and stays in play.
TEST_F(OutpostPathBehaviour, AGuardOnItsFleePathReportsTheFlightOnceAndStaysInPlay)
{
    cAiUnit* guard = Unit("guard_4");
    ASSERT_NE(guard, nullptr);
    ASSERT_TRUE(guard->ChangeStateMachine(ab_FleePath, true));
    const std::vector<uint32_t> flights = RunCollecting(200, "Fleed", guard->GetObjectKey());
    EXPECT_EQ(flights.size(), 1u);
    EXPECT_TRUE(guard->IsActive());
    EXPECT_TRUE(guard->IsAlive());
    EXPECT_EQ(guard->GetStateMachine(), ab_FleePath);
}
