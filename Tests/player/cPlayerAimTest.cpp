#include "ai/units/UnitLifeFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "mission/cMission.h"
#include "msggen/msGenSetWeaponAim.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponAim.h"

#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VisMath_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr const char* SETTINGS = R"(
Gunship.EntityClass = Unit_Helicopter
Gunship.mWeaponNamePrimary = Gun
Gunship.mWeaponNameSecondary = Hellfire
Gun.WeaponCategory = Ballistic
Gun.Aim_RangeMin = -30/-30/100
Gun.Aim_RangeMax = 30/30/10000
Gun.Aim_Speed = 20
Gunship.Camera_1_Translation = -300/0/0
Gunship.Camera_1_Rotation = 0/20/0
Gunship.Camera_1_RotationSpring = 0
Gunship.Camera_1_PositionSpring = 0
Gunship.Camera_1_CollisionEnabled = 0
Gunship.Camera_1_AvoidTerrain = 0
Gunship.Camera_1_AimSpaceWeight = 0
Gunship.Camera_1_CameraTurnLimit = 1
Hellfire.WeaponCategory = RocketLauncher
Hellfire.Secondary = 1
Hellfire.LockTime = 2
Target.EntityClass = Unit_Helicopter
Bounder.EntityClass = Unit_Helicopter
Bounder.mWeaponNamePrimary = Sight
Bounder.Camera_1_Translation = -300/0/0
Bounder.Camera_1_Rotation = 0/20/0
Bounder.Camera_1_RotationSpring = 0
Bounder.Camera_1_PositionSpring = 0
Bounder.Camera_1_CollisionEnabled = 0
Bounder.Camera_1_AvoidTerrain = 0
Bounder.Camera_1_AimSpaceWeight = 0
Sight.WeaponCategory = Ballistic
Sight.AimingType = UnitBounding
Sound.SmartLock = smart_lock
Narrow.EntityClass = Unit_Helicopter
Narrow.mWeaponNamePrimary = Gun
Narrow.Camera_1_Translation = -300/0/0
Narrow.Camera_1_ManualAimMax = 0/0.2/0.3
Narrow.Camera_1_ManualAimMaxGunner = 0/0.4/0.3
Narrow.Camera_1_ManualAimSpeed = 0.1
Narrow.Camera_1_ManualAimSpeedDriver = 0.02
Narrow.Camera_1_CameraTurnLimit = 1
Lockship.EntityClass = Unit_Helicopter
Lockship.mWeaponNamePrimary = Gun
Lockship.Camera_1_Translation = -900/0/300
Lockship.Camera_1_AimSpaceWeight = 0
)";

// The scripted world the crosshair's ray meets: a ground plane at height 0 and, when set, one
// entity standing in the ray's way at a given distance along it.
struct cScriptedWorld
{
    static inline cRefTargetEntity* sBlocker = nullptr;
    static inline float sBlockerFraction = 2.0f;
    static inline int sCasts = 0;

    static bool Cast(const VisVector_cl& start, const VisVector_cl& end, uint32_t mask, VisVector_cl& hit,
                     cRefTargetEntity*& entity)
    {
        ++sCasts;
        EXPECT_EQ(mask, cPlayer::AIM_RAY_MASK);
        entity = nullptr;
        if (sBlocker && sBlockerFraction < 1.0f)
        {
            hit = start + (end - start) * sBlockerFraction;
            hit.w = 1.0f;
            entity = sBlocker;
            return true;
        }
        if (start.z > 0.0f && end.z < 0.0f)
        {
            const float t = start.z / (start.z - end.z);
            hit = start + (end - start) * t;
            hit.w = 1.0f;
            return true;
        }
        return false;
    }
};

// Player 0 flies and guns a helicopter at (0, 0, 500) facing +x; its third-person camera, the
// level's view, sits behind and above it, pitched down, and aims along the crosshair's own ray.
class PlayerAim : public UnitLifeFixture
{
protected:
    PlayerAim() : UnitLifeFixture(SETTINGS) {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        if (HasFatalFailure())
            return;
        cScriptedWorld::sBlocker = nullptr;
        cScriptedWorld::sBlockerFraction = 2.0f;
        cScriptedWorld::sCasts = 0;
        cPlayer::SetAimRaycast(&cScriptedWorld::Cast);
        VInputDeviceManagerPC::Get().Reset();
        MyGameManager::GlobalManager().mStepInputX = 0.0f;
        MyGameManager::GlobalManager().mStepInputY = 0.0f;
        Player().SetRole(cPlayer::ROLE_ALL);
        Player().Init();
        ASSERT_NE(Player().GetTPSCamera(), nullptr);
        Player().StepInput();   // nothing held: the level start's input block lets go
        ASSERT_FALSE(Player().IsInputBlocked());
        Fly("Gunship");
        ASSERT_NE(mHeli, nullptr);
        // 300 back along the view pitched 20 degrees down: 281.9 behind the helicopter, 102.6 above.
        EXPECT_NEAR(mView.mPosition.x, -281.91f, 0.05f);
        EXPECT_NEAR(mView.mPosition.y, 0.0f, 0.05f);
        EXPECT_NEAR(mView.mPosition.z, 602.61f, 0.05f);
        EXPECT_NEAR(mView.mRotation.GetColumn(0).z, -0.34202f, 1e-4f);
        EXPECT_FLOAT_EQ(mView.mFovX, 90.0f);
        ASSERT_NE(Player().GetPrimaryWeaponAim(), nullptr);
        ASSERT_NE(Player().GetSecondaryWeaponAim(), nullptr);
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        {
            mWater = mission->mWaterHeight;
            mission->mWaterHeight = cMission::NO_WATER_HEIGHT;
        }
    }

    void TearDown() override
    {
        VInputDeviceManagerPC::Get().Reset();
        Player().Reset();
        cPlayer::SetAimRaycast(nullptr);
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->mWaterHeight = mWater;
        UnitLifeFixture::TearDown();
    }

    // The player takes a new helicopter of that class at (0, 0, 500), facing +x; its camera
    // follows, steps and places the main view, which the aiming reads.
    void Fly(const char* settingsKey)
    {
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.team = "Player";
        desc.settingsKey = settingsKey;
        desc.position = VisVector_cl(0.0f, 0.0f, 500.0f);
        mHeli = dynamic_cast<cHeliAI*>(Live(desc));
        Player().SetControlledUnit(mHeli, cPlayer::ROLE_ALL);
        cMission* mission = MyGameManager::GlobalManager().GetMission();
        ASSERT_NE(mission, nullptr);
        ASSERT_EQ(mission->mActiveCamera, Player().GetTPSCamera());
        for (int step = 0; step < 2; ++step)
            Player().PostThink();
        mission->FrameUpdateCameras();
        ASSERT_TRUE(Player().GetAimView(mView));
    }

    // The gunner's stick held to one side for some steps of the controls and the aiming.
    static void AimWith(int key, int steps)
    {
        ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, true));
        for (int step = 0; step < steps; ++step)
        {
            Player().StepInput();
            Player().UpdateGunnerAimOffsets(*Player().GetPrimaryWeaponAim());
        }
        ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, false));
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }
    cWeaponAim& Primary() { return *Player().GetPrimaryWeaponAim(); }
    cWeaponAim& Secondary() { return *Player().GetSecondaryWeaponAim(); }

    cAiUnit* Enemy(const VisVector_cl& position)
    {
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.team = "Enemy";
        desc.settingsKey = "Target";
        desc.position = position;
        return Live(desc);
    }

    // Where the crosshair looks at the given distance ahead of the view.
    VisVector_cl AheadOfView(float distance) const
    {
        VisVector_cl direction;
        EXPECT_TRUE(mView.DirectionThrough(0.0f, 0.0f, direction));
        VisVector_cl point = mView.mPosition + direction * distance;
        point.w = 1.0f;
        return point;
    }

    // Messages of the aim type still free in their pool.
    static int FreeAimMessages()
    {
        std::vector<cMsgSetWeaponAim*> taken;
        while (cMsgSetWeaponAim* msg = CreateMsgSetWeaponAim())
            taken.push_back(msg);
        for (cMsgSetWeaponAim* msg : taken)
            msg->Release();
        return static_cast<int>(taken.size());
    }

    cAimView mView;   // as the player's camera placed it
    cHeliAI* mHeli = nullptr;
    float mWater = cMission::NO_WATER_HEIGHT;
};

struct cYawCase
{
    float start;
    float expected;   // after one step with the stick fully over
};

TEST_F(PlayerAim, TheGunnersYawSlowsOverTheLastFifthAndStopsAtTheLimit)
{
    // The camera's limit 0.5, speed 0.05 a step: full speed up to 0.4, then 5 - 5 x (yaw / 0.5) of it.
    const cYawCase cases[] = {{0.0f, 0.05f},   {0.05f, 0.1f},   {0.1f, 0.15f},   {0.15f, 0.2f},
                              {0.2f, 0.25f},   {0.25f, 0.3f},   {0.3f, 0.35f},   {0.35f, 0.4f},
                              {0.4f, 0.45f},   {0.45f, 0.475f}, {0.475f, 0.4875f}, {0.4875f, 0.49375f}};
    // The keyboard's turn and aim keys, read by the player's control step.
    VKeyboardPC& keys = VInputDeviceManagerPC::Get().GetKeyboard();
    Player().InitInputMap(cPlayer::DEVICE_KEYBOARD, 0, 0);
    ASSERT_TRUE(keys.SetKeyDown(CT_KB_RIGHT, true));
    Player().StepInput();
    for (const cYawCase& c : cases)
    {
        ASSERT_NEAR(Player().GetGunnerAimYaw(), c.start, 1e-4f);
        Player().StepInput();
        Player().UpdateGunnerAimOffsets(Primary());
        EXPECT_NEAR(Player().GetGunnerAimYaw(), c.expected, 1e-4f) << "from " << c.start;
    }
    for (int i = 0; i < 200; ++i)
    {
        Player().StepInput();
        Player().UpdateGunnerAimOffsets(Primary());
    }
    EXPECT_LE(Player().GetGunnerAimYaw(), 0.5f);
    EXPECT_GT(Player().GetGunnerAimYaw(), 0.49f);
    // The other side has its own limit.
    ASSERT_TRUE(keys.SetKeyDown(CT_KB_RIGHT, false));
    ASSERT_TRUE(keys.SetKeyDown(CT_KB_LEFT, true));
    for (int i = 0; i < 200; ++i)
    {
        Player().StepInput();
        Player().UpdateGunnerAimOffsets(Primary());
    }
    EXPECT_GE(Player().GetGunnerAimYaw(), -0.5f);
    EXPECT_LT(Player().GetGunnerAimYaw(), -0.49f);
    // Pitch moves by the screen's aspect and is clamped to its limits.
    ASSERT_FLOAT_EQ(Player().GetGunnerAimPitch(), 0.0f);
    ASSERT_TRUE(keys.SetKeyDown(CT_KB_LEFT, false));
    ASSERT_TRUE(keys.SetKeyDown(CT_KB_UP, true));
    Player().StepInput();
    Player().UpdateGunnerAimOffsets(Primary());
    EXPECT_NEAR(Player().GetGunnerAimPitch(), 0.05f * 1280.0f / 720.0f, 1e-4f);
    for (int i = 0; i < 50; ++i)
        Player().UpdateGunnerAimOffsets(Primary());
    EXPECT_FLOAT_EQ(Player().GetGunnerAimPitch(), 0.3f);
    VInputDeviceManagerPC::Get().Reset();
}

// The driver camera's setting bounds the gunner's aim: a player who also flies has the driver's
// limits and his weapon set's speed; a gunner beside another player's pilot has the gunner's
// limits of that pilot's camera.
TEST_F(PlayerAim, TheGunnersAimMovesWithinTheDriverCamerasSetting)
{
    Fly("Narrow");
    AimWith(CT_KB_RIGHT, 1);
    EXPECT_NEAR(Player().GetGunnerAimYaw(), 0.1f, 1e-5f) << "weapon set 0: the plain speed";
    AimWith(CT_KB_RIGHT, 30);
    EXPECT_LE(Player().GetGunnerAimYaw(), 0.2f);
    EXPECT_GT(Player().GetGunnerAimYaw(), 0.19f);
    Player().SetWeaponSet(1);
    const float atLimit = Player().GetGunnerAimYaw();
    AimWith(CT_KB_LEFT, 1);
    EXPECT_NEAR(atLimit - Player().GetGunnerAimYaw(), 0.02f, 1e-5f) << "weapon set 1: the driver's speed";

    // Co-op: the second player flies with his own camera, the first mans the guns.
    cPlayer& pilot = *MyGameManager::GlobalManager().GetPlayer(1);
    pilot.SetRole(cPlayer::ROLE_DRIVER);
    pilot.Init();
    pilot.SetControlledUnit(mHeli, cPlayer::ROLE_DRIVER);
    Player().SetControlledUnit(mHeli, cPlayer::ROLE_GUNNER);
    Player().SetWeaponSet(0);
    ASSERT_NE(pilot.GetTPSCamera(), nullptr);
    ASSERT_EQ(Player().GetDriverCamera(), pilot.GetTPSCamera());
    AimWith(CT_KB_RIGHT, 40);
    EXPECT_LE(Player().GetGunnerAimYaw(), 0.4f);
    EXPECT_GT(Player().GetGunnerAimYaw(), 0.39f);
    pilot.Reset();
}

// Where the camera does not hold the turn back, the turn swings the helicopter at full rate and
// with it the aim: the crosshair stays where the camera puts it instead of parking at its limit.
// A gunner beside another player's pilot steers no helicopter: his turn moves his crosshair.
TEST_F(PlayerAim, ATurnAtFullRateLeavesThePilotsCrosshairWhereTheCameraPutsIt)
{
    Fly("Lockship");
    AimWith(CT_KB_LEFT, 20);
    EXPECT_FLOAT_EQ(Player().GetGunnerAimYaw(), 0.0f);
    AimWith(CT_KB_RIGHT, 20);
    EXPECT_FLOAT_EQ(Player().GetGunnerAimYaw(), 0.0f);
    AimWith(CT_KB_UP, 2);
    EXPECT_GT(Player().GetGunnerAimPitch(), 0.0f) << "the aim keys still move it";

    cPlayer& pilot = *MyGameManager::GlobalManager().GetPlayer(1);
    pilot.SetRole(cPlayer::ROLE_DRIVER);
    pilot.Init();
    pilot.SetControlledUnit(mHeli, cPlayer::ROLE_DRIVER);
    Player().SetControlledUnit(mHeli, cPlayer::ROLE_GUNNER);
    AimWith(CT_KB_LEFT, 4);
    EXPECT_LT(Player().GetGunnerAimYaw(), -0.1f);
    pilot.Reset();
}

TEST_F(PlayerAim, WithoutALockTheWeaponAimsAtWhatTheCrosshairHits)
{
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(cScriptedWorld::sCasts, 1);
    // The crosshair's ray meets the ground: the weapon aims there, at once.
    const VisVector_cl point = Primary().GetAimPoint();
    EXPECT_NEAR(point.z, 0.0f, 0.01f);
    EXPECT_GT(point.x, 0.0f);
    EXPECT_EQ(Primary().mPlayerAimCountdown, cWeaponAim::PLAYER_AIM_STEPS);
    EXPECT_TRUE(Primary().mPlayerDriven);
    EXPECT_EQ(Primary().mPlayerTarget.Get(), nullptr);
    EXPECT_EQ(Player().GetAimPointEntity(), nullptr);
    // The weapon's turn toward it is not limited by its aim speed.
    VisVector_cl toPoint = point - Primary().GetOrigin();
    toPoint.w = 0.0f;
    EXPECT_NEAR(Primary().mDistance, toPoint.GetLength(), 10.0f);

    // The crosshair moved to the right turns the aim to the right (negative y) as well.
    AimWith(CT_KB_RIGHT, 10);
    ASSERT_GT(Player().GetGunnerAimYaw(), 0.4f);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_LT(Primary().GetAimPoint().y, -1.0f);
}

TEST_F(PlayerAim, AnAimIntoTheSeaStopsAtItsSurface)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    mission->mWaterHeight = 100.0f;
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_NEAR(Primary().GetAimPoint().z, 100.0f, 0.01f);
}

struct cLockCase
{
    const char* name;
    bool unitBounding;
    bool lockable;
    bool rayHitsIt;
    float box;          // lock box half size, device coordinates
    float sideOffset;   // how far off the crosshair the unit stands, world units
    bool locked;
};

TEST_F(PlayerAim, TheLockSearchFollowsTheWeaponsAimingType)
{
    const cLockCase cases[] = {
        {"in the box", false, true, false, 1.0f, 200.0f, true},
        {"in the box, not lockable", false, false, false, 1.0f, 200.0f, false},
        {"outside a small box", false, true, false, 0.05f, 600.0f, false},
        {"outside a small box, hit by the ray", false, true, true, 0.05f, 600.0f, false},
        {"unit bounding, hit by the ray", true, false, true, 0.05f, 600.0f, true},
        {"unit bounding, not hit", true, true, false, 1.0f, 0.0f, false},
    };
    for (const cLockCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fly(c.unitBounding ? "Bounder" : "Gunship");
        ASSERT_NE(Player().GetPrimaryWeaponAim(), nullptr);
        ASSERT_NE(Primary().mWeapon, nullptr);
        ASSERT_EQ(Primary().mWeapon->GetAimingType(), c.unitBounding ? 1 : 0);
        VisVector_cl place = AheadOfView(1500.0f);
        place.y -= c.sideOffset;
        cAiUnit* enemy = Enemy(place);
        ASSERT_NE(enemy, nullptr);
        enemy->mPlayerLockable = c.lockable;
        Primary().mAutoAim = VisVector_cl(c.box, c.box, 1.0f, 1.0f);
        cScriptedWorld::sBlocker = c.rayHitsIt ? enemy : nullptr;
        cScriptedWorld::sBlockerFraction = c.rayHitsIt ? 0.2f : 2.0f;
        Primary().mPlayerTarget.Clear();
        Player().UpdateAiming(Primary(), cWeapon::STEP);
        EXPECT_EQ(Primary().mPlayerTarget.Get() == enemy, c.locked);
        EXPECT_FLOAT_EQ(enemy->GetLockValue(true), c.locked ? 1.0f : 0.0f);
        enemy->mPlayerLockable = true;
        enemy->SetActive(false);
        Player().UpdateAiming(Primary(), cWeapon::STEP);
        EXPECT_NE(Primary().mPlayerTarget.Get(), enemy) << "an inactive unit is never locked";
    }
}

// The lock takes the unit nearest the crosshair that the view sees: one behind a wall gives way to
// the next nearest, and the wall gone, it is the pick again.
TEST_F(PlayerAim, AUnitBehindAWallGivesTheLockToTheNextNearest)
{
    Primary().mAutoAim = VisVector_cl(1.0f, 1.0f, 1.0f, 1.0f);
    VisVector_cl nearPlace = AheadOfView(1500.0f), farPlace = AheadOfView(1500.0f);
    farPlace.y -= 300.0f;
    cAiUnit* hidden = Enemy(nearPlace);
    cAiUnit* seen = Enemy(farPlace);
    cAiUnit* farther = Enemy(farPlace + VisVector_cl(0.0f, -300.0f, 0.0f, 0.0f));
    ASSERT_TRUE(hidden && seen && farther);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(Primary().mPlayerTarget.Get(), hidden) << "in the open the nearest is the pick";

    // A wall across the line from the view to the nearest unit only.
    vPhysXActorDesc wall;
    wall.mType = vPhysXActorType::Static;
    wall.mPosition = mView.mPosition + (nearPlace - mView.mPosition) * 0.5f;
    wall.mPosition.w = 1.0f;
    wall.mShapes.emplace_back();
    wall.mShapes.back().mHalfExtents = VisVector_cl(20.0f, 40.0f, 200.0f);
    vPhysXActor* wallActor = vPhysXModule::GetInstance()->GetScene().CreateActor(wall);
    ASSERT_NE(wallActor, nullptr);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(Primary().mPlayerTarget.Get(), seen) << "the nearest seen unit, not one farther";

    vPhysXModule::GetInstance()->GetScene().ReleaseActor(wallActor);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(Primary().mPlayerTarget.Get(), hidden);
}

TEST_F(PlayerAim, ALockedWeaponTurnsAtItsAimSpeed)
{
    Player().UpdateAiming(Primary(), cWeapon::STEP);   // aimed at the ground ahead
    const float yawBefore = Primary().mYaw;
    const float pitchBefore = Primary().mPitch;
    const float distanceBefore = Primary().mDistance;
    VisVector_cl place = AheadOfView(1500.0f);
    place.y += 400.0f;
    cAiUnit* enemy = Enemy(place);
    ASSERT_NE(enemy, nullptr);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    ASSERT_EQ(Primary().mPlayerTarget.Get(), enemy);
    const float dy = Primary().mYaw - yawBefore, dp = Primary().mPitch - pitchBefore;
    const float dd = Primary().mDistance - distanceBefore;
    // Aim speed 20 a second: one step moves the aim one unit along its difference.
    EXPECT_NEAR(std::sqrt(dy * dy + dp * dp + dd * dd), 20.0f * cWeapon::STEP, 1e-3f);
    EXPECT_GT(dy, 0.0f);
}

TEST_F(PlayerAim, ZoomingInHoldsThePrimaryLockUntilZoomEndsOrTheTargetDies)
{
    cAiUnit* enemy = Enemy(AheadOfView(1500.0f));
    ASSERT_NE(enemy, nullptr);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    ASSERT_EQ(Primary().mPlayerTarget.Get(), enemy);
    Player().SetZoomState(2);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(Player().GetZoomState(), 1);
    EXPECT_EQ(Primary().mForcedPick.Get(), enemy);
    EXPECT_EQ(Player().GetZoomLock().Get(), enemy);

    // A second unit nearer the crosshair does not take the lock while zoomed.
    cAiUnit* other = Enemy(AheadOfView(1000.0f));
    ASSERT_NE(other, nullptr);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(Primary().mPlayerTarget.Get(), enemy);

    // Zoom ends: the lock is searched again.
    Player().SetZoomState(0);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(Player().GetZoomLock().Get(), nullptr);
    EXPECT_EQ(Primary().mForcedPick.Get(), nullptr);

    // Zoomed on a target that then stops being lockable.
    Player().SetZoomState(2);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    cAiUnit* held = dynamic_cast<cAiUnit*>(Player().GetZoomLock().Get());
    ASSERT_NE(held, nullptr);
    held->mPlayerLockable = false;
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(Player().GetZoomLock().Get(), nullptr);
    EXPECT_EQ(Primary().mForcedPick.Get(), nullptr);
}

TEST_F(PlayerAim, TheSecondaryLockFillsOverTheLockTimeAndDrainsAgain)
{
    cAiUnit* enemy = Enemy(AheadOfView(1500.0f));
    ASSERT_NE(enemy, nullptr);
    for (int i = 0; i < 10; ++i)
        Player().UpdateAiming(Secondary(), cWeapon::STEP);
    ASSERT_EQ(Secondary().mPlayerTarget.Get(), enemy);
    // Lock time 2 s: ten steps make a quarter.
    EXPECT_NEAR(enemy->GetLockValue(false), 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(enemy->GetLockValue(true), 0.0f);
    for (int i = 0; i < 40; ++i)
        Player().UpdateAiming(Secondary(), cWeapon::STEP);
    EXPECT_FLOAT_EQ(enemy->GetLockValue(false), 1.0f);
    Player().PlaySmartLockCue();
    EXPECT_TRUE(Player().GetSmartLockSound().IsStarted());
    // The target leaves play (a script switches it off): the lock is lost and drains.
    enemy->SetActive(false);
    for (int i = 0; i < 5; ++i)
        Player().UpdateAiming(Secondary(), cWeapon::STEP);
    EXPECT_EQ(Secondary().mPlayerTarget.Get(), nullptr);
    EXPECT_NEAR(enemy->GetLockValue(false), 0.875f, 1e-4f);
    Player().PlaySmartLockCue();
    EXPECT_FALSE(Player().GetSmartLockSound().IsStarted());
    // A soldier is never a secondary weapon's lock; the player's own unit never either.
    EXPECT_NE(Secondary().mPlayerTarget.Get(), mHeli);
}

TEST_F(PlayerAim, TheAimTravelsToOtherPeersOnlyWithMoreThanOnePlayer)
{
    cWeapon* weapon = Primary().mWeapon;
    ASSERT_NE(weapon, nullptr);
    const int idle = FreeAimMessages();
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(FreeAimMessages(), idle) << "no weapon replicates its aim unless told";
    weapon->SetReplicatesAim(true);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(FreeAimMessages(), idle) << "one player: nobody to tell";
    ASSERT_NE(Net().GetPlayerManager()->AddPlayer(1), nullptr);
    ASSERT_GT(Net().GetPlayerCount(), 1u);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    EXPECT_EQ(FreeAimMessages(), idle - 1);
    Net().ClearQueues();
}
}

namespace
{
TEST_F(PlayerAim, TheThirdPersonViewHoldsTheZoomLockInSightUntilTheLockEnds)
{
    // A helicopter with a chase view of its own action mode, which the camera keeps.
    Fly("Lockship");
    ASSERT_NE(mHeli, nullptr);
    ASSERT_NE(Player().GetPrimaryWeaponAim(), nullptr);
    cAiUnit* enemy = Enemy(AheadOfView(1500.0f));
    ASSERT_NE(enemy, nullptr);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    Player().SetZoomState(2);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    ASSERT_EQ(Player().GetZoomLock().Get(), enemy);

    // The player's own camera, placed 900 back and 300 up by its last frame.
    cPlayerTPSGameCamera& camera = *Player().GetTPSCamera();
    ASSERT_EQ(camera.GetUnit(), mHeli);
    ASSERT_NEAR(camera.GetRenderPosition().x, -900.0f, 0.5f);
    ASSERT_NEAR(camera.GetRenderPosition().z, 800.0f, 0.5f);
    // The locked unit moves off to the left; the view turns after it, not after the stick.
    const VisVector_cl moved(1200.0f, 900.0f, 500.0f, 1.0f);
    enemy->SetPosition(moved);
    const float towardYaw = std::atan2(moved.y - 0.0f, moved.x + 900.0f) * 180.0f / 3.14159265f;
    float gap = 1000.0f;
    for (int step = 0; step < 5; ++step)
    {
        Player().UpdateAiming(Primary(), cWeapon::STEP);
        camera.StepUpdate();
        EXPECT_TRUE(camera.IsFollowingLock()) << step;
        EXPECT_NEAR(camera.GetLookYaw(), towardYaw, 0.5f) << step;
        const float now = std::fabs(std::remainder(camera.GetEffRotation().x - towardYaw, 360.0f));
        EXPECT_LT(now, gap) << "the view closes in on the target, step " << step;
        gap = now;
    }
    EXPECT_LT(gap, 5.0f);

    // Zoom ends: the lock goes, and the view is the player's again.
    Player().SetZoomState(0);
    Player().UpdateAiming(Primary(), cWeapon::STEP);
    ASSERT_EQ(Player().GetZoomLock().Get(), nullptr);
    camera.StepUpdate();
    EXPECT_FALSE(camera.IsFollowingLock());
}
}
