/*
 * Flies a class-default helicopter with local players in its seats and checks what the driver
 * makes of their pads, cameras, winch load, refuelling guidance and mission limits. A test
 * normally seats players by writing the helicopter's two local controller slots, pushes a stick
 * through the pad helper, and runs Step, which feeds the seated pads before the driver updates.
 * The result is read back from the driver's control inputs, its flags or the helicopter's
 * position. Seats, pads, the refuelling guidance and the mission's height limit outlast a single
 * step, so tests set them before stepping and teardown clears the guidance, players and pads.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "MyGameManager.h"
#include "ai/units/UnitHPChange.h"
#include "ai/nav/cAiArea.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliRefuelGuidance.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "ai/units/cUnitImpulseComponent.h"
#include "core/cMersenneTwister.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "render/cHeightMap.h"
#include "ui/cMenuSystem.h"

#include "Support/PlayerPad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A helicopter of the class defaults at 1000 over a flat map, flown by local players; a
// load class for the winch and a mini-boss class for the achievements.
class HeliPlayerSteering : public AiUnitFixture
{
protected:
    // Each line sets one field for the settings key before the dot, and units pick their key up
    // through the settingsKey given at creation. The expected values in the winch, achievement and
    // camera tests are worked out from these numbers, so a change here has to be carried into
    // those tables.
    static constexpr const char* SETTINGS = R"(
HeliTest.mHeliID = 1
HeliTest.mRefuelTubeLocalPosition = 10/0/5
WinchLoad.mWinchControlDownAddon = 0.8
WinchLoad.mWinchControlAccelDown = 3
WinchLoad.mWinchControlInertia = 0.6
BossTest.mMiniBoss = 1
CamHeli.Camera_1_Translation = 0/-500/100
CamHeli.Camera_1_Rotation = 30/0/0
CamHeli.Camera_2_Translation = 0/-300/50
CamHeli.Camera_2_LockedCamera = 1
)";
    static constexpr float DT = cDriver::STEP_SECONDS;

    HeliPlayerSteering() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        // An ASSERT in the base setup only leaves that function, so the fatal failure has to be
        // asked for here, before anything uses a world that may not be there.
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A fixed seed makes draws from the global generator repeat from run to run.
        cMersenneTwister::Global().Seed(1234);
        ASSERT_NE(MyGameManager::GlobalManager().GetMission(), nullptr);
        // The limit lies far above the start height of 1000, so no ceiling acts on the helicopter
        // until a test lowers it.
        MyGameManager::GlobalManager().GetMission()->SetPlayerHeightLimit(1.0e6f);
        mHeli = MakeHeli(VisVector_cl(0.0f, 0.0f, 1000.0f), "HeliTest");
        ASSERT_NE(mHeli, nullptr);
        mDriver = mHeli->GetHeliDriver();
        ASSERT_NE(mDriver, nullptr);
        mMap = std::make_unique<cHeightMap>();
        // Four cells of 10000 a side from -20000 reach to 20000 on both axes, and four cells need
        // five corner samples a side, hence the 25 zeros.
        ASSERT_TRUE(mMap->SetGrid(4, 4, 10000.0f, 10000.0f, -20000.0f, -20000.0f, 0.0f,
                                  std::vector<uint16_t>(25, 0)));
        // The driver gets plain pointers to the same map twice; the fixture keeps the ownership,
        // so the map must outlive the last driver step.
        mDriver->SetHeightMaps(mMap.get(), mMap.get());
        // Both players hold the helicopter, the pilot on pad 0 and the gunner on pad 1; each
        // test seats them itself.
        VInputDeviceManagerPC::Get().Reset();
        PlayerPad::Bind(mPilot, 0);
        PlayerPad::Bind(mGunner, 1);
        mPilot.SetControlledUnit(mHeli);
        mGunner.SetControlledUnit(mHeli);
        // Taking control of a unit also fills its seats, so they are emptied afterwards; in the
        // other order the tests would start with players already seated.
        mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = nullptr;
    }

    void TearDown() override
    {
        // The guidance is a pointer to a test's local variable. Clearing it here covers a test
        // that left early on a failed ASSERT and never reached its own clearing call.
        HeliRefuel_SetGuidance(nullptr);
        // Setup may have stopped before the helicopter was made, so it can still be null here.
        if (mHeli)
        {
            mHeli->DetachPlayer(&mPilot);
            mHeli->DetachPlayer(&mGunner);
        }
        // The level's cameras go while the mission they were shown in is still there.
        mPilot.Reset();
        mGunner.Reset();
        mMap.reset();
        VInputDeviceManagerPC::Get().Reset();
        AiUnitFixture::TearDown();
    }

    // Makes a helicopter under the given settings key and returns null when the unit could not be
    // made or is of another class, so callers check before use. Its driver starts without speed
    // and running.
    cHeliAI* MakeHeli(const VisVector_cl& position, const char* settingsKey)
    {
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.position = position;
        desc.settingsKey = settingsKey;
        auto* heli = dynamic_cast<cHeliAI*>(MakeUnit(desc));
        if (!heli)
            return nullptr;
        // A driver that came with the unit is kept; one is added only where there is none, and the
        // helicopter then owns it.
        if (!heli->GetHeliDriver())
            heli->SetDriver(std::make_unique<cHeliDriver>(*heli));
        heli->GetHeliDriver()->ResetSpeed();
        heli->GetHeliDriver()->SetRunning(true);
        return heli;
    }

    // The seated players' control steps come before the units think, as in the game's step.
    void Step(int count = 1)
    {
        // Only the fixture's own helicopter is stepped; others made with MakeHeli, and loads on
        // the winch, stay where the test puts them unless the test moves them itself.
        for (int i = 0; i < count; ++i)
        {
            PlayerPad::StepSeated(*mHeli);
            mDriver->Update(DT);
        }
    }

    // The player's pad held so, and enough of its control steps for the rate-limited
    // steering to follow.
    static void Stick(cPlayer& player, float forward, float side, float climb, float turn)
    {
        PlayerPad::Push(player.GetPadIndex(), forward, side, climb, turn);
        PlayerPad::Hold(player);
    }

    // Going by the seat test, axes 0 to 3 are forward, side, climb and turn, 4 and 5 carry the aim
    // from the turn and climb sticks, and 6 and 7 are the two fire buttons.
    float Input(int axis) const { return mDriver->GetControlInputs().mValues[axis]; }

    // The pilot's own camera, as the level start makes it for a driver.
    cPlayerTPSGameCamera& PilotCamera()
    {
        // The role has to be set before Init, which makes the camera for it. Init also clears the
        // stick, so a test pushes its stick only after this call. The camera is not checked for
        // null here.
        mPilot.SetRole(cPlayer::ROLE_DRIVER);
        mPilot.Init();
        return *mPilot.GetTPSCamera();
    }

    cHeliAI* mHeli = nullptr;
    // Owned by the helicopter, so it is valid only as long as mHeli is.
    cHeliDriver* mDriver = nullptr;
    std::unique_ptr<cHeightMap> mMap;
    cPlayer mPilot;
    cPlayer mGunner;
};
}

TEST_F(HeliPlayerSteering, TheSeatsDecideWhichSticksSteer)
{
    // The pilot fires both weapons; forward and side, pushed diagonally, reach the corner of
    // the square (0.75, -1); the left stick climbs and pitches the aim alike.
    PlayerPad::Fire(0, true, true);
    // The push (0.6, -0.8) has length 1. Divided by its larger part, 0.8, it becomes (0.75, -1),
    // the forward and side values expected below.
    Stick(mPilot, 0.6f, -0.8f, 0.3f, 0.8f);
    // The gunner pushes every stick fully and mostly against the pilot, so any gunner input
    // leaking into the result would show.
    Stick(mGunner, -1.0f, 1.0f, -1.0f, -1.0f);
    struct cSeats
    {
        cPlayer* first;
        cPlayer* second;
        float expected[8];
        const char* what;
    };
    const cSeats rows[] = {
        {&mPilot, &mPilot, {0.75f, -1.0f, 0.3f, 0.8f, 0.8f, 0.3f, 1.0f, 1.0f}, "one player in both seats"},
        {&mPilot, &mGunner, {0.75f, -1.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, "the pilot moves, never turns"},
        {&mPilot, nullptr, {0.75f, -1.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, "a pilot alone in the first seat"},
        {nullptr, &mGunner, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, "a gunner alone steers nothing"},
    };
    for (const cSeats& row : rows)
    {
        mHeli->mLocalControllers[0] = row.first;
        mHeli->mLocalControllers[1] = row.second;
        // The helicopter counts as player-piloted in every row, even with the gunner alone,
        // although that row expects all eight inputs to be zero.
        ASSERT_TRUE(mDriver->IsPlayerPiloted()) << row.what;
        Step();
        for (int axis = 0; axis < cControlInputs::COUNT; ++axis)
            EXPECT_NEAR(Input(axis), row.expected[axis], 1e-6f) << row.what << ", axis " << axis;
        EXPECT_EQ(mDriver->GetControlInputs().mCount, static_cast<uint32_t>(cControlInputs::COUNT));
        // With nothing on the winch the acceleration factor is a neutral 1 and the inertia target
        // 0; the winch test moves both away from these values.
        EXPECT_FLOAT_EQ(mDriver->mAccelFactor, 1.0f);
        EXPECT_FLOAT_EQ(mDriver->mInertiaTarget, 0.0f);
    }
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = nullptr;
}

TEST_F(HeliPlayerSteering, AStickThatIsNoNumberSteersNothing)
{
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = &mPilot;
    // The pad counts a stick position that is no number as centred.
    PlayerPad::Push(0, std::nanf(""), 0.0f, 0.0f, INFINITY);
    Step(5);
    EXPECT_FLOAT_EQ(Input(0), 0.0f);
    EXPECT_FLOAT_EQ(Input(3), 0.0f);
    const VisVector_cl at = mHeli->GetPosition();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    // Good values after the bad ones show that nothing not-a-number stayed behind in the
    // rate-limited steering, where it would spoil every later step.
    Stick(mPilot, 1.0f, 0.0f, 0.0f, 1.0f);
    Step();
    EXPECT_FLOAT_EQ(Input(0), 1.0f) << "the same stick, a number, steers";
    EXPECT_FLOAT_EQ(Input(3), 1.0f);
}

TEST_F(HeliPlayerSteering, ALoadOnTheWinchPullsDownOnceTheRopeIsTaut)
{
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = &mPilot;
    Stick(mPilot, 0.0f, 0.0f, 0.5f, 0.0f);
    cAiUnit* load = MakeUnit("Neutral", VisVector_cl(0.0f, 0.0f, 0.0f), "WinchLoad");
    ASSERT_NE(load, nullptr);
    mHeli->SetWinchedEntity(load);
    struct cRow
    {
        float below;
        float e;
    };
    // Slack to 112, taut from 120, an eighth a unit in between.
    const cRow rows[] = {{100.0f, 0.0f}, {112.0f, 0.0f}, {116.0f, 0.5f}, {119.0f, 0.875f}, {130.0f, 1.0f}};
    for (const cRow& row : rows)
    {
        const VisVector_cl at = mHeli->GetPhysicsPosition();
        // The helicopter moves with each step, so the load is hung anew from its current position;
        // a fixed load position would let the rope length drift away from the row's value.
        load->SetPosition(VisVector_cl(at.x, at.y, at.z - row.below));
        Step();
        // The three numbers come from WinchLoad. At e = 0.5 the climb is 0.5 - 0.5 x 0.8 = 0.1,
        // the acceleration factor 1 + 0.5 x (3 - 1) = 2 and the inertia 0.5 x 0.6 = 0.3. Fully
        // taut, the climb becomes -0.3, so the load pulls the helicopter down against the stick.
        EXPECT_NEAR(Input(2), 0.5f - row.e * 0.8f, 1e-4f) << row.below;
        EXPECT_NEAR(mDriver->mAccelFactor, 1.0f + row.e * 2.0f, 1e-4f) << row.below;
        EXPECT_NEAR(mDriver->mInertiaTarget, row.e * 0.6f, 1e-4f) << row.below;
    }
    mHeli->SetWinchedEntity(nullptr);
    Step();
    EXPECT_NEAR(Input(2), 0.5f, 1e-6f) << "without a load the stick climbs as it says";
}

TEST_F(HeliPlayerSteering, TheAltitudeAssistWeighsTheGroundOnlyBelowTheReference)
{
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = &mPilot;
    // The height is read once, so whatever the helicopter drifts over the four rows has to fit
    // into the 0.02 tolerance of the weight.
    const float z = mHeli->GetPhysicsPosition().z;
    struct cRow
    {
        bool assist;
        float referenceAbove;
        float weight;
    };
    // With the assist on, the weights fit the reference height above the helicopter divided by 100
    // and held to 0..1: 50 gives 0.5, 300 gives 1 and -40 gives 0. With it off the weight is 0 at
    // any height.
    const cRow rows[] = {{true, 50.0f, 0.5f}, {true, 300.0f, 1.0f}, {true, -40.0f, 0.0f}, {false, 50.0f, 0.0f}};
    for (const cRow& row : rows)
    {
        mPilot.SetAltitudeAssist(row.assist);
        // Set to 120 before each row so that the step's own effect shows: the assist replaces it
        // with 100, and without the assist it stays.
        mDriver->mMinimumFlyingAltitude = 120.0f;
        ASSERT_TRUE(MyGameManager::GlobalManager().GetMission()->SetPlayerHeightLimit(z + row.referenceAbove));
        Step();
        EXPECT_NEAR(mDriver->GetAltitudeControlWeight(), row.weight, 0.02f) << row.assist << " " << row.referenceAbove;
        EXPECT_FLOAT_EQ(mDriver->mMinimumFlyingAltitude, row.assist ? 100.0f : 120.0f);
    }
}

TEST_F(HeliPlayerSteering, RefuellingBlendsTheSticksAndHoldsTheDockedHelicopter)
{
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = &mPilot;
    // Forward 0.8 and side 0.6 together reach the corner of the square (1, 0.75).
    PlayerPad::Fire(0, true, false);
    Stick(mPilot, 0.8f, 0.6f, 1.0f, 1.0f);
    cHeliRefuelGuidance guidance;
    guidance.mWeight = 0.5f;
    guidance.mSteering.mValues[0] = 0.0f;
    guidance.mSteering.mValues[2] = -1.0f;
    // The driver's guidance is now this local object, so later changes to it take effect at the
    // next step without another call, and it must be taken away before the test returns.
    HeliRefuel_SetGuidance(&guidance);

    Step();
    // The full stick of 1 is blended halfway to the guidance's 0. The climb goes from 1 toward -1,
    // a distance of 2, but the weight of 0.5 is cut to 0.35, which leaves 0.3.
    EXPECT_NEAR(Input(0), 0.5f, 1e-6f) << "forward by the weight";
    EXPECT_NEAR(Input(1), 0.75f, 1e-6f) << "the side stick stays the player's";
    EXPECT_NEAR(Input(2), 1.0f - 0.35f * 2.0f, 1e-6f) << "climb by at most 0.35 before the run";
    EXPECT_FLOAT_EQ(Input(3), 0.0f);
    EXPECT_FLOAT_EQ(Input(4), 0.0f);
    EXPECT_FLOAT_EQ(Input(5), 0.0f);
    EXPECT_FLOAT_EQ(Input(6), 1.0f) << "the last aiming inputs stay";

    mHeli->SetHeliFlag(cHeliAI::FLAG_REFUELLING, true);
    Step();
    // The flag turns the limit round: the same weight of 0.5 is now raised to 0.75, and the climb
    // ends at 1 - 1.5 = -0.5.
    EXPECT_NEAR(Input(2), 1.0f - 0.75f * 2.0f, 1e-6f) << "climb by at least 0.75 during the run";
    mHeli->SetHeliFlag(cHeliAI::FLAG_REFUELLING, false);

    // Once docked the sticks no longer count. The inputs are the guidance's own 0, 0.2 and -1,
    // although the player still pushes forward, side and climb.
    guidance.mState = cHeliRefuelGuidance::STATE_DOCKED;
    guidance.mSteering.mValues[1] = 0.2f;
    const VisVector_cl at = mHeli->GetPhysicsPosition();
    guidance.mAttachPoint = VisVector_cl(at.x + 40.0f, at.y, at.z + 5.0f);
    guidance.mTankerVelocity = VisVector_cl(30.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(PlayerPad::Pad(0).SetButtonDown(CT_PAD_LEFT_THUMB, true)) << "the turbo button held";
    Step();
    EXPECT_TRUE(mDriver->IsRefuelDocked());
    EXPECT_FALSE(mDriver->IsTurboOn()) << "no turbo while docked";
    EXPECT_FLOAT_EQ(Input(0), 0.0f);
    EXPECT_FLOAT_EQ(Input(1), 0.2f);
    EXPECT_FLOAT_EQ(Input(2), -1.0f) << "docked, the controller's block alone";
    EXPECT_FLOAT_EQ(Input(3), 0.0f);

    // Takes the guidance away while the object still exists, then shows that the stick, never
    // released, steers again at once.
    HeliRefuel_SetGuidance(nullptr);
    Step();
    EXPECT_FLOAT_EQ(Input(0), 1.0f) << "the run over, the stick is the player's again";
}

TEST_F(HeliPlayerSteering, APilotCameraTurnsTheHelicopterAndTheTurnStickIsIgnored)
{
    cPlayerTPSGameCamera& camera = PilotCamera();
    camera.SetAimPose(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), VisVector_cl(90.0f, 0.0f, 0.0f), 0.0f,
                      VisVector_cl(0, 0, 0));
    mDriver->SetOrientation(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    // Pilot and gunner share the helicopter; the pilot pushes the turn stick the wrong way.
    mHeli->mLocalControllers[0] = &mPilot;
    mHeli->mLocalControllers[1] = &mGunner;
    Stick(mPilot, 0.0f, 0.0f, 0.0f, -1.0f);
    // Enough steps to come round from heading 0 to the camera's 90 although the turn stick is held
    // the other way.
    Step(200);
    EXPECT_NEAR(mDriver->GetOrientation().x, 90.0f, 1.0f) << "turned to the camera's heading";

    float rate = 0.0f;
    ASSERT_TRUE(mDriver->GetCameraTurnRate(40.0f, rate));
    EXPECT_LE(std::fabs(rate), 40.0f);
    // From -150 to 90 is 240 the long way, which wraps to -120; the sign gives the direction and
    // the bound of 40 cuts the size, hence -40.
    mDriver->SetOrientation(VisVector_cl(-150.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(mDriver->GetCameraTurnRate(40.0f, rate));
    EXPECT_FLOAT_EQ(rate, -40.0f) << "-150 to 90 is 120 clockwise, the rate at its bound";

    mPilot.Reset();   // the level over, its cameras are gone
    // A false return means that no camera sets the turn. It differs from a true return with a rate
    // of 0, which asks for no turn.
    EXPECT_FALSE(mDriver->GetCameraTurnRate(40.0f, rate)) << "without a camera the stick turns";
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = nullptr;
    EXPECT_FALSE(mDriver->GetCameraTurnRate(40.0f, rate)) << "an AI helicopter never";
}

TEST_F(HeliPlayerSteering, TakingTheHelicopterSeatsThePlayerAndLeavingItDropsThePlayersSettings)
{
    mPilot.SetIndex(0);
    mPilot.SetRole(cPlayer::ROLE_ALL);
    mPilot.SetControlledUnit(mHeli);
    EXPECT_EQ(mHeli->mLocalControllers[0], &mPilot);
    EXPECT_EQ(mHeli->mLocalControllers[1], &mPilot) << "alone, the player takes both seats";

    // Leaves a turbo request, a pull and a doubled winch speed on the driver, so that the checks
    // after leaving can tell cleared values from ones that were never set.
    mDriver->RequestTurbo(true);
    mDriver->SetPull(VisVector_cl(5.0f, 5.0f, 5.0f), 0.5f);
    mDriver->mWinchSpeedMul = 2.0f;
    mPilot.SetControlledUnit(nullptr);
    EXPECT_EQ(mHeli->mLocalControllers[0], nullptr);
    EXPECT_EQ(mHeli->mLocalControllers[1], nullptr);
    EXPECT_FALSE(mDriver->mTurboRequested);
    // A weight of -1 stands for no pull at all, where 0 would still be a weight.
    EXPECT_FLOAT_EQ(mDriver->GetPullWeight(), -1.0f);
    EXPECT_FLOAT_EQ(mDriver->mWinchSpeedMul, 1.0f);
    EXPECT_FLOAT_EQ(mDriver->mWinchBrakeBonus.GetLength(), 0.0f);

    // Without a role the player's index picks the seat, as before.
    mGunner.SetIndex(1);
    // The gunner never gets a role in this test, so index 1 alone leads to the second seat and the
    // first stays empty.
    mGunner.SetControlledUnit(mHeli);
    EXPECT_EQ(mHeli->mLocalControllers[0], nullptr);
    EXPECT_EQ(mHeli->mLocalControllers[1], &mGunner);
    mGunner.SetControlledUnit(nullptr);
}

TEST_F(HeliPlayerSteering, PushesReachOnlyAHelicopterWhoseDriverFliesThem)
{
    ASSERT_TRUE(mDriver->AcceptsImpulses());
    mHeli->AddImpulse(VisVector_cl(100.0f, 0.0f, 0.0f), 0.5f, false);
    // The impulse component tells whether a push was taken: it is there after an accepted one and
    // still null on the landing helicopter, which got the same push.
    EXPECT_NE(mHeli->GetImpulseComponent(), nullptr);

    cHeliAI* landing = MakeHeli(VisVector_cl(3000.0f, 0.0f, 1000.0f), "HeliTest");
    ASSERT_NE(landing, nullptr);
    landing->SetFlyState(cHeliAI::FLY_LANDING);
    ASSERT_FALSE(landing->GetHeliDriver()->AcceptsImpulses());
    landing->AddImpulse(VisVector_cl(100.0f, 0.0f, 0.0f), 0.5f, false);
    EXPECT_EQ(landing->GetImpulseComponent(), nullptr) << "a landing helicopter flies its own way down";
}

// A slab 200 under the player's helicopter, sink held long enough to pass it: a still slab (a
// roof) stops the sink on it; a shot in flight as heavy as the helicopter (a body that pushes
// nothing it meets) holds nothing up.
TEST_F(HeliPlayerSteering, TheSinkStopsOnWhatBearsItAndNeverOnAShotInFlight)
{
    const vPhysXActor* own = mHeli->GetActor();
    ASSERT_NE(own, nullptr);
    vPhysXScene& scene = vPhysXModule::GetInstance()->GetScene();
    struct cSlab
    {
        const char* what;
        vPhysXActorType type;
        uint32_t bodyFlags;
        uint32_t actorFlags;
        bool bears;
    };
    const cSlab slabs[] = {
        {"a roof", vPhysXActorType::Static, 0u, 0u, true},
        {"a shot", vPhysXActorType::Dynamic,
         V_PHYSX_BF_DISABLE_GRAVITY | V_PHYSX_BF_FROZEN_ROT_X | V_PHYSX_BF_FROZEN_ROT_Y | V_PHYSX_BF_FROZEN_ROT_Z,
         V_PHYSX_AF_DISABLE_RESPONSE, false},
    };
    const VisVector_cl start(0.0f, 0.0f, 1000.0f);
    constexpr float TOP_BELOW = 200.0f;
    for (const cSlab& slab : slabs)
    {
        mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = nullptr;
        // The unit and its driver are both put back, and the speed cleared, with the seats empty;
        // otherwise the second slab would be tested from wherever the first sink ended and at its
        // speed.
        mHeli->Teleport(start);
        mDriver->Teleport(start);
        mDriver->ResetSpeed();
        Step();
        vPhysXActorDesc desc;
        desc.mType = slab.type;
        // Both slabs weigh as much as the helicopter, so the expected difference cannot come from
        // their mass.
        desc.mMass = own->GetMass();
        desc.mBodyFlags = slab.bodyFlags;
        desc.mActorFlags = slab.actorFlags;
        // The centre is at 1000 - 200 - 50 = 750 and the box is 50 half-high, so it reaches from
        // 700 to 800. The roof must hold the helicopter above 799, and past the shot it must sink
        // below 700, which is right through the slab.
        desc.mPosition = VisVector_cl(0.0f, 0.0f, start.z - TOP_BELOW - 50.0f);
        vPhysXShapeDesc box;
        box.mHalfExtents = VisVector_cl(2000.0f, 2000.0f, 50.0f);
        desc.mShapes.push_back(box);
        vPhysXActor* body = scene.CreateActor(desc);
        ASSERT_NE(body, nullptr) << slab.what;
        mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = &mPilot;
        ASSERT_TRUE(mDriver->IsPlayerPiloted()) << slab.what;
        Stick(mPilot, 0.0f, 0.0f, -1.0f, 0.0f);
        Step(100);
        const float z = mHeli->GetPhysicsPosition().z;
        if (slab.bears)
            EXPECT_GT(z, start.z - TOP_BELOW - 1.0f) << slab.what << " stops the sink on its top";
        else
            EXPECT_LT(z, start.z - TOP_BELOW - 100.0f) << slab.what << " holds nothing up";
        Stick(mPilot, 0.0f, 0.0f, 0.0f, 0.0f);
        // The slab has to go before the next row: the next one takes the same place, and a roof
        // left behind would stop the sink that the shot must let through.
        scene.ReleaseActor(body);
    }
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = nullptr;
}

TEST_F(HeliPlayerSteering, APlayersBlowThatBringsAHostileVehicleDownEarnsTheAchievements)
{
    cHeliAI* boss = MakeHeli(VisVector_cl(3000.0f, 0.0f, 1000.0f), "BossTest");
    ASSERT_NE(boss, nullptr);
    cAiUnit* friendly = MakeUnit("Player", VisVector_cl(0.0f, 3000.0f, 0.0f));
    ASSERT_NE(friendly, nullptr);
    // All three units go down at a quarter of their health, so the same fractions in the table
    // mean the same for each.
    mHeli->SetDeathHPFraction(0.25f);
    boss->SetDeathHPFraction(0.25f);
    friendly->SetDeathHPFraction(0.25f);
    const float max = mHeli->GetMaxHP();
    ASSERT_GT(max, 0.0f);
    struct cRow
    {
        cAiUnit* unit;
        bool fromPlayer;
        float before, after;
        int count;
        const char* what;
    };
    // A blow counts when the health was above 0.25 before and is at or below it afterwards: 0.5 to
    // 0.25 counts, 0.5 to 0.3 does not reach it, and 0.25 to 0.1 starts from a unit already down.
    const cRow rows[] = {
        {mHeli, true, 0.5f, 0.25f, 1, "down to the death health"},
        {mHeli, true, 0.5f, 0.1f, 1, "below it"},
        {mHeli, true, 0.5f, 0.3f, 0, "still above it"},
        {mHeli, true, 0.25f, 0.1f, 0, "already down"},
        {mHeli, false, 0.5f, 0.1f, 0, "not the player's blow"},
        {boss, true, 0.5f, 0.0f, 2, "a mini-boss earns both"},
        {friendly, true, 0.5f, 0.0f, 0, "not a hostile unit"},
    };
    for (const cRow& row : rows)
    {
        int events[2] = {};
        const float rowMax = row.unit->GetMaxHP();
        // The function takes health points, so the fractions are multiplied by the unit's own
        // maximum. It returns how many entries of events it filled, and only those are read below.
        EXPECT_EQ(UnitHP_AchievementEvents(*row.unit, row.before * rowMax, row.after * rowMax, row.fromPlayer, events),
                  row.count)
            << row.what;
        if (row.count > 0)
        {
            EXPECT_EQ(events[0], 14) << row.what;
        }
        if (row.count > 1)
        {
            EXPECT_EQ(events[1], 15) << row.what;
        }
    }

    mHeli->SetDeathHPFraction(std::nanf(""));
    EXPECT_FLOAT_EQ(mHeli->GetDeathHPFraction(), 0.25f) << "a fraction that is no number is refused";
    const float before = mHeli->GetHP();
    // The change is given in percent of the maximum: -10 takes a tenth of it off, and the call
    // returns the health that is left.
    EXPECT_NEAR(mHeli->ChangeHP(-10, mHeli->GetPosition(), true), before - 0.1f * max, 1e-3f);
}

TEST_F(HeliPlayerSteering, AWinchInUseSlowsThePlayerAndBrakesByTheWinchBonusElseByTheZoom)
{
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = &mPilot;
    EXPECT_FLOAT_EQ(mDriver->GetPlayerBrakeBonus().GetLength(), 0.0f) << "no winch, no camera to zoom";
    // The level start comes before the stick: it makes the camera and clears the stick.
    cPlayerTPSGameCamera& camera = PilotCamera();
    // The checks below show the parts used: (4, 5, 6) is the brake bonus with the winch in use,
    // (2, 2, 8) the one at full zoom, and the last 0.5 the speed factor with the winch in use.
    mDriver->OnPlayerTakeOver(VisVector_cl(4.0f, 5.0f, 6.0f), VisVector_cl(2.0f, 2.0f, 8.0f), 1.0f, 0.5f);
    Stick(mPilot, 1.0f, 0.0f, 0.0f, 0.0f);
    Step();
    EXPECT_NEAR(Input(0), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(mDriver->GetPlayerBrakeBonus().GetLength(), 0.0f) << "no winch, the view zoomed out";

    camera.SetZoom(0.5f);
    // Half of the zoom bonus's z of 8 is 4.
    EXPECT_FLOAT_EQ(mDriver->GetPlayerBrakeBonus().z, 4.0f) << "half the zoom bonus at half zoom";

    // A load hanging slack, close under the helicopter: the winch is in use.
    cAiUnit* load = MakeUnit("Neutral", mHeli->GetPhysicsPosition() - VisVector_cl(0.0f, 0.0f, 50.0f), "WinchLoad");
    ASSERT_NE(load, nullptr);
    mHeli->SetWinchedEntity(load);
    EXPECT_FLOAT_EQ(mDriver->GetPlayerBrakeBonus().y, 5.0f) << "the winch bonus instead of the zoom";
    Step();
    EXPECT_NEAR(Input(0), 0.5f, 1e-6f) << "the winch's speed factor carried by the stick";
    mHeli->SetWinchedEntity(nullptr);
}

// The ceiling holds the player's helicopter only while the mission checks the height; the
// next level load switches the check on again.
TEST_F(HeliPlayerSteering, TheCeilingHoldsThePlayerOnlyWhileTheMissionChecksTheHeight)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cMission* mission = game.GetMission();
    ASSERT_NE(mission, nullptr);
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = &mPilot;
    Stick(mPilot, 0.0f, 0.0f, 1.0f, 0.0f);
    const float ceiling = mHeli->GetPhysicsPosition().z + 30.0f;
    ASSERT_TRUE(mission->SetPlayerHeightLimit(ceiling));
    // The ceiling is only 30 above the helicopter and the climb is held throughout, so it reaches
    // the limit and has to be stopped by it.
    Step(100);
    EXPECT_LE(mHeli->GetPhysicsPosition().z, ceiling + 1.0f) << "checked: held under the ceiling";
    mission->CheckMaxHeight(false);
    Step(100);
    const float unchecked = mHeli->GetPhysicsPosition().z;
    EXPECT_GT(unchecked, ceiling + 50.0f) << "unchecked: it climbs on";
    game.ResetMissionChecks();
    ASSERT_TRUE(game.mCheckMaxHeight);
    Step(100);
    // The climb stick is still held here, so the ceiling not only stops the helicopter but brings
    // it down from more than 50 above the limit.
    EXPECT_LT(mHeli->GetPhysicsPosition().z, unchecked) << "checked again: brought back down";
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = nullptr;
}

// The stick rides a disturbance out: the harder it is pushed, the less the disturbance moves.
// While the helicopter is knocked about (state 1) the control step gives it a fifth of the stick.
TEST_F(HeliPlayerSteering, TheStickDampsADisturbance)
{
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = &mPilot;
    struct cCase
    {
        int state;
        float forward;
        float side;
        float damping;   // 1 - 0.7 x the larger of forward and side as the driver gets them
    };
    // A side push of -0.8 counts by its size: 1 - 0.7 x 0.8 = 0.44. In state 1 a full stick
    // arrives as 0.2, giving 1 - 0.7 x 0.2 = 0.86. In state 0 the damping is left at 1 even with
    // both sticks full.
    const cCase cases[] = {{2, 1.0f, 0.0f, 0.3f},  {2, 0.0f, -0.8f, 0.44f}, {1, 1.0f, 0.0f, 0.86f},
                           {1, 0.0f, 0.0f, 1.0f},  {0, 1.0f, 1.0f, 1.0f}};
    for (const cCase& c : cases)
    {
        // The state has to be set before the stick is pushed, because Stick runs the control steps
        // that cut the stick to a fifth in state 1.
        mDriver->mDisturbanceState = c.state;
        mDriver->GetDisturbance().mDamping = 1.0f;
        Stick(mPilot, c.forward, c.side, 0.0f, 0.0f);
        // Pilot is called directly, without the rest of the driver's update, and the damping
        // starts from 1 in each row, so the value read is the work of this one call.
        mDriver->Pilot();
        EXPECT_NEAR(mDriver->GetDisturbance().mDamping, c.damping, 1e-5f) << c.state << " " << c.forward;
    }
    mDriver->mDisturbanceState = 0;
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = nullptr;
}

// A menu over the game takes the turbo away, and it stays off once the menu is gone.
TEST_F(HeliPlayerSteering, AMenuOverTheGameClearsTheTurbo)
{
    std::unique_ptr<cMenuSystem> own;
    cMenuSystem* menus = cMenuSystem::Instance();
    // A menu system that already exists is used; otherwise the test makes one and keeps it until
    // its end.
    if (!menus)
    {
        own = std::make_unique<cMenuSystem>();
        menus = own.get();
    }
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = &mPilot;
    Stick(mPilot, 1.0f, 0.0f, 0.0f, 0.0f);
    Step(40);
    VPadPC& pad = PlayerPad::Pad(0);
    ASSERT_TRUE(pad.SetButtonDown(CT_PAD_LEFT_THUMB, true));
    Step(5);
    ASSERT_TRUE(mDriver->IsTurboOn());
    ASSERT_GT(mDriver->mTurboBlend, 0.0f);
    menus->ShowBlackScreen(true);
    EXPECT_FALSE(mDriver->IsTurboOn()) << "not on while the menu shows";
    // The button is still down during this step, so the check shows that the menu drops the
    // request itself and does not merely hide the turbo.
    Step();
    EXPECT_FALSE(mDriver->mTurboRequested) << "the button still held";
    EXPECT_EQ(mDriver->mTurboBlend, 0.0f);
    // The button is released while the menu still shows, so once it is gone the turbo could come
    // only from an old request, and there must be none.
    ASSERT_TRUE(pad.SetButtonDown(CT_PAD_LEFT_THUMB, false));
    menus->ShowBlackScreen(false);
    Step(5);
    EXPECT_FALSE(mDriver->IsTurboOn()) << "the request is gone, not held back";
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = nullptr;
}

// Soldiers aboard a player's helicopter take it out of the pilot's hands: the drop maneuver
// flies it until the transport ends, then the pilot has it back. Without a player the
// transport is the piloting's own business.
TEST_F(HeliPlayerSteering, SoldiersAboardHandAPlayersHelicopterToTheDropManeuverUntilTheTransportEnds)
{
    auto* area = Create<cAiArea>("Area_Circle", VisVector_cl(3000.0f, 0.0f, 0.0f));
    ASSERT_NE(area, nullptr);
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = &mPilot;
    Stick(mPilot, 0.0f, 0.0f, 0.0f, 0.0f);
    Step();
    ASSERT_FALSE(mDriver->IsControlOverridden());
    ASSERT_TRUE(mDriver->IsPlayerPiloted());

    ASSERT_TRUE(mHeli->StartTransport(area, etm_DropInAir, 300.0f));
    // The transport takes the helicopter from the pilot only at the next driver step, and gives it
    // back the same way after its record is removed, so each change is followed by a step before
    // the checks.
    Step();
    EXPECT_TRUE(mDriver->IsControlOverridden());
    EXPECT_FALSE(mDriver->IsPlayerPiloted());
    EXPECT_EQ(mDriver->GetManeuverType(), cHeliDriver::MANEUVER_DROP_WINCH);
    // Measured in the ground plane only, since the drop area lies on the ground and the helicopter
    // flies far above it. It starts about 3000 away and has to come at least 50 closer in 60
    // steps.
    const float before = std::hypot(mHeli->GetPhysicsPosition().x - 3000.0f, mHeli->GetPhysicsPosition().y);
    Step(60);
    EXPECT_LT(std::hypot(mHeli->GetPhysicsPosition().x - 3000.0f, mHeli->GetPhysicsPosition().y), before - 50.0f)
        << "flown toward the drop";

    mHeli->RemoveTransportRecord(true);
    Step();
    EXPECT_FALSE(mDriver->IsControlOverridden());
    EXPECT_TRUE(mDriver->IsPlayerPiloted());
    EXPECT_EQ(mDriver->GetManeuverType(), cHeliDriver::MANEUVER_PATH_FOLLOWER);
    mHeli->mLocalControllers[0] = mHeli->mLocalControllers[1] = nullptr;

    ASSERT_TRUE(mHeli->StartTransport(area, etm_DropInAir, 300.0f));
    Step();
    EXPECT_FALSE(mDriver->IsControlOverridden()) << "no player: no override";
    mHeli->RemoveTransportRecord(true);
}

// The helicopter turns toward the camera's yaw less its mode's own yaw, and not at all in a
// mode whose view turns with it (a locked one).
TEST_F(HeliPlayerSteering, TheCameraTurnLeavesOutTheModesYawAndALockedModeAsksForNone)
{
    cHeliAI* heli = MakeHeli(VisVector_cl(2000.0f, 0.0f, 1000.0f), "CamHeli");
    ASSERT_NE(heli, nullptr);
    cHeliDriver* driver = heli->GetHeliDriver();
    // The pilot flies it from the level's start, which puts the pilot's camera on it.
    mPilot.SetRole(cPlayer::ROLE_DRIVER);
    // The player takes this helicopter before Init, so that the camera is made for CamHeli and its
    // two modes; setup had put the pilot on the fixture's helicopter.
    mPilot.SetControlledUnit(heli);
    ASSERT_EQ(heli->mLocalControllers[0], &mPilot);
    mPilot.Init();
    ASSERT_NE(mPilot.GetTPSCamera(), nullptr);
    cPlayerTPSGameCamera& camera = *mPilot.GetTPSCamera();
    ASSERT_EQ(camera.GetSettingCount(), 2);
    const struct
    {
        int mode;
        float rate;
    } cases[] = {{0, 30.0f}, {1, 0.0f}};
    for (const auto& c : cases)
    {
        camera.SelectCameraSetting(c.mode, true);
        camera.SetAimPose(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), VisVector_cl(40.0f, 0.0f, 0.0f), 0.0f,
                          VisVector_cl(0, 0, 0));
        driver->SetOrientation(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
        // Starts at -1, so the locked mode's 0 must have been written by the call, which still
        // returns true.
        float rate = -1.0f;
        ASSERT_TRUE(driver->GetCameraTurnRate(100.0f, rate)) << "mode " << c.mode;
        EXPECT_NEAR(rate, c.rate, 1.0e-3f) << "mode " << c.mode;
    }
    // Teardown detaches the players only from the fixture's helicopter, so the pilot lets go of
    // this one here.
    mPilot.SetControlledUnit(nullptr);
}
