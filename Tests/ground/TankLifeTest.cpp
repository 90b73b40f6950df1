// A land vehicle's death, wreck and return, its animation gate on firing, scrolling tracks
// and infantry run over.
#include "ground/TankDriverFixture.h"

#include "MyGameManager.h"
#include "ai/ground/cMachineGunAI.h"
#include "core/cTempDataDirectory.h"
#include "player/cPlayer.h"
#include "ui/cPlayerHud.h"

#include "Physics/vPhysXContactReport.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisSkeletalAnimation.h"

#include <string>

namespace
{
class TankLife : public TankDriverFixture
{
protected:
    void TearDown() override
    {
        VisSkeletalSequences_Clear();
        TankDriverFixture::TearDown();
    }

    // A tank with a turret bone and a gunner in its hatch.
    cTankAI* CrewedTank()
    {
        cTankAI* tank = MakeTank("TankTest");
        if (!tank)
            return nullptr;
        EXPECT_TRUE(tank->SetVariable("mGunnerType", "infantry_us_crew"));
        VModelInfo model;
        model.mPath = "test_crewed_tank.model";
        model.mBoxMax = VisVector_cl(10.0f, 5.0f, 5.0f);
        VModelBone turret;
        turret.mName = "turret";
        model.mBones.push_back(turret);
        VSmartPtr<VDynamicMesh> mesh(new VDynamicMesh(model.mPath.AsChar(), model));
        tank->SetMesh(mesh.GetPtr());
        tank->FindTurretBones();
        tank->CreateGunner();
        return tank;
    }

    cMachineGunAI* Infantry(const char* team, const VisVector_cl& at)
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.team = team;
        desc.position = at;
        return dynamic_cast<cMachineGunAI*>(Live(desc));
    }

    static void Register(const cTankAI& tank, const char* name, float seconds)
    {
        ASSERT_TRUE(VisSkeletalSequences_Register(tank.GetModelFileName(), name, seconds)) << name;
    }
};
}  // namespace

TEST(TankRagdollModel, TheFiguresPictureEndBecomesAModel)
{
    EXPECT_STREQ(cTankAI::RagdollModelOf("data\\units\\infantry_us_crew_pic.Model").AsChar(),
                 "data\\units\\infantry_us_crew.Model");
    EXPECT_STREQ(cTankAI::RagdollModelOf("_pic.Model").AsChar(), ".Model");
    EXPECT_STREQ(cTankAI::RagdollModelOf("a.Model").AsChar(), "") << "shorter than its end";
    EXPECT_STREQ(cTankAI::RagdollModelOf(nullptr).AsChar(), "");
}

// The gunner falls as a ragdoll from the dead tank, the wreck plays "die" once, settles after
// the class's wait and its ragdoll goes; a respawn brings back the gunner on a kinematic body.
TEST_F(TankLife, TheGunnerFallsTheWreckSettlesAndARespawnRestoresThem)
{
    cTankAI* tank = CrewedTank();
    ASSERT_NE(tank, nullptr);
    VisBaseEntity_cl* figure = tank->GetGunnerEntity();
    ASSERT_NE(figure, nullptr);
    Register(*tank, "die", 0.5f);
    const VisVector_cl start = tank->GetPosition();

    SendKill(*tank, false, 0.0f);
    Deliver();
    ASSERT_FALSE(tank->IsAlive());
    EXPECT_EQ(figure->GetVisibleBitmask(), 0u) << "the figure in the hatch is gone";
    const cPhysXEntity* ragdoll = tank->GetGunnerRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_STREQ(ragdoll->GetModelFileName(), "data\\level\\asset\\units\\infantry_us_crew.Model");
    EXPECT_FALSE(tank->IsFrozen()) << "the wreck falls free";

    Steps(3);
    EXPECT_EQ(tank->GetAnimationState(), cTankAI::ANIM_DIE);
    EXPECT_STREQ(tank->GetPlayedAnimation().AsChar(), "die");
    const VisSkeletalAnimControl_cl* die = tank->GetAnimationControl();
    ASSERT_NE(die, nullptr);
    Steps(3);
    EXPECT_EQ(tank->GetAnimationControl(), die) << "\"die\" starts once";

    EXPECT_GT(StepsUntil([&] { return tank->IsWreckSettled(); }, 400), 0);
    EXPECT_EQ(tank->GetGunnerRagdoll(), nullptr) << "the ragdoll goes once the wreck settles";

    tank->Respawn(start, VisMatrix3x3_cl());
    EXPECT_TRUE(tank->IsAlive());
    EXPECT_FALSE(tank->IsWreckSettled());
    EXPECT_EQ(tank->GetAnimationControl(), nullptr);
    EXPECT_NE(figure->GetVisibleBitmask(), 0u) << "the gunner is back in the hatch";
    EXPECT_TRUE(tank->IsFrozen()) << "the driver places the living tank";
}

TEST_F(TankLife, ATankWithoutGunnerDiesWithoutRagdoll)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    SendKill(*tank, false, 0.0f);
    Deliver();
    ASSERT_FALSE(tank->IsAlive());
    EXPECT_EQ(tank->GetGunnerRagdoll(), nullptr);
    EXPECT_EQ(tank->GetAnimationControl(), nullptr) << "a model without \"die\" plays nothing";
    EXPECT_EQ(tank->GetAnimationState(), cTankAI::ANIM_DIE);
}

// With an animation control a weapon's shot waits for the end of "attack": one shot per
// attack, then the vehicle goes back to idle. Without one every shot may go.
TEST_F(TankLife, AShotWaitsForTheAttackAnimationAndGoesOncePerAttack)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(tank->IsShotAllowed());
    Register(*tank, "idle", 1.0f);
    Register(*tank, "attack", 0.2f);
    Register(*tank, "attack2", 0.2f);

    tank->UpdateAnimation();
    ASSERT_NE(tank->GetAnimationControl(), nullptr) << "idle runs";
    EXPECT_FALSE(tank->IsShotAllowed());
    tank->RequestAttackAnimation();
    int steps = 0;
    int shots = 0;
    for (; steps < 40 && tank->GetAnimationState() != cTankAI::ANIM_ATTACK2; ++steps)
    {
        shots += tank->IsShotAllowed() ? 1 : 0;
        tank->UpdateAnimation();
    }
    EXPECT_EQ(shots, 0) << "no shot during \"attack\"";
    EXPECT_GE(steps, 4) << "0.2 s of attack";
    tank->RequestAttackAnimation();
    EXPECT_EQ(tank->GetAnimationState(), cTankAI::ANIM_ATTACK2) << "an earned shot waits to be taken";
    EXPECT_TRUE(tank->IsShotAllowed());
    EXPECT_FALSE(tank->IsShotAllowed()) << "once per attack";
    EXPECT_GT(StepsUntil(
                  [&] {
                      tank->UpdateAnimation();
                      return tank->GetAnimationState() == cTankAI::ANIM_IDLE;
                  },
                  40),
              0);
}

// Hostile infantry under the vehicle dies at once; its own side's does not. A player's
// vehicle scores the kill on the player's HUD.
TEST_F(TankLife, HostileInfantryTouchedIsRunOver)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    ASSERT_TRUE(tank->SetVariable("mTeam", "Player"));
    cMachineGunAI* enemy = Infantry("Enemy", VisVector_cl(30.0f, 0.0f, 0.0f));
    cMachineGunAI* friendly = Infantry("Player", VisVector_cl(-30.0f, 0.0f, 0.0f));
    ASSERT_TRUE(enemy && friendly);
    ASSERT_GT(enemy->GetHP(), 0.0f);
    enemy->SetScoreValue(25.0f);
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    const float scoreBefore = player->GetHud()->GetScoreAdded();
    const int counterBefore = player->GetScoreCounter();
    tank->mLocalControllers[0] = player;

    const vPhysXContactReport contact;
    tank->OnContactEntity(friendly, contact);
    tank->OnContactEntity(enemy, contact);
    Deliver();
    EXPECT_LE(enemy->GetHP(), 0.0f);
    EXPECT_GT(friendly->GetHP(), 0.0f);
    EXPECT_EQ(player->GetHud()->GetScoreAdded(), scoreBefore + 25.0f);
    // The popup is the kill's one award: the death, with no attacker to blame, adds nothing.
    EXPECT_EQ(player->GetScoreCounter(), counterBefore);
    tank->mLocalControllers[0] = nullptr;
}

// A model's texture-offset surfaces become the track passes; driving scrolls them, the two
// apart when turning. A model without them keeps no passes.
TEST_F(TankLife, TheTrackSurfacesScrollWithTheTracks)
{
    cTempDataDirectory data;
    data.Write("data\\models.json", R"({"models":[
        {"path":"data\\tracked.Model","boundingBox":{"min":[-200,-100,0],"max":[200,100,200]},
         "surfaces":[{"name":"hull"},{"name":"r_caterpillar","parameters":["UVOffset"]},
                     {"name":"l_caterpillar","parameters":["UVOffset"]}]},
        {"path":"data\\wheeled.Model","boundingBox":{"min":[-200,-100,0],"max":[200,100,200]}}]})");
    ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    struct cCase
    {
        const char* mModel;
        int mPasses;
    };
    for (const cCase& c : {cCase{"data\\tracked.Model", 2}, cCase{"data\\wheeled.Model", 0}})
    {
        SCOPED_TRACE(c.mModel);
        cTankAI* tank = MakeTank("TrackTest");
        ASSERT_NE(tank, nullptr);
        tank->SetModelFileName(c.mModel);
        tank->PrepareTrackSurfaces();
        const VisScrollingPasses_cl& passes = tank->GetScrollingPasses();
        ASSERT_EQ(passes.GetCount(), c.mPasses);
        // Turning left: the right track runs faster than the left one.
        tank->AnimateRunningGear(0.5f, 10.0f, 1.0f);
        if (c.mPasses == 0)
        {
            EXPECT_EQ(tank->GetTrackOffset(true), 0.0f) << "no track scrolls";
            continue;
        }
        const int left = passes.Find("l_caterpillar");
        const int right = passes.Find("r_caterpillar");
        EXPECT_EQ(left, 1);
        EXPECT_EQ(right, 0);
        EXPECT_EQ(passes.GetOffsetU(left), tank->GetTrackOffset(true));
        EXPECT_EQ(passes.GetOffsetU(right), tank->GetTrackOffset(false));
        // g = 2, e = 150 x 0.5 x 2 = 150: left (10 - 150) x 0.05 / 2, right (10 + 150) x 0.05 / 2.
        EXPECT_NEAR(passes.GetOffsetU(left), -0.5f, 1e-5f);
        EXPECT_NEAR(passes.GetOffsetU(right), 0.0f, 1e-5f) << "4.0 wraps to 0";
        EXPECT_EQ(passes.GetOffsetV(left), 0.0f);
    }
    VModelTable::Global().Clear();
}
