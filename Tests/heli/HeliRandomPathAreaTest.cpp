// The outpost's circling helicopter, given two areas by the mission script and set to patrol
// aggressively, flies from one area to the other as its legs end.
#include "core/cOutpostHostFixture.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "mission/cMission.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The two circles' radii in the outpost.
constexpr float RAIDER_GROUND_RADIUS = 400.0f;
constexpr float CIRCLER_FIELD_RADIUS = 700.0f;

class HeliRandomPathArea : public OutpostHostFixture
{
protected:
    HeliRandomPathArea() : OutpostHostFixture(eStart::IN_PLAY) {}

    static cAiArea* Area(const char* objectKey)
    {
        return dynamic_cast<cAiArea*>(cUnitRegistry::Instance()->FindAreaByObjectKey(objectKey));
    }

    static bool Over(const cAiUnit& unit, const cAiArea& area, float radius)
    {
        const VisVector_cl a = unit.GetPosition();
        const VisVector_cl b = area.GetPosition();
        return std::hypot(a.x - b.x, a.y - b.y) < radius;
    }
};

TEST_F(HeliRandomPathArea, AScriptsTwoAreasTakeTheHelicopterFromOneToTheOther)
{
    cAiUnit* heli = cUnitRegistry::Instance()->FindEntityByScriptId("heli_circler");
    ASSERT_NE(heli, nullptr);
    cAiArea* field = Area("CirclerField");
    cAiArea* raiders = Area("RaiderGround");
    ASSERT_TRUE(field && raiders);
    ASSERT_EQ(heli->GetCurrentArea(), field);

    Mission().RunScriptCommand("self:AddUnitRandomPathArea('heli_circler', 'RaiderGround')");
    Mission().RunScriptCommand("self:AddUnitRandomPathArea('heli_circler', 'CirclerField')");
    Mission().RunScriptCommand("self:SetUnitBehaviour('heli_circler', 21)");   // Heli_Agressive
    ASSERT_EQ(heli->GetStateMachine(), 21);

    // A minute of patrol legs at the most: it moves on to the raiders' ground and flies there.
    ASSERT_TRUE(RunFramesUntil([&] { return heli->GetCurrentArea() == raiders; }, 240));
    EXPECT_TRUE(RunFramesUntil([&] { return Over(*heli, *raiders, RAIDER_GROUND_RADIUS); }, 240)) << "it flies over its new area";
    // and later back to the field it came from.
    ASSERT_TRUE(RunFramesUntil([&] { return heli->GetCurrentArea() == field; }, 480));
    EXPECT_TRUE(RunFramesUntil([&] { return Over(*heli, *field, CIRCLER_FIELD_RADIUS); }, 240));
}
}
