#include "ai/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/cAiArea.h"
#include "ai/cMachineGunAI.h"
#include "ai/cSimpleDriverWithAvoidance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class OutpostSoldiers : public OutpostAiFixture
{
};

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

// A minute of play: the four soldiers of the field roam it on foot, never leaving it, their
// feet on the ground all the way.
TEST_F(OutpostSoldiers, TheFieldSoldiersRoamInsideTheirAreaWithTheirFeetOnTheGround)
{
    struct cWalker
    {
        cMachineGunAI* unit = nullptr;
        VisVector_cl start;
        float travelled = 0.0f;
        float farthest = 0.0f;
        VisVector_cl last;
    };
    std::vector<cWalker> walkers;
    const cAiArea* field = nullptr;
    for (const char* id : {"soldier_1", "soldier_2", "soldier_3", "soldier_4"})
    {
        auto* soldier = dynamic_cast<cMachineGunAI*>(Unit(id));
        ASSERT_NE(soldier, nullptr) << id;
        ASSERT_NE(dynamic_cast<cSimpleDriverWithAvoidance*>(soldier->GetDriver()), nullptr) << id;
        field = soldier->GetCurrentArea();
        ASSERT_NE(field, nullptr) << id;
        EXPECT_STREQ(field->GetObjectKey(), "SoldierField");
        walkers.push_back({soldier, soldier->GetPosition(), 0.0f, 0.0f, soldier->GetPosition()});
    }

    EnterPlay();
    const MyGameManager& game = MyGameManager::GlobalManager();
    const int frames = static_cast<int>(60.0 / FRAME_SECONDS);
    for (int frame = 0; frame < frames; ++frame)
    {
        RunFrame();
        for (cWalker& w : walkers)
        {
            ASSERT_TRUE(w.unit->IsAlive()) << w.unit->GetScriptId().AsChar() << " frame " << frame;
            const VisVector_cl at = w.unit->GetPosition();
            ASSERT_TRUE(IsFinite(at)) << frame;
            ASSERT_TRUE(field->IsInsideWithMargin(at, 1.0f))
                << w.unit->GetScriptId().AsChar() << " left the field at " << at.x << ", " << at.y << " frame " << frame;
            const float ground = game.GetTerrainHeight(at);
            ASSERT_NEAR(at.z, ground, 0.5f) << w.unit->GetScriptId().AsChar() << " frame " << frame;
            w.travelled += std::hypot(at.x - w.last.x, at.y - w.last.y);
            w.farthest = std::fmax(w.farthest, std::hypot(at.x - w.start.x, at.y - w.start.y));
            w.last = at;
        }
    }
    for (const cWalker& w : walkers)
    {
        EXPECT_GT(w.travelled, 200.0f) << w.unit->GetScriptId().AsChar() << " hardly walked";
        EXPECT_GT(w.farthest, 50.0f) << w.unit->GetScriptId().AsChar() << " stayed where it stood";
    }
}
