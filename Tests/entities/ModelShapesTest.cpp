#include "entities/ModelShapes.h"

#include "entities/cPhysXEntityTestScene.h"

#include "Physics/VisPhysicsRaycastAllResults_cl.h"
#include "Physics/vPhysXActor.h"

#include <string>

namespace
{
// A crane whose description is a box at one end and a standing capsule at the other,
// 400 units apart, and a hut whose description is broken.
class ModelShapesScene : public cPhysXEntityTestScene
{
protected:
    static constexpr const char* CRANE = "data\\a\\crane.Model";
    static constexpr const char* HUT = "data\\a\\hut.Model";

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
    EXPECT_EQ(crane->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_DESCRIPTION);
    EXPECT_NEAR(TopAt(*crane, -200.0f), 100.0f, 0.5f) << "the box's top";
    EXPECT_NEAR(TopAt(*crane, 200.0f), 130.0f + 50.0f + 30.0f, 0.5f) << "the capsule's top";
    EXPECT_TRUE(std::isnan(TopAt(*crane, 0.0f))) << "nothing between them, unlike the model's box";

    // A crate dropped on each end comes to rest on that shape.
    for (float x : {-200.0f, 200.0f})
    {
        SCOPED_TRACE(x);
        vPhysXActorDesc crate;
        crate.mPosition = VisVector_cl(x, 0.0f, 400.0f);
        crate.mShapes.emplace_back().mHalfExtents = VisVector_cl(10.0f, 10.0f, 10.0f);
        vPhysXActor* falling = Scene().CreateActor(crate);
        ASSERT_NE(falling, nullptr);
        for (int step = 0; step < 40; ++step)
        {
            Scene().Simulate(0.05f);
            Scene().FetchResults();
        }
        EXPECT_NEAR(falling->GetPosition().z, TopAt(*crane, x) + 10.0f, 3.0f);
        Scene().ReleaseActor(falling);
    }
}

TEST_F(ModelShapesScene, BrokenDescriptionKeepsTheModelBox)
{
    EXPECT_GE(VModelTable::Global().GetMessageCount(), 1);
    cPhysXEntity* hut = CreateStatic(HUT);
    ASSERT_NE(hut->GetActor(), nullptr);
    EXPECT_NEAR(TopAt(*hut, 0.0f), 250.0f, 0.5f) << "the model's box, top at 250";
    EXPECT_NEAR(TopAt(*hut, 90.0f), 250.0f, 0.5f);
}

TEST_F(ModelShapesScene, ShapeGroupIsCookedOncePerModelAndScaling)
{
    vPhysXModule* module = vPhysXModule::GetInstance();
    const int before = module->GetShapeGroupCount();
    cPhysXEntity* first = CreateStatic(CRANE);
    VString id;
    EXPECT_TRUE(first->FindCookedShapeGroup(id));
    EXPECT_EQ(module->GetShapeGroupCount(), before + 1);
    cPhysXEntity* second = CreateStatic(CRANE);
    VString secondId;
    EXPECT_TRUE(second->FindCookedShapeGroup(secondId));
    EXPECT_STREQ(secondId.AsChar(), id.AsChar());
    EXPECT_EQ(module->GetShapeGroupCount(), before + 1) << "the second crane shares the first one's shapes";

    cPhysXEntity* big = CreateStatic(CRANE, VisVector_cl(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(module->GetShapeGroupCount(), before + 2);
    EXPECT_NEAR(TopAt(*big, -400.0f), 200.0f, 0.5f) << "twice the box, twice as far out";
    EXPECT_NEAR(TopAt(*first, -200.0f), 100.0f, 0.5f) << "the first crane keeps its own size";

    cPhysXEntity* crate = CreateStatic(CRATE);
    VString crateId;
    EXPECT_FALSE(crate->FindCookedShapeGroup(crateId)) << "a model without a list cooks nothing";
    EXPECT_EQ(module->GetShapeGroupCount(), before + 2);
}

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
    EXPECT_FLOAT_EQ(out[0].mLocalPosition.x, 20.0f);
    EXPECT_FLOAT_EQ(out[0].mLocalPosition.z, 20.0f);
    EXPECT_FLOAT_EQ(out[0].mHalfExtents.y, 6.0f);
    EXPECT_FLOAT_EQ(out[1].mPoints[2].z, 8.0f) << "(0, 0, 1) placed at z 1 and scaled by 4";
    for (const VisVector_cl& bad : {VisVector_cl(0, 1, 1), VisVector_cl(1, std::nanf(""), 1)})
        EXPECT_FALSE(ModelShapes_Build({box}, bad, out));
    EXPECT_FALSE(ModelShapes_Build({}, VisVector_cl(1, 1, 1), out));
}
