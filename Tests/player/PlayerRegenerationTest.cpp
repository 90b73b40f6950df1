/*
 * Checks that a helicopter regains health through the player who holds the pilot's part, alone or
 * with the guns, and not through a gunner. Each role gets a fresh helicopter at half health, ten
 * rounds of player think and world step, and one comparison of the health reached.
 */
#include "ai/units/UnitLifeFixture.h"

#include "MyGameManager.h"
#include "player/cPlayer.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* SETTINGS = R"(
Heli.EntityClass = Unit_Helicopter
)";

class PlayerRegeneration : public UnitLifeFixture
{
protected:
    PlayerRegeneration() : UnitLifeFixture(SETTINGS) {}

    void TearDown() override
    {
        // The players come from the global manager, so they let go of the unit and the role before
        // the base class tears down its world.
        for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        {
            MyGameManager::GlobalManager().GetPlayer(i)->SetControlledUnit(nullptr);
            MyGameManager::GlobalManager().GetPlayer(i)->SetRole(0);
        }
        UnitLifeFixture::TearDown();
    }
};

// A shared helicopter mends once a half second, and only through the player who flies it:
// its gunner's steps must not mend it a second time.
TEST_F(PlayerRegeneration, OnlyThePilotsStepMendsTheHelicopter)
{
    struct cCase
    {
        int role;
        bool mends;
    };
    const cCase cases[] = {{cPlayer::ROLE_ALL, true}, {cPlayer::ROLE_DRIVER, true}, {cPlayer::ROLE_GUNNER, false}};
    for (const cCase& c : cases)
    {
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.team = "Player";
        desc.settingsKey = "Heli";
        desc.position = VisVector_cl(0.0f, 0.0f, 500.0f);
        cAiUnit* heli = Live(desc);
        ASSERT_NE(heli, nullptr);
        heli->SetOriginalHP(1000.0f);
        Deliver();
        const float maximum = heli->GetMaxHP();
        heli->SendSetHP(maximum / 2.0f);
        Deliver();

        cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
        player.SetControlledUnit(heli, c.role);
        // Ten steps span the half second of one mend, so exactly one falls due.
        for (int i = 0; i < 10; ++i)
        {
            player.PostThink();
            Step();
        }
        Deliver();
        // One mend is a hundredth of the maximum: with 1000 the pilot's helicopter goes from 500
        // to 510 and the gunner's stays at 500.
        const float expected = c.mends ? maximum / 2.0f + maximum * 0.01f : maximum / 2.0f;
        EXPECT_FLOAT_EQ(heli->GetHP(), expected) << "role " << c.role;
        player.SetControlledUnit(nullptr);
    }
}
} // namespace
