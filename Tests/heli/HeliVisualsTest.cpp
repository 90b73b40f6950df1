// What a helicopter shows beyond its model: rotor marks and heads, turrets, exhaust haze.
#include "ai/units/UnitLifeFixture.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliVisuals.h"
#include "core/cSettingsDatabase.h"
#include "core/cTempDataDirectory.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cWeapon.h"
#include "PostProcesses/cHeatHazePostProcessor.h"

#include "Vision/VModelTable.h"
#include "Vision/VRecorder.h"
#include "Vision/VWallmarkManager.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisBaseEntity_cl.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Camera keys are numbered from 1 and camera modes from 0: CockpitHeli's mode 0 is Camera_1, which
// hides the rotor, and mode 1 is Camera_2, which leaves it shown. With no further camera group,
// mode 7 can serve as one the class lacks.
constexpr const char* SETTINGS = R"(
TestHeli.EntityClass = Unit_Helicopter
CockpitHeli.EntityClass = Unit_Helicopter
CockpitHeli.Camera_1_Translation = 0/0/0
CockpitHeli.Camera_1_RotorVisible = 0
CockpitHeli.Camera_2_Translation = 0/-500/100
)";
// Both paths have to equal the ones in the JSON that SetUp writes, as the meshes are looked up in
// that table.
constexpr const char* APACHE = "data\\level\\asset\\helicopters\\apache_d.Model";
constexpr const char* GUNNER = "data\\level\\asset\\helicopters\\gunner.Model";
constexpr float PI = 3.14159265f;

// Tests here look at rotor marks in two ways: the mark manager's live list tells what still stands
// after the last frame, while the recorder's log keeps what was added and removed since it was
// last cleared. A test that counts log entries case by case therefore has to clear the recorder
// before each frame.
class HeliVisuals : public UnitLifeFixture
{
protected:
    HeliVisuals() : UnitLifeFixture(SETTINGS) {}

    // The model table and the haze effect file have to be in place before a test makes its
    // helicopter, whose mesh, turret bone and exhaust effects depend on them. Marks and log are
    // emptied so that the counts start from zero.
    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        // A failed ASSERT inside the base SetUp only returns from that function, so the failure
        // has to be asked for here to keep the rest from running on a half-made fixture.
        if (HasFatalFailure())
            return;
        // A gunner model with one turret at (10, 0, -5) and no barrel.
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\level\\asset\\helicopters\\apache_d.Model","boundingBox":{"min":[-50,-20,0],"max":[50,20,30]}},
            {"path":"data\\level\\asset\\helicopters\\gunner.Model","boundingBox":{"min":[-50,-20,0],"max":[50,20,30]},
             "bones":[{"name":"root"},{"name":"turret","position":[10,0,-5],"parent":0}]}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        mData.Write("data\\effect\\system_heat_haze_test.xml", "group endless 3\n");
        VWallmarkManager::GlobalManager().RemoveAll();
        VRecorder::SetEnabled(true);
        VRecorder::Clear();
    }

    // Recorder, mark manager and model table are global, so whatever stayed in them would show up
    // in the next test's counts. Marks and models are cleared after the base tear-down, so nothing
    // done while the units go away is left behind in them.
    void TearDown() override
    {
        VRecorder::SetEnabled(false);
        VRecorder::Clear();
        UnitLifeFixture::TearDown();
        VWallmarkManager::GlobalManager().RemoveAll();
        VModelTable::Global().Clear();
    }

    // With a model the order is file name, mesh, FinishSetup: the rotor row is chosen by the file
    // name and the turrets by the mesh's bones, so both must be known before set-up ends. A null
    // model skips all three steps, for a test that sets the names itself. The result is null if no
    // cHeliAI could be made, which callers have to check.
    cHeliAI* Heli(const char* model, const char* settingsKey = "TestHeli")
    {
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.settingsKey = settingsKey;
        desc.position = VisVector_cl(0.0f, 0.0f, 300.0f);
        auto* heli = dynamic_cast<cHeliAI*>(Live(desc));
        if (heli && model)
        {
            heli->SetModelFileName(model);
            (void)heli->SetMeshFromModelFile();
            heli->FinishSetup();
        }
        return heli;
    }

    // One rendered frame that is `seconds` long (at most one step) after the last one.
    static void Frame(cHeliAI& heli, float seconds)
    {
        MyGameManager& game = MyGameManager::GlobalManager();
        // The tick takes a fraction of a 0.05 s step, so 0.02 s becomes 0.4 and 0.05 s becomes 1.
        // Going back to fraction 0 first makes the second tick lie `seconds` later; without it,
        // repeated frames of the same length would have no time between them.
        game.RenderFrameTick(0.0f);
        game.RenderFrameTick(seconds / 0.05f);
        heli.UpdateRotorVisuals();
    }

    // Counts the log entries that begin with the prefix and hold both other texts, in either
    // order. Two filters are needed because a mark's texture and its colour stand at different
    // places in one entry.
    static int CountLog(const char* prefix, const char* contains = "", const char* alsoContains = "")
    {
        int count = 0;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
        {
            const char* entry = VRecorder::GetEntry(i);
            count += std::strncmp(entry, prefix, std::strlen(prefix)) == 0 && std::strstr(entry, contains) &&
                             std::strstr(entry, alsoContains)
                         ? 1
                         : 0;
        }
        return count;
    }

    cTempDataDirectory mData;
};

// One helicopter is taken through a list of model names, with SetupRotors run again after each.
// The tail hub's x tells which row was used where radius and blade count are the same, as for the
// two mi8 names.
TEST_F(HeliVisuals, TheFirstMatchingModelRowWinsAndNoMatchKeepsTheSetUp)
{
    cHeliAI* heli = Heli(nullptr);
    ASSERT_NE(heli, nullptr);
    struct Case
    {
        const char* model;
        float tailHubX;       // tells the rows apart
        float mainRadius;
        int mainBlades;
    };
    // The order of the cases matters, since the helicopter keeps its rotors from one to the next.
    // The gunship expects the numbers of the mi8 case just before it; placed after an Apache it
    // would keep that one's values instead.
    const Case cases[] = {
        {"\\data\\MI8_PLAYER_heli.model", -154.5f, 97.132f, 5},     // before "*mi8*", any letter case
        {"data/units/mi8_transport.Model", -141.0f, 97.132f, 5},
        {"gunship.Model", -141.0f, 97.132f, 5},                      // no row: the mi8 set-up stays
        {"/apache_x.Model", -88.286896f, 74.1134f, 4},
        {"ah64d_apache.Model", -66.035f, 53.8115f, 0},              // both patterns: the earlier row
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model);
        heli->SetModelFileName(c.model);
        heli->SetupRotors();
        EXPECT_FLOAT_EQ(heli->GetVisuals().mTail.mHubPosition.x, c.tailHubX);
        EXPECT_FLOAT_EQ(heli->GetVisuals().mMain.mRadius, c.mainRadius);
        EXPECT_EQ(heli->GetVisuals().mMain.mBladeCount, c.mainBlades);
    }
    // A name without a row and a null name give the same -1, so a caller has one value to test
    // before it uses the result as an index.
    EXPECT_EQ(HeliVisuals_FindModelRow("x.Model"), -1);
    EXPECT_EQ(HeliVisuals_FindModelRow(nullptr), -1);
}

// Three frames are drawn so that both the adding of marks and the removal of the previous frame's
// can be counted.
TEST_F(HeliVisuals, AnApacheDrawsFourBladesAndTwoDiscsEachFrameAndShowsBothHeads)
{
    cHeliAI* heli = Heli(APACHE);
    ASSERT_NE(heli, nullptr);
    const cHeliVisuals& visuals = heli->GetVisuals();
    ASSERT_NE(visuals.mMain.mHead, nullptr);
    ASSERT_NE(visuals.mTail.mHead, nullptr);
    EXPECT_EQ(visuals.mMain.mHead->GetVisibleBitmask(), 0u) << "hidden until the first frame";
    EXPECT_NE(std::strstr(visuals.mTail.mHead->GetModelFileName(), "apache_rotorhead2.Model"), nullptr);
    EXPECT_NEAR(visuals.mExhaustPosition.y, 8.2f, 1e-5f);
    EXPECT_NEAR(visuals.mCameraOffset.x, 75.8f, 1e-5f);

    for (int frame = 0; frame < 3; ++frame)
        Frame(*heli, 0.02f);
    // Main: four blades and the disc; tail: no blade count, only its disc.
    VWallmarkManager& marks = VWallmarkManager::GlobalManager();
    // Three frames add 18 marks in all; 12 of them are gone again, which leaves the last frame's
    // four blades and two discs.
    EXPECT_EQ(marks.GetLiveCount(), 6) << "last frame's marks are removed before new ones";
    // Removals are logged with the same prefix but without the texture, otherwise this count would
    // exceed 12.
    EXPECT_EQ(CountLog("Wallmark", "rotor_single.dds"), 3 * 4);
    EXPECT_EQ(CountLog("Wallmark", "apache_rotor1_fix.dds"), 3);
    EXPECT_EQ(CountLog("Wallmark", "apache_rotor2_fix.dds"), 3);
    // The first frame finds nothing to remove, so only the second and third take down six marks
    // each.
    EXPECT_EQ(CountLog("Wallmark", "Remove"), 2 * 6);
    for (int i = 0; i < marks.GetLiveCount(); ++i)
    {
        const VProjectedWallmark* mark = marks.GetLive(i);
        EXPECT_EQ(mark->GetKind(), 2);
        EXPECT_EQ(mark->GetFadeMode(), 1);
        EXPECT_EQ(mark->GetGroupFlags() & 4u, 0u);
        EXPECT_EQ(mark->GetVisibilityTestFlags() & 2u, 2u);
        EXPECT_LT(mark->GetLifetime(), 0.0f);
    }
    // A blade mark is half the rotor's radius long, a disc the whole radius.
    const VisMatrix3x3_cl& blade = marks.GetLive(0)->GetOrientation();
    // The mark's size is part of its orientation matrix: the length of the first column is its
    // extent, here 0.5 * 74.1134 = 37.0567. The first live mark is a blade because the blades are
    // added before the discs.
    EXPECT_NEAR(std::sqrt(blade(0, 0) * blade(0, 0) + blade(1, 0) * blade(1, 0) + blade(2, 0) * blade(2, 0)),
                0.5f * 74.1134f, 1e-3f);
    EXPECT_EQ(visuals.mMain.mHead->GetVisibleBitmask(), 0xFFFFFFFFu);
    // The main hub stands 16.646452 above the model's origin.
    EXPECT_NEAR(visuals.mMain.mHead->GetPosition().z, 316.646452f, 1e-3f);
}

// The expected alphas fit a straight ramp between speeds 0.35 and 0.907, cut down to whole
// numbers. At 0.5 the ramp stands at 0.15 / 0.557 = 0.269, which gives 68 for the blades and 186
// for the disc. Speeds outside the range, even negative ones, are held at its ends.
TEST_F(HeliVisuals, BladesFadeInBetweenTheTwoRotorSpeedThresholds)
{
    struct Case
    {
        float rotorSpeed;
        int blade;
        int disc;
    };
    const Case cases[] = {
        {0.0f, 0, 255}, {0.35f, 0, 255}, {0.5f, 68, 186}, {0.907f, 255, 0}, {1.0f, 255, 0}, {-3.0f, 0, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rotorSpeed);
        int blade = -1;
        int disc = -1;
        HeliVisuals_RotorAlphas(c.rotorSpeed, 1.0f, blade, disc);
        EXPECT_EQ(blade, c.blade);
        EXPECT_EQ(disc, c.disc);
    }
    int blade = -1;
    int disc = -1;
    // The second argument scales both alphas before they are cut to whole numbers: half of 68.67
    // gives 34 and half of 186.33 gives 93.
    HeliVisuals_RotorAlphas(0.5f, 0.5f, blade, disc);
    EXPECT_EQ(blade, 34);
    EXPECT_EQ(disc, 93);

    // The same through a frame: a slow rotor shows only its discs.
    cHeliAI* heli = Heli(APACHE);
    ASSERT_NE(heli, nullptr);
    // 0.3 lies below the lower threshold. The four blade marks are still made, only with alpha 0,
    // the last number of the colour, so they are counted by colour and not by their absence.
    heli->SetRotorSpeed(0.3f);
    Frame(*heli, 0.05f);
    EXPECT_EQ(CountLog("Wallmark", "rotor_single.dds", "colour 255 255 255 0"), 4);
    // The short text fix.dds matches the main and the tail disc's textures alike, hence two.
    EXPECT_EQ(CountLog("Wallmark", "fix.dds", "colour 255 255 255 255"), 2);
}

TEST_F(HeliVisuals, ACameraModeThatHidesTheRotorDrawsItsMarksInvisible)
{
    cHeliAI* heli = Heli(APACHE, "CockpitHeli");
    ASSERT_NE(heli, nullptr);
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    // A single player flies: the level start makes the driver camera, with its modes'
    // settings taken from the helicopter it follows.
    player->SetRole(cPlayer::ROLE_ALL);
    // The player has to control the helicopter before Init, because Init makes the camera and the
    // camera takes its unit, and with it the list of modes, from the player.
    player->SetControlledUnit(heli);
    ASSERT_EQ(heli->GetLocalController(), player);
    player->Init();
    ASSERT_NE(player->GetTPSCamera(), nullptr);
    cPlayerTPSGameCamera& camera = *player->GetTPSCamera();
    ASSERT_EQ(camera.GetUnit(), heli);
    struct Case
    {
        int mode;
        const char* colour;
    };
    // A mode the class lacks is refused: the camera stays in the one before.
    const Case cases[] = {{0, "colour 255 255 255 0"}, {1, "colour 255 255 255 255"}, {7, "colour 255 255 255 255"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        camera.SelectCameraSetting(c.mode, true);
        // Entries of the modes tried before would otherwise be counted along with this frame's.
        VRecorder::Clear();
        Frame(*heli, 0.05f);
        // No rotor speed is set in this test. The 255 in the shown modes holds because a newly
        // made helicopter's rotor already turns at or above the upper threshold of the fade.
        EXPECT_EQ(CountLog("Wallmark", "rotor_single.dds", c.colour), 4);
    }
    // The players belong to the global game manager, so the role and the controlled unit given
    // here would otherwise outlast this test.
    MyGameManager::GlobalManager().ClearPlayers();
}

TEST_F(HeliVisuals, AtFullSpeedTheRotorTurnsOneAndAQuarterTimesASecondAndTheHeadsThreeTimesFaster)
{
    cHeliAI* heli = Heli(APACHE);
    ASSERT_NE(heli, nullptr);
    heli->SetRotorSpeed(1.0f);
    for (int frame = 0; frame < 4; ++frame)
        Frame(*heli, 0.05f);
    // 0.2 s: a quarter turn of the marks, three quarters of the heads.
    EXPECT_NEAR(heli->GetVisuals().mRotorPhase, 0.25f, 1e-4f);
    const VisMatrix3x3_cl& head = heli->GetVisuals().mMain.mHead->GetRotationMatrix();
    // Three quarters of a turn is 270 degrees, whose cosine is 0 and whose sine is -1: the first
    // column of a rotation about z.
    EXPECT_NEAR(head(0, 0), 0.0f, 1e-4f);
    EXPECT_NEAR(head(1, 0), -1.0f, 1e-4f) << "270 degrees about the hub's up axis";

    heli->SetRotorSpeed(0.5f);
    for (int frame = 0; frame < 4; ++frame)
        Frame(*heli, 0.05f);
    // Half the speed turns half as fast: 0.625 turns a second for 0.2 s adds 0.125 to the 0.25
    // already there. The phase runs on from where it was when the speed changes.
    EXPECT_NEAR(heli->GetVisuals().mRotorPhase, 0.375f, 1e-4f);
    heli->SetRotorSpeed(0.0f);
    Frame(*heli, 0.05f);
    EXPECT_NEAR(heli->GetVisuals().mRotorPhase, 0.375f, 1e-4f) << "a still rotor stays put";
}

// Takes one helicopter through each way its rotor can disappear and brings it back in between, so
// that each check starts from six live marks or shows that a frame makes none.
TEST_F(HeliVisuals, HiddenDeadOrDestroyedHelicoptersLeaveNoMarksBehind)
{
    cHeliAI* heli = Heli(APACHE);
    ASSERT_NE(heli, nullptr);
    Frame(*heli, 0.05f);
    ASSERT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 6);

    // The marks have to go within this call, as a helicopter out of view may get no further frame
    // that would remove them.
    heli->OnVisibilityChanged(false);
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 0) << "out of view range";
    EXPECT_EQ(heli->GetVisuals().mMain.mHead->GetVisibleBitmask(), 0u);

    heli->SetVisible(false);
    EXPECT_EQ(heli->GetVisibleBitmask(), 0u);
    // Hiding the unit stops only the marks. This frame turns the heads' bitmask back on, although
    // the helicopter's own is 0.
    Frame(*heli, 0.05f);
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 0) << "a hidden helicopter draws no rotor";
    EXPECT_EQ(heli->GetVisuals().mMain.mHead->GetVisibleBitmask(), 0xFFFFFFFFu) << "heads follow either way";

    heli->SetVisible(true);
    EXPECT_EQ(heli->GetVisibleBitmask(), 0xFFFFFFFFu);
    // Called directly instead of through Frame, to show that the engine's per-frame hook reaches
    // UpdateRotorVisuals by itself.
    heli->VisibleFrameTick();
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 6) << "the frame hook draws";

    heli->SetActive(false);
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 0);
    // An inactive helicopter that still gets a frame must not draw its marks again, and its heads
    // go dark as well.
    Frame(*heli, 0.05f);
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 0);
    EXPECT_EQ(heli->GetVisuals().mMain.mHead->GetVisibleBitmask(), 0u);

    heli->SetActive(true);
    Frame(*heli, 0.05f);
    ASSERT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 6);
    // Taken before the removal, as the check below compares against it. The marks vanish with
    // Destroy itself, while the entities are counted after FreeRemovedEntities has let go of them.
    const int entities = Vision::Game().GetEntityCount();
    Destroy(heli);
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 0);
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(Vision::Game().GetEntityCount(), entities - 3) << "the helicopter and both heads";
}

// The rotor depends on the life state: it is still drawn in LIFE_DYING, while the helicopter
// falls, and is gone from LIFE_DEAD on. StepsUntil gives a negative number if the state is never
// reached, so both waits are asserted.
TEST_F(HeliVisuals, AFallingHelicopterKeepsItsRotorAndAWreckShowsNone)
{
    cHeliAI* heli = Heli(APACHE);
    ASSERT_NE(heli, nullptr);
    SendKill(*heli, true, 3.0f);
    ASSERT_GE(StepsUntil([&] { return heli->GetLifeState() == cBaseEntity::LIFE_DYING; }, 3), 0);
    Frame(*heli, 0.05f);
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 6);
    const int dying = StepsUntil([heli] { return heli->GetLifeState() == cBaseEntity::LIFE_DEAD; });
    ASSERT_GE(dying, 0);
    Frame(*heli, 0.05f);
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 0);
    EXPECT_EQ(heli->GetVisuals().mMain.mHead->GetVisibleBitmask(), 0u);
}

// Follows one turret from its rest yaw through aiming, stepping, resetting and a broken aim point
// to the matrix a weapon reads. The unit stands at (0, 0, 300) and the bone at (10, 0, -5) in the
// model, so the turret's place in the world is (10, 0, 295).
TEST_F(HeliVisuals, ATurretOneRadianOffNeedsSeventeenStepsAndItsMatrixFollowsTheTurretBone)
{
    cHeliAI* heli = Heli(GUNNER);
    ASSERT_NE(heli, nullptr);
    const cHeliVisuals& visuals = heli->GetVisuals();
    ASSERT_EQ(visuals.mTurretCount, 1);
    const cHeliTurret& turret = visuals.mTurrets[0];
    // The gunner model has no barrel bone, which -1 stands for; pitch is tracked all the same, as
    // the checks further down show.
    EXPECT_EQ(turret.mBarrelBone, -1);
    EXPECT_FLOAT_EQ(turret.mCurrentYaw, 1.57f);
    // -1 marks a matrix not yet computed. It stays so until GetCachedWorldMatrix is asked for it.
    EXPECT_EQ(turret.mMatrixStamp, -1);

    // A point whose bearing from the turret bone puts the target yaw 1 radian past the rest yaw.
    const float bearing = 1.57f + 1.0f + 0.5f * PI + 1.57f;
    // With sine and minus cosine, the direction's angle from the x axis is the bearing less a
    // quarter turn. Another 1.57 comes off for the turret's own zero, which leaves 2.57. The
    // length on the ground is 1000, so 1000 added in height later makes exactly 45 degrees.
    const VisVector_cl fromBone(1000.0f * std::sin(bearing), -1000.0f * std::cos(bearing), 0.0f);
    heli->AimTurretsAt(VisVector_cl(10.0f, 0.0f, 295.0f) + fromBone, 1);
    EXPECT_NEAR(turret.mTargetYaw, 2.57f, 1e-4f);
    int steps = 0;
    // The exact comparison of floats works because the last step lands on the target instead of
    // passing it: 16 steps of 0.06 cover 0.96 and the 17th takes the remaining 0.04. The limit of
    // 100 ends the loop should the yaw never arrive.
    while (turret.mCurrentYaw != turret.mTargetYaw && steps < 100)
    {
        heli->UpdateTurrets();
        ++steps;
    }
    EXPECT_EQ(steps, 17) << "1.2 radians a second is 0.06 a step";

    // Aiming 45 degrees up pitches the barrel 0.05 a step.
    heli->AimTurretsAt(VisVector_cl(10.0f, 0.0f, 295.0f) + VisVector_cl(fromBone.x, fromBone.y, 1000.0f), -1);
    // Upward pitch is negative: 45 degrees up is -0.785, and the first step from 0 goes to -0.05.
    EXPECT_NEAR(turret.mTargetPitch, -0.25f * PI, 1e-4f);
    heli->UpdateTurrets();
    EXPECT_NEAR(turret.mCurrentPitch, -0.05f, 1e-6f);

    heli->ResetTurretAim();
    EXPECT_FLOAT_EQ(turret.mTargetYaw, 1.57f);
    // The reset just before gives the target a known value, so a NaN that got through would be
    // seen at once.
    heli->AimTurretsAt(VisVector_cl(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f), -1);
    EXPECT_FLOAT_EQ(turret.mTargetYaw, 1.57f) << "a broken point is no aim";

    // No barrel: the turret bone's place in the world.
    const VisVector_cl muzzle = heli->GetCachedWorldMatrix(0).GetTranslation();
    EXPECT_NEAR(muzzle.x, 10.0f, 1e-3f);
    EXPECT_NEAR(muzzle.z, 295.0f, 1e-3f);
    EXPECT_GE(turret.mMatrixStamp, 0);
    // An index past the last turret falls back to the unit's own matrix, so the height tells the
    // two apart: 300 for the unit, 295 for the turret bone.
    EXPECT_NEAR(heli->GetCachedWorldMatrix(1).GetTranslation().z, 300.0f, 1e-3f) << "not a turret: the unit";
    // The call through the base class must reach the helicopter's version as well; the unit's own
    // place would give 300 here.
    cAiUnit& unit = *heli;     // as a weapon asks for its attach point
    EXPECT_NEAR(unit.GetCachedWorldMatrix(0).GetTranslation().z, 295.0f, 1e-3f);
    VSmartPtr<VisParticleEffect_cl> flash(new VisParticleEffect_cl("muzzle.xml", VisVector_cl()));
    // Unlike the matrix, an effect has no fallback: an index without a turret is refused and
    // nothing is added to the attached effects.
    EXPECT_FALSE(heli->AttachWeaponEffect(1, flash.GetPtr(), VisVector_cl(5.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(heli->GetBoneAttachedEffects().empty());
    EXPECT_TRUE(heli->AttachWeaponEffect(0, flash.GetPtr(), VisVector_cl(5.0f, 0.0f, 0.0f)));
    EXPECT_EQ(heli->GetBoneAttachedEffects().size(), 1u) << "the flash rides the turret bone";
}

TEST_F(HeliVisuals, TheTurretBoneTurnsByTheInterpolatedYaw)
{
    cHeliAI* heli = Heli(GUNNER);
    ASSERT_NE(heli, nullptr);
    // The bone is turned by a blend of the previous and the current yaw. After one step at rest
    // both are 1.57, so the fraction 0.5 below gives 1.57 too; without the step the blend would
    // start from a previous yaw not yet set.
    heli->UpdateTurrets();      // the previous yaw is the current one from the first step on
    MyGameManager::GlobalManager().RenderFrameTick(0.5f);
    heli->ApplyTurretBones();
    VisMatrix4x4_cl pose;
    ASSERT_TRUE(heli->GetAnimConfig()->GetFinalResult()->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(
        1, pose));
    // The rest yaw 1.57 turns the bone's x axis to y; its place stays.
    EXPECT_NEAR(pose(1, 0), std::sin(1.57f), 1e-4f);
    EXPECT_NEAR(pose(0, 0), std::cos(1.57f), 1e-4f);
    EXPECT_NEAR(pose.GetTranslation().x, 10.0f, 1e-4f);
}

TEST_F(HeliVisuals, HeatHazeIsMadeOnlyForDetailValuesOneAndTwo)
{
    const char* level = MyGameManager::GlobalManager().GetDetailLevelName();
    struct Case
    {
        int detail;
        int effects;
    };
    const Case cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.detail);
        // The key carries the name of the current detail level, so the value is written for
        // whichever level the game is running at.
        const std::string line = std::string("GfxDetail.HeatHazeAI.") + level + " = " + std::to_string(c.detail) + "\n";
        MyGameManager::GlobalManager().GetSettings()->LoadText(line.data(), line.size(), "test");
        // Counted anew in each pass, because the helicopters of earlier passes still live; only
        // the difference belongs to this one.
        const int before = cHeatHazePostProcessor::GetEffectCount();
        cHeliAI* heli = Heli(APACHE);
        ASSERT_NE(heli, nullptr);
        EXPECT_EQ(cHeatHazePostProcessor::GetEffectCount() - before, c.effects);
        // Made once the scene had loaded, before the model's row was known: again with it.
        heli->RemoveHeatHaze();
        heli->CreateHeatHaze();
        if (c.effects > 0)
        {
            // Apache exhausts at (-21.5, -/+8.2, 3.4).
            EXPECT_NEAR(heli->GetVisuals().mHeatHaze[0]->GetPosition().y, -8.2f, 1e-3f);
            EXPECT_NEAR(heli->GetVisuals().mHeatHaze[1]->GetPosition().y, 8.2f, 1e-3f);
            EXPECT_NEAR(heli->GetVisuals().mHeatHaze[1]->GetPosition().x, -21.5f, 1e-3f);
            heli->CreateHeatHaze();
            EXPECT_EQ(cHeatHazePostProcessor::GetEffectCount() - before, c.effects) << "never twice";
        }
        VisParticleEffect_cl* first = heli->GetVisuals().mHeatHaze[0].GetPtr();
        // RemoveHeatHaze drops the helicopter's own references. This extra one keeps the effect
        // alive so that IsFinished can still be asked. For details 0 and 3 the pointer is null and
        // that check is skipped.
        VSmartPtr<VisParticleEffect_cl> keep(first);
        heli->RemoveHeatHaze();
        EXPECT_EQ(cHeatHazePostProcessor::GetEffectCount(), before);
        if (first)
        {
            EXPECT_TRUE(first->IsFinished());
        }
    }
}
}  // namespace

// A script that hides the rotor hides blades and discs at every rotor speed; shown again,
// the marks come back at full strength.
TEST_F(HeliVisuals, AHelicopterWhoseRotorIsSwitchedOffDrawsEveryMarkInvisible)
{
    // The switch has to win over the fade, which would show discs at speed 0, both kinds at 0.5
    // and blades at 1.
    cHeliAI* heli = Heli(APACHE);
    ASSERT_NE(heli, nullptr);
    ASSERT_TRUE(heli->IsRotorVisible());
    heli->SetRotorVisible(false);
    for (const float rotorSpeed : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(rotorSpeed);
        heli->SetRotorSpeed(rotorSpeed);
        VRecorder::Clear();
        Frame(*heli, 0.05f);
        EXPECT_EQ(CountLog("Wallmark", "rotor_single.dds", "colour 255 255 255 0"), 4);
        EXPECT_EQ(CountLog("Wallmark", "fix.dds", "colour 255 255 255 0"), 2);
    }
    heli->SetRotorVisible(true);
    VRecorder::Clear();
    Frame(*heli, 0.05f);
    // The loop left the speed at 1.0, where the fade gives blades 255 and discs 0, so the blades
    // are the marks that can prove the return.
    EXPECT_EQ(CountLog("Wallmark", "rotor_single.dds", "colour 255 255 255 255"), 4);
}

// A pilot's turrets follow the aim point of the current primary weapon; an AI helicopter's
// are left to its behaviours.
TEST_F(HeliVisuals, APilotsTurretsFollowTheCurrentPrimaryWeaponsAimPoint)
{
    cHeliAI* heli = Heli(GUNNER);
    ASSERT_NE(heli, nullptr);
    const cHeliTurret& turret = heli->GetVisuals().mTurrets[0];
    ASSERT_EQ(heli->GetVisuals().mTurretCount, 1);
    auto* gun = new cWeapon(heli, "Ballistic");
    // Slot and enabling come before AddWeapon, and SelectGroup after it, so that the gun is the
    // current primary weapon the turrets take their aim point from.
    gun->SetSlot(true, 0, 0);
    gun->SetEnabled(true);
    heli->GetWeapons().AddWeapon(true, gun, 0);
    heli->GetWeapons().SelectGroup(true, 0, 0);
    ASSERT_EQ(heli->GetWeapons().GetCurrentPrimaryWeapon(), gun);
    // The bearing from the turret bone that puts the target yaw 1 radian past the rest yaw.
    const float bearing = 1.57f + 1.0f + 0.5f * PI + 1.57f;
    const VisVector_cl point =
        VisVector_cl(10.0f, 0.0f, 295.0f) + VisVector_cl(1000.0f * std::sin(bearing), -1000.0f * std::cos(bearing), 0.0f);
    ASSERT_TRUE(gun->GetAim().SetPlayerAim(heli->GetPosition(), point, nullptr));

    // The gun already has its aim point here, so a target still at rest shows that the missing
    // pilot is what holds the turret back.
    Step();
    EXPECT_FLOAT_EQ(turret.mTargetYaw, 1.57f) << "no pilot: the turret rests";

    cPlayer pilot;
    heli->SetControllingPlayer1(&pilot);
    Step();
    // The target yaw is checked, not the current one, so a single step is enough; the turret
    // itself would need 17 to get there.
    EXPECT_NEAR(turret.mTargetYaw, 2.57f, 0.02f);
    // The pilot is a local variable and the helicopter outlives it, so it has to be detached
    // before the test returns, or the unit would keep a dangling pointer.
    heli->DetachPlayer(&pilot);
}
