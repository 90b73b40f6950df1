#include "render/cRenderFixture.h"
#include "platform/cTempFolder.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisAnimFinalSkeletalResult_cl.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisStaticMeshInstance_cl.h"
#include "Vision/VisVisibilityBoundingBox.h"
#include "Vision/Vision.h"

#include <cmath>

namespace
{
// Models seen by a camera 2000 south, level at 300, looking north. A red tree 600 high whose skeleton is one chain: a trunk to 200, a crown bone at 200 and
// the leaves from there up (the box is 200 wide); a warehouse-like red block whose bones are
// loose attachment points.
class PlacedModelScene : public cRenderFixture
{
protected:
    void SetUp() override
    {
        cRenderFixture::SetUp();
        if (!mHost)
            return;
        ASSERT_TRUE(UseDataFolder(mFolder.Path().c_str()));
        mFolder.WriteFile("data/models.json", R"({"models":[
            {"path":"data\\tree.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,600]},"color":[220,20,20],
             "bones":[{"name":"trunk","position":[0,0,0],"rotation":[0,0,0,1]},
                      {"name":"crown","position":[0,0,200],"rotation":[0,0,0,1],"parent":0},
                      {"name":"leaves","position":[0,0,200],"rotation":[0,0,0,1],"parent":1}]},
            {"path":"data\\block.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,600]},"color":[220,20,20],
             "bones":[{"name":"lamp","position":[0,0,580]},{"name":"door","position":[0,-100,100]}]}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        LookNorth(VisVector_cl(0.0f, -2000.0f, 300.0f), 60.0f, 10.0f, 20000.0f);
    }

    void TearDown() override
    {
        if (mEntity)
            mEntity->Free();
        Vision::Game().FreeRemovedEntities();
        VisScene_cl::Get().Clear();
        VModelTable::Global().Clear();
        VisFile_cl::Get().RemoveAllDataDirectories();
        cRenderFixture::TearDown();
    }

    void Place(const char* model)
    {
        mEntity = new VisBaseEntity_cl();
        mEntity->SetPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        mEntity->SetModelFileName(model);
    }

    // The tree's leaves turned 90 degrees about y.
    void BendLeavesFlat()
    {
        VDynamicMesh* mesh = VModelTable::Global().LoadDynamicMesh("data\\tree.Model");
        ASSERT_NE(mesh, nullptr);
        mEntity->SetAnimConfig(new VisAnimConfig_cl(mesh->GetSkeleton()));
        VisAnimFinalSkeletalResult_cl* final = mEntity->GetAnimConfig()->GetFinalResult();
        ASSERT_NE(final, nullptr);
        const float half = std::sqrt(0.5f);
        ASSERT_TRUE(final->SetCustomBoneRotation(2, VisQuaternion_cl(0.0f, half, 0.0f, half),
                                                 VIS_BONE_MODE_REPLACE_OBJECT_SPACE));
        ASSERT_TRUE(final->SetCustomBoneTranslation(2, VisVector_cl(0.0f, 0.0f, 200.0f),
                                                    VIS_BONE_MODE_REPLACE_OBJECT_SPACE));
    }

    cRgb At(float x, float y, float z) const
    {
        float sx = 0.0f;
        float sy = 0.0f;
        EXPECT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(VisVector_cl(x, y, z), sx, sy));
        return PixelAt(sx, sy);
    }

    static constexpr cRgb SKY{140, 173, 217};

    static bool IsRed(cRgb c) { return c.r > 40 && c.r > 2 * c.g && c.r > 2 * c.b; }

    cTempFolder mFolder;
    VisBaseEntity_cl* mEntity = nullptr;
};
}

TEST_F(PlacedModelScene, AChainIsDrawnBoneByBoneAtItsPose)
{
    struct Probe
    {
        const char* where;
        float x, z;
        bool red;
    };
    struct Case
    {
        const char* name;
        const char* model;
        bool bent;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // A skeleton of loose points is no chain: the model stays one box.
        {"attachment points", "data\\block.Model", false,
         {{"beside the middle", 70.0f, 100.0f, true}, {"top", 0.0f, 500.0f, true}}},
        // A thin trunk (a quarter of the box, 50 wide) under the full-width leaves.
        {"chain at rest", "data\\tree.Model", false,
         {{"trunk", 0.0f, 100.0f, true}, {"beside the trunk", 70.0f, 100.0f, false}, {"leaves", 70.0f, 500.0f, true},
          {"right of the leaves", 300.0f, 250.0f, false}}},
        // The leaves' bone turned flat: they reach out sideways from the crown, 300 along
        // their own z lying at 300 to the left (a quarter turn about y).
        {"chain bent", "data\\tree.Model", true,
         {{"trunk", 0.0f, 100.0f, true}, {"where the leaves stood", 0.0f, 500.0f, false},
          {"the leaves lying left", -300.0f, 250.0f, true}, {"nothing right", 300.0f, 250.0f, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Place(c.model);
        if (c.bent)
            BendLeavesFlat();
        Draw();
        for (const Probe& probe : c.probes)
        {
            const cRgb seen = At(probe.x, 0.0f, probe.z);
            EXPECT_EQ(IsRed(seen), probe.red) << probe.where << " " << seen;
        }
        mEntity->Free();
        mEntity = nullptr;
        Vision::Game().FreeRemovedEntities();
    }
}

TEST_F(PlacedModelScene, AStaticMeshShowsAsItsModelsBoxWhileAPartIsInRange)
{
    struct Case
    {
        const char* name;
        const char* model;
        float nearClip, farClip;
        float probeX, probeZ;
        bool shown;
        bool red;   // in the model's colour
    };
    const Case cases[] = {
        {"always drawn", "data\\block.Model", 0.0f, 0.0f, 70.0f, 500.0f, true, true},
        {"within its range", "data\\block.Model", 500.0f, 5000.0f, 70.0f, 500.0f, true, true},
        {"beyond its far clip", "data\\block.Model", 0.0f, 1000.0f, 70.0f, 500.0f, false, false},
        {"nearer than its near clip", "data\\block.Model", 2500.0f, 5000.0f, 70.0f, 500.0f, false, false},
        // A model the table does not list stands as a box 100 wide and high.
        {"unlisted model", "data\\rocks.Model", 0.0f, 0.0f, 0.0f, 50.0f, true, false},
        {"unlisted model, above its box", "data\\rocks.Model", 0.0f, 0.0f, 0.0f, 150.0f, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            VisStaticMeshInstance_cl mesh("Placed", c.model, VisVector_cl(0.0f, 0.0f, 0.0f), 1);
            mesh.GetSubmeshInstance(0)->SetClipSettings(c.nearClip, c.farClip);
            Draw();
            const cRgb seen = At(c.probeX, 0.0f, c.probeZ);
            EXPECT_NE(IsNear(seen, SKY, 3), c.shown) << seen;
            EXPECT_EQ(IsRed(seen), c.red) << seen;
        }
        Draw();
        EXPECT_FALSE(IsRed(At(70.0f, 0.0f, 500.0f))) << "gone with its instance";
    }
}

// An entity beyond its far clip is drawn while the box the game hands over for its flying parts
// reaches within it, and no longer once the box is forgotten.
TEST_F(PlacedModelScene, AHandedOverVisibilityBoxKeepsAFarEntityDrawn)
{
    Place("data\\block.Model");
    mEntity->SetFarClipDistance(1000.0f);   // its own box is 1900 from the camera
    Draw();
    EXPECT_FALSE(IsRed(At(0.0f, 0.0f, 300.0f))) << "cut at its far clip";
    // Parts thrown 1500 toward the camera: the box reaches 500 from it.
    ASSERT_TRUE(VisVisibilityBoundingBox::SetCurrentForEntity(*mEntity, VisVector_cl(-100.0f, -1500.0f, 0.0f),
                                                              VisVector_cl(100.0f, 100.0f, 600.0f)));
    Draw();
    EXPECT_TRUE(IsRed(At(0.0f, 0.0f, 300.0f)));
    VisVisibilityBoundingBox::ForgetEntity(*mEntity);
    Draw();
    EXPECT_FALSE(IsRed(At(0.0f, 0.0f, 300.0f)));
}
