/*
 * Tests how a model's collision data becomes physics shapes, at three levels. ModelShapes_Build is
 * called directly to check scaling. ModelShapesScene places models whose table entry lists boxes,
 * capsules or hulls, and CollisionModelScene places models whose collision shape is read from a
 * glTF file written by the test. Both scenes build a real actor and judge it by rays cast straight
 * down, so the result counts and not the description it came from. Module counters, read as
 * differences, show when cooked data is shared between bodies.
 */
#include "entities/ModelShapes.h"

#include "entities/cPhysXEntityTestScene.h"

#include "Support/ReportCollector.h"
#include "Support/ShedSoup.h"
#include "Support/cGltfModelMaker.h"

#include "Physics/VisPhysicsRaycastAllResults_cl.h"
#include "Physics/vPhysXActor.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisMath_cl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A crane whose description is a box at one end and a standing capsule at the other,
// 400 units apart, and a hut whose description is broken.
class ModelShapesScene : public cPhysXEntityTestScene
{
protected:
    // The box covers x -250 to -150 and the capsule x 170 to 230, while the model's bounding box
    // runs from -300 to 300 and up to 300. A ray at x 0 therefore tells the two descriptions
    // apart.
    static constexpr const char* CRANE = "data\\a\\crane.Model";
    static constexpr const char* HUT = "data\\a\\hut.Model";

    // The crate has no shape list and serves as the plain case. The hut's hull has only three
    // points, which enclose no volume, so its list cannot be used.
    const char* ModelTable() const override
    {
        return R"({"models":[
            {"path":"data\\a\\crate.Model","boundingBox":{"min":[0,-50,0],"max":[100,50,100]}},
            {"path":"data\\a\\crane.Model","boundingBox":{"min":[-300,-50,0],"max":[300,50,300]},
             "sideFiles":["physics"],
             "physicsShapes":[
                {"kind":"box","position":[-200,0,50],"halfExtents":[50,50,50],"massShare":3},
                {"kind":"capsule","position":[200,0,130],"radius":30,"height":100}]},
            {"path":"data\\a\\hut.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,250]},
             "sideFiles":["physics"],
             "physicsShapes":[{"kind":"convex","points":[[0,0,0],[1,0,0],[0,1,0]]}]}]})";
    }

    // Makes a still entity at the origin. Model, settings key, scaling and physics type are all
    // set before the rigid body and the actor are made, so both are built from the final values.
    cPhysXEntity* CreateStatic(const char* model, const VisVector_cl& scaling = VisVector_cl(1.0f, 1.0f, 1.0f))
    {
        VisBaseEntity_cl* created = Vision::Game().CreateEntity("cPhysXEntity", VisVector_cl(0.0f, 0.0f, 0.0f));
        EXPECT_NE(created, nullptr);
        auto* entity = static_cast<cPhysXEntity*>(created);
        mEntities.push_back(entity);
        entity->SetModelFile(model);
        entity->SetSettingsKey("PhysXEntity");
        entity->SetScaling(scaling);
        entity->SetPhysicsType(cPhysXEntity::PHYSICS_STATIC);
        (void)entity->CreateRigidBody();
        entity->LoadPhysics();
        return entity;
    }

    // Where a ray straight down at (x, 0) first meets the entity; NaN when it misses.
    static float TopAt(const cPhysXEntity& entity, float x)
    {
        // The ray reports every actor on its way, and hits on others are passed over by comparing
        // the actor. The tests need this: a crate may lie on the spot being measured, and several
        // cranes stand in the same place at the origin.
        VisPhysicsRaycastAllResults_cl ray;
        ray.vRayStart = VisVector_cl(x, 0.0f, 1000.0f);
        ray.vRayEnd = VisVector_cl(x, 0.0f, -1000.0f);
        Scene().Raycast(ray);
        for (int i = 0; i < ray.GetNumHits(); ++i)
            if (ray.GetHit(i)->pActor == entity.GetActor())
                return ray.GetHit(i)->vImpactPoint.z;
        return std::nanf("");
    }
};
}

TEST_F(ModelShapesScene, CompoundDescriptionCollidesWithBothShapes)
{
    cPhysXEntity* crane = CreateStatic(CRANE);
    ASSERT_NE(crane->GetActor(), nullptr);
    // Tells that the shape list was used, since a body that fell back to the model's box could
    // also be hit by some of these rays.
    EXPECT_EQ(crane->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_DESCRIPTION);
    // The box is centred at z 50 with a half extent of 50, so its top is at 100.
    EXPECT_NEAR(TopAt(*crane, -200.0f), 100.0f, 0.5f) << "the box's top";
    // The capsule's height is its straight part without the round ends: centre 130, plus half of
    // 100, plus the radius 30, gives 210.
    EXPECT_NEAR(TopAt(*crane, 200.0f), 130.0f + 50.0f + 30.0f, 0.5f) << "the capsule's top";
    EXPECT_TRUE(std::isnan(TopAt(*crane, 0.0f))) << "nothing between them, unlike the model's box";

    // A crate dropped on each end comes to rest on that shape.
    for (float x : {-200.0f, 200.0f})
    {
        SCOPED_TRACE(x);
        vPhysXActorDesc crate;
        // Starts clear of both shapes, whose tops are at 100 and 210.
        crate.mPosition = VisVector_cl(x, 0.0f, 400.0f);
        crate.mShapes.emplace_back().mHalfExtents = VisVector_cl(10.0f, 10.0f, 10.0f);
        vPhysXActor* falling = Scene().CreateActor(crate);
        ASSERT_NE(falling, nullptr);
        // 40 steps of 0.05 make two seconds, enough for the crate to land and settle. Results must
        // be fetched after each step before the next one starts.
        for (int step = 0; step < 40; ++step)
        {
            Scene().Simulate(0.05f);
            Scene().FetchResults();
        }
        // The position is the crate's centre, so it rests a half extent of 10 above the surface:
        // about 110 on the box and 220 on the capsule.
        EXPECT_NEAR(falling->GetPosition().z, TopAt(*crane, x) + 10.0f, 3.0f);
        // Released each time round, so no crate is left in the scene for the next drop.
        Scene().ReleaseActor(falling);
    }
}

TEST_F(ModelShapesScene, BrokenDescriptionKeepsTheModelBox)
{
    // Asked before any hut is placed, so the message comes from reading the model table and not
    // from building a body.
    EXPECT_GE(VModelTable::Global().GetMessageCount(), 1);
    cPhysXEntity* hut = CreateStatic(HUT);
    ASSERT_NE(hut->GetActor(), nullptr);
    EXPECT_NEAR(TopAt(*hut, 0.0f), 250.0f, 0.5f) << "the model's box, top at 250";
    // Near the edge of the box, which ends at x 100. The flat top reaches this far, so the whole
    // box is in use.
    EXPECT_NEAR(TopAt(*hut, 90.0f), 250.0f, 0.5f);
}

TEST_F(ModelShapesScene, ShapeGroupIsCookedOncePerModelAndScaling)
{
    vPhysXModule* module = vPhysXModule::GetInstance();
    // The module is shared, so the counts are taken relative to what it already holds.
    const int before = module->GetShapeGroupCount();
    cPhysXEntity* first = CreateStatic(CRANE);
    VString id;
    EXPECT_TRUE(first->FindCookedShapeGroup(id));
    EXPECT_EQ(module->GetShapeGroupCount(), before + 1);
    cPhysXEntity* second = CreateStatic(CRANE);
    VString secondId;
    EXPECT_TRUE(second->FindCookedShapeGroup(secondId));
    // Equal ids mean that both cranes found the same cooked group, which the unchanged count then
    // confirms.
    EXPECT_STREQ(secondId.AsChar(), id.AsChar());
    EXPECT_EQ(module->GetShapeGroupCount(), before + 1) << "the second crane shares the first one's shapes";

    // Scaling is part of what identifies a group, so the same model at twice the size needs one
    // more. Its box moves from x -200 to -400 and its top from 100 to 200.
    cPhysXEntity* big = CreateStatic(CRANE, VisVector_cl(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(module->GetShapeGroupCount(), before + 2);
    EXPECT_NEAR(TopAt(*big, -400.0f), 200.0f, 0.5f) << "twice the box, twice as far out";
    EXPECT_NEAR(TopAt(*first, -200.0f), 100.0f, 0.5f) << "the first crane keeps its own size";

    cPhysXEntity* crate = CreateStatic(CRATE);
    VString crateId;
    EXPECT_FALSE(crate->FindCookedShapeGroup(crateId)) << "a model without a list cooks nothing";
    // The crate must leave the count alone, so it stays at the two crane groups.
    EXPECT_EQ(module->GetShapeGroupCount(), before + 2);
}

// Checks the list builder without a scene, with a different factor on each axis so that a mixed-up
// axis would show.
TEST(ModelShapes, ScalingReachesSizesPlacesAndHullPoints)
{
    VModelShape box;
    box.mPosition = VisVector_cl(10.0f, 0.0f, 5.0f);
    box.mHalfExtents = VisVector_cl(1.0f, 2.0f, 3.0f);
    VModelShape hull;
    hull.mKind = VModelShape::eKind::Convex;
    hull.mPosition = VisVector_cl(0.0f, 0.0f, 1.0f);
    hull.mPoints = {VisVector_cl(1, 0, 0), VisVector_cl(0, 1, 0), VisVector_cl(0, 0, 1), VisVector_cl(0, 0, 0)};
    std::vector<vPhysXShapeDesc> out;
    ASSERT_TRUE(ModelShapes_Build({box, hull}, VisVector_cl(2.0f, 3.0f, 4.0f), out));
    ASSERT_EQ(out.size(), 2u);
    // The scaling is (2, 3, 4): x is 10 * 2 and z is 5 * 4, both 20, and the half extent in y
    // below is 2 * 3.
    EXPECT_FLOAT_EQ(out[0].mLocalPosition.x, 20.0f);
    EXPECT_FLOAT_EQ(out[0].mLocalPosition.z, 20.0f);
    EXPECT_FLOAT_EQ(out[0].mHalfExtents.y, 6.0f);
    // A hull's place ends up in its points: the point's own z 1 and the shape's z 1 make 2, times
    // 4 gives 8. The points keep their order, so index 2 is still the same one.
    EXPECT_FLOAT_EQ(out[1].mPoints[2].z, 8.0f) << "(0, 0, 1) placed at z 1 and scaled by 4";
    // A zero factor would flatten the shape and a NaN would spread through every number, so both
    // are refused by the return value.
    for (const VisVector_cl& bad : {VisVector_cl(0, 1, 1), VisVector_cl(1, std::nanf(""), 1)})
        EXPECT_FALSE(ModelShapes_Build({box}, bad, out));
    // An empty list is refused as well, so true means that there is at least one shape to use.
    EXPECT_FALSE(ModelShapes_Build({}, VisVector_cl(1, 1, 1), out));
}

namespace
{
// A model file drawing the soup (game units) as one mesh on one node, in glTF's metres and axes.
std::string ModelFileOf(const std::vector<float>& soup)
{
    cGltfModelMaker maker;
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    // Takes one vertex, three floats, at a time and ignores an incomplete one at the end. Each
    // vertex gets its own index, so none are shared, and the 16-bit indices limit a model to 65536
    // vertices.
    for (size_t i = 0; i + 2 < soup.size(); i += 3)
    {
        // A hundred game units make a metre, and the up axis changes from z to y. The game point
        // (100, 50, 200) is written as (1, 2, -0.5); the minus sign keeps the triangles facing the
        // same way.
        positions.insert(positions.end(), {soup[i] / 100.0f, soup[i + 2] / 100.0f, -soup[i + 1] / 100.0f});
        indices.push_back(static_cast<uint16_t>(indices.size()));
    }
    const int node = maker.AddNode("", -1);
    maker.Model().nodes[static_cast<size_t>(node)].mesh =
        maker.AddMesh(positions, indices, maker.AddMaterial({0.5, 0.5, 0.5, 1.0}));
    return maker.Write();
}

// Models whose collision model has a file: the shed is its own collision model; the hut is drawn
// as a plain box but has a shed-shaped collision model of its own; the slab's collision model
// holds triangles of no area; the fence is made of more posts than a moving body takes pieces.
class CollisionModelScene : public cPhysXEntityTestScene
{
protected:
    static constexpr const char* SHED = "data\\a\\shed.Model";
    static constexpr const char* HUT = "data\\a\\hut.Model";
    static constexpr const char* SLAB = "data\\a\\slab.Model";
    static constexpr const char* FENCE = "data\\a\\fence.Model";

    void SetUp() override
    {
        // The same file serves twice: as the drawn shed, and as the hut's separate collision model
        // under the _physx name.
        const std::string shed = ModelFileOf(ShedSoup::Shed());
        mData.Write("data\\a\\shed.glb", shed);
        mData.Write("data\\a\\hut_physx.glb", shed);
        std::vector<float> box;
        ShedSoup::AddBox(box, VisVector_cl(-200.0f, -100.0f, 0.0f), VisVector_cl(200.0f, 100.0f, 150.0f));
        mData.Write("data\\a\\hut.glb", ModelFileOf(box));
        // Two triangles without area: one has all three corners at (0, 0, 40), the other has its
        // corners in a straight line. The file can be read but holds no surface to collide with.
        std::vector<float> flat;
        for (int i = 0; i < 3; ++i)
            flat.insert(flat.end(), {0.0f, 0.0f, 40.0f});
        ShedSoup::AddTriangle(flat, VisVector_cl(-50.0f, 0.0f, 0.0f), VisVector_cl(50.0f, 0.0f, 0.0f),
                              VisVector_cl(60.0f, 0.0f, 0.0f));
        mData.Write("data\\a\\slab.glb", ModelFileOf(flat));
        std::vector<float> posts;
        // The loop runs up to and including MAX_PIECES, which makes one post more than a moving
        // body takes. Posts are 10 wide with gaps of 10. The fence's box in ModelTable ends at x
        // 5130, the far side of post 256 (20 * 256 + 10), so the table and MAX_PIECES must change
        // together.
        for (int i = 0; i <= vPhysXCollisionMesh::MAX_PIECES; ++i)
            ShedSoup::AddBox(posts, VisVector_cl(20.0f * float(i), -5.0f, 0.0f),
                             VisVector_cl(20.0f * float(i) + 10.0f, 5.0f, 40.0f));
        mData.Write("data\\a\\fence.glb", ModelFileOf(posts));
        // The files are written first, so they are there when the base scene starts up. The
        // collector is added after it and sees only what is reported from then on.
        cPhysXEntityTestScene::SetUp();
        (void)VisError_cl::Get().AddCallback(&CollectEveryReport, &mReports);
    }

    // The callback holds a pointer to mReports, a member of this fixture, so it is taken off
    // before the scene goes down and the member with it.
    void TearDown() override
    {
        (void)VisError_cl::Get().RemoveCallback(&CollectEveryReport, &mReports);
        cPhysXEntityTestScene::TearDown();
    }

    // The boxes agree with the drawn files, since a body without a usable mesh falls back to them.
    // The hut's collision model has an entry of its own, while the shed has no separate one.
    const char* ModelTable() const override
    {
        return R"({"models":[
            {"path":"data\\a\\shed.Model","boundingBox":{"min":[-200,-100,0],"max":[200,100,150]},
             "sideFiles":["collision"]},
            {"path":"data\\a\\hut.Model","boundingBox":{"min":[-200,-100,0],"max":[200,100,150]},
             "sideFiles":["collision"]},
            {"path":"data\\a\\hut_physx.Model","boundingBox":{"min":[-200,-100,0],"max":[200,100,150]}},
            {"path":"data\\a\\slab.Model","boundingBox":{"min":[-50,0,0],"max":[60,0,40]},
             "sideFiles":["collision"]},
            {"path":"data\\a\\fence.Model","boundingBox":{"min":[0,-5,0],"max":[5130,5,40]},
             "sideFiles":["collision"]}]})";
    }

    // Like CreateStatic, but with a choice of physics type, place and turn. The rotation too is
    // set before the body is made. The actor check covers every placement, so a test that ignores
    // the returned entity still notices a missing body.
    cPhysXEntity* Place(const char* model, int physicsType, const VisVector_cl& position,
                        const VisVector_cl& scaling = VisVector_cl(1.0f, 1.0f, 1.0f), float yawDegrees = 0.0f)
    {
        VisBaseEntity_cl* created = Vision::Game().CreateEntity("cPhysXEntity", position);
        EXPECT_NE(created, nullptr);
        auto* entity = static_cast<cPhysXEntity*>(created);
        mEntities.push_back(entity);
        entity->SetModelFile(model);
        entity->SetSettingsKey("PhysXEntity");
        entity->SetScaling(scaling);
        entity->SetRotationMatrix(VisMath_cl::EulerToMatrix(yawDegrees, 0.0f, 0.0f));
        entity->SetPhysicsType(physicsType);
        (void)entity->CreateRigidBody();
        entity->LoadPhysics();
        EXPECT_NE(entity->GetActor(), nullptr);
        return entity;
    }

    // Where a ray straight down through (x, y) first meets the entity; NaN when it misses.
    static float TopAt(const cPhysXEntity& entity, float x, float y)
    {
        VisPhysicsRaycastAllResults_cl ray;
        ray.vRayStart = VisVector_cl(x, y, 2000.0f);
        ray.vRayEnd = VisVector_cl(x, y, -2000.0f);
        Scene().Raycast(ray);
        for (int i = 0; i < ray.GetNumHits(); ++i)
            if (ray.GetHit(i)->pActor == entity.GetActor())
                return ray.GetHit(i)->vImpactPoint.z;
        return std::nanf("");
    }

    // Counts the reports that contain the text, not how often it occurs in them.
    int ReportsNaming(const char* text) const
    {
        int count = 0;
        for (const std::string& report : mReports)
            count += report.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<std::string> mReports;
};
}

// The shed's body is its drawn shape: a still one's triangles, a kinematic one's hulls, turned
// and scaled as placed. Nothing stands over the eaves where the model's box would.
TEST_F(CollisionModelScene, ABodyCollidesAsItsCollisionModelIsDrawn)
{
    // The two physics types matter because a still body uses the triangles and a kinematic one the
    // hulls. The second pair adds a height of 20, uneven scaling and a quarter turn.
    struct Case { const char* name; int physicsType; VisVector_cl at; VisVector_cl scaling; float yaw; };
    const Case cases[] = {
        {"still", cPhysXEntity::PHYSICS_STATIC, VisVector_cl(0, 0, 0), VisVector_cl(1, 1, 1), 0.0f},
        {"kinematic", cPhysXEntity::PHYSICS_KINEMATIC, VisVector_cl(0, 1000, 0), VisVector_cl(1, 1, 1), 0.0f},
        {"still, turned and scaled", cPhysXEntity::PHYSICS_STATIC, VisVector_cl(1000, 0, 20), VisVector_cl(2, 1.5f, 2),
         90.0f},
        {"kinematic, turned and scaled", cPhysXEntity::PHYSICS_KINEMATIC, VisVector_cl(1000, 1000, 20),
         VisVector_cl(2, 1.5f, 2), 90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPhysXEntity* shed = Place(SHED, c.physicsType, c.at, c.scaling, c.yaw);
        // Without this a body that kept its box could still pass at a point where the box and the
        // roof have the same height.
        EXPECT_EQ(shed->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_CUSTOM_MESH);
        const bool turned = c.yaw != 0.0f;
        // The own y values are the middle, one point on one side and one further out on the other,
        // so both slopes are measured.
        for (float ownY : {0.0f, 50.0f, -80.0f})
        {
            // The shed's own y runs along the world's -x once turned left a quarter.
            const float across = ownY * c.scaling.y;
            // With own y 50 and a y scaling of 1.5, across is 75. The turned shed at (1000, 0) is
            // then probed at x 925 and y 100. The extra 100 runs along the ridge and keeps the ray
            // away from the middle of the shed.
            const float x = turned ? c.at.x - across : c.at.x + 100.0f;
            const float y = turned ? c.at.y + 100.0f : c.at.y + across;
            EXPECT_NEAR(TopAt(*shed, x, y), c.at.z + ShedSoup::RoofAt(ownY) * c.scaling.z, 1.0f) << "own y " << ownY;
        }
    }
}

// One mesh is cooked for the shed, whatever the entities' kinds and scalings; each scaling
// gets its own shapes from it.
TEST_F(CollisionModelScene, TheCollisionModelIsCookedOnceForEveryBodyMadeOfIt)
{
    vPhysXModule* module = vPhysXModule::GetInstance();
    const int meshes = module->GetCollisionMeshCount();
    const int groups = module->GetShapeGroupCount();
    (void)Place(SHED, cPhysXEntity::PHYSICS_STATIC, VisVector_cl(0, 0, 0));
    (void)Place(SHED, cPhysXEntity::PHYSICS_KINEMATIC, VisVector_cl(0, 1000, 0));
    (void)Place(SHED, cPhysXEntity::PHYSICS_STATIC, VisVector_cl(1000, 0, 0), VisVector_cl(2, 2, 2));
    // Three bodies of two physics types and two scalings share one cooked mesh, because scaling is
    // applied when the shapes are made from it.
    EXPECT_EQ(module->GetCollisionMeshCount(), meshes + 1);
    // Two groups for three bodies: the still and the kinematic shed at scaling 1 count once, the
    // doubled one adds the other.
    EXPECT_EQ(module->GetShapeGroupCount(), groups + 2);
}

// A collision model of its own shapes the body, not the drawing beside it.
TEST_F(CollisionModelScene, AModelsOwnCollisionModelShapesTheBodyNotItsDrawing)
{
    cPhysXEntity* hut = Place(HUT, cPhysXEntity::PHYSICS_STATIC, VisVector_cl(0, 0, 0));
    // The drawn hut is a box with a flat top at 150, so a sloping height at y 80 can only come
    // from the collision model.
    EXPECT_NEAR(TopAt(*hut, 0.0f, 80.0f), ShedSoup::RoofAt(80.0f), 1.0f) << "the collision model's slope";
    EXPECT_NEAR(TopAt(*hut, 0.0f, 0.0f), ShedSoup::RIDGE, 1.0f);
}

// A collision model that makes no mesh is told once and its bodies keep their boxes; a mesh of
// more pieces than a moving body takes serves a still body and leaves a moving one its box.
TEST_F(CollisionModelScene, ABodyKeepsItsBoxWhereTheCollisionModelCannotServeIt)
{
    cPhysXEntity* first = Place(SLAB, cPhysXEntity::PHYSICS_STATIC, VisVector_cl(0, 0, 0));
    cPhysXEntity* second = Place(SLAB, cPhysXEntity::PHYSICS_STATIC, VisVector_cl(1000, 0, 0));
    EXPECT_NEAR(TopAt(*first, 0.0f, 0.0f), 40.0f, 0.5f) << "the model's box, top at 40";
    EXPECT_NEAR(TopAt(*second, 1000.0f, 0.0f), 40.0f, 0.5f);
    // Two slabs were placed but a single report may name the collision model, so the failure is
    // remembered for the model and not met again by each body. The text searched for is the
    // collision model's name, which differs from the drawn slab.Model.
    EXPECT_EQ(ReportsNaming("slab_physx.Model"), 1) << "told once";

    cPhysXEntity* still = Place(FENCE, cPhysXEntity::PHYSICS_STATIC, VisVector_cl(0, 1000, 0));
    // The first post covers x 0 to 10 and the second starts at 20, so x 5 hits and x 15 goes
    // through the gap. This shows that the still body uses the mesh in spite of its many pieces.
    EXPECT_NEAR(TopAt(*still, 5.0f, 1000.0f), 40.0f, 0.5f) << "the first post";
    EXPECT_TRUE(std::isnan(TopAt(*still, 15.0f, 1000.0f))) << "between two posts, inside the box";
    // The same model as a kinematic body would need more hulls than allowed. The ray at x 15 that
    // passed through the still fence now meets the top of the box.
    cPhysXEntity* moving = Place(FENCE, cPhysXEntity::PHYSICS_KINEMATIC, VisVector_cl(0, 2000, 0));
    // A ray meets a box 51 metres long a little less exactly.
    EXPECT_NEAR(TopAt(*moving, 15.0f, 2000.0f), 40.0f, 1.0f) << "the box";
}
