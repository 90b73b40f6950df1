/*
 * Checks what a hit does to a unit: lost hit points, the mark it leaves, burning, and what the HUD
 * and overlay show for the player. Tests send damage through OnHit or ApplyDamage and call
 * Deliver() before they read hit points or burning, because those change when the pending messages
 * run. The HUD direction, the voice request and the last damage are read before Deliver(), so
 * OnHit has to set them itself.
 */
#include "ai/units/UnitLifeFixture.h"

#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"

#include <cmath>

namespace
{
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
Flamer.WeaponCategory = Ballistic
Flamer.ContinuousDamage = 10
Flamer.ContinuousDamageTimerDefault = 3
Burner.mWeaponNamePrimary = Flamer
Burner.mWeaponActionGroupPrimary = 0123456789
)";

// Hits on units as weapons and blasts deliver them, with the local player 0 and an
// overlay that counts its radio requests.
class UnitDamage : public UnitLifeFixture
{
protected:
    UnitDamage() : UnitLifeFixture(SETTINGS) {}

    // Returns null when Live() fails, so callers check it first. Deliver() lets the new hit points
    // take effect before a test reads its starting value.
    cAiUnit* Unit(const char* team, const VisVector_cl& position, const char* settingsKey = "")
    {
        cUnitDesc desc;
        desc.team = team;
        desc.position = position;
        desc.settingsKey = settingsKey;
        cAiUnit* unit = Live(desc);
        if (unit)
        {
            unit->SetOriginalHP(1000.0f);
            Deliver();
        }
        return unit;
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }

    static cDamageInfo Hit(const cRefTargetEntity* attacker, float damage)
    {
        cDamageInfo hit;
        hit.mAttacker.Set(attacker);
        hit.mDamage = damage;
        return hit;
    }

    cGuiOverlay mOverlay;
};
}

TEST_F(UnitDamage, GoodCoverTakesAQuarterOfTheHitFromAnySide)
{
    struct cCase
    {
        bool inCover;
        bool shieldsTarget;
        bool hasTarget;
        float lost;
    };
    const cCase cases[] = {
        {false, false, false, 100.0f},
        {true, true, true, 25.0f},
        {true, false, false, 25.0f},   // no target: any cover is good cover
        {true, false, true, 100.0f},   // cover that faces away from the target does not help
    };
    cAiUnit* target = Unit("Player", VisVector_cl(500.0f, 0.0f, 0.0f));
    ASSERT_NE(target, nullptr);
    for (const cCase& c : cases)
    {
        cAiUnit* unit = Unit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(unit, nullptr);
        unit->SetTarget(c.hasTarget ? target : nullptr);
        // Protection 0 leaves the quarter rule as the one thing that lowers the loss: 100 * 0.25 =
        // 25 in good cover, the full 100 otherwise.
        unit->SetCoverState(c.inCover, c.shieldsTarget, 0.0f);
        const float before = unit->GetHP();
        // From behind: the side the hit comes from does not count.
        cDamageInfo hit = Hit(nullptr, 100.0f);
        hit.mHitDirection = VisVector_cl(-1.0f, 0.0f, 0.0f);
        unit->OnHit(hit, 0.0f);
        Deliver();
        EXPECT_FLOAT_EQ(before - unit->GetHP(), c.lost) << c.inCover << c.shieldsTarget << c.hasTarget;
    }
}

// ApplyDamage is called directly, so the quarter rule of OnHit stays out: 100 - 30 = 70. Armour
// alone would give 95, armour and protection together 65. The last check makes sure the swap does
// not stay in the unit.
TEST_F(UnitDamage, CoverProtectionStandsInForTheArmourOnlyDuringTheHit)
{
    cAiUnit* unit = Unit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    unit->SetArmor(5.0f);
    unit->SetCoverState(true, false, 30.0f);
    const float before = unit->GetHP();
    unit->ApplyDamage(100.0f, 1.0f, false, 0.0f);
    Deliver();
    EXPECT_FLOAT_EQ(before - unit->GetHP(), 70.0f);
    EXPECT_FLOAT_EQ(unit->GetArmor(), 5.0f);
}

// The angle has to come from the difference of the two places: (900, 100) less (100, 100) is (800,
// 0), which is 0 degrees, while the raw place would give about 6.3. Without an attacker the hit's
// own direction counts, whatever its length: (0, -3) gives -90.
TEST_F(UnitDamage, TheHudShowsWhereTheHitOnThePlayersUnitCameFrom)
{
    cAiUnit* own = Unit("Player", VisVector_cl(100.0f, 100.0f, 0.0f));
    ASSERT_NE(own, nullptr);
    Player().SetControlledUnit(own);
    struct cCase
    {
        VisVector_cl attackerPlace;
        bool attacker;
        VisVector_cl direction;
        float degrees;
    };
    const cCase cases[] = {
        {VisVector_cl(900.0f, 100.0f, 0.0f), true, VisVector_cl(0.0f, 0.0f, 0.0f), 0.0f},    // from the east
        {VisVector_cl(100.0f, 900.0f, 0.0f), true, VisVector_cl(0.0f, 0.0f, 0.0f), 90.0f},   // from the north
        {VisVector_cl(0.0f, 0.0f, 0.0f), false, VisVector_cl(0.0f, -3.0f, 0.0f), -90.0f},    // a blast: its direction
    };
    int voiceEvents = mOverlay.GetVoiceEventRequests(cPlayer::VOICE_ON_HIT);
    for (const cCase& c : cases)
    {
        cAiUnit* attacker = c.attacker ? Unit("Enemy", c.attackerPlace) : nullptr;
        cDamageInfo hit = Hit(attacker, 1.0f);
        hit.mHitDirection = c.direction;
        own->OnHit(hit, 0.0f);
        const cPlayerHud& hud = *Player().GetHud();
        EXPECT_NEAR(hud.GetHitDirection(), c.degrees, 0.01f);
        EXPECT_FLOAT_EQ(hud.GetHitDirectionTime(), 1.5f);
        EXPECT_EQ(mOverlay.GetVoiceEventRequests(cPlayer::VOICE_ON_HIT), ++voiceEvents);
        EXPECT_EQ(own->GetLastDamage().mPlayerInvolvement, 2) << "the AI or nobody hit a player's unit";
        Deliver();
    }
    // The display time runs down with Update: 1.5 - 1.0 = 0.5. Each hit above had set it back to
    // 1.5 rather than adding to it.
    Player().GetHud()->Update(1.0f);
    EXPECT_NEAR(Player().GetHud()->GetHitDirectionTime(), 0.5f, 1e-5f);
}

TEST_F(UnitDamage, APlayersHitOnAnEnemyIsMarkedAndOnANeutralKeepsItsMark)
{
    cAiUnit* own = Unit("Player", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(own, nullptr);
    Player().SetControlledUnit(own);
    struct cCase
    {
        const char* team;
        uint8_t involvement;
    };
    for (const cCase& c : {cCase{"Enemy2", 1}, cCase{"Enemy", 1}, cCase{"Neutral", 7}, cCase{"Friendly", 7}})
    {
        cAiUnit* victim = Unit(c.team, VisVector_cl(300.0f, 0.0f, 0.0f));
        ASSERT_NE(victim, nullptr);
        cDamageInfo hit = Hit(own, 1.0f);
        // 7 is a value that the rules tested here do not write; they set 1 or 2. If it is still
        // there after the hit, OnHit left the field alone.
        hit.mPlayerInvolvement = 7;
        victim->OnHit(hit, 0.0f);
        EXPECT_EQ(victim->GetLastDamage().mPlayerInvolvement, c.involvement) << c.team;
    }
    Deliver();
}

TEST_F(UnitDamage, AWeaponWithContinuousDamageSetsTheUnitBurningUnlessTheKindForbidsIt)
{
    cAiUnit* burner = Unit("Player", VisVector_cl(0.0f, 0.0f, 0.0f), "Burner");
    ASSERT_NE(burner, nullptr);
    // A burn needs the attacker's active weapon. If Burner had none, the two units that must not
    // burn would pass for the wrong reason.
    ASSERT_NE(burner->GetWeapons().GetActiveWeaponInGroup(true, 0), nullptr);
    cAiUnit* plain = Unit("Enemy", VisVector_cl(300.0f, 0.0f, 0.0f));
    cAiUnit* spared = Unit("Enemy", VisVector_cl(300.0f, 300.0f, 0.0f));
    cAiUnit* unarmed = Unit("Enemy", VisVector_cl(0.0f, 300.0f, 0.0f));
    ASSERT_TRUE(plain && spared && unarmed);

    cDamageInfo hit = Hit(burner, 1.0f);
    plain->OnHit(hit, 0.0f);
    hit.mWeaponType = cAiUnit::DAMAGE_KIND_NO_AFTEREFFECTS;
    spared->OnHit(hit, 0.0f);
    unarmed->OnHit(Hit(nullptr, 1.0f), 0.0f);
    Deliver();
    EXPECT_TRUE(plain->IsBurning());
    // 3 comes from Flamer.ContinuousDamageTimerDefault in SETTINGS; up to 0.11 may have run off
    // during the delivery.
    EXPECT_NEAR(plain->GetBurnTimeLeft(), 3.0f, 0.11f);
    EXPECT_FALSE(spared->IsBurning());
    EXPECT_FALSE(unarmed->IsBurning()) << "no attacker, no weapon";

    // Without a message to take the hit lands all the same, burning nothing.
    std::vector<cMsgDamageOverTime*> taken;
    // Taking messages until the call returns null empties the pool. Holding the pointers keeps it
    // empty while the late unit is hit.
    while (cMsgDamageOverTime* msg = CreateMsgDamageOverTime())
        taken.push_back(msg);
    cAiUnit* late = Unit("Enemy", VisVector_cl(600.0f, 0.0f, 0.0f));
    ASSERT_NE(late, nullptr);
    const float before = late->GetHP();
    late->OnHit(Hit(burner, 50.0f), 0.0f);
    Deliver();
    EXPECT_FALSE(late->IsBurning());
    EXPECT_FLOAT_EQ(before - late->GetHP(), 50.0f);
    for (cMsgDamageOverTime* msg : taken)
        msg->Release();
}

// The burn time falls in a window one wide that drops by one for every 150 of speed and stops at 0
// to 1: speed 0 gives 2 to 3, 150 gives 1 to 2, and 900 the same as 300.
TEST_F(UnitDamage, AKillsBurnTimeShrinksWithTheUnitsSpeed)
{
    struct cCase
    {
        float speed;
        float low;
        float high;
    };
    for (const cCase& c : {cCase{0.0f, 2.0f, 3.0f}, cCase{150.0f, 1.0f, 2.0f}, cCase{300.0f, 0.0f, 1.0f},
                           cCase{900.0f, 0.0f, 1.0f}})
    {
        cAiUnit* unit = Unit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(unit, nullptr);
        // Speed is given both as a velocity and as two tracked places, which have to agree: at 150
        // they lie 150 * 0.05 = 7.5 apart.
        unit->SetVelocity(VisVector_cl(0.0f, c.speed, 0.0f, 0.0f));
        unit->TrackPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        unit->TrackPosition(VisVector_cl(0.0f, c.speed * 0.05f, 0.0f));
        for (int i = 0; i < 50; ++i)
        {
            const float burn = unit->GetBurnTime();
            EXPECT_GE(burn, c.low - 1e-3f) << c.speed;
            EXPECT_LT(burn, c.high + 1e-3f) << c.speed;
        }
    }
}

TEST_F(UnitDamage, APlayersUnitTakesNoDamageWhileTheOverlayIsHidden)
{
    cAiUnit* own = Unit("Player", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* other = Unit("Enemy", VisVector_cl(100.0f, 0.0f, 0.0f));
    ASSERT_TRUE(own && other);
    Player().SetControlledUnit(own);
    mOverlay.SetHidden(true);
    own->OnHit(Hit(nullptr, 100.0f), 0.0f);
    other->OnHit(Hit(nullptr, 100.0f), 0.0f);
    Deliver();
    EXPECT_FLOAT_EQ(own->GetHP(), own->GetMaxHP()) << "a cutscene spares the player";
    EXPECT_FLOAT_EQ(other->GetHP(), other->GetMaxHP() - 100.0f);
    mOverlay.SetHidden(false);
    // The spared hit must not be made up for later: after this one exactly 100 is missing, not
    // 200.
    own->OnHit(Hit(nullptr, 100.0f), 0.0f);
    Deliver();
    EXPECT_FLOAT_EQ(own->GetHP(), own->GetMaxHP() - 100.0f);
}

// Every change travels as the new hit points and executes a step later: two hits in one step (a
// helicopter's own bounce damage and the other's, at one meeting) both count, whichever comes first.
TEST_F(UnitDamage, TwoHitsInOneStepBothCount)
{
    cAiUnit* unit = Unit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    const float maxHP = unit->GetMaxHP();
    const struct
    {
        const char* order;
        bool damageFirst;
    } cases[] = {{"damage, then a percentage", true}, {"a percentage, then damage", false}};
    // One unit goes through both rows, so the expected value runs on. With a maximum of 1000 each
    // row costs 100 + 0.1 * 1000 = 200: 1000, 800, 600. The percentage is of the maximum, not of
    // what is left, so the order makes no difference.
    float expected = maxHP;
    for (const auto& c : cases)
    {
        // Both changes go out before one Deliver(). If each built on GetHP() alone, both would
        // send 900 in the first row and one loss would vanish.
        if (c.damageFirst)
            unit->ApplyDamage(100.0f, 1.0f, true, 0.0f);
        (void)unit->AddHPPercentAt(-10, VisVector_cl(0.0f, 0.0f, 0.0f));
        if (!c.damageFirst)
            unit->ApplyDamage(100.0f, 1.0f, true, 0.0f);
        Deliver();
        expected -= 100.0f + 0.1f * maxHP;
        EXPECT_FLOAT_EQ(unit->GetHP(), expected) << c.order;
    }
    // A step later a change builds on the hit points the last one left.
    unit->ApplyDamage(50.0f, 1.0f, true, 0.0f);
    Deliver();
    EXPECT_FLOAT_EQ(unit->GetHP(), expected - 50.0f);
}
