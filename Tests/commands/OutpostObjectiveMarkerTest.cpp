// The outpost's own mission script points the HUD at the warehouse with a primary-objective
// marker, and takes it away once the warehouse is down.
#include "core/cOutpostHostFixture.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cMission.h"
#include "mission/cObjective.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "player/cPlayer.h"

#include <gtest/gtest.h>

namespace
{
class OutpostObjectiveMarker : public OutpostHostFixture
{
protected:
    OutpostObjectiveMarker() : OutpostHostFixture(eStart::IN_PLAY) {}

    static const cPlayerHud::cMarker& Marker(int player, int slot)
    {
        return MyGameManager::GlobalManager().GetPlayer(player)->GetHud()->GetMarker(slot);
    }
};

TEST_F(OutpostObjectiveMarker, TheWarehouseIsMarkedUntilItComesDown)
{
    cBaseEntity* warehouse = nullptr;
    ASSERT_EQ(cUnitRegistry::Instance()->FindByObjectKey("Warehouse", &warehouse, 1), 1);
    ASSERT_NE(warehouse, nullptr);
    ASSERT_EQ(Mission().GetUnitMarker(0).mUnits.size(), 1u);
    RunFrame();
    for (int player = 0; player < 2; ++player)
    {
        const cPlayerHud::cMarker& marker = Marker(player, 0);
        EXPECT_EQ(marker.mType, 1) << "player " << player;
        EXPECT_FLOAT_EQ(marker.mPosition[0], warehouse->GetPosition().x);
        EXPECT_FLOAT_EQ(marker.mPosition[1], warehouse->GetPosition().y);
        EXPECT_FLOAT_EQ(marker.mPosition[2], warehouse->GetPosition().z + warehouse->GetUnitMarkerHeight() + 400.0f);
    }

    // The warehouse brought down as the tester's key does it: its marker goes and the
    // objectives roll up.
    Mission().RunScriptCommand("self:SetHealth('Warehouse', 0, true)");
    ASSERT_TRUE(RunFramesUntil([] { return Mission().GetObjectiveState("Warehouse") == os_Completed; }, 80));
    RunFrame();
    EXPECT_EQ(Marker(0, 0).mType, 0);
    EXPECT_EQ(Marker(1, 0).mType, 0);
    EXPECT_TRUE(Mission().GetUnitMarker(0).mUnits.empty());
    EXPECT_EQ(Mission().GetObjectiveState("Outpost"), os_Completed) << "the objective roll-up wins";
}
}
