// The editor lines of weapons: the common cross, target line and lock bar; the sentry gun's
// heading, sensing rings and cone edges; and the unit drawing the weapons of its selected
// groups only while it is near the view.
#include "weapons/WeaponTestSupport.h"

#include "MyGameManager.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cVornHelper.h"
#include "player/cPlayer.h"
#include "weapons/cWeaponSentryGun.h"

#include "Vision/VisDrawList_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <memory>

namespace
{
// The expected drawings follow from these numbers: a range of 3000, edges at 80 degrees, rings of
// radius 350 and a lock that takes 2 s.
constexpr const char* SETTINGS = R"(
Sentry.BulletType = Rocket
Sentry.FireRange = 3000
Sentry.FireAngleMax = 80
Sentry.SensorCylinderRadius = 350
Locking.BulletType = Rocket
Locking.FireRange = 3000
Locking.LockTimeBeforeShoot = 2
)";

constexpr float DEG = 3.14159265f / 180.0f;

// A weapon whose held lock the test sets.
class cLockingWeapon : public tTestWeapon<cWeapon>
{
public:
    explicit cLockingWeapon(cAiUnit* owner) : tTestWeapon<cWeapon>(owner, "Ballistic") {}
    // Writes the timer directly, so the lock bar can be tested at chosen times without running
    // updates. It takes any value, even one beyond the lock time.
    void SetLockHeld(float seconds) { mLockTimer = seconds; }
};

class WeaponDebugDraw : public WeaponFixture
{
protected:
    WeaponDebugDraw() : WeaponFixture(SETTINGS) {}

    // The editor state and the frame's draw list are global. The list is emptied last, so each
    // test counts from zero whatever the setup has drawn.
    void SetUp() override
    {
        WeaponFixture::SetUp();
        Vision::SetEditorState(true, 1);
        VisDrawList_cl::Frame().Clear();
    }
    // Takes back the global state while the fixture is still whole: the player's unit, the editor
    // state and the collected lines. The base fixture cleans up after that.
    void TearDown() override
    {
        if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
            player->SetControlledUnit(nullptr);
        Vision::SetEditorState(false, 0);
        VisDrawList_cl::Frame().Clear();
        WeaponFixture::TearDown();
    }

    // Null if the factory makes some other class, so callers assert before using it.
    std::unique_ptr<cWeaponSentryGun> MakeSentry(cAiUnit* owner)
    {
        auto weapon = std::unique_ptr<cWeaponSentryGun>(
            dynamic_cast<cWeaponSentryGun*>(CreateWeaponByType("SentryGunTurret", owner, "Sentry")));
        if (weapon)
            weapon->Load("Sentry");
        return weapon;
    }

    static int Lines() { return VisDrawList_cl::Frame().GetLineCount(); }
    // The pointer is followed without a check, so the index must be below Lines(). Tests therefore
    // assert the line count before they look at a line.
    static const VisDebugLine& Line(int index) { return *VisDrawList_cl::Frame().GetLine(index); }
};

// Compares axis by axis with a slack of 0.05 and ignores w, so points may be built with or without
// it.
bool Near(const VisVector_cl& a, const VisVector_cl& b)
{
    return std::fabs(a.x - b.x) < 0.05f && std::fabs(a.y - b.y) < 0.05f && std::fabs(a.z - b.z) < 0.05f;
}
}

TEST_F(WeaponDebugDraw, ASentryDrawsItsHeadingFourRingsAndItsConeEdges)
{
    // The owner stands away from the origin, so lines drawn without its position would end up in
    // the wrong place and fail.
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(100.0f, 200.0f, 0.0f, 1.0f));
    ASSERT_NE(owner, nullptr);
    auto sentry = MakeSentry(owner);
    ASSERT_NE(sentry, nullptr);
    sentry->DebugDraw();
    ASSERT_EQ(Lines(), 1 + 4 * 18 + 2) << "the heading, 18 chords a ring, two edges";

    const VisVector_cl origin(100.0f, 200.0f, 0.0f);
    EXPECT_TRUE(Near(Line(0).mStart, origin));
    EXPECT_TRUE(Near(Line(0).mEnd, VisVector_cl(3100.0f, 200.0f, 0.0f))) << "the whole fire range ahead";
    // Every chord end sits on the sensing radius about the facing, at a fifth of the range apart.
    for (int ring = 0; ring < 4; ++ring)
        for (int chord = 0; chord < 18; ++chord)
        {
            const VisDebugLine& line = Line(1 + ring * 18 + chord);
            // A fifth of 3000 is 600, so the rings stand at x 700, 1300, 1900 and 2500. The radius
            // is measured across the facing, in y and z.
            EXPECT_NEAR(line.mStart.x, 100.0f + 600.0f * (ring + 1), 0.05f) << ring;
            EXPECT_NEAR(std::hypot(line.mStart.y - 200.0f, line.mStart.z), 350.0f, 0.05f) << ring << " " << chord;
            if (chord == 17)
            {
                EXPECT_TRUE(Near(line.mEnd, Line(1 + ring * 18).mStart)) << "ring " << ring << " closes";
            }
        }
    for (const int edge : {0, 1})
    {
        const float sign = edge == 0 ? 1.0f : -1.0f;
        // Both edges lie flat at the owner's height and are as long as the range. They end at x
        // about 621, with y about 3154 on one side and -2754 on the other.
        const VisVector_cl end(100.0f + 3000.0f * std::cos(80.0f * DEG), 200.0f + sign * 3000.0f * std::sin(80.0f * DEG),
                               0.0f);
        EXPECT_TRUE(Near(Line(73 + edge).mEnd, end)) << "edge " << edge;
    }
}

TEST_F(WeaponDebugDraw, TheLevelsHelperTurnsTheSentryLinesOffAndOn)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_NE(owner, nullptr);
    auto sentry = MakeSentry(owner);
    ASSERT_NE(sentry, nullptr);
    // The sentry is never told about the helper; it has to find it in the level when it draws.
    // Switching the flag back on must work for the same weapon without loading it again.
    cVornHelper* helper = Create<cVornHelper>("Editor_Helper");
    ASSERT_NE(helper, nullptr);
    helper->mEnableDebugDraw = 0;
    sentry->DebugDraw();
    EXPECT_EQ(Lines(), 0);
    helper->mEnableDebugDraw = 1;
    sentry->DebugDraw();
    // The list was still empty after the first call, so these 75 lines come from the second one
    // alone.
    EXPECT_EQ(Lines(), 75);
    helper->Free();
}

TEST_F(WeaponDebugDraw, TheCommonLinesShowTheTargetAndTheLockHeldAgainstItsTime)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    cAiUnit* target = MakeUnit("Player", VisVector_cl(1000.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(target, nullptr);
    cLockingWeapon weapon(owner);
    weapon.Load("Locking");
    weapon.SetSlot(true, 0, 0);
    ASSERT_FLOAT_EQ(weapon.GetLockTimeBeforeShoot(), 2.0f);
    // The muzzle is raised to z 30 to tell it from the owner's position. The cross is centred on
    // it, so its upright arm starts 20 below, at z 10.
    weapon.SetMuzzle(VisVector_cl(0.0f, 0.0f, 30.0f, 1.0f));

    weapon.DebugDraw();
    ASSERT_EQ(Lines(), 3) << "a cross of three arms, no target";
    EXPECT_TRUE(Near(Line(2).mStart, VisVector_cl(0.0f, 0.0f, 10.0f)));
    EXPECT_EQ(Line(0).mColor, VColorRef(0, 255, 0)) << "a primary weapon's colour";

    // With a target: the line to it and the lock bar above it, lit as far as the lock is held.
    weapon.SetTarget(target);
    struct cCase
    {
        float held;
        int lines;
        float litEndX;
    };
    // The bar runs from x 900 to 1100. Held for 0.5 s of 2 s, a quarter of its 200 is lit, up to
    // 950. Held for 5 s it stops at the full 1100. With nothing held there is no lit line at all,
    // so only five lines appear and litEndX is not looked at.
    for (const cCase c : {cCase{0.0f, 5, 0.0f}, cCase{0.5f, 6, 950.0f}, cCase{5.0f, 6, 1100.0f}})
    {
        weapon.SetLockHeld(c.held);
        // DebugDraw adds to the list, so it is emptied for each case; otherwise the fixed line
        // numbers below would point at lines of an earlier case.
        VisDrawList_cl::Frame().Clear();
        weapon.DebugDraw();
        ASSERT_EQ(Lines(), c.lines) << c.held;
        EXPECT_TRUE(Near(Line(3).mEnd, VisVector_cl(1000.0f, 0.0f, 0.0f)));
        EXPECT_TRUE(Near(Line(4).mStart, VisVector_cl(900.0f, 0.0f, 100.0f))) << "the bar's start, 100 above";
        EXPECT_TRUE(Near(Line(4).mEnd, VisVector_cl(1100.0f, 0.0f, 100.0f)));
        if (c.lines == 6)
        {
            EXPECT_NEAR(Line(5).mEnd.x, c.litEndX, 0.05f) << c.held;
        }
    }
}

TEST_F(WeaponDebugDraw, AUnitDrawsItsSelectedGroupsWeaponsOnlyNearTheView)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_NE(owner, nullptr);
    // The unit's weapon list takes a raw pointer, so the unique_ptr has to give the weapon up here
    // instead of deleting it at the end of the statement.
    cWeaponSentryGun* sentry = MakeSentry(owner).release();
    ASSERT_NE(sentry, nullptr);
    owner->GetWeapons().AddWeapon(true, sentry, 0);
    owner->GetWeapons().SelectGroup(true, 0, 0);
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cAiUnit* viewer = MakeUnit("Player", VisVector_cl(0.0f, 200000.0f, 0.0f, 1.0f));
    ASSERT_NE(viewer, nullptr);

    struct cCase
    {
        float viewerY;
        bool drawn;
    };
    // The owner stays at the origin and only the viewer moves, so the distance limit is shown to
    // lie between 100000 and 200000.
    for (const cCase c : {cCase{200000.0f, false}, cCase{100000.0f, true}})
    {
        viewer->SetPosition(VisVector_cl(0.0f, c.viewerY, 0.0f, 1.0f));
        player->SetControlledUnit(viewer);
        VisDrawList_cl::Frame().Clear();
        owner->DrawDebugText();
        // The unit may draw lines of its own as well, so the test asks for at least the sentry's
        // 75 instead of an exact count.
        EXPECT_EQ(Lines() >= 75, c.drawn) << c.viewerY;
    }
    // A group no gunner selected stays dark.
    owner->GetWeapons().SelectGroup(true, 0, -1);
    VisDrawList_cl::Frame().Clear();
    owner->DrawDebugText();
    EXPECT_LT(Lines(), 75);
}

// The console's line-of-sight debugging, drawn once a frame through the unit registry: each live
// unit the level takes in draws its weapons' targeting, the answer toward the target in the
// colour of its code (clear: green) with the heat and rest bars above the unit.
TEST_F(WeaponDebugDraw, TheConsoleLevelDrawsEachUnitsLineOfSightAnswerAndBars)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    cAiUnit* target = MakeUnit("Player", VisVector_cl(800.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(target, nullptr);
    auto* weapon = new cLockingWeapon(owner);
    weapon->Load("Locking");
    owner->GetWeapons().AddWeapon(true, weapon, 0);
    owner->GetWeapons().SelectGroup(true, 0, 0);
    weapon->SetTargetEntity(target);
    (void)weapon->HasLineOfSight(target, 0.6f, 1.25f);
    // The order counts: the line of sight is asked for first, then cast, and only then does the
    // record hold an answer. The assertion below makes sure it is the clear one, since any other
    // code would not be drawn in green.
    weapon->CastLineOfSight(0);
    ASSERT_EQ(weapon->GetLineOfSightRecord(0).mCode, cLineOfSightRecord::CLEAR);
    cUnitRegistry* registry = cUnitRegistry::Instance();
    ASSERT_NE(registry, nullptr);

    // Counts by colour, because the line of a clear answer is the only green one expected; the
    // bars are told apart from it that way.
    auto greenLines = []
    {
        int green = 0;
        for (int i = 0; i < Lines(); ++i)
            if (Line(i).mColor == VColorRef(0, 255, 0))
                ++green;
        return green;
    };
    struct cCase
    {
        uint8_t level;
        bool drawn;
    };
    // Levels 1 and 2 take in this unit, while 0 and 3 leave it out. The same cast record serves
    // all four cases, so only the level changes what is drawn.
    for (const cCase c : {cCase{0, false}, cCase{1, true}, cCase{2, true}, cCase{3, false}})
    {
        SCOPED_TRACE(c.level);
        registry->mWeaponDebugLevel = c.level;
        VisDrawList_cl::Frame().Clear();
        registry->UpdateWeaponDebugDisplay();
        EXPECT_EQ(greenLines(), c.drawn ? 1 : 0) << "the answer toward the target";
        // Each bar is one line, and a lit part would add another. The target carries no weapon and
        // so adds nothing to the 3.
        EXPECT_EQ(Lines(), c.drawn ? 3 : 0) << "the answer and the two bars, cold and rested: nothing lit";
    }
    // The registry is shared, so the level goes back to 0 and later tests find the display off.
    registry->mWeaponDebugLevel = 0;
}
