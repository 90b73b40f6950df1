/*
 * Checks how shots, hits, kills and deaths reach the counters of the player responsible, and how
 * those counters appear in the overlay and the menus. The fixture makes player 0 the controller of
 * one unit; an event counts when its attacker, weapon owner or victim leads back to that unit, and
 * other units have no player and change nothing. Two further tests cover the numbering of
 * collectibles and the choice of the menu after a mission. Counters and the overlay switch are
 * global and are reset around each test.
 */
#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankAI.h"
#include "entities/cBaseEntity.h"
#include "entities/cDamageInfo.h"
#include "mission/cMission.h"
#include "player/cCollectibleManager.h"
#include "player/cGameStatistics.h"
#include "player/cPlayer.h"
#include "ui/cFontCache.h"
#include "ui/cMenuSystem.h"
#include "ui/cStatistics.h"
#include "weapons/cBulletClass.h"
#include "weapons/cWeapon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class cCountedWeapon : public cWeapon
{
public:
    explicit cCountedWeapon(cAiUnit* owner) : cWeapon(owner, "RocketLauncher") {}
    // Stores the plain pointer without taking ownership, so the caller must keep the bullet class
    // alive while the weapon uses it.
    void UseBullets(cBulletClass* bullets) { mBulletClass = bullets; }
};

// A unit whose hit points have run out.
template <class T>
struct tDead : T
{
    // The base is a template parameter, so its member is found only through this->.
    tDead() { this->mHP = 0.0f; }
};

// The driving player flies `mFlown`; both players' counters start at zero.
class GameStatistics : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetPlayerStatistics();
        // This link is what makes player 0 responsible: the counting functions are given units and
        // weapons, not players.
        mFlown.mLocalControllers[0] = &Driving();
    }
    void TearDown() override
    {
        ResetPlayerStatistics();
        // The switch would otherwise stay on for the next test, which expects the overlay to be
        // off at first.
        SetShowGameStatistics(false);
    }
    static cPlayer& Driving() { return *MyGameManager::GlobalManager().GetPlayer(0); }
    static cPlayer& Gunning() { return *MyGameManager::GlobalManager().GetPlayer(1); }
    cDamageInfo By(const cRefTargetEntity* attacker)
    {
        cDamageInfo damage;
        damage.mAttacker.Set(attacker);
        return damage;
    }
    cAiUnit mFlown;
};
}

TEST_F(GameStatistics, TheOverlayShowsTheDrivingPlayersCountersInItsEightLines)
{
    cGameStatistics statistics;
    // At 0.05 s a step this is 3725 s: one hour, two minutes and five seconds. Each number is
    // padded to two places with a space, hence the gaps in the expected text.
    statistics.mMissionSteps = 74500;
    statistics.mBulletsShot = 12;
    statistics.mKilledCivilians = 3;
    const struct
    {
        int line;
        int y;
        const char* text;
    } cases[] = {
        {0, 100, "Mission time:  1: 2: 5"},
        {1, 119, "Bullet shooted: 12"},
        {2, 138, "Bullet hit: 0"},
        {7, 233, "Killed civilians: 3"},
    };
    for (const auto& c : cases)
    {
        char text[GAME_STATISTICS_LINE_CHARS] = {};
        int y = 0;
        ASSERT_TRUE(FormatGameStatisticsLine(statistics, c.line, text, y));
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(y, c.y);
    }
    char text[GAME_STATISTICS_LINE_CHARS] = {};
    int y = 0;
    // Valid lines are 0 to 7; the first number past the end is refused.
    EXPECT_FALSE(FormatGameStatisticsLine(statistics, 8, text, y));

    // Must exist before the overlay draws, since the drawn texts are read back from it.
    cFontCache fonts;
    DrawGameStatisticsOverlay();
    EXPECT_EQ(fonts.GetDrawnTextCount(), 0) << "off until the console shows it";
    SetShowGameStatistics(true);
    Driving().GetStatistics().mMissionSteps = 74500;
    DrawGameStatisticsOverlay();
    ASSERT_EQ(fonts.GetDrawnTextCount(), GAME_STATISTICS_LINES);
    EXPECT_STREQ(fonts.GetDrawnText(0)->mText, "Mission time:  1: 2: 5");
    EXPECT_FLOAT_EQ(fonts.GetDrawnText(0)->mX, 50.0f);
    EXPECT_FLOAT_EQ(fonts.GetDrawnText(7)->mY, 233.0f);
}

TEST_F(GameStatistics, KillsCountByKindForTheResponsiblePlayerOnly)
{
    tDead<cMachineGunAI> armed;
    // The weapon kind alone separates the two machine gunners: with it the victim counts as
    // infantry, without it as a civilian.
    armed.SetWeaponKind(1);
    tDead<cMachineGunAI> unarmed;
    tDead<cTankAI> tank;
    tDead<cBaseEntity> crate;
    // The casts give the list one element type; each victim must then raise a different counter by
    // exactly one.
    for (cBaseEntity* victim : {static_cast<cBaseEntity*>(&armed), static_cast<cBaseEntity*>(&unarmed),
                                static_cast<cBaseEntity*>(&tank), static_cast<cBaseEntity*>(&crate)})
        CountPlayerKill(*victim, By(&mFlown));
    const cGameStatistics& counted = Driving().GetStatistics();
    EXPECT_EQ(counted.mKilledInfantry, 1);
    EXPECT_EQ(counted.mKilledCivilians, 1);
    EXPECT_EQ(counted.mKilledVehicles, 1);
    EXPECT_EQ(counted.mKilledObjects, 1);

    // Has no local controller, so neither its kill nor its hit may reach a player, not even the
    // second one.
    cAiUnit computer;
    CountPlayerKill(crate, By(&computer));
    CountPlayerHit(By(&computer));
    EXPECT_EQ(counted.mKilledObjects, 1) << "an AI unit's kill counts nowhere";
    EXPECT_EQ(counted.mBulletsHit, 0);
    EXPECT_EQ(Gunning().GetStatistics().mKilledObjects, 0);

    // Not wrapped in tDead, so it still has hit points and the kill is not counted, although the
    // attacker is the player's unit.
    cBaseEntity living;
    CountPlayerKill(living, By(&mFlown));
    EXPECT_EQ(counted.mKilledObjects, 1) << "nothing while it has hit points";
    CountPlayerHit(By(&mFlown));
    EXPECT_EQ(counted.mBulletsHit, 1);
    // A death is counted for the player of the unit that died, so the unit itself is passed and no
    // damage record is needed.
    CountPlayerDeath(mFlown);
    EXPECT_EQ(counted.mDeaths, 1);
}

TEST_F(GameStatistics, ShotsCountInTheMachineGunOrRocketCounterOnlyWithUseInStatistics)
{
    struct cCase
    {
        const char* bulletType;
        bool useInStatistics;
        int machineGun;
        int rockets;
    };
    const cCase cases[] = {
        {"MachineGun", true, 1, 0},
        {"GatlingMachineGun", true, 1, 0},
        {"Rocket", true, 0, 1},
        {"Grenade", true, 0, 1},
        {"Rocket", false, 0, 0},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.bulletType);
        // Each case starts from zero, so the total must be 1 every time and not grow from row to
        // row.
        ResetPlayerStatistics();
        cBulletClass bullets("TestBullets");
        bullets.mBulletType = c.bulletType;
        bullets.mUseInStatistics = c.useInStatistics;
        cCountedWeapon weapon(&mFlown);
        weapon.UseBullets(&bullets);
        CountPlayerShot(weapon);
        const cGameStatistics& counted = Driving().GetStatistics();
        // The total counts each shot, even when useInStatistics is false; only the two counters by
        // type depend on that flag.
        EXPECT_EQ(counted.mBulletsShot, 1);
        EXPECT_EQ(counted.mMachineGunBulletsShot, c.machineGun);
        EXPECT_EQ(counted.mRocketsShot, c.rockets);
        // Detaches the local bullet class, so the weapon is destroyed without a pointer to it.
        weapon.UseBullets(nullptr);
    }
    // Player 0 still holds the result of the last case, no rockets, so the sum over both players
    // is 0 + 2.
    Gunning().GetStatistics().mRocketsShot = 2;
    EXPECT_EQ(cMenuSystem::Stats_GetNumRocketsShooted(0), 0);
    EXPECT_EQ(cMenuSystem::Stats_GetNumRocketsShooted(1), 2);
    EXPECT_EQ(cMenuSystem::Stats_GetNumRocketsShooted(-1), 2) << "both players summed";
    EXPECT_EQ(cMenuSystem::Stats_GetNumMachineGunBulletsShooted(-1), 0);
    cAiUnit computer;
    cCountedWeapon computers(&computer);
    CountPlayerShot(computers);
    // Still the single shot of the last case: the computer's weapon added nothing.
    EXPECT_EQ(Driving().GetStatistics().mBulletsShot, 1) << "no owning player, no count";
}

TEST_F(GameStatistics, CollectiblesAreKnownByTheNumberAfterTheirName)
{
    const struct
    {
        const char* name;
        int index;
        bool marks;
    } cases[] = {
        {"Collectible12", 12, true}, {"12", 12, true},          {"Collectible0", 0, true},
        {"Collectible24", 24, true}, {"Collectible25", 25, false}, {"Collectible-1", -1, false},
        {"CollectibleX", -1, false}, {"Collectible", -1, false}, {"", -1, false},
        {"Collectible3b", -1, false}, {"Collectible99999999999", -1, false},
    };
    // The number and the mark are separate: 25 is read as a number but lies past the last markable
    // one, 24. Signs, trailing letters, a missing number and one too large for an int all give -1,
    // and marking such a name does nothing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        cCollectibleManager collectibles;
        EXPECT_EQ(cCollectibleManager::GetIndex(c.name), c.index);
        EXPECT_FALSE(collectibles.IsCollected(c.name));
        collectibles.MarkCollected(c.name);
        EXPECT_EQ(collectibles.IsCollected(c.name), c.marks);
    }
    EXPECT_FALSE(cCollectibleManager().IsCollected(nullptr));
}

TEST_F(GameStatistics, TheEndScreenChoosesLoseWinOrTheFinalCredits)
{
    using eNext = cStatistics::eNextMenu;
    short levels[3][13] = {};
    // Spreads twelve levels over the three rows, level 4 into row 1 for example, so a level counts
    // as won if any row has it. Entry 12 stays open.
    for (int entry = 0; entry < 12; ++entry)
        levels[entry % 3][entry] = 1;
    const int won = cMission::END_WON;
    EXPECT_EQ(cStatistics::ChooseNextMenu(cMission::END_LOST, 0, 8, levels), eNext::Lose);
    EXPECT_EQ(cStatistics::ChooseNextMenu(won, 1, 8, levels), eNext::Lose) << "the unit died during the level";
    EXPECT_EQ(cStatistics::ChooseNextMenu(won, 0, 8, levels), eNext::FinalCredits);
    // Differs from the case above only in the third argument: 8 leads to the credits and 7 to the
    // ordinary win menu.
    EXPECT_EQ(cStatistics::ChooseNextMenu(won, 0, 7, levels), eNext::Win);
    levels[2][12] = 1;
    EXPECT_EQ(cStatistics::ChooseNextMenu(won, 0, 8, levels), eNext::Win) << "the last level is recorded already";
    // Takes the previous change back, so that the next case differs from the credits case only in
    // the missing level.
    levels[2][12] = 0;
    // Level 4 was set in row 1 alone; clearing the whole column leaves it won in no row.
    levels[1][4] = levels[0][4] = levels[2][4] = 0;
    EXPECT_EQ(cStatistics::ChooseNextMenu(won, 0, 8, levels), eNext::Win) << "a level is missing";

    cMenuSystem menus;
    cStatistics screen;
    // Activating the screen makes the choice and opens the menu; with no level won that is the
    // lose menu.
    screen.SetActivate(true);
    EXPECT_EQ(screen.GetLastChoice(), eNext::Lose) << "no level was won";
    EXPECT_EQ(menus.GetLoseMenuCount(), 1);
    screen.SetActivate(false);
    // Switching the screen off must not open the menu a second time.
    EXPECT_EQ(menus.GetLoseMenuCount(), 1);
}
