/*
 * Checks that a model is drawn from its glTF file, posed by the game or by a named animation, and
 * that the blue box from the model table takes its place where the file is missing or refused. A
 * test writes its files with LoadModels, places entities or static meshes, calls Draw, and then
 * judges single pixels by colour, picked by world position. The table has to be loaded before a
 * bone is posed, since the mesh is looked up there by path. Reports gathered through the error
 * callback show how often a missing file is named.
 */
#include "render/cRenderFixture.h"
#include "Support/ReportCollector.h"
#include "Support/cGltfModelMaker.h"
#include "platform/cTempFolder.h"

#include "Render/cModelRenderer.h"
#include "Render/cPngWriter.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisAnimFinalSkeletalResult_cl.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisSkeletalAnimation.h"
#include "Vision/VisStaticMeshInstance_cl.h"
#include "Vision/Vision.h"

#include <cmath>

namespace
{
// Models from their glTF files, seen by a camera 2000 south, level at 100, looking north.
// The table lists each model as a blue box, so a box drawn in a model's place shows blue.
class ModelFileScene : public cRenderFixture
{
protected:
    void SetUp() override
    {
        cRenderFixture::SetUp();
        if (!mHost)
            return;
        ASSERT_TRUE(UseDataFolder(mFolder.Path().c_str()));
        ASSERT_TRUE(VisError_cl::Get().AddCallback(&CollectEveryReport, &mReports));
        // The camera stands 1000 cm south of the origin at height 100, half the height of the
        // table's boxes, facing the plane y = 0 that At samples.
        LookNorth(VisVector_cl(0.0f, -1000.0f, 100.0f), 60.0f, 10.0f, 20000.0f);
    }

    void TearDown() override
    {
        // Entities go first, while the models they use are still in the table. The callback was
        // given the address of mReports, so it has to come off before the fixture is destroyed.
        for (VisBaseEntity_cl* entity : mEntities)
            entity->Free();
        Vision::Game().FreeRemovedEntities();
        VisError_cl::Get().RemoveCallback(&CollectEveryReport, &mReports);
        VisScene_cl::Get().Clear();
        VModelTable::Global().Clear();
        VisFile_cl::Get().RemoveAllDataDirectories();
        cRenderFixture::TearDown();
    }

    // The table's models, each a blue box 2 m wide and tall, and the files given.
    void LoadModels(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::string table = R"({"models":[)";
        // A comma goes before every name but the first, crate. All four names are listed whether
        // or not a file is given, so a test gets a model without a file by leaving it out of its
        // list.
        for (const char* name : {"crate", "strip", "quad", "barrel"})
            table += std::string(name == std::string("crate") ? "" : ",") + R"({"path":"data\\)" + name +
                     R"(.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,200]},"color":[30,60,220]})";
        mFolder.WriteFile("data/models.json", table + "]}");
        for (const auto& [name, bytes] : files)
            mFolder.WriteFile("data/" + name + ".glb", bytes);
        // The files have to be written before this, because loading the table already examines
        // them: a damaged one gets its message here, not at the first draw.
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    }

    VisBaseEntity_cl* Place(const char* model, float x = 0.0f)
    {
        VisBaseEntity_cl* entity = new VisBaseEntity_cl();
        entity->SetPosition(VisVector_cl(x, 0.0f, 0.0f));
        entity->SetModelFileName(model);
        mEntities.push_back(entity);
        return entity;
    }

    // The game's pose of one bone, in the model's space, as the Parts set it.
    void PoseBone(VisBaseEntity_cl* entity, const char* model, const char* bone, const VisQuaternion_cl& rotation)
    {
        VDynamicMesh* mesh = VModelTable::Global().LoadDynamicMesh(model);
        ASSERT_NE(mesh, nullptr);
        // The new config takes the place of the entity's earlier one, so posing a bone this way
        // does not build on an animation started before.
        entity->SetAnimConfig(new VisAnimConfig_cl(mesh->GetSkeleton()));
        VisAnimFinalSkeletalResult_cl* final = entity->GetAnimConfig()->GetFinalResult();
        ASSERT_NE(final, nullptr);
        const int index = mesh->GetBoneIndexByName(bone);
        ASSERT_GE(index, 0);
        ASSERT_TRUE(final->SetCustomBoneRotation(index, rotation, VIS_BONE_MODE_REPLACE_OBJECT_SPACE));
    }

    cRgb At(float x, float z) const
    {
        float sx = 0.0f;
        float sy = 0.0f;
        // The point lies on the plane y = 0, but the pixel shows the nearest surface on the line
        // to it, such as a box's front. ASSERT cannot be used in a function that returns a value,
        // hence EXPECT.
        EXPECT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(VisVector_cl(x, 0.0f, z), sx, sy));
        return PixelAt(sx, sy);
    }

    static bool IsRed(cRgb c) { return c.r > 40 && c.r > 2 * c.g && c.r > 2 * c.b; }
    static bool IsGreen(cRgb c) { return c.g > 40 && c.g > 2 * c.r && c.g > 2 * c.b; }
    static bool IsBlue(cRgb c) { return c.b > 40 && c.b > 2 * c.r && c.b > c.g; }

    std::string RedBluePng()
    {
        const std::vector<uint8_t> rgba = {230, 20, 20, 255, 20, 20, 230, 255};
        const char* reason = "";
        const std::string path = mFolder / "picture.png";
        EXPECT_TRUE(cPngWriter::WriteRgba(path.c_str(), 2, 1, rgba, reason)) << reason;
        return cTempFolder::ReadFile(path);
    }

    cTempFolder mFolder;
    std::vector<VisBaseEntity_cl*> mEntities;
    std::vector<std::string> mReports;
};

// A half turn about the model's up axis.
constexpr VisQuaternion_cl HALF_TURN_ABOUT_Z(0.0f, 0.0f, 1.0f, 0.0f);
}

TEST_F(ModelFileScene, ABonePosedByTheGameMovesItsMesh)
{
    LoadModels({{"crate", TestModels::CubeWithTwoBones().Write()}});
    VisBaseEntity_cl* entity = Place("data\\crate.Model");
    Draw();
    // The red body, and the green arm on its top reaching right.
    EXPECT_TRUE(IsRed(At(0.0f, 50.0f))) << At(0.0f, 50.0f);
    EXPECT_TRUE(IsGreen(At(70.0f, 110.0f))) << At(70.0f, 110.0f);
    EXPECT_FALSE(IsGreen(At(-70.0f, 110.0f))) << At(-70.0f, 110.0f);
    // The game turns the "turret" bone half round: the arm now reaches left.
    PoseBone(entity, "data\\crate.Model", "turret", HALF_TURN_ABOUT_Z);
    Draw();
    // A half turn about Z takes x = 70 to x = -70 and keeps the height of 110.
    EXPECT_TRUE(IsGreen(At(-70.0f, 110.0f))) << At(-70.0f, 110.0f);
    EXPECT_FALSE(IsGreen(At(70.0f, 110.0f))) << At(70.0f, 110.0f);
    EXPECT_TRUE(IsRed(At(0.0f, 50.0f))) << At(0.0f, 50.0f);
}

TEST_F(ModelFileScene, ANamedAnimationTheGameStartsPosesTheModel)
{
    LoadModels({{"crate", TestModels::CubeWithTwoBones().Write()}});
    VisBaseEntity_cl* entity = Place("data\\crate.Model");
    VSmartPtr<VisSkeletalAnimControl_cl> raise = VisAnimConfig_StartSkeletalAnimation(entity, "raise", 0, 1.0f);
    ASSERT_TRUE(raise);
    Draw();
    EXPECT_TRUE(IsGreen(At(70.0f, 110.0f))) << At(70.0f, 110.0f);
    // Played to its end, the arm stands a metre higher.
    raise->Advance(2.0f);
    Draw();
    // A metre is 100 units, so the arm seen at 110 is looked for at 210. It also has to be gone
    // from 110, or a second arm left in the starting pose would go unnoticed.
    EXPECT_TRUE(IsGreen(At(70.0f, 210.0f))) << At(70.0f, 210.0f);
    EXPECT_FALSE(IsGreen(At(70.0f, 110.0f))) << At(70.0f, 110.0f);
}

TEST_F(ModelFileScene, ASkinnedStripBendsAtItsJoint)
{
    LoadModels({{"strip", TestModels::SkinnedStrip().Write()}});
    VisBaseEntity_cl* entity = Place("data\\strip.Model");
    Draw();
    EXPECT_TRUE(IsRed(At(0.0f, 180.0f))) << At(0.0f, 180.0f);
    EXPECT_TRUE(IsRed(At(0.0f, 50.0f))) << At(0.0f, 50.0f);
    EXPECT_FALSE(IsRed(At(70.0f, 100.0f))) << At(70.0f, 100.0f);
    EXPECT_FALSE(IsRed(At(-70.0f, 100.0f))) << At(-70.0f, 100.0f);
    // A quarter turn of "upper" about the model's Y: the top half lies sideways from the joint.
    const float half = std::sqrt(0.5f);
    // A quaternion holds the sine and cosine of half the angle: for 90 degrees both are sqrt(0.5)
    // = 0.707, the sine on the Y axis and the cosine last.
    PoseBone(entity, "data\\strip.Model", "upper", VisQuaternion_cl(0.0f, half, 0.0f, half));
    Draw();
    EXPECT_FALSE(IsRed(At(0.0f, 180.0f))) << At(0.0f, 180.0f);
    EXPECT_TRUE(IsRed(At(0.0f, 50.0f))) << At(0.0f, 50.0f);
    // Either side is accepted, so the test holds that the strip bends but not which way.
    EXPECT_TRUE(IsRed(At(70.0f, 100.0f)) || IsRed(At(-70.0f, 100.0f)))
        << At(70.0f, 100.0f) << " " << At(-70.0f, 100.0f);
}

TEST_F(ModelFileScene, ATexturedQuadShowsItsPicture)
{
    LoadModels({{"quad", TestModels::TexturedQuad(RedBluePng()).Write()}});
    Place("data\\quad.Model");
    Draw();
    // Red is the telling half: the table's box is blue and would pass the check on the right by
    // itself.
    EXPECT_TRUE(IsRed(At(-50.0f, 100.0f))) << At(-50.0f, 100.0f);
    EXPECT_TRUE(IsBlue(At(50.0f, 100.0f))) << At(50.0f, 100.0f);
}

TEST_F(ModelFileScene, TwoEntitiesOfOneModelShareOneBuffer)
{
    LoadModels({{"crate", TestModels::CubeWithTwoBones().Write()}});
    Place("data\\crate.Model", -150.0f);
    Place("data\\crate.Model", 150.0f);
    // The counter is static and may already stand above zero from earlier tests, so only the
    // difference counts: two entities over two draws must add 1, not 2 or 4.
    const uint64_t before = cModelRenderer::GetModelBuffersMade();
    Draw();
    Draw();
    EXPECT_EQ(cModelRenderer::GetModelBuffersMade() - before, 1u);
    EXPECT_TRUE(IsRed(At(-150.0f, 50.0f))) << At(-150.0f, 50.0f);
    EXPECT_TRUE(IsRed(At(150.0f, 50.0f))) << At(150.0f, 50.0f);
}

TEST_F(ModelFileScene, ARefusedOrMissingFileIsDrawnAsItsBoxWithOneMessage)
{
    std::string damaged = TestModels::CubeWithTwoBones().Write();
    damaged.resize(damaged.size() / 2);
    LoadModels({{"crate", damaged}});
    // The one message is for the cut file. The strip, quad and barrel have no file at all, and
    // that adds no message at load.
    ASSERT_EQ(VModelTable::Global().GetMessageCount(), 1);
    EXPECT_NE(std::string(VModelTable::Global().GetMessage(0)).find("data\\crate.glb"), std::string::npos);
    Place("data\\crate.Model", -150.0f);
    Place("data\\barrel.Model", 150.0f);
    // Dropping the reports made so far leaves only those made by drawing. The second Draw is there
    // to bring out a repeated one.
    mReports.clear();
    Draw();
    Draw();
    EXPECT_TRUE(IsBlue(At(-150.0f, 150.0f))) << At(-150.0f, 150.0f);
    EXPECT_TRUE(IsBlue(At(150.0f, 150.0f))) << At(150.0f, 150.0f);
    // The missing file is named once; the refused one was named when the table loaded.
    int missing = 0;
    for (const std::string& report : mReports)
    {
        missing += report.find("data\\barrel.glb") != std::string::npos ? 1 : 0;
        EXPECT_EQ(report.find("crate"), std::string::npos) << report;
    }
    EXPECT_EQ(missing, 1);
}

TEST_F(ModelFileScene, AStaticMeshIsDrawnFromItsModelsFile)
{
    LoadModels({{"crate", TestModels::CubeWithTwoBones().Write()}});
    mReports.clear();
    {
        // The instances are drawn without a call to add them and last until the block ends; the
        // Draw after it has to find the crate gone.
        VisStaticMeshInstance_cl crate("Placed", "data\\crate.Model", VisVector_cl(-150.0f, 0.0f, 0.0f), 1);
        VisStaticMeshInstance_cl barrel("Placed", "data\\barrel.Model", VisVector_cl(150.0f, 0.0f, 0.0f), 1);
        Draw();
        // The crate's red body and green arm where it stands, not its blue box.
        EXPECT_TRUE(IsRed(At(-150.0f, 50.0f))) << At(-150.0f, 50.0f);
        // The arm reaches 70 to the right of the crate's middle: -150 + 70 = -80.
        EXPECT_TRUE(IsGreen(At(-80.0f, 110.0f))) << At(-80.0f, 110.0f);
        EXPECT_FALSE(IsBlue(At(-150.0f, 150.0f))) << At(-150.0f, 150.0f);
        // The barrel has no file: its box, and its file named once.
        EXPECT_TRUE(IsBlue(At(150.0f, 150.0f))) << At(150.0f, 150.0f);
        Draw();
    }
    int missing = 0;
    for (const std::string& report : mReports)
        missing += report.find("data\\barrel.glb") != std::string::npos ? 1 : 0;
    EXPECT_EQ(missing, 1);
    Draw();
    EXPECT_FALSE(IsRed(At(-150.0f, 50.0f))) << "gone with its instance";
}
