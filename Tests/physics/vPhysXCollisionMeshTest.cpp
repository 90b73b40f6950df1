#include "Physics/vPhysXCollisionMesh.h"

#include "Physics/VisPhysicsRaycastAllResults_cl.h"
#include "Physics/vPhysXDebugRenderable.h"
#include "Physics/vPhysXScene.h"

#include "Support/ShedSoup.h"
#include "physics/cPhysicsTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using ShedSoup::AddBox;
using ShedSoup::AddTriangle;
using ShedSoup::RIDGE;

VSmartPtr<vPhysXCollisionMesh> ShedMesh()
{
    std::string reason;
    VSmartPtr<vPhysXCollisionMesh> mesh = vPhysXCollisionMesh::Create(ShedSoup::Shed(), reason);
    EXPECT_TRUE(mesh) << reason;
    return mesh;
}

// A quarter turn left about z: the shed's own x runs along the world's y, its y along -x.
VisMatrix3x3_cl QuarterTurn()
{
    VisMatrix3x3_cl turn;
    turn(0, 0) = 0.0f;
    turn(0, 1) = -1.0f;
    turn(1, 0) = 1.0f;
    turn(1, 1) = 0.0f;
    return turn;
}

// How a shed stands: where, turned or not, and its scale per axis.
struct cPlacing
{
    const char* mName;
    VisVector_cl mPosition;
    bool mTurned;
    VisVector_cl mScale;

    // The world point of a point of the shed's own frame.
    VisVector_cl World(const VisVector_cl& own) const
    {
        const VisVector_cl scaled(own.x * mScale.x, own.y * mScale.y, own.z * mScale.z);
        const VisVector_cl turned = mTurned ? VisVector_cl(-scaled.y, scaled.x, scaled.z) : scaled;
        return VisVector_cl(mPosition.x + turned.x, mPosition.y + turned.y, mPosition.z + turned.z);
    }
    // The drawn roof's height above the shed's own (x, y), |y| within the eaves.
    float RoofAt(float ownY) const { return mPosition.z + ShedSoup::RoofAt(ownY) * mScale.z; }
};

const cPlacing PLACINGS[] = {
    {"as made", VisVector_cl(0.0f, 0.0f, 0.0f), false, VisVector_cl(1.0f, 1.0f, 1.0f)},
    {"turned a quarter and scaled", VisVector_cl(300.0f, -200.0f, 50.0f), true, VisVector_cl(1.5f, 2.0f, 1.2f)},
};

vPhysXActorDesc ShedDesc(vPhysXCollisionMesh* mesh, const cPlacing& placing, bool moving,
                         VisBaseEntity_cl* owner = nullptr)
{
    vPhysXActorDesc desc;
    desc.mType = moving ? vPhysXActorType::Dynamic : vPhysXActorType::Static;
    desc.mBodyFlags = moving ? V_PHYSX_BF_KINEMATIC : 0u;
    desc.mPosition = placing.mPosition;
    desc.mRotation = placing.mTurned ? QuarterTurn() : VisMatrix3x3_cl();
    desc.mOwner = owner;
    vPhysXShapeDesc& shape = desc.mShapes.emplace_back();
    shape.mKind = vPhysXShapeDesc::eKind::Mesh;
    shape.mMesh = mesh;
    shape.mScale = placing.mScale;
    return desc;
}

// The first hit of a ray straight down through the point, or NaN.
float HitDown(vPhysXScene& scene, const VisVector_cl& at, const vPhysXActor* actor)
{
    VisPhysicsRaycastAllResults_cl ray;
    ray.vRayStart = VisVector_cl(at.x, at.y, at.z + 1000.0f);
    ray.vRayEnd = VisVector_cl(at.x, at.y, at.z - 1000.0f);
    scene.Raycast(ray);
    for (int i = 0; i < ray.GetNumHits(); ++i)
        if (ray.GetHit(i)->pActor == actor)
            return ray.GetHit(i)->vImpactPoint.z;
    return std::numeric_limits<float>::quiet_NaN();
}

const char* KindName(bool moving) { return moving ? "hulls of a moving actor" : "triangles of a still actor"; }
}

TEST(vPhysXCollisionMesh, RefusesSoupsThatMakeNoMesh)
{
    std::vector<float> triangle;
    AddTriangle(triangle, VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(100.0f, 0.0f, 0.0f),
                VisVector_cl(0.0f, 100.0f, 0.0f));
    std::vector<float> flat;
    AddTriangle(flat, VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(100.0f, 0.0f, 0.0f),
                VisVector_cl(200.0f, 0.0f, 0.0f));
    AddTriangle(flat, VisVector_cl(5.0f, 5.0f, 5.0f), VisVector_cl(5.0f, 5.0f, 5.0f), VisVector_cl(6.0f, 5.0f, 5.0f));
    std::vector<float> broken = triangle;
    broken.pop_back();
    std::vector<float> notNumber = triangle;
    notNumber[4] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> far = triangle;
    far[0] = 2.0e6f;
    std::vector<float> many;
    for (int i = 0; i <= vPhysXCollisionMesh::MAX_TRIANGLES; ++i)
        many.insert(many.end(), triangle.begin(), triangle.end());
    struct Case { const char* name; const std::vector<float>* soup; };
    const std::vector<float> empty;
    const Case cases[] = {
        {"nothing", &empty},
        {"a corner short", &broken},
        {"a corner that is no number", &notNumber},
        {"a corner two million units out", &far},
        {"only triangles without area", &flat},
        {"one triangle too many", &many},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string reason;
        const VSmartPtr<vPhysXCollisionMesh> made = vPhysXCollisionMesh::Create(*c.soup, reason);
        EXPECT_FALSE(made);
        EXPECT_FALSE(reason.empty());
    }

    std::string reason;
    VSmartPtr<vPhysXCollisionMesh> mesh = vPhysXCollisionMesh::Create(triangle, reason);
    ASSERT_TRUE(mesh) << reason;
    EXPECT_EQ(mesh->GetTriangleCount(), 1);
}

TEST(vPhysXCollisionMesh, TrianglesJoinIntoPiecesThroughTheirCorners)
{
    // The shed's walls and roof; two boxes meeting at one corner; and, past the limit, a row of
    // boxes apart from each other.
    VSmartPtr<vPhysXCollisionMesh> shed = ShedMesh();
    ASSERT_TRUE(shed);
    EXPECT_EQ(shed->GetTriangleCount(), 20);
    EXPECT_EQ(shed->GetPieceCount(), 1);
    EXPECT_TRUE(shed->CanMove());
    VisVector_cl low;
    VisVector_cl high;
    shed->GetBoundingBox(low, high);
    EXPECT_NEAR(low.y, -100.0f, 1e-3f);
    EXPECT_NEAR(high.z, RIDGE, 1e-3f);

    std::vector<float> touching;
    AddBox(touching, VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(10.0f, 10.0f, 10.0f));
    AddBox(touching, VisVector_cl(10.0f, 10.0f, 10.0f), VisVector_cl(20.0f, 20.0f, 20.0f));
    std::string reason;
    VSmartPtr<vPhysXCollisionMesh> joined = vPhysXCollisionMesh::Create(touching, reason);
    ASSERT_TRUE(joined) << reason;
    EXPECT_EQ(joined->GetPieceCount(), 1);

    std::vector<float> row;
    for (int i = 0; i <= vPhysXCollisionMesh::MAX_PIECES; ++i)
        AddBox(row, VisVector_cl(20.0f * float(i), 0.0f, 0.0f), VisVector_cl(20.0f * float(i) + 10.0f, 10.0f, 10.0f));
    VSmartPtr<vPhysXCollisionMesh> crowd = vPhysXCollisionMesh::Create(row, reason);
    ASSERT_TRUE(crowd) << reason;
    EXPECT_EQ(crowd->GetPieceCount(), vPhysXCollisionMesh::MAX_PIECES + 1);
    EXPECT_FALSE(crowd->CanMove());
    vPhysXScene scene;
    const cPlacing& plain = PLACINGS[0];
    EXPECT_NE(scene.CreateActor(ShedDesc(crowd.GetPtr(), plain, false)), nullptr) << "a still actor takes its triangles";
    EXPECT_EQ(scene.CreateActor(ShedDesc(crowd.GetPtr(), plain, true)), nullptr) << "a moving one has no hulls to take";
    vPhysXActorDesc flattened = ShedDesc(shed.GetPtr(), plain, false);
    flattened.mShapes[0].mScale = VisVector_cl(1.0f, 0.0f, 1.0f);
    EXPECT_EQ(scene.CreateActor(flattened), nullptr) << "a scale of zero";
    vPhysXActorDesc without = ShedDesc(nullptr, plain, false);
    EXPECT_EQ(scene.CreateActor(without), nullptr) << "no mesh";
}

// Rays straight down meet the drawn roof, its slope as well as its ridge, and nothing over the
// eaves where a box round the shed would stand; turned and scaled as placed.
TEST(vPhysXCollisionMesh, RaysMeetTheDrawnSurfaceTurnedAndScaled)
{
    VSmartPtr<vPhysXCollisionMesh> mesh = ShedMesh();
    ASSERT_TRUE(mesh);
    for (bool moving : {false, true})
        for (const cPlacing& placing : PLACINGS)
        {
            SCOPED_TRACE(std::string(KindName(moving)) + ", " + placing.mName);
            vPhysXScene scene;
            vPhysXActor* shed = scene.CreateActor(ShedDesc(mesh.GetPtr(), placing, moving));
            ASSERT_NE(shed, nullptr);
            for (float ownY : {0.0f, 30.0f, -60.0f, 90.0f})
            {
                const VisVector_cl at = placing.World(VisVector_cl(120.0f, ownY, 0.0f));
                EXPECT_NEAR(HitDown(scene, at, shed), placing.RoofAt(ownY), 1.0f) << "own y " << ownY;
            }
            // Past the shed's end and beside it: nothing, however near its corners.
            EXPECT_TRUE(std::isnan(HitDown(scene, placing.World(VisVector_cl(205.0f, 0.0f, 0.0f)), shed)));
            EXPECT_TRUE(std::isnan(HitDown(scene, placing.World(VisVector_cl(0.0f, 104.0f, 0.0f)), shed)));
            // Level rays: one along the shed under the eaves meets its end wall, one over the
            // eaves' height passes beside the slope without touching it.
            VisPhysicsRaycastAllResults_cl wall;
            wall.vRayStart = placing.World(VisVector_cl(-400.0f, 90.0f, 50.0f));
            wall.vRayEnd = placing.World(VisVector_cl(400.0f, 90.0f, 50.0f));
            scene.Raycast(wall);
            ASSERT_GE(wall.GetNumHits(), 1);
            const VisVector_cl end = placing.World(VisVector_cl(-200.0f, 90.0f, 50.0f));
            EXPECT_NEAR(wall.GetHit(0)->vImpactPoint.x, end.x, 1.0f);
            EXPECT_NEAR(wall.GetHit(0)->vImpactPoint.y, end.y, 1.0f);
            VisPhysicsRaycastAllResults_cl air;
            air.vRayStart = placing.World(VisVector_cl(-400.0f, 90.0f, 120.0f));
            air.vRayEnd = placing.World(VisVector_cl(400.0f, 90.0f, 120.0f));
            scene.Raycast(air);
            EXPECT_EQ(air.GetNumHits(), 0);
        }
}

// An overlap over the slope, inside the box round the shed, finds nothing; one reaching into
// the slope finds the shed's only shape, whichever hull it touched. Beside a box, the mesh is the
// actor's second shape.
TEST(vPhysXCollisionMesh, OverlapsFindTheDrawnShapeAsTheActorsOwnShape)
{
    VSmartPtr<vPhysXCollisionMesh> mesh = ShedMesh();
    ASSERT_TRUE(mesh);
    for (bool moving : {false, true})
        for (const cPlacing& placing : PLACINGS)
        {
            SCOPED_TRACE(std::string(KindName(moving)) + ", " + placing.mName);
            vPhysXScene scene;
            vPhysXActorDesc desc = ShedDesc(mesh.GetPtr(), placing, moving);
            vPhysXShapeDesc& post = desc.mShapes.emplace_back();
            post.mLocalPosition = VisVector_cl(0.0f, 0.0f, -500.0f);
            post.mHalfExtents = VisVector_cl(10.0f, 10.0f, 10.0f);
            vPhysXActor* shed = scene.CreateActor(desc);
            ASSERT_NE(shed, nullptr);
            vPhysXShapeOverlap found[vPhysXScene::MAX_OVERLAP_SHAPES];
            const VisVector_cl half(5.0f, 5.0f, 5.0f);
            const float ownY = 80.0f;
            const VisVector_cl ground = placing.World(VisVector_cl(0.0f, ownY, 0.0f));
            const VisVector_cl over(ground.x, ground.y, placing.RoofAt(ownY) + 12.0f);
            EXPECT_EQ(scene.OverlapOrientedBox(over, half, VisMatrix3x3_cl(), ~0u, found), 0);
            const VisVector_cl into(ground.x, ground.y, placing.RoofAt(ownY) + 2.0f);
            ASSERT_EQ(scene.OverlapOrientedBox(into, half, VisMatrix3x3_cl(), ~0u, found), 1);
            EXPECT_EQ(found[0].mActor, shed);
            EXPECT_EQ(found[0].mShape, 0);
            const VisVector_cl wall = placing.World(VisVector_cl(0.0f, -99.0f, 30.0f));
            ASSERT_EQ(scene.OverlapOrientedBox(wall, half, VisMatrix3x3_cl(), ~0u, found), 1) << "the walls' piece";
            EXPECT_EQ(found[0].mShape, 0);
            const VisVector_cl below = placing.World(VisVector_cl(0.0f, 0.0f, -500.0f / placing.mScale.z));
            ASSERT_EQ(scene.OverlapOrientedBox(below, half, VisMatrix3x3_cl(), ~0u, found), 1);
            EXPECT_EQ(found[0].mShape, 1) << "the box beside the mesh";
        }
}

// A crate dropped over the slope first touches the drawn roof, on a still shed and on a moving
// one alike: the contact lies on the roof's face, well under the ridge where a box round the
// shed would have caught it.
TEST(vPhysXCollisionMesh, ACrateDroppedOnTheSlopeTouchesTheDrawnRoof)
{
    VSmartPtr<vPhysXCollisionMesh> mesh = ShedMesh();
    ASSERT_TRUE(mesh);
    for (bool moving : {false, true})
        for (const cPlacing& placing : PLACINGS)
        {
            SCOPED_TRACE(std::string(KindName(moving)) + ", " + placing.mName);
            vPhysXScene scene;
            cContactRecordingEntity shedOwner;
            vPhysXActor* shed = scene.CreateActor(ShedDesc(mesh.GetPtr(), placing, moving, &shedOwner));
            ASSERT_NE(shed, nullptr);
            const float ownY = 60.0f;
            const VisVector_cl ground = placing.World(VisVector_cl(60.0f, ownY, 0.0f));
            vPhysXActorDesc crate = BoxDesc(VisVector_cl(ground.x, ground.y, placing.RoofAt(ownY) + 25.0f));
            crate.mShapes[0].mHalfExtents = VisVector_cl(10.0f, 10.0f, 10.0f);
            ASSERT_NE(scene.CreateActor(crate), nullptr);
            const vPhysXContactReport* first = nullptr;
            for (int step = 0; step < 40 && !first; ++step)
            {
                RunSteps(scene, 1);
                for (const vPhysXContactReport& report : shedOwner.mContacts)
                    if (report.mTouchBegins && !first)
                        first = &report;
            }
            ASSERT_NE(first, nullptr) << "the crate never touched the shed";
            // Where the contact lies, back in the shed's own frame: on the roof's face, as deep in it
            // as the crate falls in a step.
            const VisVector_cl offset = first->mPoint - placing.mPosition;
            const float ownContactY = (placing.mTurned ? -offset.x : offset.y) / placing.mScale.y;
            EXPECT_LT(std::fabs(ownContactY), 100.0f);
            EXPECT_NEAR(first->mPoint.z, placing.RoofAt(ownContactY), 4.0f);
            EXPECT_LT(first->mPoint.z, placing.RoofAt(0.0f) - 10.0f);
        }
}

// A kinematic shed swept sideways pushes the crate standing before its wall and passes under
// the one floating over its eaves' side, where only a box round it would reach.
TEST(vPhysXCollisionMesh, AMovingShedSweepsWhatItsDrawnShapeMeets)
{
    VSmartPtr<vPhysXCollisionMesh> mesh = ShedMesh();
    ASSERT_TRUE(mesh);
    for (const cPlacing& placing : PLACINGS)
    {
        SCOPED_TRACE(placing.mName);
        vPhysXScene scene;
        vPhysXActor* shed = scene.CreateActor(ShedDesc(mesh.GetPtr(), placing, true));
        ASSERT_NE(shed, nullptr);
        const uint32_t floating = V_PHYSX_BF_DISABLE_GRAVITY;
        vPhysXActorDesc wallCrate = BoxDesc(placing.World(VisVector_cl(0.0f, -130.0f, 50.0f)), 0, floating);
        wallCrate.mShapes[0].mHalfExtents = VisVector_cl(10.0f, 10.0f, 10.0f);
        // Its underside 140 up the shed's own height: over the slope wherever the shed ends up.
        vPhysXActorDesc airCrate = BoxDesc(placing.World(VisVector_cl(-150.0f, -130.0f, 140.0f)), 0, floating);
        airCrate.mPosition.z += 10.0f;
        airCrate.mShapes[0].mHalfExtents = VisVector_cl(10.0f, 10.0f, 10.0f);
        vPhysXActor* pushed = scene.CreateActor(wallCrate);
        vPhysXActor* spared = scene.CreateActor(airCrate);
        ASSERT_TRUE(pushed && spared);
        const VisVector_cl wallStart = pushed->GetPosition();
        const VisVector_cl airStart = spared->GetPosition();
        // Ten steps of 9 along the shed's own -y, toward both crates: its wall ends 60 past the
        // first, its ridge stays 40 short of the second.
        for (int step = 1; step <= 10; ++step)
        {
            shed->MoveGlobalPosition(placing.World(VisVector_cl(0.0f, -9.0f * float(step), 0.0f)));
            RunSteps(scene, 1);
        }
        EXPECT_GT((pushed->GetPosition() - wallStart).GetLength(), 20.0f) << "the wall pushed the crate";
        EXPECT_LT((spared->GetPosition() - airStart).GetLength(), 0.5f) << "the air over the eaves touched it";
    }
}

// A kinematic shed meets a still wall where its drawn side does: 2 short of the wall it touches
// nothing, 2 into it it touches, turned and scaled too.
TEST(vPhysXCollisionMesh, AKinematicShedTouchesAStillWallAtItsDrawnSide)
{
    VSmartPtr<vPhysXCollisionMesh> mesh = ShedMesh();
    ASSERT_TRUE(mesh);
    for (const cPlacing& placing : PLACINGS)
        for (float gap : {2.0f, -2.0f})
        {
            SCOPED_TRACE(std::string(placing.mName) + (gap > 0.0f ? ", short of the wall" : ", into the wall"));
            vPhysXScene scene;
            cContactRecordingEntity shedOwner;
            ASSERT_NE(scene.CreateActor(ShedDesc(mesh.GetPtr(), placing, true, &shedOwner)), nullptr);
            // The shed's drawn south wall, and the way out of it in the world.
            const VisVector_cl side = placing.World(VisVector_cl(0.0f, -100.0f, 50.0f));
            VisVector_cl out = placing.World(VisVector_cl(0.0f, -101.0f, 50.0f)) - side;
            out.Normalize();
            const float thickness = 10.0f;
            vPhysXActorDesc wall;
            wall.mType = vPhysXActorType::Static;
            wall.mPosition = side + out * (gap + thickness);
            vPhysXShapeDesc& box = wall.mShapes.emplace_back();
            box.mHalfExtents = VisVector_cl(std::fabs(out.x) > 0.5f ? thickness : 100.0f,
                                            std::fabs(out.y) > 0.5f ? thickness : 100.0f, 40.0f);
            ASSERT_NE(scene.CreateActor(wall), nullptr);
            RunSteps(scene, 3);
            bool touched = false;
            for (const vPhysXContactReport& report : shedOwner.mContacts)
                touched = touched || report.mTouchBegins;
            EXPECT_EQ(touched, gap < 0.0f);
        }
}

// Every actor keeps the mesh it was built of: the shapes stay whole after the maker lets go.
TEST(vPhysXCollisionMesh, ActorsKeepTheSharedMeshAlive)
{
    vPhysXScene scene;
    vPhysXActor* still = nullptr;
    vPhysXActor* moving = nullptr;
    {
        VSmartPtr<vPhysXCollisionMesh> mesh = ShedMesh();
        ASSERT_TRUE(mesh);
        still = scene.CreateActor(ShedDesc(mesh.GetPtr(), PLACINGS[0], false));
        moving = scene.CreateActor(ShedDesc(mesh.GetPtr(), PLACINGS[1], true));
        ASSERT_TRUE(still && moving);
        EXPECT_EQ(mesh->GetRefCount(), 3);
    }
    RunSteps(scene, 2);
    EXPECT_NEAR(HitDown(scene, PLACINGS[0].World(VisVector_cl(0.0f, 0.0f, 0.0f)), still), RIDGE, 1.0f);
    EXPECT_NEAR(HitDown(scene, PLACINGS[1].World(VisVector_cl(0.0f, 0.0f, 0.0f)), moving), PLACINGS[1].RoofAt(0.0f),
                1.0f);
    scene.ReleaseActor(still);
    scene.ReleaseActor(moving);
}

// Sheds draw far more lines than the wireframe holds: the ones by the viewer are drawn, whatever
// order the bodies joined the scene in, and the far ones are what is left out.
TEST(vPhysXCollisionMesh, TheWireframeKeepsTheBodiesByTheViewerWhenItIsFull)
{
    VSmartPtr<vPhysXCollisionMesh> mesh = ShedMesh();
    ASSERT_TRUE(mesh);
    vPhysXScene scene;
    const int sheds = 400;
    for (int i = 0; i < sheds; ++i)
    {
        const cPlacing placing{"in the row", VisVector_cl(600.0f * float(i), 0.0f, 0.0f), false,
                               VisVector_cl(1.0f, 1.0f, 1.0f)};
        ASSERT_NE(scene.CreateActor(ShedDesc(mesh.GetPtr(), placing, false)), nullptr);
    }
    // Every line of the last shed in the row lies within its bounds.
    auto linesOf = [](const vPhysXDebugRenderable& lines, float x) {
        int count = 0;
        for (int i = 0; i < lines.GetLineCount(); ++i)
            count += std::fabs(lines.GetLine(i).mFrom.x - x) <= 200.5f && std::fabs(lines.GetLine(i).mTo.x - x) <= 200.5f
                         ? 1
                         : 0;
        return count;
    };
    const float last = 600.0f * float(sheds - 1);
    vPhysXDebugRenderable lines;
    scene.CollectDebugLines(vPhysXScene::eDebugView::SHAPES, lines, VisVector_cl(last, 400.0f, 300.0f));
    EXPECT_GT(lines.GetDroppedCount(), 0) << "the row draws more than the wireframe holds";
    EXPECT_GE(linesOf(lines, last), 3 * 20) << "each of the shed's twenty triangles drawn";
    EXPECT_EQ(linesOf(lines, 0.0f), 0) << "the first shed, farthest from the viewer, left out";
    scene.CollectDebugLines(vPhysXScene::eDebugView::SHAPES, lines, VisVector_cl(0.0f, 400.0f, 300.0f));
    EXPECT_GE(linesOf(lines, 0.0f), 3 * 20);
    EXPECT_EQ(linesOf(lines, last), 0);
}
