#include "heli/HeliDriverFixture.h"
#include "core/cTempDataDirectory.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliWinch.h"
#include "core/cSettingsDatabase.h"
#include "ai/units/cUnitRegistry.h"
#include "mission/cPickupableComponent.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cPlayer.h"
#include "weapons/cChaff.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXJoint.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VolumetricCone_cl.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

// The winch, its rope and the chaff launch of an AI helicopter hanging at 1000.
namespace
{
class HeliWinch : public HeliDriverFixture
{
protected:
    void SetUp() override
    {
        HeliDriverFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Toggles here are the player's or a script's: no auto-winch requests.
        static constexpr const char* EXTRA = "AutoWinch.Enabled = 0\n";
        cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
        ASSERT_NE(settings, nullptr);
        settings->LoadText(EXTRA, std::strlen(EXTRA), "winch settings");
        ASSERT_NE(mHeli->GetActor(), nullptr) << "the rope hangs from the helicopter's body";
    }

    void TearDown() override
    {
        if (mHeli)
            mHeli->RemoveRope();
        HeliDriverFixture::TearDown();
    }

    cHeliWinch& Winch() { return mHeli->GetWinch(); }

    // A pick-up of the type with a body, at the point.
    cPhysXEntity* Pickup(int type, const VisVector_cl& at)
    {
        auto* object = Create<cPhysXEntity>("cPhysXEntity", at);
        if (!object)
            return nullptr;
        (void)object->CreateRigidBody();
        object->SetBoxSize(VisVector_cl(10.0f, 10.0f, 10.0f, 0.0f));
        object->LoadPhysics();
        object->SetMass(40.0f);
        object->SetPickupType(type);
        return object;
    }

    // Where the hook takes loads: 10 below the hook.
    VisVector_cl HookPoint() const
    {
        VisVector_cl hook = mHeli->GetHookPosition();
        hook.z -= 10.0f;
        return hook;
    }

    static vPhysXScene& Scene() { return vPhysXModule::GetInstance()->GetScene(); }
};

float AngleDegrees(const VisMatrix3x3_cl& a, const VisMatrix3x3_cl& b)
{
    // The angle between the two frames' z axes.
    const VisVector_cl za = a.GetColumn(2);
    const VisVector_cl zb = b.GetColumn(2);
    const float c = std::clamp(za.x * zb.x + za.y * zb.y + za.z * zb.z, -1.0f, 1.0f);
    return std::acos(c) * 57.29578f;
}
}

// The states: toggles and the steps between, from no rope to fully out and back in.
TEST_F(HeliWinch, TogglesLowerAndRaiseTheRopeOneSegmentAtATime)
{
    EXPECT_FALSE(Winch().HasRope());
    mHeli->ToggleWinch();
    ASSERT_TRUE(Winch().HasRope());
    EXPECT_EQ(Winch().GetState(), cHeliAI::WINCH_LOWERING);
    for (int k = 1; k < cHeliWinch::SEGMENTS; ++k)
    {
        ASSERT_NE(Winch().GetSegment(k), nullptr) << k;
        ASSERT_NE(Winch().GetJoint(k), nullptr) << k;
        EXPECT_NEAR(Winch().GetJoint(k)->GetSwingLimit(), 2.0f * 3.14159265f / 180.0f, 1e-6f);
    }

    // A full lowering takes 4 segments at 0.12 a step: 34 steps.
    int steps = 0;
    while (Winch().GetState() == cHeliAI::WINCH_LOWERING && steps < 100)
    {
        mHeli->UpdateWinch();
        ++steps;
    }
    EXPECT_EQ(steps, 34);
    EXPECT_EQ(Winch().GetState(), cHeliAI::WINCH_LOWERED);
    EXPECT_EQ(Winch().GetSegmentIndex(), 0);
    for (int k = 1; k < cHeliWinch::SEGMENTS; ++k)
        EXPECT_NEAR(Winch().GetJoint(k)->GetLocalAnchor(1).z, 25.0f, 1e-3f) << "joint " << k << " grown";

    struct cToggle
    {
        int32_t before;
        int stepsAfter;
        int32_t after;
    };
    const cToggle toggles[] = {
        {cHeliAI::WINCH_LOWERED, 0, cHeliAI::WINCH_RAISING},
        {cHeliAI::WINCH_RAISING, 0, cHeliAI::WINCH_LOWERING},   // turned round on the way up
        {cHeliAI::WINCH_LOWERING, 0, cHeliAI::WINCH_RAISING},
    };
    for (const cToggle& t : toggles)
    {
        ASSERT_EQ(Winch().GetState(), t.before);
        mHeli->ToggleWinch();
        for (int i = 0; i < t.stepsAfter; ++i)
            mHeli->UpdateWinch();
        EXPECT_EQ(Winch().GetState(), t.after) << t.before;
        mHeli->UpdateWinch();
    }
    for (int i = 0; i < 100 && Winch().GetState() != cHeliAI::WINCH_RETRACTED; ++i)
        mHeli->UpdateWinch();
    EXPECT_EQ(Winch().GetState(), cHeliAI::WINCH_RETRACTED);
    EXPECT_EQ(Winch().GetSegmentIndex(), 5);
    EXPECT_EQ(Winch().GetRope()->GetVisibleBitmask(), 0u) << "hidden when in";

    // A disabled winch ignores toggles.
    mHeli->SetHeliFlag(cHeliAI::FLAG_WINCH_ENABLED, false);
    mHeli->ToggleWinch();
    EXPECT_EQ(Winch().GetState(), cHeliAI::WINCH_RETRACTED);
}

// The pick-up box below the hook: 35 across, from 80 below to 80 above.
TEST_F(HeliWinch, TheHookTakesWhatIsInItsBoxAndNothingOutside)
{
    mHeli->SetWinchDeployed(true);
    ASSERT_EQ(Winch().GetState(), cHeliAI::WINCH_LOWERED);
    const VisVector_cl box = Winch().GetPickupBox();
    EXPECT_FLOAT_EQ(box.x, 35.0f);
    EXPECT_FLOAT_EQ(box.y, -80.0f);
    EXPECT_FLOAT_EQ(box.z, 80.0f);
    struct cPlace
    {
        float dx, dy, dz;
        bool taken;
    };
    const cPlace places[] = {
        {0.0f, 0.0f, 0.0f, true},   {34.0f, 0.0f, 0.0f, true},   {36.0f, 0.0f, 0.0f, false},
        {24.0f, 24.0f, 0.0f, true}, {25.0f, 25.0f, 0.0f, false}, {0.0f, 0.0f, -79.0f, true},
        {0.0f, 0.0f, -81.0f, false}, {0.0f, 0.0f, 79.0f, true},  {0.0f, 0.0f, 81.0f, false},
    };
    for (const cPlace& p : places)
    {
        mHeli->SetWinchDeployed(true);
        const VisVector_cl h = HookPoint();
        cPhysXEntity* object = Pickup(1, VisVector_cl(h.x + p.dx, h.y + p.dy, h.z + p.dz));
        ASSERT_NE(object, nullptr);
        mHeli->UpdateWinch();
        EXPECT_EQ(mHeli->GetWinchedEntity() == object, p.taken) << p.dx << "/" << p.dy << "/" << p.dz;
        if (p.taken)
        {
            EXPECT_NE(Winch().GetHookJoint(), nullptr);
            EXPECT_FLOAT_EQ(Winch().GetSavedMass(), 40.0f);
            EXPECT_FLOAT_EQ(object->GetMass(), 1.0f);
            EXPECT_TRUE(object->IsWinched());
        }
        // Pulled in, an ammo crate is collected and gone.
        const int collected = Winch().GetCollectedCount();
        mHeli->SetWinchDeployed(false);
        EXPECT_EQ(Winch().GetCollectedCount(), collected + (p.taken ? 1 : 0));
        EXPECT_EQ(mHeli->GetWinchedEntity(), nullptr);
        if (!p.taken)
            object->SetPickupType(0);
    }
}

// Vehicles, timed vehicles, bombs and soldiers can be set down; anything else stays on.
TEST_F(HeliWinch, OnlyTheDroppableTypesAreSetDown)
{
    for (int type = 1; type <= 9; ++type)
    {
        mHeli->SetWinchDeployed(true);
        cPhysXEntity* object = Pickup(type, HookPoint() + VisVector_cl(0.0f, 0.0f, -200.0f, 0.0f));
        ASSERT_NE(object, nullptr);
        Winch().Attach(object);
        ASSERT_EQ(mHeli->GetWinchedEntity(), object) << type;
        EXPECT_EQ(mHeli->GetCarriedObject(), object) << "what hangs on the winch is carried";
        const bool droppable = type == 4 || type == 5 || type == 6 || type == 8;
        EXPECT_EQ(cHeliWinch::IsDroppable(type), droppable);
        mHeli->ToggleWinch();   // fully out: the toggle drops, then raises
        EXPECT_EQ(Winch().GetState(), cHeliAI::WINCH_RAISING);
        if (droppable)
        {
            EXPECT_EQ(mHeli->GetWinchedEntity(), nullptr) << type;
            EXPECT_EQ(object->GetPickupType(), 0) << "it cannot be taken again";
            EXPECT_FLOAT_EQ(object->GetMass(), 40.0f);
            EXPECT_EQ(Winch().GetHookJoint(), nullptr);
            EXPECT_EQ(mHeli->GetCarriedObject(), nullptr) << "set down, it is carried no more";
        }
        else
        {
            EXPECT_EQ(mHeli->GetWinchedEntity(), object) << type;
            EXPECT_NE(Winch().GetHookJoint(), nullptr);
        }
        mHeli->SetWinchDeployed(false);
        EXPECT_EQ(mHeli->GetWinchedEntity(), nullptr);
        EXPECT_EQ(mHeli->GetCarriedObject(), nullptr);
        EXPECT_EQ(mHeli->GetCarriedObjectCount(), 0);
        if (droppable)
            object->SetPickupType(0);
    }
}

// A timed vehicle needs 3 s (60 steps) under the hook; leaving the box starts over.
TEST_F(HeliWinch, ATimedVehicleIsTakenAfterThreeSecondsInTheBox)
{
    mHeli->SetWinchDeployed(true);
    const VisVector_cl h = HookPoint();
    cPhysXEntity* vehicle = Pickup(5, h);
    ASSERT_NE(vehicle, nullptr);
    for (int i = 0; i < 30; ++i)
        mHeli->UpdateWinch();
    EXPECT_NEAR(Winch().GetHoverTimer(), 1.5f, 1e-4f);
    vehicle->Teleport(VisVector_cl(h.x + 100.0f, h.y, h.z));
    mHeli->UpdateWinch();
    EXPECT_FLOAT_EQ(Winch().GetHoverTimer(), 0.0f) << "out of the box";
    vehicle->Teleport(h);
    for (int i = 0; i < 59; ++i)
        mHeli->UpdateWinch();
    EXPECT_EQ(mHeli->GetWinchedEntity(), nullptr);
    mHeli->UpdateWinch();
    EXPECT_EQ(mHeli->GetWinchedEntity(), vehicle);
    mHeli->SetWinchDeployed(false);

    // A load already on another hook is not taken.
    mHeli->SetWinchDeployed(true);
    cPhysXEntity* carried = Pickup(5, HookPoint());
    ASSERT_NE(carried, nullptr);
    carried->SetWinched(true);
    for (int i = 0; i < 61; ++i)
        mHeli->UpdateWinch();
    EXPECT_EQ(mHeli->GetWinchedEntity(), nullptr);
    carried->SetPickupType(0);
    mHeli->SetWinchDeployed(false);
}

// Out and under the physics step, each segment hangs 25 below the last, turned against it no
// more than the swing limit (the solver's limit is soft: within a degree more), while the
// helicopter flies off; without the limits the same rope trails far behind.
TEST_F(HeliWinch, TheRopeHangsWithinItsSwingLimits)
{
    const auto fly = [&](bool limited) {
        mHeli->RemoveRope();
        mHeli->Teleport(VisVector_cl(0.0f, 0.0f, 1000.0f));
        mHeli->SetWinchDeployed(true);
        for (int k = 1; k < cHeliWinch::SEGMENTS && !limited; ++k)
            EXPECT_TRUE(Winch().GetJoint(k)->SetSwingLimit(0.0f));
        mHeli->SetVelocity(VisVector_cl(200.0f, 0.0f, 0.0f));
        float worst = 0.0f;
        for (int step = 0; step < 60; ++step)
        {
            mHeli->UpdateWinch();
            mHeli->ApplyRopeSway();
            Scene().Simulate(DT);
            for (int k = 1; k < cHeliWinch::SEGMENTS; ++k)
            {
                const vPhysXActor* above = Winch().GetSegment(k - 1)->GetActor();
                const vPhysXActor* below = Winch().GetSegment(k)->GetActor();
                EXPECT_NE(above, nullptr);
                EXPECT_NE(below, nullptr);
                if (!above || !below)
                    return worst;
                worst = std::max(worst, AngleDegrees(above->GetRotation(), below->GetRotation()));
                const VisVector_cl a = above->GetPosition();
                const VisVector_cl b = below->GetPosition();
                const float spacing = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                                                (a.z - b.z) * (a.z - b.z));
                EXPECT_NEAR(spacing, 25.0f, 4.0f) << "step " << step << " segment " << k;
            }
        }
        return worst;
    };
    const float limited = fly(true);
    EXPECT_LE(limited, 2.0f + 1.0f);
    const VisVector_cl hook = mHeli->GetHookPosition();
    EXPECT_NEAR(mHeli->GetPhysicsPosition().z - hook.z, 100.0f, 8.0f) << "straight down";
    const float free = fly(false);
    EXPECT_GT(free, 3.0f * limited);
}

// An AI helicopter's chaff fires on a quarter of its requests; a failed roll blocks as long.
TEST_F(HeliWinch, ChaffFiresOnItsChanceAndAFailedRollStillBlocks)
{
    const cHeliClass* heliClass = mHeli->GetHeliClass();
    ASSERT_NE(heliClass, nullptr);
    ASSERT_EQ(heliClass->mChaffChance, 25);
    int launched = 0;
    int failed = 0;
    for (int request = 0; request < 800; ++request)
    {
        const int before = mHeli->GetChaffLaunchCount();
        mHeli->LaunchChaff();
        if (mHeli->GetChaffLaunchCount() > before)
        {
            ++launched;
            EXPECT_FLOAT_EQ(mHeli->GetChaffCooldown(), heliClass->mChaffFireRate);
        }
        else
        {
            ++failed;
            EXPECT_FLOAT_EQ(mHeli->GetChaffCooldown(), heliClass->mChaffRandomFailDelay);
        }
        // Blocked while cooling down.
        const int count = mHeli->GetChaffLaunchCount();
        mHeli->LaunchChaff();
        EXPECT_EQ(mHeli->GetChaffLaunchCount(), count);
        // Cooled off fully before the next request.
        for (int i = 0; i < 1000 && (mHeli->GetChaffCooldown() > 0.0f || mHeli->IsChaffOverheated()); ++i)
            mHeli->CoolChaff(DT);
    }
    EXPECT_GT(launched, 150);
    EXPECT_LT(launched, 250);
    EXPECT_EQ(launched + failed, 800);
}

// A helicopter the script sends wandering out of control fires no chaff and starts no
// cooldown; once the wander ends it fires again.
TEST_F(HeliWinch, AWanderingHelicopterFiresNoChaff)
{
    auto* heliClass = const_cast<cHeliClass*>(mHeli->GetHeliClass());
    ASSERT_NE(heliClass, nullptr);
    heliClass->mChaffChance = 100;
    mDriver->StartWander(160.0f, 0.8f, 0.5f, 0.25f, 0.5f);
    const int before = mHeli->GetChaffLaunchCount();
    mHeli->LaunchChaff();
    EXPECT_EQ(mHeli->GetChaffLaunchCount(), before);
    EXPECT_FLOAT_EQ(mHeli->GetChaffCooldown(), 0.0f);
    mDriver->StopWander();
    mHeli->LaunchChaff();
    EXPECT_GT(mHeli->GetChaffLaunchCount(), before);
}

// With the defaults (0.4 a launch, cooling 0.05 a second, one launch a second) the third
// launch in a row overheats; three chaff a request raise it once.
TEST_F(HeliWinch, ChaffOverheatsOnTheThirdLaunchAndCoolsOff)
{
    auto* heliClass = const_cast<cHeliClass*>(mHeli->GetHeliClass());
    ASSERT_NE(heliClass, nullptr);
    heliClass->mChaffChance = 100;
    heliClass->mChaffCount = 3;
    const float expected[] = {0.4f, 0.75f, 1.0f};
    for (int launch = 0; launch < 3; ++launch)
    {
        const int before = mHeli->GetChaffLaunchCount();
        mHeli->LaunchChaff();
        EXPECT_EQ(mHeli->GetChaffLaunchCount(), before + 3) << launch;
        EXPECT_NEAR(mHeli->GetChaffOverheat(), expected[launch], 1e-4f) << launch;
        for (int i = 0; i < 20; ++i)
            mHeli->CoolChaff(DT);
    }
    EXPECT_TRUE(mHeli->IsChaffOverheated());
    const int before = mHeli->GetChaffLaunchCount();
    mHeli->LaunchChaff();
    EXPECT_EQ(mHeli->GetChaffLaunchCount(), before) << "overheated";
    EXPECT_EQ(mHeli->GetChaffRefusedSoundCount(), 0) << "only a player hears the refusal";
    for (int i = 0; i < 400 && mHeli->IsChaffOverheated(); ++i)
        mHeli->CoolChaff(DT);
    EXPECT_FALSE(mHeli->IsChaffOverheated());
    EXPECT_FLOAT_EQ(mHeli->GetChaffOverheat(), 0.0f);
}

// Each chaff starts with its launcher's life, range and a spread ejection.
TEST_F(HeliWinch, AThrownChaffTakesItsLaunchStateAndAHeldOneItsBeam)
{
    for (int i = 0; i < 50; ++i)
    {
        auto* chaff = Create<cChaff>("cChaff", mHeli->GetPosition());
        ASSERT_NE(chaff, nullptr);
        const VisVector_cl start(100.0f, -200.0f, 300.0f);
        chaff->Launch(mHeli, 3.0f, 1000.0f, start, VisVector_cl(0.0f, 0.0f, -500.0f));
        EXPECT_FALSE(chaff->IsHoldOnly());
        EXPECT_EQ(chaff->GetOwner(), mHeli);
        EXPECT_FLOAT_EQ(chaff->GetLife(), 3.0f);
        EXPECT_FLOAT_EQ(chaff->GetRange(), 1000.0f);
        EXPECT_FLOAT_EQ(chaff->GetScanTimer(), chaff->GetScanInterval());
        EXPECT_FLOAT_EQ(chaff->GetAcceleration().z, -500.0f);
        // Speed within 0.8..1.2 of the start speed (the helicopter stands still); the climb is
        // not turned by the spread about the vertical.
        const VisVector_cl v = chaff->GetEjectVelocity();
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const float base = std::sqrt(100.0f * 100.0f + 200.0f * 200.0f + 300.0f * 300.0f);
        EXPECT_GE(speed, 0.8f * base - 1e-2f);
        EXPECT_LE(speed, 1.2f * base + 1e-2f);
    }
    auto* held = Create<cChaff>("cChaff", mHeli->GetPosition());
    ASSERT_NE(held, nullptr);
    held->LaunchLaser(mHeli, 2.0f, 800.0f);
    EXPECT_TRUE(held->IsHoldOnly());
    ASSERT_NE(held->GetBeam(), nullptr);
    EXPECT_FLOAT_EQ(held->GetBeam()->GetLength(), 200.0f);
    EXPECT_EQ(held->GetBeam()->GetColor().GetARGB(), 0xFFFF0000u);

    // Nothing without a launcher.
    auto* orphan = Create<cChaff>("cChaff", mHeli->GetPosition());
    ASSERT_NE(orphan, nullptr);
    orphan->Launch(nullptr, 3.0f, 1000.0f, VisVector_cl(1.0f, 0.0f, 0.0f), VisVector_cl(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(orphan->GetOwner(), nullptr);
}

// While the rope is out the driver flies at its winch speed share; in again, at full speed.
TEST_F(HeliWinch, ARopeOutSlowsTheFlightByTheWinchSpeedShare)
{
    mDriver->mWinchSpeedMul = 0.5f;
    const auto forward = [&] {
        mDriver->SetCurrentMotionState(2.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        Step(30);
        return Input(0);
    };
    const float free = forward();
    EXPECT_GT(free, 0.9f);
    mHeli->SetWinchDeployed(true);
    EXPECT_EQ(mHeli->GetWinchState(), cHeliAI::WINCH_LOWERED);
    EXPECT_NEAR(forward(), 0.5f * free, 0.02f);
    mHeli->SetWinchDeployed(false);
    EXPECT_NEAR(forward(), free, 0.02f);
}

// In auto-winch mode the rope follows requests: one lowers it for 11 steps, a toggle against
// the request is refused, and the rope comes up again once requests stop.
TEST_F(HeliWinch, AutoWinchRequestsLowerTheRopeAndItRisesWhenTheyStop)
{
    static constexpr const char* AUTO = "AutoWinch.Enabled = 1\n";
    MyGameManager::GlobalManager().GetSettings()->LoadText(AUTO, std::strlen(AUTO), "auto winch");
    mHeli->ToggleWinch();
    EXPECT_EQ(Winch().GetState(), cHeliAI::WINCH_RETRACTED) << "no request: refused";
    mHeli->RequestAutoWinch();
    EXPECT_EQ(Winch().GetState(), cHeliAI::WINCH_LOWERING);
    EXPECT_EQ(Winch().GetRequestCounter(), 11);
    mHeli->ToggleWinch();
    EXPECT_EQ(Winch().GetState(), cHeliAI::WINCH_LOWERING) << "against the request: refused";
    for (int step = 0; step < 10; ++step)
    {
        Winch().CountDownRequest();
        HeliWinch_FramePass(1.0f, DT);
    }
    EXPECT_EQ(Winch().GetState(), cHeliAI::WINCH_LOWERING) << "still asked for";
    Winch().CountDownRequest();
    HeliWinch_FramePass(1.0f, DT);
    EXPECT_EQ(Winch().GetState(), cHeliAI::WINCH_RAISING);

    // A load on the hook takes no more requests.
    mHeli->SetWinchDeployed(true);
    cPhysXEntity* crate = Pickup(4, HookPoint());
    ASSERT_NE(crate, nullptr);
    Winch().Attach(crate);
    ASSERT_EQ(mHeli->GetWinchedEntity(), crate);
    mHeli->RequestAutoWinch();
    EXPECT_EQ(Winch().GetRequestCounter(), 0);
    mHeli->SetWinchDeployed(false);
    crate->SetPickupType(0);
}

// A player hears the refusal of an overheated launcher; a plain cooldown refuses silently.
TEST_F(HeliWinch, APlayerHearsTheChaffRefusalOnlyWhenOverheated)
{
    auto* heliClass = const_cast<cHeliClass*>(mHeli->GetHeliClass());
    ASSERT_NE(heliClass, nullptr);
    heliClass->mChaffChance = 0;   // a player's launch does not roll
    heliClass->mChaffFireOverheatInc = 0.6f;
    cPlayer player;
    mHeli->SetControllingPlayer1(&player);
    mHeli->LaunchChaff();
    EXPECT_EQ(mHeli->GetChaffLaunchCount(), 1);
    mHeli->LaunchChaff();
    EXPECT_EQ(mHeli->GetChaffLaunchCount(), 1);
    EXPECT_EQ(mHeli->GetChaffRefusedSoundCount(), 0) << "cooling down: silent";
    for (int i = 0; i < 20; ++i)
        mHeli->CoolChaff(DT);
    mHeli->LaunchChaff();
    EXPECT_EQ(mHeli->GetChaffLaunchCount(), 2);
    EXPECT_TRUE(mHeli->IsChaffOverheated());
    mHeli->LaunchChaff();
    EXPECT_EQ(mHeli->GetChaffRefusedSoundCount(), 1);
    mHeli->DetachPlayer(&player);
}

// A player's helicopter marks the ground below its rope with one light, made anew each frame
// and gone with the rope; its pulse runs at 3 a second through 0..2.
TEST_F(HeliWinch, APlayersRopeKeepsOneMarkerLightWhileItIsOut)
{
    cPlayer player;
    mHeli->SetControllingPlayer1(&player);
    mHeli->SetWinchDeployed(true);
    HeliWinch_FramePass(1.0f, 0.1f);
    VisLightSource_cl* first = Winch().GetMarkerLight();
    EXPECT_NEAR(Winch().GetMarkerPhase(), 0.3f, 1e-5f);
    // Nothing below within 1000: the marker is there but unseen.
    EXPECT_FLOAT_EQ(Winch().GetMarkerAlpha(), 0.0f);
    for (int frame = 0; frame < 6; ++frame)
        HeliWinch_FramePass(1.0f, 0.1f);
    EXPECT_NEAR(Winch().GetMarkerPhase(), 0.1f, 1e-4f) << "2.1 wraps to 0.1";
    if (first)
    {
        EXPECT_NE(Winch().GetMarkerLight(), nullptr);
    }
    mHeli->SetWinchDeployed(false);
    EXPECT_EQ(Winch().GetMarkerLight(), nullptr);
    mHeli->DetachPlayer(&player);
}

// A helicopter is asked when it hovers below 800 above the object, within 500 across and
// slower than 250 across.
TEST(PickupableAutoWinch, OnlyHelicoptersLowNearAndSlowAboveTheObjectAreAsked)
{
    const cAutoWinchSettings settings;
    const VisVector_cl object(100.0f, 100.0f, 50.0f);
    const VisVector_cl still(0.0f, 0.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* what;
        VisVector_cl heli;
        VisVector_cl velocity;
        bool asked;
    };
    const Case cases[] = {
        {"right above", VisVector_cl(100.0f, 100.0f, 500.0f), still, true},
        {"below the object", VisVector_cl(100.0f, 100.0f, -500.0f), still, true},
        {"at the edges", VisVector_cl(599.0f, 100.0f, 849.0f), VisVector_cl(0.0f, 249.0f, 900.0f, 0.0f), true},
        {"too high", VisVector_cl(100.0f, 100.0f, 850.0f), still, false},
        {"too far across", VisVector_cl(400.0f, 500.0f, 60.0f), still, false},
        {"too fast", VisVector_cl(100.0f, 100.0f, 500.0f), VisVector_cl(150.0f, 200.0f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pickupable_AsksHelicopter(c.heli, c.velocity, object, settings), c.asked) << c.what;
    cAutoWinchSettings negative;
    negative.mDetectRange = -500.0f;
    EXPECT_FALSE(Pickupable_AsksHelicopter(object, still, object, negative)) << "a negative range asks nobody";
    negative = cAutoWinchSettings{};
    negative.mDetectSpeed = -250.0f;
    EXPECT_FALSE(Pickupable_AsksHelicopter(object, still, object, negative)) << "a negative speed asks nobody";
}

// In play the manager asks the listed helicopters above its objects, only while the level's
// auto-winch is on.
TEST_F(HeliWinch, APickupableObjectBelowAsksTheHelicopterWhileAutoWinchIsOn)
{
    static constexpr const char* AUTO = "AutoWinch.Enabled = 1\n";
    MyGameManager::GlobalManager().GetSettings()->LoadText(AUTO, std::strlen(AUTO), "auto winch");
    cPickupableComponentManager& manager = cPickupableComponentManager::Instance();
    manager.Reset();
    cUnitRegistry::Instance()->AddHelicopter(*mHeli);
    struct Case
    {
        const char* what;
        VisVector_cl at;
        bool asked;
    };
    const Case cases[] = {
        {"right below", VisVector_cl(0.0f, 0.0f, 500.0f), true},
        {"too far below", VisVector_cl(0.0f, 0.0f, 200.0f), false},
        {"too far across", VisVector_cl(300.0f, 400.0f, 900.0f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        manager.Reset();
        while (Winch().GetRequestCounter() > 0)
            Winch().CountDownRequest();
        cPhysXEntity* object = Pickup(1, c.at);
        ASSERT_NE(object, nullptr);
        manager.Update(DT);
        EXPECT_EQ(Winch().GetRequestCounter(), c.asked ? 11 : 0);
        object->SetPickupType(0);
    }

    static constexpr const char* OFF = "AutoWinch.Enabled = 0\n";
    MyGameManager::GlobalManager().GetSettings()->LoadText(OFF, std::strlen(OFF), "auto winch off");
    while (Winch().GetRequestCounter() > 0)
        Winch().CountDownRequest();
    cPhysXEntity* below = Pickup(1, VisVector_cl(0.0f, 0.0f, 500.0f));
    ASSERT_NE(below, nullptr);
    manager.Update(DT);
    EXPECT_EQ(Winch().GetRequestCounter(), 0) << "switched off for the level";
    below->SetPickupType(0);
}

// Ten objects a step: the eleventh is seen in the next step. A carried object is no longer
// watched; the eighty-first object is refused while eighty are.
TEST_F(HeliWinch, PickupablesAreVisitedTenAStepAndAtMostEightyAreWatched)
{
    static constexpr const char* AUTO = "AutoWinch.Enabled = 1\n";
    MyGameManager::GlobalManager().GetSettings()->LoadText(AUTO, std::strlen(AUTO), "auto winch");
    cPickupableComponentManager& manager = cPickupableComponentManager::Instance();
    manager.Reset();
    cUnitRegistry::Instance()->AddHelicopter(*mHeli);
    std::vector<cPhysXEntity*> objects;
    for (int i = 0; i < 10; ++i)
        objects.push_back(Pickup(1, VisVector_cl(5000.0f + 100.0f * static_cast<float>(i), 0.0f, 0.0f)));
    objects.push_back(Pickup(1, VisVector_cl(0.0f, 0.0f, 500.0f)));
    for (cPhysXEntity* object : objects)
        ASSERT_NE(object, nullptr);
    ASSERT_EQ(manager.GetCount(), 11u);
    manager.Update(DT);
    EXPECT_EQ(Winch().GetRequestCounter(), 0) << "the one below waits its turn";
    manager.Update(DT);
    EXPECT_EQ(Winch().GetRequestCounter(), 11);

    cPhysXEntity* carried = objects.back();
    carried->OnWinchPickUp();
    EXPECT_EQ(manager.GetCount(), 10u) << "a carried object asks for nothing";
    carried->SetPickupType(0);
    carried->OnWinchDrop();

    while (manager.GetCount() < cPickupableComponentManager::CAPACITY)
        ASSERT_NE(Pickup(1, VisVector_cl(-5000.0f, 0.0f, 0.0f)), nullptr);
    cPhysXEntity* extra = Pickup(1, VisVector_cl(-5000.0f, 0.0f, 0.0f));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(manager.GetCount(), cPickupableComponentManager::CAPACITY);
    EXPECT_EQ(manager.Find(extra->PickupLink().mSlot, extra), nullptr) << "refused when full";
    EXPECT_EQ(extra->GetPickupType(), 1) << "still a pickup the winch may take by hand";
    manager.Reset();
}

// A load on the lowered rope asks for the winch camera, only where the settings say the
// camera changes for it.
TEST_F(HeliWinch, ALoadOnTheRopeAsksForTheWinchCameraWhereTheSettingsSaySo)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    ASSERT_NE(settings, nullptr);
    cPhysXEntity* load = Pickup(1, HookPoint());
    ASSERT_NE(load, nullptr);
    mHeli->ToggleWinch();
    ASSERT_TRUE(Winch().HasRope());
    EXPECT_EQ(mHeli->GetActionMode(), 0) << "no load yet";
    mHeli->SetWinchedEntity(load);
    ASSERT_TRUE(mHeli->IsWinchBusy());
    struct cCase
    {
        const char* text;
        int mode;
    };
    const cCase cases[] = {{"AutoWinch.ChangeCamera = 0\n", 0}, {"AutoWinch.ChangeCamera = 1\n", 9}};
    for (const cCase& c : cases)
    {
        settings->LoadText(c.text, std::strlen(c.text), "camera settings");
        EXPECT_EQ(mHeli->GetActionMode(), c.mode) << c.text;
    }
    mHeli->SetWinchedEntity(nullptr);
    EXPECT_EQ(mHeli->GetActionMode(), 0) << "the load is gone";
}

// A helicopter that another peer's player flies is no AI one: its copy here launches chaff
// without the AI's roll of the dice, even with a chance of 0.
TEST_F(HeliWinch, AHelicopterAnotherPeersPlayerFliesRollsNoDiceForItsChaff)
{
    auto* heliClass = const_cast<cHeliClass*>(mHeli->GetHeliClass());
    ASSERT_NE(heliClass, nullptr);
    heliClass->mChaffChance = 0;
    cNetworkManager* network = cNetworkManager::Instance();
    ASSERT_NE(network, nullptr);
    cNetworkPlayerManager& players = *network->GetPlayerManager();
    struct Peers
    {
        cNetworkManager& network;
        ~Peers()
        {
            network.GetPlayerManager()->RemoveAllPlayers();
            network.GetPlayerManager()->SetHostPlayer(true);
            network.SetState(cNetworkManager::STATE_NO_SESSION);
        }
    } peers{*network};
    players.SetHostPlayer(true);
    ASSERT_NE(players.AddPlayer(1), nullptr);
    players.SetLocalPlayer(0);
    network->SetState(cNetworkManager::STATE_IN_GAME);
    ASSERT_EQ(network->GetPlayerCount(), 2u);

    const struct
    {
        int32_t seatPeer;
        bool launches;
    } cases[] = {{-1, false}, {0, false}, {1, true}};
    for (const auto& c : cases)
    {
        mHeli->SetSeatPeer(1, c.seatPeer);
        EXPECT_EQ(mHeli->IsFlownByRemotePlayer(), c.launches) << "seat peer " << c.seatPeer;
        for (int i = 0; i < 1000 && (mHeli->GetChaffCooldown() > 0.0f || mHeli->IsChaffOverheated()); ++i)
            mHeli->CoolChaff(DT);
        const int before = mHeli->GetChaffLaunchCount();
        mHeli->LaunchChaff();
        EXPECT_EQ(mHeli->GetChaffLaunchCount() > before, c.launches) << "seat peer " << c.seatPeer;
    }
    mHeli->SetSeatPeer(1, -1);
}

// The rope's nine bones lie on the Catmull-Rom curve through the helicopter and its four
// segments, in the helicopter's frame; the game's rope model names all nine.
TEST_F(HeliWinch, TheRopesBonesLieOnTheCurveThroughItsSegments)
{
    std::ifstream file(VALDRAKE_SOURCE_DIR "/Data/data/models.json", std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    const cTempDataDirectory data;
    data.Write("data\\models.json", text.str());
    ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    struct Models
    {
        ~Models() { VModelTable::Global().Clear(); }
    } models;

    mHeli->SetWinchDeployed(true);
    cHeliWinch& winch = Winch();
    for (int k = 0; k < cHeliWinch::BONES; ++k)
        ASSERT_GE(winch.GetBone(k), 0) << "joint" << k + 1;
    // Two steps' samples of a still rope hanging straight, 25 a segment.
    mHeli->ApplyRopeSway();
    mHeli->ApplyRopeSway();
    HeliWinch_FramePass(1.0f, 0.0f);

    // Evenly spaced points make the curve a line, except where an end repeats a point (1, 6, 8).
    const struct
    {
        int bone;
        float z;
    } cases[] = {{0, 0.0f}, {1, -0.6859f}, {2, -27.5f}, {4, -55.0f}, {6, -83.2875f}, {8, -101.8f}};
    const VisAnimConfig_cl* config = winch.GetRope()->GetAnimConfig();
    ASSERT_NE(config, nullptr);
    ASSERT_NE(config->GetFinalResult(), nullptr);
    for (const auto& c : cases)
    {
        const VisVector_cl& at = winch.GetBoneTranslation(c.bone);
        EXPECT_NEAR(at.x, 0.0f, 0.05f) << "bone " << c.bone;
        EXPECT_NEAR(at.y, 0.0f, 0.05f) << "bone " << c.bone;
        EXPECT_NEAR(at.z, c.z, 0.05f) << "bone " << c.bone;
        VisMatrix4x4_cl pose;
        ASSERT_TRUE(config->GetFinalResult()->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(
            winch.GetBone(c.bone), pose));
        EXPECT_NEAR(pose.GetTranslation().z, c.z, 0.05f) << "the bone takes it, bone " << c.bone;
    }
    // Segments hanging as the helicopter turns: each bone turned a quarter about y.
    VisMatrix3x3_cl quarter;
    quarter.SetEuler(0.0f, 90.0f, 0.0f);
    EXPECT_TRUE(winch.GetBoneRotation(3).GetMatrix().IsEqual(quarter, 1.0e-3f));
}
