#include "Physics/vPhysXScene.h"

#include "Physics/vPhysXOverlapFilter.h"

#include "physics/cPhysicsTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
constexpr float CM = 1.0f;   // a tolerance of a game unit

vPhysXActorDesc StaticAt(const VisVector_cl& at, VisBaseEntity_cl* owner, vPhysXShapeDesc shape, int group = 0)
{
    vPhysXActorDesc desc;
    desc.mType = vPhysXActorType::Static;
    desc.mPosition = at;
    desc.mOwner = owner;
    desc.mCollisionGroup = group;
    desc.mShapes.push_back(std::move(shape));
    return desc;
}

vPhysXShapeDesc Box(float halfX, float halfY, float halfZ, const VisVector_cl& at = VisVector_cl(0.0f, 0.0f, 0.0f))
{
    vPhysXShapeDesc box;
    box.mHalfExtents = InMetres(halfX, halfY, halfZ);
    box.mLocalPosition = at;
    return box;
}

class cPickFilter final : public vPhysXOverlapFilter
{
public:
    explicit cPickFilter(std::set<const vPhysXActor*> wanted) : mWanted(std::move(wanted)) {}
    bool IsWanted(const vPhysXActor& actor) const override { return mWanted.count(&actor) != 0; }

private:
    std::set<const vPhysXActor*> mWanted;
};

// Flat ground at 0, a 2 m table whose top is at 1 m, a pyramid-shaped hull whose tip is at 3 m,
// and a mover: a dynamic body of two boxes (a 1 m cube and a 0.2 m plate hanging 1 m under it).
class SweepScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mGround = mScene.CreateActor(FlatGroundDesc());
        mTable = mScene.CreateActor(StaticAt(InMetres(-2.0f, 0.0f, 0.5f), &mTableOwner, Box(1.0f, 1.0f, 0.5f)));
        vPhysXShapeDesc pyramid;
        pyramid.mKind = vPhysXShapeDesc::eKind::Convex;
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                pyramid.mPoints.push_back(InMetres(x, y, 0.0f));
        pyramid.mPoints.push_back(InMetres(0.0f, 0.0f, 3.0f));
        mPyramid = mScene.CreateActor(StaticAt(InMetres(2.5f, 0.0f, 0.0f), nullptr, pyramid));
        vPhysXActorDesc mover;
        mover.mPosition = InMetres(0.0f, 0.0f, 5.0f);
        mover.mShapes.push_back(Box(0.5f, 0.5f, 0.5f));
        mover.mShapes.push_back(Box(0.1f, 0.1f, 0.1f, InMetres(0.0f, 0.0f, -1.0f)));
        mover.mOwner = &mMoverOwner;
        mMover = mScene.CreateActor(mover);
        ASSERT_NE(mGround, nullptr);
        ASSERT_NE(mTable, nullptr);
        ASSERT_NE(mPyramid, nullptr);
        ASSERT_NE(mMover, nullptr);
    }

    // The mover placed at the point, swept straight down by `metres`.
    bool Down(const VisVector_cl& at, float metres, VisPhysicsHit_cl& hit, const vPhysXOverlapFilter* filter = nullptr)
    {
        mMover->SetPosition(at);
        return mScene.SweepActor(*mMover, VisVector_cl(0.0f, 0.0f, 0.0f), InMetres(0.0f, 0.0f, -metres), filter, hit);
    }

    vPhysXScene mScene;
    VisBaseEntity_cl mTableOwner;
    VisBaseEntity_cl mMoverOwner;
    vPhysXActor* mGround = nullptr;
    vPhysXActor* mTable = nullptr;
    vPhysXActor* mPyramid = nullptr;
    vPhysXActor* mMover = nullptr;
};
}

// Each of the mover's shapes goes down on its own, and the first of them to meet anything
// decides: the plate under it onto the ground, the table or the hull's slope, the cube's edge
// where the plate passes beside the table.
TEST_F(SweepScene, TheFirstShapeToMeetWhatIsUnderItStopsTheSweep)
{
    struct cCase
    {
        const char* what;
        VisVector_cl at;
        float metres;
        float fraction;
        const vPhysXActor* const* met;
        int type;
    };
    const cCase cases[] = {
        // The plate's underside is 3.9 m over the ground.
        {"plate onto the ground", InMetres(0.0f, 2.5f, 5.0f), 5.0f, 3.9f / 5.0f, &mGround, VIS_PHYSX_HIT_STATIC_GEOMETRY},
        {"plate onto the table", InMetres(-2.0f, 0.0f, 5.0f), 4.0f, 2.9f / 4.0f, &mTable, VIS_PHYSX_HIT_STATIC_OBJECT},
        // The cube's corner reaches over the table's edge while the plate passes beside it.
        {"cube onto the table's edge", InMetres(-0.6f, 0.0f, 5.0f), 4.0f, 3.5f / 4.0f, &mTable,
         VIS_PHYSX_HIT_STATIC_OBJECT},
        // Half a metre off the tip the flank stands at 1.5 m, under the cube's near edge; the
        // physics library keeps a margin of a few centimetres round a hull.
        {"cube onto the hull's flank", InMetres(3.5f, 0.0f, 5.0f), 4.0f, (3.0f - 0.06f) / 4.0f, &mPyramid,
         VIS_PHYSX_HIT_STATIC_GEOMETRY},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        VisPhysicsHit_cl hit;
        ASSERT_TRUE(Down(c.at, c.metres, hit));
        EXPECT_NEAR(hit.fHitFraction * c.metres * M, c.fraction * c.metres * M, 4.0f * CM);
        EXPECT_EQ(hit.pActor, *c.met);
        EXPECT_EQ(hit.eHitType, c.type);
        EXPECT_EQ(hit.pHitObject, (*c.met)->GetOwner());
        EXPECT_GT(hit.vImpactNormal.z, 0.3f) << "what stops a sink faces up";
    }
    VisPhysicsHit_cl hit;
    EXPECT_FALSE(Down(InMetres(0.0f, 2.5f, 5.0f), 3.8f, hit)) << "short of the ground";
}

TEST_F(SweepScene, TheStartMovesTheShapesBeforeTheyTravel)
{
    // From 2 m over where the mover stands, onto the table 2.9 m under the plate there.
    mMover->SetPosition(InMetres(-2.0f, 0.0f, 3.0f));
    VisPhysicsHit_cl hit;
    ASSERT_TRUE(mScene.SweepActor(*mMover, InMetres(0.0f, 0.0f, 2.0f), InMetres(0.0f, 0.0f, -4.0f), nullptr, hit));
    EXPECT_NEAR(hit.fHitFraction * 4.0f * M, 2.9f * M, 2.0f * CM);
    EXPECT_EQ(hit.pActor, mTable);
    EXPECT_TRUE(std::isfinite(hit.vImpactPoint.z));
}

// What a shape already stands in from the side bears nothing: it slides down along the table's
// side and leaves it; pressed deeper it meets it at once. Sunk into the top, down presses deeper.
TEST_F(SweepScene, AnOverlapMeetsTheSweepOnlyWhereTheMotionPressesDeeper)
{
    vPhysXActorDesc cube;
    cube.mShapes.push_back(Box(0.5f, 0.5f, 0.5f));
    vPhysXActor* block = mScene.CreateActor(cube);
    ASSERT_NE(block, nullptr);
    const VisVector_cl none(0.0f, 0.0f, 0.0f);
    VisPhysicsHit_cl hit;
    // 5 cm into the side of the table's top 30 cm.
    block->SetPosition(InMetres(-0.55f, 0.0f, 1.2f));
    EXPECT_FALSE(mScene.SweepActor(*block, none, InMetres(0.0f, 0.0f, -0.5f), nullptr, hit)) << "down along it";
    EXPECT_FALSE(mScene.SweepActor(*block, none, InMetres(0.5f, 0.0f, 0.0f), nullptr, hit)) << "away from it";
    ASSERT_TRUE(mScene.SweepActor(*block, none, InMetres(-0.3f, 0.0f, 0.0f), nullptr, hit)) << "into it";
    EXPECT_LT(hit.fHitFraction, 0.01f);
    EXPECT_EQ(hit.pActor, mTable);

    block->SetPosition(InMetres(-2.0f, 0.0f, 1.45f));
    ASSERT_TRUE(mScene.SweepActor(*block, none, InMetres(0.0f, 0.0f, -0.3f), nullptr, hit));
    EXPECT_LT(hit.fHitFraction, 0.01f);
    EXPECT_EQ(hit.pActor, mTable);
    EXPECT_FALSE(mScene.SweepActor(*block, none, InMetres(0.0f, 0.0f, 0.3f), nullptr, hit)) << "up out of it";
}

TEST_F(SweepScene, NeitherItselfNorWhatItMayNotTouchNorWhatTheFilterRefusesIsMet)
{
    VisPhysicsHit_cl hit;
    // Its own shapes lie all along the way of each of them.
    EXPECT_FALSE(Down(InMetres(5.0f, 5.0f, 5.0f), 1.0f, hit));

    const cPickFilter groundOnly({mGround});
    ASSERT_TRUE(Down(InMetres(-2.0f, 0.0f, 5.0f), 4.0f, hit, &groundOnly)) << "through the table to the ground";
    EXPECT_EQ(hit.pActor, mGround);
    EXPECT_NEAR(hit.fHitFraction * 4.0f * M, 3.9f * M, 2.0f * CM);

    ASSERT_TRUE(mMover->SetCollisionGroup(5));
    mScene.SetGroupCollision(5, 0, false);
    EXPECT_FALSE(Down(InMetres(-2.0f, 0.0f, 5.0f), 4.0f, hit)) << "group 5 never meets group 0";
    mScene.SetGroupCollision(5, 0, true);
    mMover->SetCollisionBitmask(~1u);
    EXPECT_FALSE(Down(InMetres(-2.0f, 0.0f, 5.0f), 4.0f, hit)) << "its mask leaves group 0 out";
    mMover->SetCollisionBitmask(0xFFFFFFFFu);
    mTable->RaiseActorFlag(V_PHYSX_AF_DISABLE_COLLISION);
    ASSERT_TRUE(Down(InMetres(-2.0f, 0.0f, 5.0f), 4.0f, hit));
    EXPECT_EQ(hit.pActor, mGround) << "a table that collides with nothing";
}

TEST_F(SweepScene, BrokenQueriesMeetNothing)
{
    mMover->SetPosition(InMetres(-2.0f, 0.0f, 5.0f));
    const float nan = std::nanf("");
    const VisVector_cl none(0.0f, 0.0f, 0.0f);
    VisPhysicsHit_cl hit;
    EXPECT_FALSE(mScene.SweepActor(*mMover, none, none, nullptr, hit)) << "no motion";
    EXPECT_FALSE(mScene.SweepActor(*mMover, none, VisVector_cl(0.0f, 0.0f, nan), nullptr, hit));
    EXPECT_FALSE(mScene.SweepActor(*mMover, VisVector_cl(INFINITY, 0.0f, 0.0f), InMetres(0.0f, 0.0f, -4.0f), nullptr,
                                   hit));
    vPhysXScene other;
    EXPECT_FALSE(other.SweepActor(*mMover, none, InMetres(0.0f, 0.0f, -4.0f), nullptr, hit)) << "another scene's";
}
