// The engine stopped and started again in one process, as a host program may do: the second
// session's outpost must play as the first one did, its units getting every component they ask
// for although the first session's end freed the component storage.
#include "core/GameWalkFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"

namespace
{
const char* const GUARDS[] = {"guard_1", "guard_2", "guard_3", "guard_4"};

class OutpostSecondSession : public GameWalkFixture
{
protected:
    // The outpost loaded from the title as the level-loading state loads it.
    void LoadOutpost()
    {
        StartFirstLevelAsHost();
        if (HasFatalFailure())
            return;
        ASSERT_NE(cUnitRegistry::Instance(), nullptr);
    }

    static cAiUnit* Unit(const char* scriptId) { return cUnitRegistry::Instance()->FindEntityByScriptId(scriptId); }

    // The guards, with the gunship brought into their reach, find it on their own in play.
    void PlayUntilTheGuardsTargetTheGunship()
    {
        cAiUnit* heli = Unit("player_heli");
        ASSERT_NE(heli, nullptr);
        heli->Teleport(VisVector_cl(1500.0f, 1000.0f, 300.0f));
        for (const char* guard : GUARDS)
        {
            cAiUnit* soldier = Unit(guard);
            ASSERT_NE(soldier, nullptr) << guard;
            (void)soldier->GetTarget();
            EXPECT_NE(soldier->GetTargetSelectComponent(), nullptr) << guard << " has its target search";
        }
        EnterPlay();
        EXPECT_TRUE(RunFramesUntil(
            [&]
            {
                for (const char* guard : GUARDS)
                    if (Unit(guard)->GetTargetEntity() != heli)
                        return false;
                return true;
            },
            20));
    }
};
}

TEST_F(OutpostSecondSession, TheOutpostPlaysAlikeAfterTheEngineStopsAndStartsAgain)
{
    LoadOutpost();
    PlayUntilTheGuardsTargetTheGunship();
    if (HasFatalFailure())
        return;

    TearDown();
    mApp.SetWantsToQuit(false);
    GameWalkFixture::SetUp();
    if (HasFatalFailure())
        return;
    LoadOutpost();
    PlayUntilTheGuardsTargetTheGunship();
}
