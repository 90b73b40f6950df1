// The outpost in play with Gun1's machine gun: its laser shots become tracers on every peer,
// the computer's ray waits its turn in the queue, only the peer that runs the gun may send
// its shots, and its fire kills the fuel barrel, whose blast breaks the crates.
#include "core/OutpostPlayFixture.h"

#include "Support/ShakeTrace.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "player/PlayerCameras.h"
#include "player/ScreenToWorldRay.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/cPlayerHud.h"
#include "weapons/cWeaponAim.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cCameraSettings.h"
#include "ai/units/cUnitWeapons.h"
#include "ai/nav/cDriver.h"
#include "mission/cMission.h"
#include "msggen/msGenLaserBullet.h"
#include "net/cNetEntityTable.h"
#include "render/cFakeMuzzleBatch.h"
#include "weapons/cBulletClass.h"
#include "weapons/cLaserBulletManager.h"
#include "weapons/cRaycastManager.h"
#include "weapons/cWeaponLaser.h"

#include "Vision/VisCallbackData.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisMeshBuffer_cl.h"
#include "Vision/VisRenderContext_cl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
class OutpostMachineGun : public OutpostPlayFixture
{
protected:
    void RegisterHandlers() override
    {
        mPreviousLaser = cMsgLaserBullet::sHandler;
        AiUnits_Register();
    }

    void TearDown() override
    {
        cLaserBulletManager::Instance().Reset();
        OutpostPlayFixture::TearDown();
        cMsgLaserBullet::sHandler = mPreviousLaser;
    }

    void SetUp() override
    {
        OutpostPlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        mGun = dynamic_cast<cAiUnit*>(ByKey("Gun1"));
        ASSERT_NE(mGun, nullptr);
        mMachineGun = dynamic_cast<cWeaponLaser*>(mGun->GetWeapon(true, 1, 0));
        ASSERT_NE(mMachineGun, nullptr) << "Gun1's second group is its machine gun";
    }

    // The application's frame ends with the two sprite stages of the render hook.
    static void FireRenderHook()
    {
        for (unsigned int stage : {VIS_RENDERHOOK_SPRITES, VIS_RENDERHOOK_PLAYER_SPRITES})
        {
            VisRenderHookData_cl hook(&Vision::Callbacks().OnRenderHook, stage);
            Vision::Callbacks().OnRenderHook.TriggerCallbacks(&hook);
        }
    }

    // The barrel stands by the warehouse's south wall and the gun east of the building, whose
    // walls stand between them and which is further off than the gun's range: for the barrel's
    // tests the gun stands south-east of the warehouse, clear of its walls and of the convoy's
    // road, where it sees the barrel past the crates within its range.
    void StandTheGunInSightOfTheBarrel()
    {
        const VisVector_cl inSight(1400.0f, -900.0f, 30.0f, 1.0f);
        mGun->Teleport(inSight);
        if (cDriver* driver = mGun->GetDriver())
            driver->Teleport(inSight);
        PlayFrame();   // its muzzle follows the body in the step
    }

    cMsgLaserBullet::tHandler mPreviousLaser = nullptr;
    cAiUnit* mGun = nullptr;
    cWeaponLaser* mMachineGun = nullptr;
};
}

TEST_F(OutpostMachineGun, TheMachineGunIsALaserWithFakeShotsAndAFakeMuzzle)
{
    EXPECT_STREQ(mMachineGun->GetCategory(), "Laser");
    ASSERT_NE(mMachineGun->GetBulletClass(), nullptr);
    EXPECT_EQ(mMachineGun->GetBulletClass()->mFakeBulletCount, 3);
    EXPECT_EQ(mMachineGun->GetMaxBulletsInFlight(), 10u);
    EXPECT_TRUE(mMachineGun->IsFakeMuzzleEnabled());
    EXPECT_FALSE(mMachineGun->ShowsMuzzleFlashes()) << "the fake muzzle replaces the particle flash";
    EXPECT_FLOAT_EQ(mMachineGun->GetFireRateDelay(), 0.1f);
}

TEST_F(OutpostMachineGun, RealThenThreeFakeShotsAndTheComputersRayWaitsItsQueue)
{
    ASSERT_FALSE(mMachineGun->IsRayPending());
    const int expected[] = {3, 2, 1, 0, 3};
    for (int shot = 0; shot < 5; ++shot)
    {
        std::unique_ptr<cMsgLaserBullet, void (*)(cMsgLaserBullet*)> msg(mMachineGun->PrepareShot(),
                                                                          [](cMsgLaserBullet* m) { m->Release(); });
        ASSERT_NE(msg, nullptr) << shot;
        EXPECT_EQ(mMachineGun->GetFakeShotsLeft(), expected[shot]) << shot;
        EXPECT_TRUE(std::isfinite(msg->mHitTimeAfterShot));
        EXPECT_GT(msg->mHitTimeAfterShot, 0.0f);
        if (shot == 0)
        {
            EXPECT_TRUE(mMachineGun->IsRayPending()) << "a computer's ray joins the queue";
        }
        if (shot == 3)
        {
            PlayFrame();
            EXPECT_FALSE(mMachineGun->IsRayPending()) << "and is cast within the step's budget";
            EXPECT_EQ(mMachineGun->GetFakeShotsLeft(), 0) << "an idle weapon starts with a real shot";
        }
    }
}

TEST_F(OutpostMachineGun, AFullRayQueueRefusesThe129thRay)
{
    std::vector<std::unique_ptr<cWeapon>> holders;
    std::vector<std::unique_ptr<cWeaponLaserRaycastClosestResult>> rays;
    std::vector<int32_t> slots;
    while (cRaycastManager::Instance().GetCount() < cRaycastManager::CAPACITY)
    {
        holders.push_back(std::make_unique<cWeapon>(nullptr, "Laser"));
        rays.push_back(std::make_unique<cWeaponLaserRaycastClosestResult>());
        slots.push_back(-1);
        ASSERT_TRUE(Raycast_Queue(*holders.back(), slots.back(), *rays.back(), nullptr));
    }
    EXPECT_EQ(mMachineGun->PrepareShot(), nullptr) << "the 129th ray is refused and the real shot waits";
    EXPECT_FALSE(mMachineGun->IsRayPending());
    EXPECT_EQ(mMachineGun->GetFakeShotsLeft(), 0) << "the next shot is still the real one";
    Raycast_Remove(*holders.back(), slots.back());
    std::unique_ptr<cMsgLaserBullet, void (*)(cMsgLaserBullet*)> msg(mMachineGun->PrepareShot(),
                                                                      [](cMsgLaserBullet* m) { m->Release(); });
    ASSERT_NE(msg, nullptr) << "with room again it fires";
    EXPECT_TRUE(mMachineGun->IsRayPending());
    EXPECT_EQ(mMachineGun->GetFakeShotsLeft(), 3);
    for (size_t i = 0; i + 1 < holders.size(); ++i)
        Raycast_Remove(*holders[i], slots[i]);
    EXPECT_EQ(cRaycastManager::Instance().GetCount(), 1u) << "only the gun's own ray is left";
}

TEST_F(OutpostMachineGun, AShotBecomesATracerOnlyFromThePeerThatRunsTheGun)
{
    cNetEntityTable* table = cNetEntityTable::Instance();
    ASSERT_NE(table, nullptr);
    cLaserBulletManager& tracers = cLaserBulletManager::Instance();
    tracers.Reset();
    cMsgLaserBullet msg;
    msg.mHasNetId = true;
    msg.mNetId = mGun->GetNetId();
    msg.mPrimaryWeapon = true;
    msg.mGroupIndex = 1;
    msg.mWeaponIndex = 0;
    msg.mStartPosition = mGun->GetPosition();
    msg.mDirection = VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
    msg.mHitPosition = mGun->GetPosition() + VisVector_cl(300.0f, 0.0f, 0.0f, 0.0f);
    msg.mHitTimeAfterShot = 0.1f;
    msg.mIsLocal = false;
    msg.mSenderPeer = table->GetLocalPeerIndex() + 3;
    cMsgLaserBullet::sHandler(msg, mGun);
    EXPECT_EQ(tracers.GetCount(), 0) << "a peer that does not run the gun";
    msg.mGroupIndex = 9;
    msg.mIsLocal = true;
    cMsgLaserBullet::sHandler(msg, mGun);
    EXPECT_EQ(tracers.GetCount(), 0) << "no weapon in that place";
    msg.mGroupIndex = 1;
    msg.mHitTimeAfterShot = std::nanf("");
    cMsgLaserBullet::sHandler(msg, mGun);
    EXPECT_EQ(tracers.GetCount(), 0) << "a flight time that is no number";
    msg.mHitTimeAfterShot = 0.1f;
    cMsgLaserBullet::sHandler(msg, mGun);
    EXPECT_EQ(tracers.GetCount(), 1);
    EXPECT_EQ(mMachineGun->GetBulletsInFlight(), 1);
    PlayFrame();
    PlayFrame();
    EXPECT_EQ(tracers.GetCount(), 0) << "landed and handled";
    EXPECT_EQ(mMachineGun->GetBulletsInFlight(), 0);
}

TEST_F(OutpostMachineGun, EveryThirdTracerAfterIdleCarriesASprite)
{
    cBulletClass* bulletClass = mMachineGun->GetBulletClass();
    ASSERT_NE(bulletClass, nullptr);
    const unsigned every = bulletClass->mLaserBulletTrail_EveryNthBullet;
    bulletClass->mLaserBulletTrail_EveryNthBullet = 3;
    PlayFrame();
    ASSERT_EQ(mMachineGun->GetTrailCounter(), -1) << "idle";
    cLaserBulletManager& tracers = cLaserBulletManager::Instance();
    tracers.Reset();
    cMsgLaserBullet msg;
    msg.mIsLocal = true;
    msg.mStartPosition = mGun->GetPosition();
    msg.mDirection = VisVector_cl(-1.0f, 0.0f, 0.0f, 0.0f);
    msg.mHitPosition = mGun->GetPosition() + VisVector_cl(-900.0f, 0.0f, 0.0f, 0.0f);
    msg.mHitTimeAfterShot = 0.3f;
    std::vector<int> withSprite;
    for (int shot = 0; shot < 7; ++shot)
    {
        mMachineGun->SpawnLaserBullet(msg);
        ASSERT_EQ(tracers.GetCount(), shot + 1);
        if (tracers.At(shot)->mTrailSprite >= 0)
            withSprite.push_back(shot);
    }
    EXPECT_EQ(withSprite, (std::vector<int>{0, 3, 6}));
    bulletClass->mLaserBulletTrail_EveryNthBullet = every;
    tracers.Reset();
}

TEST_F(OutpostMachineGun, ABulletMarkedOnAUnitThatMovedAwayLosesItsUnitHit)
{
    auto* unit = dynamic_cast<cAiUnit*>(ByKey("Critter1"));
    ASSERT_NE(unit, nullptr);
    cLaserBulletManager& tracers = cLaserBulletManager::Instance();
    tracers.Reset();
    cLaserBullet* record = tracers.Add(*mMachineGun, false);
    ASSERT_NE(record, nullptr);
    record->mShooter = mGun->GetHandle();
    record->mSpeed = 1000.0f;
    record->mVelocity = VisVector_cl(1000.0f, 0.0f, 0.0f, 1.0f);
    // The unit stands 500 to the side of the tracer's line.
    record->mPosition = unit->GetPosition() + VisVector_cl(0.0f, 500.0f, 0.0f, 0.0f);
    record->mPosition.w = 1.0f;
    record->mTimeToHit = 0.5f;
    record->mCaptureTime = 0.01f;
    record->mCaptureRadius = 100.0f;
    record->mHitType = cMsgLaserBullet::HIT_AI_UNIT;
    record->mHitEntity = unit->GetHandle();
    tracers.Update(0.02f);
    EXPECT_EQ(tracers.At(0)->mHitType, cMsgLaserBullet::HIT_NOTHING);
    EXPECT_TRUE(tracers.At(0)->mHitEntity.IsEmpty());

    // On the line the unit is caught: its hit moves onto the unit and the tracer lands now.
    record = tracers.At(0);
    // After this frame's 20 of flight the closest point is taken 55 to 75 ahead: on the unit.
    record->mPosition = unit->GetPosition() - VisVector_cl(80.0f, 0.0f, 0.0f, 0.0f);
    record->mPosition.w = 1.0f;
    record->mTimeToHit = 0.5f;
    record->mCaptureTime = 0.01f;
    record->mHitType = cMsgLaserBullet::HIT_NOTHING;
    record->mHitEntity = unit->GetHandle();
    tracers.Update(0.02f);
    EXPECT_EQ(tracers.At(0)->mHitType, cMsgLaserBullet::HIT_AI_UNIT);
    EXPECT_FLOAT_EQ(tracers.At(0)->mTimeToHit, 0.0f);
    tracers.Reset();
}

TEST_F(OutpostMachineGun, Gun1sMachineGunKillsTheFuelBarrelWhoseBlastBreaksTheCrates)
{
    StandTheGunInSightOfTheBarrel();
    cBaseEntity* barrel = ByKey("FuelBarrel");
    ASSERT_NE(barrel, nullptr);
    std::vector<cBaseEntity*> crates;
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        if (auto* entity = dynamic_cast<cBaseEntity*>(Vision::Game().GetEntity(i)))
            if (entity->GetObjectKey() && std::strcmp(entity->GetObjectKey(), "Crate") == 0)
                crates.push_back(entity);
    ASSERT_EQ(crates.size(), 2u);
    const float crateHP = crates[0]->GetHP();
    mGun->GetWeapons().SetFireMode(3);
    mMachineGun->AddTarget(barrel);
    // The view's player flies the outpost's helicopter, as in the game; without a unit the
    // sprite stages draw nothing.
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    const cRefTargetEntity* flown = player->GetControlledUnit();
    player->SetControlledUnit(nullptr);
    VisRenderLoopHelper_cl::ClearLog();
    FireRenderHook();
    PlayFrame();
    FireRenderHook();
    EXPECT_TRUE(VisRenderLoopHelper_cl::GetLog().empty());
    player->SetControlledUnit(ByKey("PlayerEntity"));
    int most = 0;
    bool trails = false;
    ASSERT_TRUE(PlayUntil(
        [&]
        {
            most = std::max(most, cLaserBulletManager::Instance().GetCount());
            FireRenderHook();
            for (const VisRecordedMeshDraw& draw : VisRenderLoopHelper_cl::GetLog())
                trails = trails || draw.mEffect == VString("SK_TrailEffect");
            return barrel->GetHP() <= 0.0f;
        },
        900))
        << "shots " << mMachineGun->GetShotCount() << ", barrel HP " << barrel->GetHP();
    EXPECT_GT(most, 0) << "tracers flew";
    EXPECT_LE(most, 10) << "no more than the weapon's limit in flight";
    EXPECT_TRUE(trails) << "the trail and muzzle batches were drawn from the render hook";
    player->SetControlledUnit(flown);
    EXPECT_TRUE(PlayUntil([&] { return crates[0]->GetHP() < crateHP && crates[1]->GetHP() < crateHP; }, 200))
        << "the barrel's blast reaches both crates";
}

TEST_F(OutpostMachineGun, AShotAtTheBarrelNamesItAndAShotIntoWaterEndsOneAboveIt)
{
    StandTheGunInSightOfTheBarrel();
    cBaseEntity* barrel = ByKey("FuelBarrel");
    ASSERT_NE(barrel, nullptr);
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    const float water = mission->mWaterHeight;
    auto aim = [&]
    {
        mMachineGun->SetTargetEntity(barrel);
        mMachineGun->UpdateMuzzleTransform();
        mMachineGun->UpdateAim();
    };
    auto shoot = [&]
    {
        aim();
        return std::unique_ptr<cMsgLaserBullet, void (*)(cMsgLaserBullet*)>(mMachineGun->PrepareShot(),
                                                                            [](cMsgLaserBullet* m) { m->Release(); });
    };
    // The first real shot queues the ray; the step casts it; the next real shot reads it.
    ASSERT_NE(shoot(), nullptr);
    PlayFrame();
    ASSERT_FALSE(mMachineGun->IsRayPending());
    ASSERT_EQ(mMachineGun->GetFakeShotsLeft(), 0);
    auto hit = shoot();
    ASSERT_NE(hit, nullptr);
    ASSERT_TRUE(mMachineGun->GetRay().mHit) << "the ray reached the barrel";
    EXPECT_EQ(mMachineGun->GetRay().mKind, cWeaponLaserRaycastClosestResult::KIND_ENTITY);
    EXPECT_EQ(hit->mHitEntity, barrel->GetHandle());
    EXPECT_EQ(hit->mHitType, cMsgLaserBullet::HIT_NOTHING) << "a loose object is no static, unit or plane";
    EXPECT_TRUE(hit->mEnableDamage);
    EXPECT_NEAR(hit->mHitTimeAfterShot * 3000.0f, (hit->mHitPosition - hit->mStartPosition).GetLength(), 1.0f);

    // Water between the muzzle and the barrel: the same real hit now ends on the water.
    PlayFrame();
    ASSERT_FALSE(mMachineGun->IsRayPending());
    const float surface = hit->mHitPosition.z + 10.0f;
    mission->mWaterHeight = surface;
    auto wet = shoot();
    mission->mWaterHeight = water;
    ASSERT_NE(wet, nullptr);
    EXPECT_EQ(wet->mHitType, cMsgLaserBullet::HIT_WATER);
    EXPECT_FLOAT_EQ(wet->mHitPosition.z, surface + 1.0f);
    EXPECT_FLOAT_EQ(wet->mHitNormal.z, 1.0f);
    EXPECT_TRUE(wet->mHitEntity.IsEmpty());
}

// The pilot's chain gun shoots along the view ray through the crosshair its HUD draws, started on
// the plane through its muzzle that faces along the gunship; a shot into the sky ends at the far
// clip in front of the player's camera. In local co-op the gun keeps its own aim, and while the
// player's aim holds a target it shoots from the muzzle at that; a helicopter it is aimed at is
// named on the shot.
TEST_F(OutpostMachineGun, ThePilotsChainGunShootsAlongTheCrosshairRay)
{
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    auto* gunship = dynamic_cast<cAiUnit*>(ByKey("PlayerEntity"));
    ASSERT_NE(gunship, nullptr);
    // The level start as the mission script runs it: the player takes the gunship and the
    // camera that follows it.
    MyGameManager::GlobalManager().InitPlayersForLevel();
    ASSERT_EQ(player->GetControlledUnit(), gunship);
    ASSERT_TRUE(gunship->IsPlayerControlled());
    auto* chainGun = dynamic_cast<cWeaponLaser*>(gunship->GetWeapon(true, 0, 0));
    ASSERT_NE(chainGun, nullptr);
    ASSERT_STREQ(chainGun->GetSettingsName(), "GunshipChainGun");
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    // The pilot's camera, whose aim the far clip is measured along.
    ASSERT_NE(player->GetTPSCamera(), nullptr);
    cPlayerTPSGameCamera& pilotCamera = *player->GetTPSCamera();
    ASSERT_EQ(GetLocalPlayerTPSCamera(), &pilotCamera);

    // The view looks up past the gunship, so a shot meets nothing.
    VisRenderContext_cl* previous = VisRenderContext_cl::GetCurrentContext();
    VisRenderContext_cl view;
    view.SetViewport(1280, 720);
    view.SetFieldOfView(90.0f, 0.0f);
    view.SetClipPlanes(5.0f, 100000.0f);
    float pitch = -40.0f;
    if (VisMath_cl::EulerToMatrix(30.0f, pitch, 0.0f).GetColumn(0).z < 0.0f)
        pitch = 40.0f;
    const VisVector_cl eye = gunship->GetPosition() - gunship->GetForwardDirection() * 600.0f;
    view.SetCamera(eye, VisMath_cl::EulerToMatrix(30.0f, pitch, 0.0f));
    view.Activate();
    // The pilot's camera looks the same way.
    pilotCamera.SetAimPose(eye, VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), VisVector_cl(30.0f, pitch, 0.0f), 0.0f,
                           VisVector_cl(0.0f, 0.0f, 0.0f));
    struct cContextGuard
    {
        VisRenderContext_cl* previous;
        ~cContextGuard() { VisRenderContext_cl::SetCurrentContext(previous); }
    } restoreContext{previous};
    // The crosshair where the HUD draws it: the end of the player's aim on the screen.
    cWeaponAim* aim = player->GetPrimaryWeaponAim();
    ASSERT_NE(aim, nullptr);
    player->UpdateAiming(*aim, 0.05f);
    ASSERT_NE(player->GetHud(), nullptr);
    player->GetHud()->Draw();
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(player->GetHud()->GetCrosshairFraction(x, y));
    VisVector_cl crosshair, crosshairStart;
    ASSERT_TRUE(ScreenToWorldRay(x, y, crosshair, crosshairStart));
    ASSERT_GT(crosshair.z, 0.3f);
    struct cSettingsGuard
    {
        cMission* mission;
        cWeaponAim* aim;
        float far;
        ~cSettingsGuard()
        {
            mission->mFarClipDistance = far;
            aim->mPlayerTarget = cEntityHandle();
            MyGameManager::GlobalManager().SetCoopMode(0);
        }
    } restoreSettings{mission, aim, mission->mFarClipDistance};
    mission->mFarClipDistance = 900.0f;
    auto* circler = dynamic_cast<cAiUnit*>(ByKey("HeliCircler"));
    ASSERT_NE(circler, nullptr);
    struct cCase
    {
        const char* what;
        int playerMode;
        bool aimHoldsTarget;
        bool alongCrosshair;
    };
    const cCase cases[] = {
        {"the pilot alone", 0, false, true},
        {"in local co-op", 1, false, false},
        {"with a target held by the aim", 0, true, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        MyGameManager::GlobalManager().SetCoopMode(c.playerMode);
        aim->mPlayerTarget = c.aimHoldsTarget ? cEntityHandle(circler) : cEntityHandle();
        chainGun->SetTargetEntity(circler);
        chainGun->UpdateMuzzleTransform();
        chainGun->UpdateAim();
        std::unique_ptr<cMsgLaserBullet, void (*)(cMsgLaserBullet*)> shot(chainGun->PrepareShot(),
                                                                           [](cMsgLaserBullet* m) { m->Release(); });
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->mHitEntity, circler->GetHandle()) << "a player's gun names the helicopter it aims at";
        const cWeaponLaserRaycastClosestResult& ray = chainGun->GetRay();
        VisVector_cl along = ray.vRayEnd - ray.vRayStart;
        along.w = 0.0f;
        along = along / along.GetLength();
        const float alignment = along.x * crosshair.x + along.y * crosshair.y + along.z * crosshair.z;
        if (!c.alongCrosshair)
        {
            EXPECT_LT((ray.vRayStart - chainGun->GetMuzzlePosition()).GetLength(), 1.0f) << "from the muzzle";
            continue;
        }
        EXPECT_GT(alignment, 0.999f);
        const VisVector_cl forward = gunship->GetForwardDirection();
        const VisVector_cl offset = ray.vRayStart - chainGun->GetMuzzlePosition();
        EXPECT_NEAR(offset.x * forward.x + offset.y * forward.y + offset.z * forward.z, 0.0f, 1.0f)
            << "started on the muzzle's plane";
        ASSERT_FALSE(ray.mHit);
        VisMatrix4x4_cl aimMatrix;
        pilotCamera.GetAimMatrix(aimMatrix);
        const VisVector_cl p = aimMatrix.GetTranslation();
        VisVector_cl f = aimMatrix.GetRotation().GetColumn(0);
        f = f / f.GetLength();
        const VisVector_cl end = ray.vRayEnd - p;
        ASSERT_GT(end.x * f.x + end.y * f.y + end.z * f.z, 900.0f) << "the ray reaches past the far clip";
        const VisVector_cl landed = shot->mHitPosition - p;
        EXPECT_NEAR(landed.x * f.x + landed.y * f.y + landed.z * f.z, 900.0f, 1.0f) << "cut at the far clip";
    }

    // Seen steeply from high above and behind, the crosshair ray crosses the muzzle's plane far above
    // the gun: the gun's reach still counts from the muzzle, so the ray ends its range from it.
    MyGameManager::GlobalManager().SetCoopMode(0);
    aim->mPlayerTarget = cEntityHandle();
    const VisVector_cl high = gunship->GetPosition() - gunship->GetForwardDirection() * 500.0f +
                              VisVector_cl(0.0f, 0.0f, 900.0f, 0.0f);
    view.SetCamera(high, VisMath_cl::EulerToMatrix(30.0f, -pitch, 0.0f));
    pilotCamera.SetAimPose(high, VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), VisVector_cl(30.0f, -pitch, 0.0f), 0.0f,
                           VisVector_cl(0.0f, 0.0f, 0.0f));
    player->UpdateAiming(*aim, 0.05f);
    player->GetHud()->Draw();
    chainGun->UpdateMuzzleTransform();
    chainGun->UpdateAim();
    std::unique_ptr<cMsgLaserBullet, void (*)(cMsgLaserBullet*)> steep(chainGun->PrepareShot(),
                                                                       [](cMsgLaserBullet* m) { m->Release(); });
    ASSERT_NE(steep, nullptr);
    const cWeaponLaserRaycastClosestResult& steepRay = chainGun->GetRay();
    const VisVector_cl muzzle = chainGun->GetMuzzlePosition();
    ASSERT_GT(steepRay.vRayStart.z - muzzle.z, 300.0f) << "the ray starts far above the gun";
    const cBulletClass* bullet = chainGun->GetBulletClass();
    ASSERT_NE(bullet, nullptr);
    const float range = bullet->mSpeed * bullet->mLifeTime;
    VisVector_cl reach = steepRay.vRayEnd - muzzle;
    reach.w = 0.0f;
    EXPECT_NEAR(reach.GetLength(), range, 1.0f) << "the ray ends the gun's range from the muzzle";
}

// A gun emplacement's death shakes the pilot's view when it dies within 800 of the camera: the
// "Normal" kind's unit-death preset (0.8, 0.6 s), stronger by a tenth of a thousandth of 0.8
// for each unit its box's diagonal is longer than the distance. A soldier's death shakes nothing.
TEST_F(OutpostMachineGun, ANearbyVehiclesDeathShakesThePilotsView)
{
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    MyGameManager::GlobalManager().InitPlayersForLevel();
    ASSERT_NE(player->GetTPSCamera(), nullptr);
    cPlayerTPSGameCamera& camera = *player->GetTPSCamera();
    const cCameraSettings* setting = camera.GetSetting(camera.GetCurrentSetting());
    ASSERT_NE(setting, nullptr);
    ASSERT_EQ(setting->mShakeKind, 0) << "the gunship's chase view shakes as the normal kind";
    const VisVector_cl diagonal = mGun->GetModelBoxMax() - mGun->GetModelBoxMin();
    const float size = diagonal.GetLength();
    ASSERT_GT(size, 0.0f) << "the emplacement's model has a box";

    auto* soldier = dynamic_cast<cAiUnit*>(ByKey("YardSoldier"));
    ASSERT_NE(soldier, nullptr);
    camera.SetPosition(soldier->GetPosition() + VisVector_cl(0.0f, 100.0f, 0.0f, 0.0f));
    soldier->OnKilled();
    EXPECT_EQ(camera.GetShakeCount(), 0) << "a soldier's death";

    camera.SetPosition(mGun->GetPosition() + VisVector_cl(0.0f, 300.0f, 0.0f, 0.0f));
    mGun->OnKilled();
    ASSERT_EQ(camera.GetShakeCount(), 1);
    const float amplitude = 0.8f + (size - 300.0f) * 0.8f * 0.0001f;
    const cShakeTrace trace = TraceShake(camera, amplitude, 0.6f);
    EXPECT_EQ(trace.mSteps, 12);
    EXPECT_LE(trace.mPeakShare, 1.0f + 1e-4f);
    EXPECT_GT(trace.mPeakShare, 0.5f);
}
