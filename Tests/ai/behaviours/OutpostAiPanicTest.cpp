/*
 * Sends one blast through the hooks into the panic manager and lets the running game spread and
 * end the fright. The blast is queued first, taken up by a game step, and then only the unit's own
 * panic record keeps it frightened. The helicopter needs a local player before the blast, or the
 * source is refused.
 */
#include "ai/units/OutpostAiFixture.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cAiUnit.h"
#include "ai/behaviours/cPanicComponent.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "physics/cBlastReactions.h"

namespace
{
// The outpost in play: a blast of the player's helicopter frightens the units around it.
class OutpostAiPanic : public OutpostAiFixture
{
};
}

TEST_F(OutpostAiPanic, ABlastOfThePlayersHelicopterFrightensTheUnitsInItsRadius)
{
    EnterPlay();
    cAiUnit* heli = Unit("player_heli");
    ASSERT_NE(heli, nullptr);
    const char* const inside[] = {"guard_1", "guard_2"};                                  // 100 from the blast
    const char* const outside[] = {"guard_3", "guard_4", "villager_1", "villager_2", "enemy_tank"};
    for (const char* name : inside)
        ASSERT_NE(Unit(name), nullptr) << name;
    for (const char* name : outside)
        ASSERT_NE(Unit(name), nullptr) << name;
    cPanicComponentManager& panic = cPanicComponentManager::Instance();
    const VisVector_cl blast(2200.0f, 2100.0f, 25.0f);

    // The local player flies it.
    if (!heli->IsControlledByLocalPlayer())
        heli->mLocalControllers[0] = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_TRUE(heli->IsControlledByLocalPlayer());
    // The game's blasts report through the hooks the unit registration sets.
    ASSERT_NE(cBlastReactions::sAddPanicSource, nullptr);
    ASSERT_NE(cBlastReactions::sCloseImpact, nullptr);
    ASSERT_NE(cBlastReactions::sPanicRangeOf, nullptr);
    cBlastReactions::sAddPanicSource(*heli, blast, 150.0f);
    ASSERT_EQ(panic.GetSourceCount(), 1u);
    // 50 from the queued blast, inside its radius of 150, so it is refused as a repeat.
    EXPECT_FALSE(panic.AddPanicSource(heli, blast + VisVector_cl(50.0f, 0.0f, 0.0f), 150.0f)) << "the same blast";
    // This point is 300 from the queued blast, so nearness cannot be the reason for the refusal;
    // the tank having no player is.
    EXPECT_FALSE(panic.AddPanicSource(Unit("enemy_tank"), VisVector_cl(1900, 2100, 25), 150.0f))
        << "AI blasts frighten nobody";

    ASSERT_TRUE(RunFramesUntil([&] { return Unit("guard_1")->IsPanicking(); }, 4)) << "the game steps the panic";
    const uint32_t start = MyGameManager::GlobalManager().GetStepCount();
    EXPECT_EQ(panic.GetSourceCount(), 0u);
    for (const char* name : inside)
        EXPECT_TRUE(Unit(name)->IsPanicking()) << name;
    // Five frames last 1.25 s, longer than the half second between two spreads, so a guard passing
    // its panic on would show here.
    for (int frame = 0; frame < 5; ++frame)
        RunFrame();
    for (const char* name : outside)
        EXPECT_FALSE(Unit(name)->IsPanicking()) << name;
    EXPECT_FALSE(heli->IsPanicking());

    // Three seconds of delay and three of duration, counted in fixed steps.
    ASSERT_TRUE(RunFramesUntil([&] { return !Unit("guard_1")->IsPanicking(); }, 400));
    // Six seconds at 0.05 s a step make 120 steps. Start and end are both seen only at frame ends,
    // hence the range around it.
    const uint32_t steps = MyGameManager::GlobalManager().GetStepCount() - start;
    EXPECT_GE(steps, 110u);
    EXPECT_LE(steps, 125u);
}
