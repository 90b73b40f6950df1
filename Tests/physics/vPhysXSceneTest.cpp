/*
 * Drives a physics scene through its public calls and checks what bodies, contacts, rays and
 * notices do. Time moves in pairs, Simulate and then FetchResults, which RunSteps repeats; sleep,
 * wake and contact news reach their receivers in the fetch. The tests build small worlds, often a
 * flat ground and a box or two, and compare heights with where a body should have fallen to or
 * come to rest. Lengths are written in metres and turned into engine units by M and InMetres, 100
 * units to the metre. At 0.05 s a step, 20 steps are one second.
 */
#include "Physics/vPhysXScene.h"

#include "Physics/VisPhysicsRaycastAllResults_cl.h"
#include "physics/cPhysicsTestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

TEST(vPhysXScene, DroppedBoxRestsOnHeightFieldAndSleepNoticeComesAtFetch)
{
    vPhysXScene scene;
    ASSERT_NE(scene.CreateActor(FlatGroundDesc()), nullptr);
    cRecordingSleepNotify notify;
    vPhysXActorDesc desc = BoxDesc(InMetres(0.3f, -0.2f, 3.0f));
    desc.mSleepNotify = &notify;
    vPhysXActor* box = scene.CreateActor(desc);
    ASSERT_NE(box, nullptr);

    int steps = 0;
    for (; steps < 400 && notify.mSleeps == 0; ++steps)
    {
        scene.Simulate(0.05f);
        ASSERT_EQ(notify.mSleeps, 0) << "a notice came out of the step itself";
        scene.FetchResults();
    }
    ASSERT_EQ(notify.mSleeps, 1);
    // The notice has to arrive on the thread that called FetchResults, whichever thread worked out
    // the step.
    EXPECT_EQ(notify.mThread, std::this_thread::get_id());
    EXPECT_TRUE(box->IsSleeping());
    EXPECT_NEAR(box->GetPosition().z, M * (0.5f), M * 0.05f);   // half the box above the ground
    EXPECT_NEAR(box->GetPosition().x, M * (0.3f), M * 0.05f);
    EXPECT_EQ(notify.mWakes, 0);

    // Asleep, it stays put and is told nothing more until something wakes it.
    RunSteps(scene, 20);
    EXPECT_EQ(notify.mSleeps, 1);
    // The speed wakes the box, yet like the sleep notice the wake notice is held back until the
    // fetch; between the two calls the count stays 0.
    box->SetLinearVelocity(InMetres(0.0f, 0.0f, 3.0f));
    scene.Simulate(0.05f);
    EXPECT_EQ(notify.mWakes, 0);
    scene.FetchResults();
    EXPECT_EQ(notify.mWakes, 1);
}

TEST(vPhysXScene, ContactReportReachesTheOwnerAsEngineMessage)
{
    vPhysXScene scene;
    vPhysXActor* ground = scene.CreateActor(FlatGroundDesc());
    cContactRecordingEntity owner;
    vPhysXActorDesc desc = BoxDesc(InMetres(0.0f, 0.0f, 1.0f));
    desc.mOwner = &owner;
    vPhysXActor* box = scene.CreateActor(desc);
    ASSERT_NE(box, nullptr);

    // The underside starts 0.5 m up, a fall of sqrt(2 x 0.5 / 9.81) = 0.32 s or about 7 steps, so
    // 40 are ample.
    for (int i = 0; i < 40 && owner.mContacts.empty(); ++i)
        RunSteps(scene, 1);
    ASSERT_FALSE(owner.mContacts.empty());
    EXPECT_EQ(owner.mOtherMessages, 0);
    const vPhysXContactReport& report = owner.mContacts.front();
    // Which body comes first in a report is not fixed. The test finds the box's side and expects
    // the ground on the other; likewise the normal may point up or down, so only its size along z
    // is checked.
    const bool boxFirst = report.mPartners[0].mActor == box;
    EXPECT_EQ(report.mPartners[boxFirst ? 0 : 1].mActor, box);
    EXPECT_EQ(report.mPartners[boxFirst ? 1 : 0].mActor, ground);
    EXPECT_EQ(report.mPartners[1].mFurtherKinds[0], nullptr);
    EXPECT_NEAR(report.mPoint.z, M * (0.0f), M * 0.05f);
    EXPECT_NEAR(std::fabs(report.mNormal.z), 1.0f, 0.01f);
}

TEST(vPhysXScene, AContactBeginsOnceAndAgainOnlyAfterItHasEnded)
{
    vPhysXScene scene;
    ASSERT_NE(scene.CreateActor(FlatGroundDesc()), nullptr);
    cContactRecordingEntity owner;
    vPhysXActorDesc desc = BoxDesc(InMetres(0.0f, 0.0f, 1.0f));
    desc.mOwner = &owner;
    vPhysXActor* box = scene.CreateActor(desc);
    ASSERT_NE(box, nullptr);
    // Counts the reports flagged as a beginning since mContacts was last cleared, which is why the
    // later stages clear the list before they step.
    const auto beginnings = [&owner] {
        return std::count_if(owner.mContacts.begin(), owner.mContacts.end(),
                             [](const vPhysXContactReport& report) { return report.mTouchBegins; });
    };

    // It lands and rests until it sleeps: reported every step, begun once.
    RunSteps(scene, 60);
    ASSERT_TRUE(box->IsSleeping());
    ASSERT_GT(owner.mContacts.size(), 3u);
    EXPECT_TRUE(owner.mContacts.front().mTouchBegins);
    EXPECT_EQ(beginnings(), 1);

    // Woken where it lies, it is still the same touch.
    owner.mContacts.clear();
    box->WakeUp();
    RunSteps(scene, 3);
    EXPECT_FALSE(owner.mContacts.empty());
    EXPECT_EQ(beginnings(), 0);

    // Thrown up, it leaves the ground and lands again: a second contact.
    owner.mContacts.clear();
    box->SetLinearVelocity(InMetres(0.0f, 0.0f, 4.0f));
    // Thrown up at 4 m/s, the box flies for 2 x 4 / 9.81 = 0.82 s, about 17 steps, and is down
    // again well within the 40.
    RunSteps(scene, 40);
    EXPECT_EQ(beginnings(), 1);

    // A box made after the first is released begins its own touch, wherever it is stored.
    scene.ReleaseActor(box);
    // At z = 0.5 m the box touches the ground from the start, so its first step must report. It
    // may have been given the memory of the released one; a touch remembered by address alone
    // would then pass for the old one going on.
    vPhysXActorDesc second = BoxDesc(InMetres(0.0f, 0.0f, 0.5f));
    second.mOwner = &owner;
    ASSERT_NE(scene.CreateActor(second), nullptr);
    owner.mContacts.clear();
    RunSteps(scene, 1);
    ASSERT_FALSE(owner.mContacts.empty());
    EXPECT_TRUE(owner.mContacts.front().mTouchBegins);
}

TEST(vPhysXScene, SwitchedOffGroupPairsPassThroughWhileOthersCollide)
{
    for (bool wholeTable : {false, true})
    {
        SCOPED_TRACE(wholeTable ? "pair table" : "single pair");
        vPhysXScene scene;
        ASSERT_NE(scene.CreateActor(FlatGroundDesc(10)), nullptr);
        vPhysXActor* passing = scene.CreateActor(BoxDesc(InMetres(-2.0f, 0.0f, 2.0f), 3));
        vPhysXActor* landing = scene.CreateActor(BoxDesc(InMetres(2.0f, 0.0f, 2.0f), 4));
        if (wholeTable)
        {
            // In the table a set bit means the pair is off, and rows left at 0 collide.
            // SetGroupCollision takes the opposite, false for off.
            uint32_t rows[V_PHYSX_GROUP_COUNT] = {};
            rows[10] = 1u << 3;   // named in one row only: the pair is still off both ways
            scene.SetGroupPairTable(rows);
        }
        else
            scene.SetGroupCollision(3, 10, false);
        EXPECT_FALSE(scene.GetGroupCollision(3, 10));
        EXPECT_FALSE(scene.GetGroupCollision(10, 3));
        EXPECT_TRUE(scene.GetGroupCollision(4, 10));

        RunSteps(scene, 40);
        // In 2 seconds a free fall covers about 19.6 m, so a box that passes through is far below
        // -1 m while its neighbour rests at 0.5 m.
        EXPECT_LT(passing->GetPosition().z, M * -1.0f);
        EXPECT_NEAR(landing->GetPosition().z, M * (0.5f), M * 0.05f);
    }
}

TEST(vPhysXScene, PairSwitchedOffWhileTouchingLetsGo)
{
    vPhysXScene scene;
    ASSERT_NE(scene.CreateActor(FlatGroundDesc(10)), nullptr);
    vPhysXActor* box = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 1.0f), 3));
    RunSteps(scene, 20);
    ASSERT_NEAR(box->GetPosition().z, M * (0.5f), M * 0.05f);

    scene.SetGroupCollision(10, 3, false);
    // A sleeping body is not moved even when its support goes, so the box is woken to feel the
    // change. The pair was named ground first, 10 before 3, which makes no difference.
    box->WakeUp();
    RunSteps(scene, 20);
    EXPECT_LT(box->GetPosition().z, M * -1.0f);
}

TEST(vPhysXScene, GroupOutsideTheTableIsIgnored)
{
    vPhysXScene scene;
    // Groups run from 0 to 31, the bits of a 32-bit row. -1 and 32 lie just outside and must not
    // alter a valid pair; asked about 32, the getter answers false.
    scene.SetGroupCollision(-1, 3, false);
    scene.SetGroupCollision(3, 32, false);
    for (int group = 0; group < V_PHYSX_GROUP_COUNT; ++group)
        EXPECT_TRUE(scene.GetGroupCollision(3, group));
    EXPECT_FALSE(scene.GetGroupCollision(3, 32));
}

// Sets up a column of targets under one ray: a dynamic box at 7 m, a static one at 5, a parked one
// at 3 and the ground at 0. The ground is created first but lies farthest, so an answer in
// creation order would not pass for nearest first. The boxes are in different groups, which lets a
// mask take out one of them.
class vPhysXSceneRaycast : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mGround = mScene.CreateActor(FlatGroundDesc());
        vPhysXActorDesc floating = BoxDesc(InMetres(0.0f, 0.0f, 7.0f), 2, V_PHYSX_BF_DISABLE_GRAVITY);
        floating.mOwner = &mDynamicOwner;
        mFloating = mScene.CreateActor(floating);
        vPhysXActorDesc wall = BoxDesc(InMetres(0.0f, 0.0f, 5.0f), 5);
        wall.mType = vPhysXActorType::Static;
        wall.mOwner = &mStaticOwner;
        mWall = mScene.CreateActor(wall);
        // Static like the wall, but its group makes the ray report it as inactive: the group
        // counts before the type.
        vPhysXActorDesc parked = BoxDesc(InMetres(0.0f, 0.0f, 3.0f), VIS_PHYSX_INACTIVE_GROUP);
        parked.mType = vPhysXActorType::Static;
        mParked = mScene.CreateActor(parked);
        ASSERT_TRUE(mGround && mFloating && mWall && mParked);
    }

    // Sets only the ends of the ray, so a mask or a capacity chosen by the caller stays. At 0.1 m
    // off the axis it still goes through all the boxes, which reach 0.5 m to each side.
    void Cast(VisPhysicsRaycastBase_cl& query)
    {
        query.vRayStart = InMetres(0.1f, 0.1f, 10.0f);
        query.vRayEnd = InMetres(0.1f, 0.1f, -10.0f);
        mScene.Raycast(query);
    }

    vPhysXScene mScene;
    cContactRecordingEntity mDynamicOwner;
    cContactRecordingEntity mStaticOwner;
    vPhysXActor* mGround = nullptr;
    vPhysXActor* mFloating = nullptr;
    vPhysXActor* mWall = nullptr;
    vPhysXActor* mParked = nullptr;
};

TEST_F(vPhysXSceneRaycast, ReportsEveryHitNearestFirstWithItsKind)
{
    struct Expected { float z; int kind; vPhysXActor* actor; VisBaseEntity_cl* object; };
    // Each box's top face is half a metre above its centre; the ray runs 20 m down from z = 10.
    const Expected expected[] = {
        {7.5f, VIS_PHYSX_HIT_DYNAMIC, mFloating, &mDynamicOwner},
        {5.5f, VIS_PHYSX_HIT_STATIC_OBJECT, mWall, &mStaticOwner},
        {3.5f, VIS_PHYSX_HIT_INACTIVE, mParked, nullptr},
        {0.0f, VIS_PHYSX_HIT_STATIC_GEOMETRY, mGround, nullptr},
    };
    VisPhysicsRaycastAllResults_cl results;
    Cast(results);
    ASSERT_EQ(results.GetNumHits(), 4);
    EXPECT_FALSE(results.WasTruncated());
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const VisPhysicsHit_cl* hit = results.GetHit(i);
        ASSERT_NE(hit, nullptr);
        EXPECT_NEAR(hit->vImpactPoint.z, M * (expected[i].z), M * 1e-3f);
        // The fraction runs from 0 at the start to 1 at the end: the wall's top at 5.5 m gives (10
        // - 5.5) / 20 = 0.225.
        EXPECT_NEAR(hit->fHitFraction, (10.0f - expected[i].z) / 20.0f, 1e-4f);
        EXPECT_NEAR(hit->vImpactNormal.z, 1.0f, 1e-3f);
        EXPECT_EQ(hit->eHitType, expected[i].kind);
        EXPECT_EQ(hit->pActor, expected[i].actor);
        EXPECT_EQ(hit->pHitObject, expected[i].object);
    }
    EXPECT_EQ(results.GetHit(4), nullptr);
    EXPECT_EQ(results.GetHit(-1), nullptr);
}

TEST_F(vPhysXSceneRaycast, KeepsTheNearestHitsWhenFullAndSkipsMaskedGroups)
{
    // Room for two of four hits: the two nearest have to stay, whatever order they are found in,
    // and WasTruncated tells that there were more.
    VisPhysicsRaycastAllResults_cl firstTwo(2);
    Cast(firstTwo);
    ASSERT_EQ(firstTwo.GetNumHits(), 2);
    EXPECT_TRUE(firstTwo.WasTruncated());
    EXPECT_EQ(firstTwo.GetHit(0)->pActor, mFloating);
    EXPECT_EQ(firstTwo.GetHit(1)->pActor, mWall);

    VisPhysicsRaycastAllResults_cl masked;
    masked.iCollisionBitmask = ~(1u << 2);
    Cast(masked);
    ASSERT_EQ(masked.GetNumHits(), 3);
    EXPECT_EQ(masked.GetHit(0)->pActor, mWall);

    // Reset also puts the mask back to all groups, so a query used again needs its mask set anew.
    masked.Reset();
    EXPECT_EQ(masked.GetNumHits(), 0);
    EXPECT_EQ(masked.iCollisionBitmask, 0xFFFFFFFFu);
}

TEST_F(vPhysXSceneRaycast, RayWithoutLengthOrWithNaNFindsNothing)
{
    const VisVector_cl nan(std::nanf(""), 0.0f, 0.0f);
    // The ray without length starts in the middle of the wall at 5 m and still must not hit it. In
    // the others a single NaN, in x alone, is enough to void the ray.
    const VisVector_cl cases[][2] = {
        {InMetres(0.0f, 0.0f, 5.0f), InMetres(0.0f, 0.0f, 5.0f)},
        {nan, InMetres(0.0f, 0.0f, -10.0f)},
        {InMetres(0.0f, 0.0f, 10.0f), nan},
    };
    for (const auto& ray : cases)
    {
        VisPhysicsRaycastAllResults_cl results;
        results.vRayStart = ray[0];
        results.vRayEnd = ray[1];
        mScene.Raycast(results);
        EXPECT_EQ(results.GetNumHits(), 0);
    }
}

TEST(vPhysXScene, RefusesActorsItCannotBuild)
{
    // Wraps one shape in an otherwise default description, which is good enough to build from, so
    // the shape itself is the reason for a refusal.
    auto withShape = [](vPhysXShapeDesc shape, vPhysXActorType type = vPhysXActorType::Dynamic) {
        vPhysXActorDesc desc;
        desc.mType = type;
        desc.mShapes.push_back(shape);
        return desc;
    };
    vPhysXShapeDesc flatBox;
    flatBox.mHalfExtents = InMetres(1.0f, 0.0f, 1.0f);
    vPhysXShapeDesc nanSphere;
    nanSphere.mKind = vPhysXShapeDesc::eKind::Sphere;
    nanSphere.mRadius = std::nanf("");
    vPhysXShapeDesc flatHull;
    flatHull.mKind = vPhysXShapeDesc::eKind::Convex;
    flatHull.mPoints = {InMetres(0, 0, 0), InMetres(1, 0, 0), InMetres(0, 1, 0)};
    vPhysXShapeDesc shortField = FlatGroundDesc().mShapes[0];
    shortField.mHeights.pop_back();
    vPhysXShapeDesc nanField = FlatGroundDesc().mShapes[0];
    nanField.mHeights[40] = std::nanf("");

    vPhysXActorDesc noShape;
    vPhysXActorDesc nanPosition = BoxDesc(InMetres(0.0f, std::nanf(""), 0.0f));
    vPhysXActorDesc groupPastEnd = BoxDesc(InMetres(0, 0, 0), 32);
    vPhysXActorDesc noMass = BoxDesc(InMetres(0, 0, 0));
    noMass.mMass = 0.0f;
    vPhysXActorDesc movingField = FlatGroundDesc();
    movingField.mType = vPhysXActorType::Dynamic;

    struct Case { const char* name; vPhysXActorDesc desc; };
    const Case cases[] = {
        {"no shape", noShape},
        {"box without depth", withShape(flatBox)},
        {"NaN sphere", withShape(nanSphere)},
        {"hull of three points", withShape(flatHull)},
        {"heights missing", withShape(shortField, vPhysXActorType::Static)},
        {"NaN height", withShape(nanField, vPhysXActorType::Static)},
        {"moving height field", movingField},
        {"NaN position", nanPosition},
        {"group 32", groupPastEnd},
        {"dynamic without mass", noMass},
    };
    vPhysXScene scene;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scene.CreateActor(c.desc), nullptr);
    }
    EXPECT_EQ(scene.GetActorCount(), 0);
}

TEST(vPhysXScene, BuildsEveryShapeKindAndEachOneLands)
{
    vPhysXShapeDesc sphere;
    sphere.mKind = vPhysXShapeDesc::eKind::Sphere;
    sphere.mRadius = M * 0.5f;
    vPhysXShapeDesc capsule;
    capsule.mKind = vPhysXShapeDesc::eKind::Capsule;
    capsule.mRadius = M * 0.25f;
    capsule.mHeight = M * 1.0f;   // standing: lowest point 0.75 below the centre
    vPhysXShapeDesc hull;
    hull.mKind = vPhysXShapeDesc::eKind::Convex;
    hull.mPoints = {InMetres(-1, -1, -0.25f), InMetres(1, -1, -0.25f), InMetres(0, 1, -0.25f),
                    InMetres(-1, -1, 0.25f), InMetres(1, -1, 0.25f), InMetres(0, 1, 0.25f)};
    struct Case { const char* name; vPhysXShapeDesc shape; float restZ; };
    const Case cases[] = {{"sphere", sphere, 0.5f}, {"capsule", capsule, 0.75f}, {"hull", hull, 0.25f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vPhysXScene scene;
        ASSERT_NE(scene.CreateActor(FlatGroundDesc()), nullptr);
        vPhysXActorDesc desc;
        desc.mPosition = InMetres(0.0f, 0.0f, 2.0f);
        desc.mShapes.push_back(c.shape);
        // Locked rotation keeps the capsule standing and the ball from rolling away.
        desc.mBodyFlags = V_PHYSX_BF_FROZEN_ROT_X | V_PHYSX_BF_FROZEN_ROT_Y | V_PHYSX_BF_FROZEN_ROT_Z;
        vPhysXActor* actor = scene.CreateActor(desc);
        ASSERT_NE(actor, nullptr);
        RunSteps(scene, 60);
        EXPECT_NEAR(actor->GetPosition().z, M * (c.restZ), M * 0.05f);
    }
}

TEST(vPhysXScene, SlopedHeightFieldCornerSitsAtTheGivenOffset)
{
    // Heights rise 1 m per column: at x = 2.5 (column 2.5 from the corner at x = 0) the ground is 2.5 high.
    vPhysXActorDesc desc = FlatGroundDesc();
    vPhysXShapeDesc& field = desc.mShapes[0];
    field.mLocalPosition = InMetres(0.0f, 0.0f, 0.0f);
    // Heights are stored row by row, index row * 9 + column, with columns along x. Row 2, column 3
    // is entry 21 and 3 m high.
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 9; ++column)
            field.mHeights[size_t(row * 9 + column)] = M * float(column);
    vPhysXScene scene;
    ASSERT_NE(scene.CreateActor(desc), nullptr);
    VisPhysicsRaycastAllResults_cl results;
    // With x = 2.5 and y = 4.2, a field laid down with rows and columns exchanged would answer 4.2
    // instead of 2.5.
    results.vRayStart = InMetres(2.5f, 4.2f, 20.0f);
    results.vRayEnd = InMetres(2.5f, 4.2f, -20.0f);
    scene.Raycast(results);
    ASSERT_EQ(results.GetNumHits(), 1);
    EXPECT_NEAR(results.GetHit(0)->vImpactPoint.z, M * (2.5f), M * 1e-3f);
}

TEST(vPhysXScene, ActorReleasedInsideItsWakeNoticeGetsNoContactReport)
{
    class cReleaseOnWake : public vPhysXSleepNotify
    {
    public:
        void OnSleep() override {}
        void OnWake() override { mScene->ReleaseActor(mActor); }
        vPhysXScene* mScene = nullptr;
        vPhysXActor* mActor = nullptr;
    };
    vPhysXScene scene;
    ASSERT_NE(scene.CreateActor(FlatGroundDesc()), nullptr);
    cReleaseOnWake notify;
    cContactRecordingEntity owner;
    vPhysXActorDesc desc = BoxDesc(InMetres(0.0f, 0.0f, 0.5f));
    desc.mSleepNotify = &notify;
    desc.mOwner = &owner;
    notify.mScene = &scene;
    notify.mActor = scene.CreateActor(desc);
    ASSERT_NE(notify.mActor, nullptr);
    RunSteps(scene, 1);
    ASSERT_FALSE(owner.mContacts.empty());   // resting on the ground, it is told so
    // Put to sleep and stepped, so that the speed set below counts as a waking; the list is then
    // emptied of earlier reports.
    notify.mActor->PutToSleep();
    RunSteps(scene, 1);
    owner.mContacts.clear();

    // Sliding along the ground, the box both wakes and touches in this one step. FetchResults
    // hands out the wake notice first, and the release inside it must also drop the contact report
    // waiting for the same actor.
    notify.mActor->SetLinearVelocity(InMetres(1.0f, 0.0f, 0.0f));
    scene.Simulate(0.05f);
    scene.FetchResults();
    EXPECT_EQ(scene.GetActorCount(), 1);
    EXPECT_TRUE(owner.mContacts.empty());
    RunSteps(scene, 2);
}

TEST(vPhysXScene, ZeroOrNaNStepLeavesTheWorldAlone)
{
    vPhysXScene scene;
    vPhysXActor* box = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 5.0f)));
    for (float seconds : {0.0f, -0.05f, std::nanf("")})
        scene.Simulate(seconds);
    // None of the three calls started a step, so this fetch has nothing to collect and must still
    // return.
    scene.FetchResults();
    EXPECT_FLOAT_EQ(box->GetPosition().z, M * 5.0f);
    EXPECT_FLOAT_EQ(box->GetLinearVelocity().z, M * 0.0f);
}

TEST(vPhysXScene, GravityIsTheGamesCentimetresPerSecondSquared)
{
    vPhysXScene scene;
    const VisVector_cl gravity = scene.GetGravity();
    EXPECT_NEAR(gravity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(gravity.z, -981.0f, 1e-2f);
    scene.SetGravity(VisVector_cl(0.0f, 0.0f, -500.0f));
    EXPECT_NEAR(scene.GetGravity().z, -500.0f, 1e-2f);
    // One NaN component refuses the whole vector and leaves the -500 set before.
    scene.SetGravity(VisVector_cl(0.0f, std::nanf(""), 0.0f));
    EXPECT_NEAR(scene.GetGravity().z, -500.0f, 1e-2f);
}

TEST(vPhysXScene, CrateDroppedFromTenMetresLandsOnTimeRestsAndSleeps)
{
    // A 1 m crate of 50 kg, its underside 1000 units up: free fall takes sqrt(2 x 10 / 9.81) = 1.43 s.
    vPhysXScene scene;
    ASSERT_NE(scene.CreateActor(FlatGroundDesc()), nullptr);
    cRecordingSleepNotify notify;
    vPhysXActorDesc desc = BoxDesc(VisVector_cl(0.0f, 0.0f, 1050.0f));
    desc.mMass = 50.0f;
    desc.mSleepNotify = &notify;
    vPhysXActor* crate = scene.CreateActor(desc);
    ASSERT_NE(crate, nullptr);

    const float stepSeconds = 0.05f;
    int landingStep = -1;
    for (int step = 1; step <= 60 && landingStep < 0; ++step)
    {
        RunSteps(scene, 1);
        if (crate->GetPosition().z - 50.0f < 2.0f)
            landingStep = step;
    }
    ASSERT_GT(landingStep, 0) << "the crate never reached the ground";
    // At 14 m/s the crate covers 70 units in a step, so the landing is known only to within one.
    // The tolerance lets step 28 (1.40 s) and step 29 (1.45 s) pass.
    EXPECT_NEAR(float(landingStep) * stepSeconds, 1.43f, stepSeconds);

    int steps = 0;
    for (; steps < 200 && notify.mSleeps == 0; ++steps)
        RunSteps(scene, 1);
    EXPECT_EQ(notify.mSleeps, 1) << "still awake after " << steps << " steps on the ground";
    EXPECT_TRUE(crate->IsSleeping());
    EXPECT_NEAR(crate->GetPosition().z, 50.0f, 2.0f) << "resting flat on the ground";
    // The height field's cell edges nudge a 14 m/s landing a little; it stays where it fell.
    EXPECT_LT(std::fabs(crate->GetPosition().x), 50.0f);
    EXPECT_LT(std::fabs(crate->GetPosition().y), 50.0f);
}

TEST(vPhysXScene, CollisionBitmaskLetsAnActorIgnoreGroups)
{
    vPhysXScene scene;
    ASSERT_NE(scene.CreateActor(FlatGroundDesc(10)), nullptr);
    vPhysXActor* ghost = scene.CreateActor(BoxDesc(InMetres(-2.0f, 0.0f, 2.0f), 3));
    vPhysXActor* solid = scene.CreateActor(BoxDesc(InMetres(2.0f, 0.0f, 2.0f), 3));
    ASSERT_TRUE(ghost && solid);
    EXPECT_EQ(solid->GetCollisionBitmask(), 0xFFFFFFFFu);
    // One side's mask is enough: the ground keeps its own, and the other box of the same group
    // still lands.
    ghost->SetCollisionBitmask(~(1u << 10));
    RunSteps(scene, 40);
    EXPECT_LT(ghost->GetPosition().z, M * -1.0f) << "its mask leaves out the ground's group";
    EXPECT_NEAR(solid->GetPosition().z, M * 0.5f, M * 0.05f);
}

namespace
{
// A 3 x 3 x 3 heap of 1 m boxes laid at rest on the ground, run until every box sleeps (at
// most ten seconds); `steps` tells how long that took.
std::vector<vPhysXActor*> BuildSleepingHeap(vPhysXScene& scene, cRecordingSleepNotify& topNotify, int& steps)
{
    std::vector<vPhysXActor*> boxes;
    for (int i = 0; i < 27; ++i)
    {
        // i % 3 gives x, i / 3 % 3 gives y and i / 9 the layer. For i = 22 that is 1, 1 and 2, so
        // the box is at (0, 0, 2.5) m. Neighbours are laid face to face, with no gap to fall
        // through.
        vPhysXActorDesc desc = BoxDesc(InMetres(float(i % 3) - 1.0f, float(i / 3 % 3) - 1.0f, 0.5f + float(i / 9)));
        if (i == 22)   // the middle box of the top layer
            desc.mSleepNotify = &topNotify;
        boxes.push_back(scene.CreateActor(desc));
    }
    // The break keeps steps at the number run. If the boxes do not all sleep, steps ends at 201
    // and the heap is returned all the same, so the caller checks for sleep itself.
    for (steps = 1; steps <= 200; ++steps)
    {
        RunSteps(scene, 1);
        if (std::all_of(boxes.begin(), boxes.end(), [](const vPhysXActor* box) { return box->IsSleeping(); }))
            break;
    }
    return boxes;
}
}

TEST(vPhysXScene, HeapAtRestSleepsAndAWokenBoxMovesInTheNextStep)
{
    // A hit pushes at a point, a blast pushes the whole body, a script sets its speed or places it.
    struct Case
    {
        const char* name;
        void (*wake)(vPhysXActor&);
    };
    // The first three give the box a push or a speed; the last only moves it 1 m up, and that too
    // must wake it. Lambdas without captures fit the plain function pointer.
    const Case cases[] = {
        {"hit", [](vPhysXActor& box)
         { box.AddForceAtPosition(InMetres(0.0f, 50.0f, 300.0f), box.GetPosition() + InMetres(0.3f, 0.0f, 0.0f)); }},
        {"blast", [](vPhysXActor& box) { box.AddForce(InMetres(0.0f, 50.0f, 300.0f)); }},
        {"script speed", [](vPhysXActor& box) { box.SetLinearVelocity(InMetres(0.0f, 0.5f, 4.0f)); }},
        {"script place", [](vPhysXActor& box) { box.SetPosition(box.GetPosition() + InMetres(0.0f, 0.0f, 1.0f)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vPhysXScene scene;
        ASSERT_NE(scene.CreateActor(FlatGroundDesc()), nullptr);
        cRecordingSleepNotify notify;
        int steps = 0;
        const std::vector<vPhysXActor*> boxes = BuildSleepingHeap(scene, notify, steps);
        for (const vPhysXActor* box : boxes)
            ASSERT_TRUE(box->IsSleeping());
        // Half a second of quiet, not seconds: in a big heap a longer spell never comes.
        EXPECT_LE(steps, 12);
        ASSERT_EQ(notify.mSleeps, 1);
        vPhysXActor& top = *boxes[22];
        const VisVector_cl before = top.GetPosition();
        EXPECT_NEAR(before.z, M * 2.5f, M * 0.05f);
        RunSteps(scene, 10);
        // Compared exactly: a sleeping body is not integrated, so not even the last bit may change
        // in 10 steps.
        EXPECT_EQ(top.GetPosition().z, before.z) << "asleep, it must not creep";

        c.wake(top);
        // One step has to show both the notice and the motion. Set to 4 m/s, the box rises about
        // 0.18 m in 0.05 s, far over the 0.02 m asked for.
        RunSteps(scene, 1);
        EXPECT_EQ(notify.mWakes, 1);
        EXPECT_GT(top.GetPosition().z - before.z, M * 0.02f);
        // It rises out of the heap and comes back down onto it, and the heap sleeps again.
        RunSteps(scene, 100);
        EXPECT_TRUE(top.IsSleeping());
        EXPECT_EQ(notify.mSleeps, 2);
    }
}

TEST(vPhysXScene, MoreBodiesTouchingAtOnceThanThePoolsHoldStillAllRest)
{
    // Every box on the slab is a contact pair of its own: 1,156 pairs, past the 1,024 the
    // contact pools keep ready.
    constexpr int SIDE = 34;
    vPhysXScene scene;
    vPhysXActorDesc slab;
    slab.mType = vPhysXActorType::Static;
    slab.mPosition = InMetres(0.0f, 0.0f, -0.5f);
    vPhysXShapeDesc slabBox;
    slabBox.mHalfExtents = InMetres(30.0f, 30.0f, 0.5f);
    slab.mShapes.push_back(slabBox);
    ASSERT_NE(scene.CreateActor(slab), nullptr);
    std::vector<vPhysXActor*> boxes;
    for (int x = 0; x < SIDE; ++x)
        for (int y = 0; y < SIDE; ++y)
        {
            // The grid runs from -25 to 24.5 m, inside the slab's 30 m, and its 1.5 m spacing
            // leaves 0.5 m between boxes, so each touches only the slab. They start 0.1 m above it
            // and land together, about 0.14 s in, so the pairs come all at once.
            boxes.push_back(scene.CreateActor(BoxDesc(InMetres(-25.0f + 1.5f * x, -25.0f + 1.5f * y, 0.6f))));
            ASSERT_NE(boxes.back(), nullptr);
        }

    RunSteps(scene, 20);
    // A box whose contact was lost would fall through and be metres below after a second, outside
    // the 5 cm band.
    const int resting = int(std::count_if(boxes.begin(), boxes.end(), [](const vPhysXActor* box)
                                          { return std::fabs(box->GetPosition().z - M * 0.5f) < M * 0.05f; }));
    EXPECT_EQ(resting, SIDE * SIDE);
}
