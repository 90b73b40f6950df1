// A part's life after its body exists: contact, collisions off, settling on the ground,
// leftovers, drag, water.
#include "destruction/BuildingPartsFixture.h"

#include "MyGameManager.h"
#include "entities/cEntityDestruction.h"
#include "mission/cMission.h"

#include "Physics/vPhysXContactReport.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisVisibilityBoundingBox.h"

#include <cmath>

namespace
{
// With no level loaded the ground is flat: where the game places it then.
float Ground() { return MyGameManager::GlobalManager().GetTerrainHeight(VisVector_cl(0.0f, 0.0f, 0.0f)); }

// Each test moves one part by hand through the stages of its life. MakeReady gives a building
// whose bodies exist, Touch sends it a contact, and PlaceTouched skips ahead to the state in which
// SettleParts judges a part. The tests then call SettleParts or Think directly, so that just the
// stage under test runs.
class BuildingPartLife : public BuildingPartsFixture
{
protected:
    // A small-explosion building whose bodies all exist.
    cBuildingParts* MakeReady(const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f))
    {
        // Set before Make, because the building takes its mode from the block while it is set up.
        mBlock.mCollapseMode = cDestructionSettings::SMALL_EXPLOSION;
        cBuildingParts* parts = Make(TWELVE, position);
        // A failed Make is passed on as null, so the caller's ASSERT_NE reports it instead of a
        // crash in CreateAll.
        if (parts)
            CreateAll(*parts);
        return parts;
    }

    // Forges the message the physics sends on a contact. The report travels as an integer holding
    // its address and lives on this stack frame, so the pointer is good just for the length of the
    // call. The part must still have its body.
    static void Touch(cBuildingParts& parts, const cBuildingPart& part)
    {
        vPhysXContactReport contact;
        contact.mPartners[0].mActor = part.mActor;
        contact.mPoint = part.mActor->GetCenterOfMassPosition();
        parts.MessageFunction(VIS_MSG_PHYSX_CONTACT, reinterpret_cast<intptr_t>(&contact), 0);
    }

    // Ready to settle: touched, collisions off, held in place at the position.
    static void PlaceTouched(cBuildingPart& part, const VisVector_cl& position)
    {
        // A hit with its timer at zero is what a contact leaves once the countdown has run out, so
        // no steps are needed to get here.
        part.mHit = true;
        part.mCollisionOffTimer = 0.0f;
        // Without the freeze and the gravity flag the body could drift from the height a test has
        // chosen.
        part.mActor->RaiseBodyFlag(V_PHYSX_BF_FROZEN | V_PHYSX_BF_DISABLE_GRAVITY);
        // With the cube's faces level, its corners lie exactly 50 above and below the centre. A
        // tilted cube would reach higher, up to about 87, and the numbers of the tolerance band
        // would no longer hold.
        part.mActor->SetRotation(VisMatrix3x3_cl());
        part.mActor->SetPosition(position);
    }
};
}

TEST_F(BuildingPartLife, AContactStartsTheCountdownAfterWhichThePartFallsThroughEverything)
{
    // Both settings must be in the block before the contact arrives: the first becomes the
    // countdown, the second is the effect shown at the hit.
    mBlock.mActorRemoveTimeAfterCollision = 0.25f;
    mBlock.mPartHitGroundEffectName = DUST;
    cBuildingParts* parts = MakeReady();
    ASSERT_NE(parts, nullptr);
    cBuildingPart& part = parts->mParts[0];
    Touch(*parts, part);
    EXPECT_TRUE(part.mHit);
    EXPECT_FLOAT_EQ(part.mLifetime, 2.0f);
    EXPECT_FLOAT_EQ(part.mCollisionOffTimer, 0.25f);
    ASSERT_TRUE(part.mHitGround) << "the first ground hit shows once";
    Touch(*parts, part);
    EXPECT_FLOAT_EQ(part.mLifetime, 2.0f) << "a touched part is no longer found by the hit test";

    // 0.25 s is five steps of 0.05 s, and ten leave room for rounding. The loop also ends if the
    // body goes, which is why the body is asserted before its flags are read.
    for (int step = 0; step < 10 && part.mActor && part.mCollisionOffTimer != 0.0f; ++step)
        Step();
    ASSERT_NE(part.mActor, nullptr);
    // Compared exactly: the countdown has to stop at zero itself, not at a small negative rest.
    EXPECT_EQ(part.mCollisionOffTimer, 0.0f);
    EXPECT_EQ(part.mActor->GetActorFlags() & V_PHYSX_AF_DISABLE_COLLISION, V_PHYSX_AF_DISABLE_COLLISION);
    // Gravity has to stay on, since with collisions off it is what carries the part down through
    // the ground.
    EXPECT_EQ(part.mActor->GetBodyFlags() & V_PHYSX_BF_DISABLE_GRAVITY, 0u);
}

// Each case gets a fresh building, because settling takes the body away and cannot be undone for
// the next height.
TEST_F(BuildingPartLife, APartSettlesOnlyWithinTheToleranceBand)
{
    // Cube of edge 100: tolerance 0.6 x 100 = 60 above the ground.
    mBlock.mPersistentParts_RelativeGroundLevel = 0.6f;
    struct Case
    {
        float centreAboveGround;
        bool settles;
    };
    // The band is measured at the cube's top, half an edge above the centre: 5 + 50 = 55 is within
    // 60, 15 + 50 = 65 is not. At -300 the top is still 250 under the ground, which counts as
    // settled for a part of the model.
    const Case cases[] = {
        {0.0f, true},      // four corners 50 above, four 50 below
        {5.0f, true},      // top at 55: inside the band
        {15.0f, false},    // top at 65: above the band
        {-300.0f, true},   // sunk below the ground altogether
        {500.0f, false},   // still in the air
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.centreAboveGround);
        cBuildingParts* parts = MakeReady();
        ASSERT_NE(parts, nullptr);
        cBuildingPart& part = parts->mParts[0];
        // Heights are relative to Ground(), so the cases hold wherever the game places the flat
        // ground.
        PlaceTouched(part, VisVector_cl(0.0f, 0.0f, Ground() + c.centreAboveGround));
        // Called without a Step before it, so neither time nor physics plays a role, just the
        // height.
        parts->SettleParts();
        EXPECT_EQ(part.mSettled, c.settles);
        EXPECT_EQ(part.mActor == nullptr, c.settles) << "a settled part gives up its body";
        if (c.settles)
        {
            // A million in place of the 2 that a contact gives, so the settled part stays.
            EXPECT_EQ(part.mLifetime, 1000000.0f);
        }
        // Free just marks the building as removed and the next call deletes it. Otherwise the next
        // case would stand in the same place as this one.
        parts->Free();
        Vision::Game().FreeRemovedEntities();
    }
}

// The two parts differ just in the sign of their height, 50 below or above the ground. A part with
// a bone settles even when sunk, as the case at -300 above shows, while a fake one is dropped.
TEST_F(BuildingPartLife, AFakePartUnderTheGroundIsRemovedNotSettled)
{
    // With no bodies for the model's own parts, the two fake parts are the ones that get them.
    mBlock.mMinPartCount = 0;
    mBlock.mMaxPartCount = 0;
    mBlock.mFakePart_MinCount = 2;
    mBlock.mFakePart_MaxCount = 2;
    cBuildingParts* parts = MakeReady();
    ASSERT_NE(parts, nullptr);
    // The twelve bone parts vanished at set-up; the two fake parts follow them.
    ASSERT_EQ(parts->mParts.size(), 14u);
    // Bone parts fill indices 0 to 11, so the fake ones are 12 and 13. The bone of -1 checked
    // below confirms that.
    cBuildingPart& under = parts->mParts[12];
    cBuildingPart& over = parts->mParts[13];
    ASSERT_EQ(under.mBone, -1);
    ASSERT_EQ(over.mBone, -1);
    PlaceTouched(under, VisVector_cl(0.0f, 0.0f, Ground() - 50.0f));
    PlaceTouched(over, VisVector_cl(0.0f, 0.0f, Ground() + 50.0f));
    parts->SettleParts();
    EXPECT_FALSE(under.mSettled);
    EXPECT_EQ(under.mActor, nullptr);
    // A lifetime of zero marks the part as gone, against the million of a settled one.
    EXPECT_EQ(under.mLifetime, 0.0f);
    EXPECT_TRUE(over.mSettled);
}

TEST_F(BuildingPartLife, TheLeftoverBudgetLeavesOneFewerModel)
{
    mBlock.mPersistentPartsFileNames = "junk1,junk2";
    // Five are asked for, more than either budget below allows, so the budget is what limits the
    // number.
    mBlock.mPersistentParts_MinCount = 5;
    mBlock.mPersistentParts_MaxCount = 5;
    // The checks on the number are upper limits, which zero leftovers would also meet. Loading
    // both models first rules out a missing model as the cause.
    for (const char* junk : {"data\\level\\asset\\objects\\junk1.Model", "data\\level\\asset\\objects\\junk2.Model"})
        ASSERT_NE(cMeshManager::Get().LoadMesh(junk), nullptr);
    // The limiter lends nothing until its pool has been prepared.
    cDebrisLimiter::Get().PreparePool();
    struct Case
    {
        int budget;
        int most;
    };
    const Case cases[] = {{1, 0}, {3, 2}};
    float y = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.budget);
        cBuildingParts* parts = MakeReady(VisVector_cl(0.0f, y, 0.0f));
        // The earlier building is not freed. Its leftovers may lie up to 5000 to each side of its
        // part, so 10000 keeps the two areas from overlapping.
        y += 10000.0f;
        ASSERT_NE(parts, nullptr);
        // The count covers all debris in use, so the difference gives this building's share. New
        // debris joins at the end, which makes this number the index of the first new piece as
        // well.
        const int before = cDebrisLimiter::Get().GetInUseCount();
        // Set after set-up, so that it replaces whatever budget the building started with.
        parts->mPersistentPartsBudget = c.budget;
        // Spread apart so the limiter's distance test lets every spot through.
        parts->mParts[0].mHalfExtents = VisVector_cl(5000.0f, 5000.0f, 1.0f, 1.0f);
        parts->SpawnPersistentParts(parts->mParts[0]);
        const int spawned = cDebrisLimiter::Get().GetInUseCount() - before;
        EXPECT_LE(spawned, c.most);
        EXPECT_LE(parts->mPersistentPartsBudget, 0);
        // Leftovers are drawn as far as the level sees and throw no shadow.
        const cMission* mission = MyGameManager::GlobalManager().GetMission();
        for (int i = before; i < cDebrisLimiter::Get().GetInUseCount(); ++i)
        {
            const VisBaseEntity_cl* debris = cDebrisLimiter::Get().GetInUse(i);
            ASSERT_NE(debris, nullptr);
            EXPECT_FALSE(debris->GetCastShadows());
            // Without a level there may be no mission and so no distance to compare with.
            if (mission)
            {
                EXPECT_FLOAT_EQ(debris->GetFarClipDistance(), mission->mFarClipDistance);
            }
        }
    }
}

TEST_F(BuildingPartLife, TheEntityIsSeenWhereverItsFallingPartsAre)
{
    cBuildingParts* parts = MakeReady();
    ASSERT_NE(parts, nullptr);
    VisVector_cl ownMin;
    VisVector_cl ownMax;
    // Taken before the part is moved, as the reference for both checks of the seen box.
    cEntityDestruction::GetWorldBoundingBox(*parts, ownMin, ownMax);
    // One cube of edge 100 thrown past the building's own box, still high in the air.
    const VisVector_cl at(ownMax.x + 1000.0f, 0.0f, ownMax.z + 1000.0f);
    PlaceTouched(parts->mParts[0], at);
    parts->SettleParts();
    ASSERT_FALSE(parts->mParts[0].mSettled);
    VisVector_cl seenMin;
    VisVector_cl seenMax;
    ASSERT_TRUE(VisVisibilityBoundingBox::GetCurrentForEntity(*parts, seenMin, seenMax));
    // The cube's centre plus half its edge: 1000 + 50 = 1050 beyond the building's own box.
    EXPECT_NEAR(seenMax.x, at.x + 50.0f, 0.01f);
    EXPECT_NEAR(seenMax.z, at.z + 50.0f, 0.01f);
    EXPECT_FLOAT_EQ(seenMin.x, ownMin.x) << "the building's own box stays in it";
    // Settled on the ground, the part no longer widens the box.
    PlaceTouched(parts->mParts[0], VisVector_cl(0.0f, 0.0f, Ground()));
    parts->SettleParts();
    ASSERT_TRUE(parts->mParts[0].mSettled);
    ASSERT_TRUE(VisVisibilityBoundingBox::GetCurrentForEntity(*parts, seenMin, seenMax));
    EXPECT_FLOAT_EQ(seenMax.x, ownMax.x);
}

TEST_F(BuildingPartLife, DragSlowsMovingPartsAndSkipsTrackingOfRestingOnes)
{
    struct Case
    {
        float friction;
        float speed;
        bool tracked;
    };
    // Without friction even a part at rest is tracked. With friction 0.1 it depends on speed: at 0
    // the tracking is skipped, at 500 it is done.
    const Case cases[] = {{0.0f, 0.0f, true}, {0.1f, 0.0f, false}, {0.1f, 500.0f, true}};
    float y = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.friction);
        mBlock.mFrictionStrength = c.friction;
        cBuildingParts* parts = MakeReady(VisVector_cl(0.0f, y, 0.0f));
        y += 10000.0f;
        ASSERT_NE(parts, nullptr);
        cBuildingPart& part = parts->mParts[0];
        // With gravity and spin out of the way, the case's linear speed is the one motion that can
        // decide.
        part.mActor->RaiseBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
        part.mActor->SetAngularVelocity(VisVector_cl(0.0f, 0.0f, 0.0f));
        part.mActor->SetLinearVelocity(VisVector_cl(c.speed, 0.0f, 0.0f));
        part.mActor->SetPosition(part.mActor->GetPosition() + VisVector_cl(0.0f, 0.0f, 300.0f));
        // A marker no real position here matches. If Think records the body's position the marker
        // is overwritten, if it skips the part the marker stays.
        part.mCurrentPosition = VisVector_cl(-1.0f, -1.0f, -1.0f, 1.0f);
        parts->Think();
        EXPECT_EQ(part.mCurrentPosition != VisVector_cl(-1.0f, -1.0f, -1.0f, 1.0f), c.tracked);
    }
}

TEST_F(BuildingPartLife, APartDeepUnderWaterIsRemoved)
{
    mBlock.mPartHitWaterEffectName = SMOKE;
    cBuildingParts* parts = MakeReady();
    ASSERT_NE(parts, nullptr);
    // Flagging the height as cached makes Think use the 0 set here as the water surface.
    parts->mWaterHeightCached = true;
    parts->mWaterHeight = 0.0f;
    // The building reads the block through a pointer, so this still counts after set-up. With
    // friction the frozen parts would be skipped as resting.
    mBlock.mFrictionStrength = 0.0f;
    cBuildingPart& shallow = parts->mParts[0];
    cBuildingPart& deep = parts->mParts[1];
    shallow.mActor->RaiseBodyFlag(V_PHYSX_BF_FROZEN | V_PHYSX_BF_DISABLE_GRAVITY);
    deep.mActor->RaiseBodyFlag(V_PHYSX_BF_FROZEN | V_PHYSX_BF_DISABLE_GRAVITY);
    shallow.mActor->SetPosition(VisVector_cl(0.0f, 0.0f, -20.0f));
    // A part goes once it is deeper than 100 plus five times its size. For a size of 20 that is
    // 200, and it would be placed at -250. The shallow one at -20 is under water but far from its
    // limit.
    deep.mActor->SetPosition(VisVector_cl(500.0f, 0.0f, -(100.0f + 5.0f * deep.mSize) - 50.0f));
    parts->Think();
    ASSERT_NE(shallow.mActor, nullptr);
    EXPECT_TRUE(shallow.mReserved) << "the splash shows once";
    EXPECT_EQ(deep.mActor, nullptr);
    EXPECT_EQ(deep.mHitPoints, 0.0f);
}
