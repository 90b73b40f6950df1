/*
 * Checks the scene's overlap queries, which list the shapes that a turned box or a sphere touches.
 * The helper Overlap turns the result array into a set of actor and shape index, so that tests can
 * compare whole answers without minding their order; the last test keeps the array's order,
 * because that is its subject. A query narrows in stages that the tests take apart: the group
 * mask, then the caller's filter on actors whose bounds are reached, then the exact shape test.
 * The scenes are never stepped, so bodies stay where they were created.
 */
#include "Physics/vPhysXScene.h"

#include "Physics/vPhysXOverlapFilter.h"

#include "physics/cPhysicsTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Fills in the sizes for all kinds, whichever of them the kind needs. The capsule's height is the
// stretch between the centres of its round ends: 1 m plus two radii of 0.5 m makes it 2 m tall.
vPhysXShapeDesc Shape(vPhysXShapeDesc::eKind kind, const VisVector_cl& at)
{
    vPhysXShapeDesc shape;
    shape.mKind = kind;
    shape.mLocalPosition = at;
    shape.mHalfExtents = InMetres(0.5f, 0.5f, 0.5f);
    shape.mRadius = 0.5f * M;
    shape.mHeight = 1.0f * M;
    if (kind == vPhysXShapeDesc::eKind::Convex)
        for (float x : {-0.5f, 0.5f})
            for (float y : {-0.5f, 0.5f})
                for (float z : {-0.5f, 0.5f})
                    shape.mPoints.push_back(InMetres(x, y, z));
    return shape;
}

// Gives an actor without shapes; the caller has to add at least one, since CreateActor refuses an
// empty description. The owner may be null.
vPhysXActorDesc StaticDesc(const VisVector_cl& at, VisBaseEntity_cl* owner, int group = 0)
{
    vPhysXActorDesc desc;
    desc.mType = vPhysXActorType::Static;
    desc.mPosition = at;
    desc.mOwner = owner;
    desc.mCollisionGroup = group;
    return desc;
}

using cFound = std::set<std::pair<const vPhysXActor*, int>>;

cFound Overlap(vPhysXScene& scene, const VisVector_cl& centre, const VisVector_cl& half,
               const VisMatrix3x3_cl& axes = VisMatrix3x3_cl(), uint32_t mask = 0xFFFFFFFFu)
{
    vPhysXShapeOverlap shapes[vPhysXScene::MAX_OVERLAP_SHAPES];
    const int count = scene.OverlapOrientedBox(centre, half, axes, mask, shapes);
    cFound found;
    for (int i = 0; i < count; ++i)
        found.insert({shapes[i].mActor, shapes[i].mShape});
    EXPECT_EQ(found.size(), static_cast<size_t>(count)) << "a shape came twice";
    return found;
}

// Turns about the vertical axis; the row and column of z keep what the default constructor gave
// them. At 90 degrees cos is about 0 and sin 1, so the second column becomes (-1, 0, 0) and a box
// long in y lies along x.
VisMatrix3x3_cl YawDegrees(float degrees)
{
    const float r = degrees * 3.14159265f / 180.0f;
    VisMatrix3x3_cl m;
    m(0, 0) = std::cos(r);
    m(0, 1) = -std::sin(r);
    m(1, 0) = std::sin(r);
    m(1, 1) = std::cos(r);
    return m;
}

// Ground, then a row of single shapes of every kind 3 m apart along x at 2 m height, and a
// two-box actor along y.
class OverlapScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mGround = mScene.CreateActor(FlatGroundDesc());
        const vPhysXShapeDesc::eKind kinds[] = {vPhysXShapeDesc::eKind::Box, vPhysXShapeDesc::eKind::Sphere,
                                                 vPhysXShapeDesc::eKind::Capsule, vPhysXShapeDesc::eKind::Convex};
        for (int i = 0; i < 4; ++i)
        {
            // The four stand at x = -30, -27, -24 and -21 m. Reaching half a metre to each side,
            // they leave 2 m of free air between neighbours.
            vPhysXActorDesc desc = StaticDesc(InMetres(-30.0f + 3.0f * float(i), 0.0f, 2.0f), &mOwners[i]);
            desc.mShapes.push_back(Shape(kinds[i], VisVector_cl(0.0f, 0.0f, 0.0f)));
            mSingles[i] = mScene.CreateActor(desc);
            ASSERT_NE(mSingles[i], nullptr) << i;
        }
        vPhysXActorDesc twin = StaticDesc(InMetres(0.0f, 20.0f, 2.0f), &mOwners[4]);
        // Shape 0 is at y = 18 m and shape 1 at y = 22 m, in the order pushed. The 3 m between
        // their faces lets a query meet one without the other.
        twin.mShapes.push_back(Shape(vPhysXShapeDesc::eKind::Box, InMetres(0.0f, -2.0f, 0.0f)));
        twin.mShapes.push_back(Shape(vPhysXShapeDesc::eKind::Box, InMetres(0.0f, 2.0f, 0.0f)));
        mTwin = mScene.CreateActor(twin);
        ASSERT_NE(mGround, nullptr);
        ASSERT_NE(mTwin, nullptr);
    }

    vPhysXScene mScene;
    VisBaseEntity_cl mOwners[5];
    vPhysXActor* mGround = nullptr;
    vPhysXActor* mSingles[4] = {};
    vPhysXActor* mTwin = nullptr;
};
}

TEST_F(OverlapScene, FindsEachShapeOfEveryKindItTouchesAndNothingElse)
{
    struct cCase
    {
        const char* what;
        VisVector_cl centre;
        VisVector_cl half;
        float yaw;
        int single;   // index in mSingles, -1 none
        int twinShape;   // -1 none
        bool ground;
    };
    // The first query spans z 2.4 to 3.4 over a box that ends at 2.5; the capsule's starts at 2.9
    // under a tip at 3.0. The sphere's lies wholly inside the ball, which must count too. A half
    // extent of 0 is valid, as the flat box shows. In the gap, x from -28.9 to -28.1 misses both
    // the box ending at -29.5 and the sphere starting at -27.5.
    const cCase cases[] = {
        {"box", InMetres(-30.0f, 0.0f, 2.9f), InMetres(0.5f, 0.5f, 0.5f), 0.0f, 0, -1, false},
        {"sphere", InMetres(-27.0f, 0.0f, 2.0f), InMetres(0.2f, 0.2f, 0.2f), 0.0f, 1, -1, false},
        {"capsule end", InMetres(-24.0f, 0.0f, 3.1f), InMetres(0.2f, 0.2f, 0.2f), 0.0f, 2, -1, false},
        {"convex hull", InMetres(-21.0f, 0.6f, 2.0f), InMetres(0.3f, 0.3f, 0.3f), 0.0f, 3, -1, false},
        {"gap between", InMetres(-28.5f, 0.0f, 2.0f), InMetres(0.4f, 0.4f, 0.4f), 0.0f, -1, -1, false},
        {"second child only", InMetres(0.0f, 22.4f, 2.0f), InMetres(0.3f, 0.3f, 0.3f), 0.0f, -1, 1, false},
        {"first child only", InMetres(0.0f, 17.6f, 2.0f), InMetres(0.3f, 0.3f, 0.3f), 0.0f, -1, 0, false},
        {"on the ground", InMetres(1.0f, 1.0f, 0.2f), InMetres(0.5f, 0.5f, 0.5f), 0.0f, -1, -1, true},
        {"flat box on the ground", InMetres(1.0f, 1.0f, 0.0f), InMetres(0.5f, 0.5f, 0.0f), 0.0f, -1, -1, true},
        // A long thin box reaches the box actor only when turned towards it.
        {"long, not turned", InMetres(-29.0f, 0.0f, 2.0f), InMetres(0.1f, 1.0f, 0.1f), 0.0f, -1, -1, false},
        {"long, turned", InMetres(-29.0f, 0.0f, 2.0f), InMetres(0.1f, 1.0f, 0.1f), 90.0f, 0, -1, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const cFound found = Overlap(mScene, c.centre, c.half, YawDegrees(c.yaw));
        cFound expected;
        if (c.single >= 0)
            expected.insert({mSingles[c.single], 0});
        if (c.twinShape >= 0)
            expected.insert({mTwin, c.twinShape});
        if (c.ground)
            expected.insert({mGround, 0});
        EXPECT_EQ(found, expected);
    }
}

TEST_F(OverlapScene, OwnersComeBackTypedAndTheMaskLeavesGroupsOut)
{
    vPhysXShapeOverlap shapes[vPhysXScene::MAX_OVERLAP_SHAPES];
    const int count = mScene.OverlapOrientedBox(InMetres(0.0f, 20.0f, 2.0f), InMetres(0.5f, 3.0f, 0.5f),
                                                VisMatrix3x3_cl(), 0xFFFFFFFFu, shapes);
    ASSERT_EQ(count, 2);   // both children of one actor
    EXPECT_EQ(shapes[0].GetOwner(), &mOwners[4]);
    EXPECT_EQ(shapes[1].GetOwner(), &mOwners[4]);
    EXPECT_NE(shapes[0].mShape, shapes[1].mShape);
    EXPECT_EQ(shapes[0].mActor, mTwin);

    vPhysXActorDesc other = StaticDesc(InMetres(0.0f, 20.0f, 4.0f), nullptr, 5);
    other.mShapes.push_back(Shape(vPhysXShapeDesc::eKind::Sphere, VisVector_cl(0.0f, 0.0f, 0.0f)));
    vPhysXActor* inGroupFive = mScene.CreateActor(other);
    ASSERT_NE(inGroupFive, nullptr);
    const VisVector_cl centre = InMetres(0.0f, 20.0f, 3.0f);
    const VisVector_cl half = InMetres(0.5f, 3.0f, 1.0f);
    EXPECT_EQ(Overlap(mScene, centre, half).size(), 3u);
    // Bit n of the mask admits group n: ~(1u << 5) leaves the twin's two boxes in group 0, 1u << 5
    // the ball alone, and 0 nothing.
    EXPECT_EQ(Overlap(mScene, centre, half, VisMatrix3x3_cl(), ~(1u << 5)).size(), 2u);
    EXPECT_EQ(Overlap(mScene, centre, half, VisMatrix3x3_cl(), 1u << 5), (cFound{{inGroupFive, 0}}));
    EXPECT_EQ(Overlap(mScene, centre, half, VisMatrix3x3_cl(), 0u).size(), 0u);
    // A released actor is no longer found.
    mScene.ReleaseActor(inGroupFive);
    EXPECT_EQ(Overlap(mScene, centre, half).size(), 2u);
}

namespace
{
// Keeps the actors it was given and remembers every actor it was asked about.
class cPickFilter final : public vPhysXOverlapFilter
{
public:
    explicit cPickFilter(std::set<const vPhysXActor*> wanted) : mWanted(std::move(wanted)) {}

    // Notes the actor before answering, so refused ones show in mAsked as well. Being a set, it
    // tells who was asked about but not how often, so the twin with its two shapes counts once.
    bool IsWanted(const vPhysXActor& actor) const override
    {
        mAsked.insert(&actor);
        return mWanted.count(&actor) != 0;
    }

    std::set<const vPhysXActor*> mWanted;
    mutable std::set<const vPhysXActor*> mAsked;
};
}

// The filter spares the exact test, so it hears of what the bounds reach, touching or not,
// and what it refuses never comes back; the group mask still rules first.
TEST_F(OverlapScene, AFilterHearsOfWhatTheBoundsReachAndWhatItRefusesIsLeftOut)
{
    // Both boxes of the twin and a ball lying on them.
    vPhysXActorDesc ballDesc = StaticDesc(InMetres(0.0f, 20.0f, 4.0f), nullptr);
    ballDesc.mShapes.push_back(Shape(vPhysXShapeDesc::eKind::Sphere, VisVector_cl(0.0f, 0.0f, 0.0f)));
    const vPhysXActor* ball = mScene.CreateActor(ballDesc);
    ASSERT_NE(ball, nullptr);
    const VisVector_cl centre = InMetres(0.0f, 20.0f, 3.0f);
    const VisVector_cl half = InMetres(0.5f, 3.0f, 1.0f);
    ASSERT_EQ(Overlap(mScene, centre, half), (cFound{{ball, 0}, {mTwin, 0}, {mTwin, 1}}));
    const auto filtered = [&](const cPickFilter& filter, uint32_t mask = 0xFFFFFFFFu) {
        vPhysXShapeOverlap shapes[vPhysXScene::MAX_OVERLAP_SHAPES];
        const int count = mScene.OverlapOrientedBox(centre, half, VisMatrix3x3_cl(), mask, shapes, &filter);
        cFound found;
        for (int i = 0; i < count; ++i)
            found.insert({shapes[i].mActor, shapes[i].mShape});
        return found;
    };
    const cPickFilter twinOnly({mTwin});
    EXPECT_EQ(filtered(twinOnly), (cFound{{mTwin, 0}, {mTwin, 1}}));
    EXPECT_EQ(twinOnly.mAsked, (std::set<const vPhysXActor*>{ball, mTwin}));
    const cPickFilter ballOnly({ball});
    EXPECT_EQ(filtered(ballOnly), (cFound{{ball, 0}}));
    const cPickFilter masked({ball, mTwin});
    // ~1u clears bit 0, the group of both actors, so nothing is left to ask the filter about even
    // though it would accept them.
    EXPECT_TRUE(filtered(masked, ~1u).empty());
    EXPECT_TRUE(masked.mAsked.empty()) << "asked about an actor outside the mask";

    // Within the sphere's bounds, clear of the sphere: asked about, never found.
    const cPickFilter sphere({mSingles[1]});
    vPhysXShapeOverlap shapes[vPhysXScene::MAX_OVERLAP_SHAPES];
    // The ball's bounds end at x = -26.5 and y = 0.5 m; the query spans -26.57 to -26.51 and 0.43
    // to 0.49, inside that corner. Its nearest point is 0.43 m from the centre both ways, sqrt(2)
    // x 0.43 = 0.61 m in all, beyond the radius of 0.5. So a yes from the filter does not replace
    // the exact test.
    EXPECT_EQ(mScene.OverlapOrientedBox(InMetres(-26.54f, 0.46f, 2.0f), InMetres(0.03f, 0.03f, 0.03f),
                                        VisMatrix3x3_cl(), 0xFFFFFFFFu, shapes, &sphere),
              0);
    EXPECT_EQ(sphere.mAsked, (std::set<const vPhysXActor*>{mSingles[1]}));
}

// Overlap also compares the count with the set's size, so an error value such as -1 would fail
// here just as a found shape would.
TEST_F(OverlapScene, BadBoxesFindNothing)
{
    const float nan = std::nanf("");
    const VisVector_cl centre = InMetres(0.0f, 20.0f, 2.0f);
    EXPECT_TRUE(Overlap(mScene, VisVector_cl(nan, 0.0f, 0.0f), InMetres(1.0f, 1.0f, 1.0f)).empty());
    EXPECT_TRUE(Overlap(mScene, centre, VisVector_cl(100.0f, -1.0f, 100.0f)).empty());
    EXPECT_TRUE(Overlap(mScene, centre, VisVector_cl(100.0f, INFINITY, 100.0f)).empty());
    VisMatrix3x3_cl broken;
    // With the default axes this box reaches both of the twin's shapes, so the empty answer is due
    // to the one NaN in the matrix.
    broken(1, 1) = nan;
    EXPECT_TRUE(Overlap(mScene, centre, InMetres(1.0f, 3.0f, 1.0f), broken).empty());
}

TEST(vPhysXOverlap, AtMostSixtyFourShapesComeBackEachOnce)
{
    vPhysXScene scene;
    // 100 separate small boxes and one actor of 10 shapes, all inside one query box.
    for (int i = 0; i < 100; ++i)
    {
        // Builds a 10 x 10 grid, 1 m apart: i % 10 gives x and i / 10 gives y, so i = 37 stands at
        // (7, 3). With half extents of 0.2 m none touch, and the query from -1.5 to 10.5 m holds
        // them all.
        vPhysXActorDesc desc = StaticDesc(InMetres(float(i % 10), float(i / 10), 0.0f), nullptr);
        desc.mShapes.push_back(Shape(vPhysXShapeDesc::eKind::Box, VisVector_cl(0.0f, 0.0f, 0.0f)));
        desc.mShapes.back().mHalfExtents = InMetres(0.2f, 0.2f, 0.2f);
        ASSERT_NE(scene.CreateActor(desc), nullptr);
    }
    vPhysXShapeOverlap shapes[vPhysXScene::MAX_OVERLAP_SHAPES];
    const int count = scene.OverlapOrientedBox(InMetres(4.5f, 4.5f, 0.0f), InMetres(6.0f, 6.0f, 1.0f),
                                               VisMatrix3x3_cl(), 0xFFFFFFFFu, shapes);
    EXPECT_EQ(count, vPhysXScene::MAX_OVERLAP_SHAPES);
    std::set<const vPhysXActor*> distinct;
    for (int i = 0; i < count; ++i)
        distinct.insert(shapes[i].mActor);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(count));

    vPhysXScene many;
    vPhysXActorDesc desc = StaticDesc(VisVector_cl(0.0f, 0.0f, 0.0f), nullptr);
    for (int i = 0; i < 10; ++i)
    {
        desc.mShapes.push_back(Shape(vPhysXShapeDesc::eKind::Sphere, InMetres(float(i), 0.0f, 0.0f)));
        desc.mShapes.back().mRadius = 0.3f * M;
    }
    vPhysXActor* comb = many.CreateActor(desc);
    ASSERT_NE(comb, nullptr);
    cFound expected;
    // The query runs from x = 2.9 to 6.1 m. Ball 3 covers 2.7 to 3.3 and ball 6 covers 5.7 to 6.3,
    // so both are touched; ball 2 ends at 2.3 and ball 7 starts at 6.7.
    for (int i = 3; i <= 6; ++i)
        expected.insert({comb, i});
    EXPECT_EQ(Overlap(many, InMetres(4.5f, 0.0f, 0.0f), InMetres(1.6f, 0.5f, 0.5f)), expected);
}

// A blast handles what it finds in the order found: that order follows the actors' arrival in
// the scene, not the layout of the physics library's search tree, which any body added
// anywhere reshapes.
TEST(vPhysXOverlap, ShapesComeInTheOrderTheirActorsJoinedTheSceneWhateverElseItHolds)
{
    // 24 boxes on a ring, created in a scrambled order round it.
    constexpr int RING = 24;
    vPhysXScene scene;
    std::vector<const vPhysXActor*> created;
    for (int i = 0; i < RING; ++i)
    {
        // 7 and 24 share no divisor, so i * 7 % 24 visits each place once: 0, 7, 14, 21, 4 and on.
        // Places are 15 degrees apart, about 2.1 m at a radius of 8 m, so the 1 m boxes stay clear
        // of each other.
        const float angle = float((i * 7) % RING) * 2.0f * 3.14159265f / float(RING);
        vPhysXActorDesc desc = StaticDesc(InMetres(8.0f * std::cos(angle), 8.0f * std::sin(angle), 1.0f), nullptr);
        desc.mShapes.push_back(Shape(vPhysXShapeDesc::eKind::Box, VisVector_cl(0.0f, 0.0f, 0.0f)));
        created.push_back(scene.CreateActor(desc));
        ASSERT_NE(created.back(), nullptr);
    }
    // Keeps the results in the order they came, unlike Overlap. The array holds RING entries, so
    // capacity must not be larger than that.
    const auto found = [&](int capacity) {
        vPhysXShapeOverlap shapes[RING];
        const int count = scene.OverlapSphere(InMetres(0.0f, 0.0f, 1.0f), 10.0f * M, 0xFFFFFFFFu, shapes, capacity);
        std::vector<const vPhysXActor*> actors;
        for (int i = 0; i < count; ++i)
            actors.push_back(shapes[i].mActor);
        return actors;
    };
    EXPECT_EQ(found(RING), created);
    // Far-off bodies, static and moving, change nothing.
    for (int i = 0; i < 5; ++i)
    {
        vPhysXActorDesc far = StaticDesc(InMetres(-40.0f + 3.0f * float(i), 30.0f, 1.0f), nullptr);
        far.mShapes.push_back(Shape(vPhysXShapeDesc::eKind::Box, VisVector_cl(0.0f, 0.0f, 0.0f)));
        ASSERT_NE(scene.CreateActor(far), nullptr);
        ASSERT_NE(scene.CreateActor(BoxDesc(InMetres(40.0f, -30.0f + 3.0f * float(i), 1.0f))), nullptr);
    }
    EXPECT_EQ(found(RING), created);
    // Short of room: the first arrivals are kept.
    EXPECT_EQ(found(5), std::vector<const vPhysXActor*>(created.begin(), created.begin() + 5));
}
