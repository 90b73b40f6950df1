/*
 * Drives the mission's health bar over named groups of units and checks the share it shows, the
 * total behind it and how often its script statement runs. Each test puts its units in play,
 * starts the bar through the mission and steps the indicator by hand, then reads the result from
 * the overlay. Health changes travel as messages, so the tests call Deliver() before the Update()
 * that is to see them. The statement calls a function of the loaded Lua script, whose running sum
 * is read back to tell how often it ran.
 */
#include "ai/units/UnitLifeFixture.h"

#include "entities/cStaticBaseEntity.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "net/cNetworkPlayerManager.h"
#include "ui/cGuiOverlay.h"
#include "ui/cHealthIndicator.h"

#include "Vision/VScriptManager.h"

#include <lua.h>

#include <cstring>
#include <memory>

namespace
{
// The part before the dot is the settings key a unit is created with. One life is worth 1000
// points for Soldier and 100 for Light.
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
Soldier.mHP = 1000
Light.EntityClass = Unit_Infantry
Light.mHP = 100
)";

// The script's health bar over a named group of units on a host with a mission script.
class HealthIndicator : public UnitLifeFixture
{
protected:
    HealthIndicator() : UnitLifeFixture(SETTINGS) {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function, so without this check the
        // rest would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        mOverlay = std::make_unique<cGuiOverlay>();
        static constexpr const char* SCRIPT = "function Init(m) end\n"
                                              "lost = 0\n"
                                              "function Lost(n) lost = lost + n end\n";
        ASSERT_TRUE(Mission().LoadScript("health_test.lua", SCRIPT, std::strlen(SCRIPT)));
    }

    void TearDown() override
    {
        // The mission is reset while the overlay still exists; the base fixture goes last, as both
        // were set up on top of it.
        Mission().Reset();
        mOverlay.reset();
        UnitLifeFixture::TearDown();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    // The name becomes the script id that the bar's semicolon-separated list looks up;
    // respawnCount is the number of spare lives, as text.
    cAiUnit* Gun(const char* name, const char* respawnCount = "", const char* settingsKey = "Soldier")
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.settingsKey = settingsKey;
        desc.scriptId = name;
        desc.objectKey = name;
        desc.respawnCount = respawnCount;
        return Live(desc);
    }

    static double Lost()
    {
        // The chunk copies the script's variable into _G, where lua_getglobal can read it. A
        // failed run gives -1, which no sum of the positive amounts used here can equal.
        if (!Mission().GetScript()->Run("_G.exported = lost", "test"))
            return -1.0;
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "exported");
        const double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }

    static void Start(const char* names, const char* statement)
    {
        // ASSERT_TRUE returns only from this helper: after a failed start the calling test still
        // goes on, with the failure recorded.
        VString error;
        ASSERT_TRUE(Mission().HealthIndicator(names, 1424, statement, 2, error)) << error.AsChar();
    }

    std::unique_ptr<cGuiOverlay> mOverlay;
};
}

// The bar counts every life the group has left; the statement runs once when all are gone.
TEST_F(HealthIndicator, TheBarSumsTheGroupsHealthWithItsLivesAndRunsTheStatementOnce)
{
    cAiUnit* first = Gun("Gun1", "1");
    cAiUnit* second = Gun("Gun2");
    ASSERT_TRUE(first && second);
    ASSERT_FLOAT_EQ(first->GetMaxHP(), 1000.0f);
    Start("Gun1;Gun2", "Lost(1)");
    EXPECT_TRUE(mOverlay->IsBar2Visible());
    EXPECT_EQ(mOverlay->GetBar2TextId(), 1424);

    cHealthIndicator& indicator = cHealthIndicator::Instance();
    indicator.Update();
    EXPECT_FLOAT_EQ(indicator.GetTotal(), 3000.0f) << "a spare life counts as a full one";
    EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), 100.0f);

    second->SendSetHP(400.0f);
    Deliver();
    indicator.Update();
    // Gun1 still brings 2000 with its spare life and Gun2 now 400, so the bar shows 2400 / 3000 =
    // 80 percent.
    EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), 80.0f);

    // Both gone for good: 0, and the statement once.
    first->SetRespawnCount(0);
    first->SendSetHP(0.0f);
    second->SendSetHP(0.0f);
    Deliver();
    SendKill(*first, false, 0.0f);
    SendKill(*second, false, 0.0f);
    Deliver();
    ASSERT_FALSE(first->IsAlive());
    ASSERT_FALSE(second->IsAlive());
    // A statement run on each of the three updates would leave the sum at 3 instead of 1.
    for (int i = 0; i < 3; ++i)
        indicator.Update();
    EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), 0.0f);
    EXPECT_EQ(Lost(), 1.0);
    EXPECT_TRUE(indicator.IsFinished());

    Mission().DisableHealthIndicator();
    EXPECT_FALSE(indicator.IsActive());
    EXPECT_FALSE(mOverlay->IsBar2Visible());
}

// A group whose names find nothing keeps the bar where it was and runs nothing; a script
// command in another form than a plain call is refused before anything starts.
TEST_F(HealthIndicator, NamesThatFindNothingChangeNothingAndCodeIsRefused)
{
    Start("Nobody", "Lost(5)");
    // 40 is a marker: an update that took the group for dead or for whole would overwrite it with
    // 0 or 100.
    mOverlay->SetBar2Value(40.0f);
    cHealthIndicator::Instance().Update();
    EXPECT_FLOAT_EQ(cHealthIndicator::Instance().GetTotal(), 0.0f);
    EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), 40.0f);
    EXPECT_EQ(Lost(), 0.0);

    VString error;
    EXPECT_FALSE(Mission().HealthIndicator("Gun1", 1424, "a = 1", 2, error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_STREQ(cHealthIndicator::Instance().GetNames().AsChar(), "Nobody");
}

// One member at a time: a unit of 100 with two spare lives totals 300 and shows 100 while
// whole; a plain building at 40 of its 100 shows 40.
TEST_F(HealthIndicator, TheTotalCountsSpareLivesAndAPlainEntityShowsItsShare)
{
    cAiUnit* gun = Gun("Solo", "2", "Light");
    ASSERT_NE(gun, nullptr);
    ASSERT_FLOAT_EQ(gun->GetMaxHP(), 100.0f);
    auto* building = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(800.0f, 0.0f, 0.0f));
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(building->SetVariable("mUnitScriptID", "Depot"));
    building->OnSceneVariablesApplied();
    building->OnDeserializationCallback();
    building->SetBaseHP(100.0f);
    ASSERT_NE(Net().GetEntityTable()->Register(building), 0u);
    building->SendSetHPMessage(40.0f);
    Deliver();
    ASSERT_FLOAT_EQ(building->GetHP(), 40.0f);

    // The total is the worth at full health, the bar the current share: Solo brings 3 x 100, Depot
    // 40 of 100, and both together (300 + 40) / 400 = 85 percent. Each start replaces the group
    // before it without disabling the bar first.
    const struct
    {
        const char* names;
        float total;
        float bar;
    } groups[] = {{"Solo", 300.0f, 100.0f}, {"Depot", 100.0f, 40.0f}, {"Solo;Depot", 400.0f, 85.0f}};
    cHealthIndicator& indicator = cHealthIndicator::Instance();
    for (const auto& group : groups)
    {
        Start(group.names, "");
        indicator.Update();
        EXPECT_FLOAT_EQ(indicator.GetTotal(), group.total) << group.names;
        EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), group.bar) << group.names;
    }
}

// Each wipe-out runs the statement once: health that comes back (a respawn) arms it again. A
// peer that is not the host shows the same bar and runs nothing.
TEST_F(HealthIndicator, TheStatementRunsOncePerWipeOutAgainAfterARespawnAndOnlyOnTheHost)
{
    cAiUnit* gun = Gun("Gun1");
    ASSERT_NE(gun, nullptr);
    Start("Gun1", "Lost(1)");
    cHealthIndicator& indicator = cHealthIndicator::Instance();
    auto wipeOut = [&] {
        gun->SendSetHP(0.0f);
        Deliver();
        SendKill(*gun, false, 0.0f);
        Deliver();
        ASSERT_FALSE(gun->IsAlive());
        for (int i = 0; i < 3; ++i)
            indicator.Update();
    };
    const VisVector_cl home = gun->GetPosition();
    // Two rounds as host bring the sum to 1 and 2; the third runs as a peer, so it stays at 2
    // while the bar still falls to 0.
    const struct
    {
        bool host;
        double lost;
    } rounds[] = {{true, 1.0}, {true, 2.0}, {false, 2.0}};
    for (const auto& round : rounds)
    {
        if (!round.host)
        {
            cNetworkPlayerManager& players = *Net().GetPlayerManager();
            ASSERT_NE(players.AddPlayer(1), nullptr);
            players.SetLocalPlayer(1);
            ASSERT_FALSE(Net().IsHost());
        }
        // This update has to see the unit's health before the next wipe-out: it clears the
        // finished state of the round before, so that the statement can run again.
        indicator.Update();
        EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), 100.0f);
        EXPECT_FALSE(indicator.IsFinished());
        wipeOut();
        EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), 0.0f);
        EXPECT_TRUE(indicator.IsFinished());
        EXPECT_EQ(Lost(), round.lost) << (round.host ? "host" : "peer");
        gun->Respawn(home, VisMatrix3x3_cl());
        Deliver();
        ASSERT_TRUE(gun->IsAlive());
    }
    Net().GetPlayerManager()->SetLocalPlayer(0);
}
