/*
 * Checks the ragdoll that takes over an entity's body: five box bodies, with four limbs jointed to
 * the hips, which are launched, fall, and carry both their owner and its skeleton. The fixture
 * writes a model table with a small soldier, loads it and installs the physics module before a
 * test builds its entities. Tests start a ragdoll through the entity, then read its record back
 * from the one shared cRagdollManager. In each step the manager updates first and the physics
 * scene simulates after it. Freed entities leave the engine's list only in FreeRemovedEntities, so
 * entity counts are compared after that call.
 */
#include "physics/cRagdoll.h"

#include "MyGameManager.h"
#include "states/cRagdollTestState.h"
#include "core/cTempDataDirectory.h"
#include "entities/cPhysXEntity.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXJoint.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A soldier standing on its origin: hips, spine, both upper arms with a hand and a long
// finger on the right, both upper legs. `without` leaves one bone name out.
std::string SoldierJson(const char* path, const char* without = "")
{
    struct Bone { const char* name; const char* position; int parent; const char* boxMin; const char* boxMax; };
    // Positions are in model space and boxes are relative to their bone. The parent is a row of
    // this table and must stand above its child, because the loop below looks up the parent's new
    // index while it is still filling that list.
    const Bone bones[] = {
        {"root", "0,0,100", -1, "-15,-10,-10", "15,10,10"},
        {"spine", "0,0,130", 0, "-15,-10,0", "15,10,40"},
        {"arm01_r", "25,0,150", 1, "0,-5,-5", "30,5,5"},
        {"hand_r", "60,0,150", 2, "0,-4,-4", "10,4,4"},
        {"finger01_r", "70,0,150", 3, "0,-1,-1", "200,1,1"},
        {"arm01_l", "-25,0,150", 1, "-30,-5,-5", "0,5,5"},
        {"leg01_r", "10,0,95", 0, "-6,-6,-45", "6,6,0"},
        {"leg01_l", "-10,0,95", 0, "-6,-6,-45", "6,6,0"},
    };
    std::string list;
    // Maps a row of the table to its index in the written list, with -1 for the bone left out.
    // Rows after the missing bone move down by one, so their parents can't be written as they
    // stand in the table.
    std::vector<int> newIndex;
    int next = 0;
    for (const Bone& bone : bones)
    {
        if (std::string(bone.name) == without)
        {
            newIndex.push_back(-1);
            continue;
        }
        newIndex.push_back(next++);
        // A child of the bone left out gets -1 as well and becomes a root: without "spine", both
        // arms would have no parent.
        const int parent = bone.parent >= 0 ? newIndex[static_cast<size_t>(bone.parent)] : -1;
        if (!list.empty())
            list += ",";
        list += std::string("{\"name\":\"") + bone.name + "\",\"position\":[" + bone.position +
                "],\"parent\":" + std::to_string(parent) + ",\"box\":{\"min\":[" + bone.boxMin + "],\"max\":[" +
                bone.boxMax + "]}}";
    }
    return std::string("{\"path\":\"") + path +
           R"(","boundingBox":{"min":[-40,-15,0],"max":[40,15,180]},"bones":[)" + list + "]}";
}

constexpr const char* SOLDIER = "data/t/soldier.Model";
constexpr const char* LEGLESS = "data/t/legless.Model";
constexpr float DEGREES = 3.14159265f / 180.0f;
}

class RagdollTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The game keeps the physics module it first saw until a quit; an earlier engine's
        // is gone.
        MyGameManager::GlobalManager().OnQuit();
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        const std::string table =
            "{\"models\":[" + SoldierJson(SOLDIER) + "," + SoldierJson(LEGLESS, "leg01_l") + "]}";
        mData.Write("data\\models.json", table.c_str());
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        Manager().Reset();
    }

    void TearDown() override
    {
        // An owner's end frees its bodies in turn.
        for (int round = 0; round < 2; ++round)
        {
            for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
                Vision::Game().GetEntity(i)->Free();
            Vision::Game().FreeRemovedEntities();
        }
        // The records are dropped while the physics module is still installed, as ragdolls hold
        // joints that live in its scene.
        Manager().Reset();
        VModelTable::Global().Clear();
        vPhysXModule::Uninstall();
        Vision::SetApplication(nullptr);
    }

    static cRagdollManager& Manager() { return cRagdollManager::Instance(); }
    static vPhysXScene& Scene() { return vPhysXModule::GetInstance()->GetScene(); }

    // The mesh has to be set before the rigid body and the physics are made. A failed creation is
    // reported with EXPECT and a null return, since the fatal ASSERT macros can't be used in a
    // function that returns a value.
    cPhysXEntity* MakeSoldier(const VisVector_cl& position, const char* model = SOLDIER)
    {
        auto* soldier = static_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cPhysXEntity", position));
        EXPECT_NE(soldier, nullptr);
        if (!soldier)
            return nullptr;
        soldier->SetModelFile(model);
        EXPECT_TRUE(soldier->SetMeshFromModelFile());
        (void)soldier->CreateRigidBody();
        soldier->LoadPhysics();
        return soldier;
    }

    // Searches the records by owner and skips those with a negative index. The result is null when
    // the owner has no ragdoll. Fetch it again after steps that may release the ragdoll, as the
    // pointer is to the manager's own record. The const is cast away so that tests can hold a
    // plain reference.
    static cRagdoll* RagdollOf(cPhysXEntity& owner)
    {
        const auto& records = Manager().GetRecords();
        for (uint32_t i = 0; i < records.GetCount(); ++i)
            if (records.At(i).mOwner == &owner && records.At(i).mIndex >= 0)
                return &const_cast<cRagdoll&>(records.At(i));
        return nullptr;
    }

    // Part 0 is the hips, 1 and 2 are the right and left arm, 3 and 4 the right and left leg. The
    // caller must pass a part that exists.
    static cPhysXEntity* Body(const cRagdoll& ragdoll, int part)
    {
        return static_cast<cPhysXEntity*>(ragdoll.mParts[static_cast<size_t>(part)].mBody.Get());
    }

    // A game step as the mission runs it: components, then physics.
    static void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
        {
            // The manager acts on the bodies before they are simulated. Entities it frees leave
            // the list at the end of the same step, so counts taken after Step are settled.
            Manager().Update(cRagdoll::STEP_SECONDS);
            Scene().Simulate(cRagdoll::STEP_SECONDS);
            Scene().FetchResults();
            Vision::Game().FreeRemovedEntities();
        }
    }

    VisionApp_cl mApp;
    cTempDataDirectory mData;
};

TEST_F(RagdollTest, FiveBodiesJoinedByLimitedJointsAndABallJointOnTheWinch)
{
    for (const bool winched : {false, true})
    {
        SCOPED_TRACE(winched ? "on the winch" : "on the ground");
        cPhysXEntity* soldier = MakeSoldier(VisVector_cl(0.0f, 0.0f, 1000.0f));
        ASSERT_NE(soldier, nullptr);
        soldier->SetWinched(winched);
        // Taken before the start, so that the checks below count only this ragdoll's joints: four
        // for five bodies, as the hips have none of their own.
        const int joints = Scene().GetJointCount();
        ASSERT_TRUE(soldier->StartRagdoll(VisVector_cl(100.0f, 0.0f, 0.0f), VisVector_cl(0.0f, 0.0f, 2.0f), false));
        // This start asks for zero speed. The hips must still move at 100 further down, which
        // shows that the running ragdoll was left alone.
        EXPECT_TRUE(soldier->StartRagdoll(VisVector_cl(), VisVector_cl(), false)) << "a second start changes nothing";
        cRagdoll* ragdoll = RagdollOf(*soldier);
        ASSERT_NE(ragdoll, nullptr);
        ASSERT_EQ(ragdoll->mParts.size(), 5u);
        EXPECT_EQ(ragdoll->mBones.size(), 8u);
        EXPECT_EQ(Scene().GetJointCount(), joints + 4);
        EXPECT_EQ(ragdoll->mParts[0].mJoint, nullptr);
        for (int part = 0; part < 5; ++part)
        {
            const cPhysXEntity* body = Body(*ragdoll, part);
            ASSERT_TRUE(body && body->GetActor());
            EXPECT_EQ(body->GetActor()->GetCollisionGroup(), cRagdoll::RISING_GROUP);
            EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
            if (part == 0)
                continue;
            const vPhysXJoint* joint = ragdoll->mParts[static_cast<size_t>(part)].mJoint;
            ASSERT_NE(joint, nullptr);
            EXPECT_EQ(joint->GetActor(0), Body(*ragdoll, 0)->GetActor()) << "every limb hangs from the hips";
            // On the winch one part hangs from a ball joint. All the other limbs, and that part
            // too on the ground, get the six-degree joint.
            const bool ball = winched && part == cRagdoll::BALL_JOINT_PART_ON_WINCH;
            EXPECT_EQ(joint->GetKind(), ball ? vPhysXJointKind::Spherical : vPhysXJointKind::SixDegree);
            const int bone = ragdoll->mParts[static_cast<size_t>(part)].mBoneIndex;
            // The joint sits at the limb's own bone, not at the middle of its box. For a leg that
            // is 1095, while its body is centred at 1072.5.
            EXPECT_NEAR(joint->GetGlobalAnchor().z, ragdoll->mBones[static_cast<size_t>(bone)].mWorldPosition.z, 1e-3f);
        }
        EXPECT_NEAR(Body(*ragdoll, 0)->GetActor()->GetLinearVelocity().x, 100.0f, 1e-3f);
        // The owner's own actor stays but no longer collides, so it can't push against the bodies
        // that now stand in for it.
        EXPECT_NE(soldier->GetActor()->GetActorFlags() & V_PHYSX_AF_DISABLE_COLLISION, 0u);
        // Brings the joint count back to where it was, so the second round starts from the same
        // state as the first.
        soldier->RemoveRagdollComponent();
        EXPECT_EQ(Scene().GetJointCount(), joints);
    }
}

TEST_F(RagdollTest, BoxesCoverTheirBonesButNoFingers)
{
    cPhysXEntity* soldier = MakeSoldier(VisVector_cl(0.0f, 0.0f, 1000.0f));
    ASSERT_TRUE(soldier->StartRagdoll(VisVector_cl(), VisVector_cl(), false));
    const cRagdoll& ragdoll = *RagdollOf(*soldier);
    // Worked for the right arm: the arm bone is at 25 and the hand at 60 with a box reaching 10
    // further, so the part spans 25 to 70. That is 45 long, half is 22.5, and the centre lies at
    // 47.5. For a leg, the box runs 45 down from 95, so the centre is 72.5 above the origin and a
    // quarter of its height is 11.25.
    struct Case { int part; float halfX; float halfY; float halfZ; float centreX; float centreZ; };
    // Half sizes: half the box along x, a quarter along y and z. The right arm reaches to
    // the end of the hand (45), not along the 200-unit finger.
    const Case cases[] = {
        {0, 15.0f, 5.0f, 20.0f, 0.0f, 1130.0f},    // hips and spine: z from -10 to 70
        {1, 22.5f, 2.5f, 2.5f, 47.5f, 1150.0f},
        {2, 15.0f, 2.5f, 2.5f, -40.0f, 1150.0f},
        {3, 6.0f, 3.0f, 11.25f, 10.0f, 1072.5f},
        {4, 6.0f, 3.0f, 11.25f, -10.0f, 1072.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.part);
        const cPhysXEntity* body = Body(ragdoll, c.part);
        ASSERT_NE(body, nullptr);
        // A body's scaling counts in units of ten of half size, so the arm's 22.5 is stored as
        // 2.25.
        EXPECT_NEAR(body->GetScaling().x * 10.0f, c.halfX, 1e-3f);
        EXPECT_NEAR(body->GetScaling().y * 10.0f, c.halfY, 1e-3f);
        EXPECT_NEAR(body->GetScaling().z * 10.0f, c.halfZ, 1e-3f);
        EXPECT_NEAR(body->GetActor()->GetPosition().x, c.centreX, 1e-2f);
        EXPECT_NEAR(body->GetActor()->GetPosition().z, c.centreZ, 1e-2f);
    }
    // Bone 4 is the finger and bone 3 the hand: the finger is left out of the arm's box, the hand
    // still counts.
    EXPECT_TRUE(ragdoll.mBones[4].mExcluded);
    EXPECT_FALSE(ragdoll.mBones[3].mExcluded);
}

TEST_F(RagdollTest, HipsSpinWhileRisingAndAllBodiesSwitchGroupOnceOnTheWayDown)
{
    cPhysXEntity* soldier = MakeSoldier(VisVector_cl(0.0f, 0.0f, 1000.0f));
    const VisVector_cl spin(0.0f, 0.0f, 3.0f);
    ASSERT_TRUE(soldier->StartRagdoll(VisVector_cl(0.0f, 0.0f, 1500.0f), spin, false));
    cRagdoll& ragdoll = *RagdollOf(*soldier);
    int switches = 0;
    int risingSteps = 0;
    int previousGroup = cRagdoll::RISING_GROUP;
    for (int step = 0; step < 40; ++step)
    {
        // Update and Simulate are called apart here instead of through Step, so that spin and
        // group are read right after the manager set them and before physics changes them.
        Manager().Update(cRagdoll::STEP_SECONDS);
        const vPhysXActor& hips = *Body(ragdoll, 0)->GetActor();
        if (!ragdoll.mFalling)
        {
            ++risingSteps;
            EXPECT_NEAR(hips.GetAngularVelocity().z, spin.z, 1e-3f) << "the launch spin is renewed while rising";
        }
        const int group = hips.GetCollisionGroup();
        if (group != previousGroup)
            ++switches;
        previousGroup = group;
        // The limbs are compared with the hips in every step, so no body may switch group earlier
        // or later than the rest.
        for (int part = 1; part < 5; ++part)
            EXPECT_EQ(Body(ragdoll, part)->GetActor()->GetCollisionGroup(), group);
        Scene().Simulate(cRagdoll::STEP_SECONDS);
        Scene().FetchResults();
    }
    EXPECT_TRUE(ragdoll.mFalling);
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(previousGroup, cRagdoll::FALLING_GROUP);
    // The hips share their launch with the limbs: a few steps of rising, well short of 1.5 s.
    EXPECT_GE(risingSteps, 2);
    EXPECT_LE(risingSteps, 20);
    // The owner rides with the hips, at its offset from them, each step.
    Manager().Update(cRagdoll::STEP_SECONDS);
    // Read after an Update with no Simulate behind it, so the hips and the owner are taken at the
    // same moment.
    const VisVector_cl hips = Body(ragdoll, 0)->GetActor()->GetPosition();
    EXPECT_LT(soldier->GetPosition().z, 1000.0f);
    const VisVector_cl offset = soldier->GetPosition() - hips;
    // The hips body starts at 1130 and its owner at 1000. The hips may have turned by now, which
    // changes the direction of the offset but not its length, so only the 130 is checked.
    EXPECT_NEAR(std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z), 130.0f, 0.1f);
}

TEST_F(RagdollTest, AtFiveSecondsReleasedOrFrozenByTheOwner)
{
    // The first three flags set up the owner and the last two are the outcome after five seconds:
    // whether the ragdoll is still there, and whether its bodies are frozen. Freezing needs an
    // owner that thinks or is kept, and the winch rules it out.
    struct Case { const char* name; bool thinking; bool keepOwner; bool winched; bool kept; bool frozen; };
    const Case cases[] = {
        {"a thinking owner freezes", true, false, false, true, true},
        {"a dead owner lets go", false, false, false, false, false},
        {"a kept owner only freezes", false, true, false, true, true},
        {"on the winch it never freezes", true, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPhysXEntity* soldier = MakeSoldier(VisVector_cl(0.0f, 0.0f, 5000.0f));
        soldier->SetWinched(c.winched);
        soldier->SetThinkFunctionStatus(c.thinking);
        ASSERT_TRUE(soldier->StartRagdoll(VisVector_cl(), VisVector_cl(), c.keepOwner));
        // Counted with the ragdoll running, so it includes the five bodies. Letting go gives
        // entities - 5, and the owner's end gives entities - 6.
        const int entities = Vision::Game().GetEntityCount();
        // A step is 0.05 s: 99 steps stay just short of the limit, and two more reach 5.05 s.
        Step(99);   // 4.95 s
        cRagdoll* ragdoll = RagdollOf(*soldier);
        ASSERT_NE(ragdoll, nullptr);
        EXPECT_EQ(Body(*ragdoll, 3)->GetActor()->GetBodyFlags() & V_PHYSX_BF_FROZEN, 0u);
        Step(2);    // past 5 s
        // The record has to be looked up again, as the steps before may have released it.
        ragdoll = RagdollOf(*soldier);
        EXPECT_EQ(ragdoll != nullptr, c.kept);
        EXPECT_EQ(Vision::Game().GetEntityCount(), c.kept ? entities : entities - 5);
        if (ragdoll)
        {
            const vPhysXActor& limb = *Body(*ragdoll, 3)->GetActor();
            // The whole mask is compared, so every bit of it must be set for a body to count as
            // frozen. The earlier check asks that none of them is set.
            EXPECT_EQ((limb.GetBodyFlags() & V_PHYSX_BF_FROZEN) == V_PHYSX_BF_FROZEN, c.frozen);
            EXPECT_EQ((limb.GetActorFlags() & V_PHYSX_AF_DISABLE_COLLISION) != 0, c.frozen);
            EXPECT_EQ(limb.IsSleeping(), c.frozen);
        }
        soldier->Free();
        // Two rounds are needed: the first removes the owner, whose end frees its bodies, and the
        // second removes those bodies.
        Vision::Game().FreeRemovedEntities();
        Vision::Game().FreeRemovedEntities();
        EXPECT_EQ(Vision::Game().GetEntityCount(), entities - 6) << "the owner's end takes its ragdoll along";
        EXPECT_EQ(Manager().GetCount(), 0u);
    }
}

TEST_F(RagdollTest, ThirteenthRagdollAndAnIncompleteSkeletonHideTheBodyInstead)
{
    std::vector<cPhysXEntity*> soldiers;
    // Twelve running ragdolls fill the manager, so the next start is refused for lack of room
    // although its skeleton is complete.
    for (int i = 0; i < 12; ++i)
    {
        soldiers.push_back(MakeSoldier(VisVector_cl(300.0f * float(i), 0.0f, 1000.0f)));
        ASSERT_TRUE(soldiers.back()->StartRagdoll(VisVector_cl(), VisVector_cl(), false));
    }
    struct Case { const char* name; const char* model; };
    const Case cases[] = {{"the thirteenth", SOLDIER}, {"no leg01_l", LEGLESS}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (std::string(c.model) == LEGLESS)
        {
            // With a place free again, the second case can only fail because of its missing leg.
            // The bodies given up here are cleared from the entity list before the counts below
            // are taken.
            soldiers.front()->RemoveRagdollComponent();   // room for one more
            Vision::Game().FreeRemovedEntities();
            ASSERT_EQ(Manager().GetCount(), 11u);
        }
        cPhysXEntity* extra = MakeSoldier(VisVector_cl(0.0f, 900.0f, 1000.0f), c.model);
        ASSERT_NE(extra->GetActor(), nullptr);
        // Taken before the refused start, to show that it leaves no half-built bodies or joints
        // behind. The entity itself stays in the list, but without an actor and with no view
        // showing it.
        const int entities = Vision::Game().GetEntityCount();
        const int joints = Scene().GetJointCount();
        EXPECT_FALSE(extra->StartRagdoll(VisVector_cl(), VisVector_cl(), false));
        EXPECT_FALSE(extra->HasRagdoll());
        EXPECT_EQ(extra->GetActor(), nullptr);
        EXPECT_EQ(extra->GetVisibleBitmask(), 0u);
        Vision::Game().FreeRemovedEntities();
        EXPECT_EQ(Vision::Game().GetEntityCount(), entities);
        EXPECT_EQ(Scene().GetJointCount(), joints);
    }
    EXPECT_EQ(Manager().GetCount(), 11u);
}

TEST_F(RagdollTest, SkeletonFollowsTheBodiesBlendedPerFrame)
{
    cPhysXEntity* soldier = MakeSoldier(VisVector_cl(0.0f, 0.0f, 1000.0f));
    ASSERT_TRUE(soldier->StartRagdoll(VisVector_cl(200.0f, 0.0f, 0.0f), VisVector_cl(1.0f, 0.0f, 0.0f), false));
    cRagdoll& ragdoll = *RagdollOf(*soldier);
    Step(6);
    VisAnimFinalSkeletalResult_cl* result = soldier->GetAnimConfig()->GetFinalResult();
    ASSERT_NE(result, nullptr);
    // A blend of 0.5 puts each bone halfway between its last two steps: a bone at 1000 and then
    // 990 would be drawn at 995. The skeleton result is in object space, and so are the two
    // positions it is compared with.
    Manager().ApplyAllToSkeletons(0.5f);
    for (size_t bone = 0; bone < ragdoll.mBones.size(); ++bone)
    {
        SCOPED_TRACE(bone);
        const cRagdollBone& entry = ragdoll.mBones[bone];
        VisMatrix4x4_cl pose;
        ASSERT_TRUE(result->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(int(bone), pose));
        const VisVector_cl t = pose.GetTranslation();
        EXPECT_NEAR(t.z, 0.5f * (entry.mPreviousPosition.z + entry.mCurrentPosition.z), 1e-2f);
        EXPECT_NEAR(t.x, 0.5f * (entry.mPreviousPosition.x + entry.mCurrentPosition.x), 1e-2f);
    }
    // Bones keep their place on their body: the right hand stays 35 out along the arm.
    const cRagdollBone& arm = ragdoll.mBones[2];
    const cRagdollBone& hand = ragdoll.mBones[3];
    const VisVector_cl reach = hand.mWorldPosition - arm.mWorldPosition;
    // Arm and hand ride on the same body, so their distance stays 60 - 25 = 35 however the arm
    // turns.
    EXPECT_NEAR(std::sqrt(reach.x * reach.x + reach.y * reach.y + reach.z * reach.z), 35.0f, 0.05f);

    // Back to the start pose: every body where it began, awake in the rising group again.
    const VisVector_cl start = ragdoll.mOwnerStartPosition;
    // Together with the six steps above this is 1.8 s, well before the five-second limit, so the
    // reference to the record still holds.
    Step(30);
    soldier->ResetRagdollPose();
    EXPECT_TRUE(ragdoll.mFirstStep);
    EXPECT_FLOAT_EQ(ragdoll.mLifetime, 0.0f);
    EXPECT_NEAR(soldier->GetPosition().z, start.z, 1e-3f);
    EXPECT_NEAR(Body(ragdoll, 0)->GetActor()->GetPosition().z, 1130.0f, 1e-2f);
    EXPECT_NEAR(Body(ragdoll, 1)->GetActor()->GetPosition().x, 47.5f, 1e-2f);
    EXPECT_EQ(Body(ragdoll, 4)->GetActor()->GetCollisionGroup(), cRagdoll::RISING_GROUP);
    // Both positions must be equal after the reset. Otherwise the next blended frame would draw
    // the bones partway between the fallen pose and the start.
    for (const cRagdollBone& bone : ragdoll.mBones)
        EXPECT_TRUE(bone.mPreviousPosition == bone.mCurrentPosition);
    EXPECT_NEAR(ragdoll.mBones[2].mCurrentPosition.x, 25.0f, 1e-2f);
}

TEST_F(RagdollTest, TestStateDropsTheEntitiesThenResetsThem)
{
    cPhysXEntity* named = MakeSoldier(VisVector_cl(0.0f, 0.0f, 1000.0f));
    cPhysXEntity* other = MakeSoldier(VisVector_cl(500.0f, 0.0f, 1000.0f));
    // The state finds its entities by this key. The second soldier has another one and must be
    // left standing.
    named->SetEntityKey("Entity");
    other->SetEntityKey("Bystander");
    cRagdollTestState state;
    state.DropRagdolls();
    EXPECT_TRUE(state.AreRagdollsStarted());
    EXPECT_TRUE(named->HasRagdoll());
    EXPECT_FALSE(other->HasRagdoll());
    Step(20);
    // The hips started at 1130, so being below 1000 after one second shows a real fall before the
    // reset.
    const float fallen = Body(*RagdollOf(*named), 0)->GetActor()->GetPosition().z;
    EXPECT_LT(fallen, 1000.0f);
    // The same call now resets instead of starting: the hips are back at 1130 and there is still
    // only one ragdoll.
    state.DropRagdolls();
    EXPECT_NEAR(Body(*RagdollOf(*named), 0)->GetActor()->GetPosition().z, 1130.0f, 1e-2f);
    EXPECT_EQ(Manager().GetCount(), 1u);
}

TEST_F(RagdollTest, StopFreezesAndRemovesAndAResetReleasesAll)
{
    cPhysXEntity* first = MakeSoldier(VisVector_cl(0.0f, 0.0f, 1000.0f));
    cPhysXEntity* second = MakeSoldier(VisVector_cl(500.0f, 0.0f, 1000.0f));
    // Counted before either ragdoll starts, so each running one adds five. After the first is
    // stopped, +5 is the second's bodies alone.
    const int entities = Vision::Game().GetEntityCount();
    ASSERT_TRUE(first->StartRagdoll(VisVector_cl(), VisVector_cl(), false));
    ASSERT_TRUE(second->StartRagdoll(VisVector_cl(), VisVector_cl(), true));
    Step(3);
    first->StopRagdoll();
    // Stopping an entity whose ragdoll has already gone must do no harm.
    first->StopRagdoll();
    EXPECT_FALSE(first->HasRagdoll());
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(Vision::Game().GetEntityCount(), entities + 5);
    // The second ragdoll was started to keep its owner, yet a reset releases it all the same, with
    // its bodies and joints.
    Manager().Reset();
    Vision::Game().FreeRemovedEntities();
    EXPECT_FALSE(second->HasRagdoll());
    EXPECT_EQ(Vision::Game().GetEntityCount(), entities);
    EXPECT_EQ(Scene().GetJointCount(), 0);
    // Stepping on with no ragdolls left shows that neither the manager nor the scene still uses
    // the freed bodies.
    EXPECT_NO_FATAL_FAILURE(Step(2));
}
