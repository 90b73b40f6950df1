/*
 * Kills two guards with the player's gunship and follows the reward from the hit to the HUD popup
 * and on into the player's score. For each case the test sets the difficulty, notes the guard's
 * worth and the counter, deals one hit, then runs frames until the counter has taken the points.
 * Both kills happen in one running mission, so the counter is compared with its value before the
 * kill, not with zero.
 */
#include "core/cOutpostHostFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cDamageInfo.h"
#include "entities/cEntityHandle.h"
#include "ui/cPlayerHud.h"

#include <gtest/gtest.h>

namespace
{
// The outpost in play after its opening cutscene, the player flying the gunship.
class HudKillScore : public OutpostHostFixture
{
protected:
    HudKillScore() : OutpostHostFixture(eStart::AFTER_CUTSCENE, true, true) {}
};
}

TEST_F(HudKillScore, TheGunshipsKillsFillFuryFloatOverTheWreckAndPayOutWithTheDifficultyBonus)
{
    cPlayer& player = Player();
    auto* gunship = dynamic_cast<cAiUnit*>(player.GetControlledUnit());
    ASSERT_NE(gunship, nullptr);
    cPlayerHud* hud = player.GetHud();
    ASSERT_NE(hud, nullptr);
    cUnitRegistry* registry = cUnitRegistry::Instance();
    ASSERT_NE(registry, nullptr);

    struct Case
    {
        const char* guard;
        int difficulty;
        int factor;   // difficulty 2 doubles a kill's points, 3 quadruples them
    };
    const Case cases[] = {{"guard_1", 2, 2}, {"guard_2", 3, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.guard);
        cAiUnit* guard = registry->FindEntityByScriptId(c.guard);
        ASSERT_NE(guard, nullptr);
        ASSERT_TRUE(gunship->IsEnemyOf(*guard));
        Mission().mDifficulty = c.difficulty;
        // The worth must be above zero, or both difficulty factors would give the same product. A
        // guard worth 10 pays 10 x 4 = 40 at difficulty 3.
        const int value = static_cast<int>(guard->GetScoreValue());
        ASSERT_GT(value, 0);
        const int scoreBefore = player.GetScoreCounter();

        cDamageInfo rounds;
        rounds.mDamage = 1.0e6f;
        rounds.mAttacker = cEntityHandle(gunship);
        guard->OnHit(rounds, 0.0f);
        ASSERT_TRUE(RunFramesUntil([&] { return !guard->IsAlive(); }, 20));

        const cPlayerHud::cScorePopup* popup = nullptr;
        // Entries without points are passed over, and matching the entity keeps the first guard's
        // popup from being taken for the second's.
        for (int i = 0; i < hud->GetPopupCount(); ++i)
            if (hud->GetPopup(i)->mPoints != 0 && hud->GetPopup(i)->mEntity == cEntityHandle(guard))
                popup = hud->GetPopup(i);
        ASSERT_NE(popup, nullptr) << "the points float over the wreck";
        EXPECT_EQ(popup->mPoints, value * c.factor);
        EXPECT_GT(hud->GetFury(), 0.0f) << "the kill filled the fury meter";

        EXPECT_TRUE(RunFramesUntil([&] { return player.GetScoreCounter() == scoreBefore + value * c.factor; }, 120))
            << "the counter takes the popup's points: " << player.GetScoreCounter() - scoreBefore;
    }
}
