/*
 * Checks the script's health bar over a named unit group by what the overlay shows, what total the
 * indicator reports and how often its statement ran in Lua. A test starts the indicator through
 * the mission, then steps it by hand: health changes are sent, Deliver puts them through, and
 * Update recomputes the bar. The indicator is a singleton, so its state is shared by the tests,
 * while the overlay and the mission script are set up anew for each.
 */
#include "UnitLifeFixture.h"

#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "ui/cGuiOverlay.h"
#include "ui/cHealthIndicator.h"

#include "Vision/VScriptManager.h"

#include <lua.h>

#include <cstring>
#include <memory>

namespace
{
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
Soldier.mHP = 1000
)";

// The script's health bar over a named group of units on a host with a mission script.
class HealthIndicator : public UnitLifeFixture
{
protected:
    HealthIndicator() : UnitLifeFixture(SETTINGS) {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the script would be loaded on a host that never came up.
        if (HasFatalFailure())
            return;
        mOverlay = std::make_unique<cGuiOverlay>();
        // Lost adds its argument instead of setting a flag, so the global tells how often the
        // statement ran: Lost(1) run twice would leave 2.
        static constexpr const char* SCRIPT = "function Init(m) end\n"
                                              "lost = 0\n"
                                              "function Lost(n) lost = lost + n end\n";
        ASSERT_TRUE(Mission().LoadScript("health_test.lua", SCRIPT, std::strlen(SCRIPT)));
    }

    void TearDown() override
    {
        // The mission is reset while the overlay still exists, and both go before the base fixture
        // takes the host down.
        Mission().Reset();
        mOverlay.reset();
        UnitLifeFixture::TearDown();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    cAiUnit* Gun(const char* name, const char* respawnCount = "")
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.settingsKey = "Soldier";
        desc.scriptId = name;
        desc.objectKey = name;
        desc.respawnCount = respawnCount;
        return Live(desc);
    }

    static double Lost()
    {
        // The script copies its variable into _G first, where lua_getglobal looks it up. A failed
        // run gives -1, which no statement used here can produce.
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
    // Gun1 has one respawn left and counts 2 x 1000, Gun2 has none and counts 1000, so the full
    // bar stands for 3000.
    indicator.Update();
    EXPECT_FLOAT_EQ(indicator.GetTotal(), 3000.0f) << "a spare life counts as a full one";
    EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), 100.0f);

    // Gun2 drops to 400, leaving 2000 + 400 = 2400 of 3000, which is 80 percent.
    second->SendSetHP(400.0f);
    Deliver();
    indicator.Update();
    EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), 80.0f);

    // Both gone for good: 0, and the statement once.
    first->SetRespawnCount(0);
    // The spare life was taken away above, otherwise it would still count towards the total after
    // the kill.
    first->SendSetHP(0.0f);
    second->SendSetHP(0.0f);
    Deliver();
    SendKill(*first, false, 0.0f);
    SendKill(*second, false, 0.0f);
    Deliver();
    ASSERT_FALSE(first->IsAlive());
    ASSERT_FALSE(second->IsAlive());
    // Repeated updates at zero would show a statement that runs more than once: Lost would then be
    // above 1.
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
    // A hand-set value that is neither empty nor full, so a write by the following Update would
    // show.
    mOverlay->SetBar2Value(40.0f);
    cHealthIndicator::Instance().Update();
    EXPECT_FLOAT_EQ(cHealthIndicator::Instance().GetTotal(), 0.0f);
    EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), 40.0f);
    EXPECT_EQ(Lost(), 0.0);

    VString error;
    // An assignment is not a plain call. The names still reading "Nobody" afterwards prove that
    // the refusal left the earlier start in place.
    EXPECT_FALSE(Mission().HealthIndicator("Gun1", 1424, "a = 1", 2, error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_STREQ(cHealthIndicator::Instance().GetNames().AsChar(), "Nobody");
}
