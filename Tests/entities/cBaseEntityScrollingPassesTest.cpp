#include "entities/cBaseEntity.h"

#include "platform/cTempFolder.h"

#include "Vision/VCompiledShaderPass.h"
#include "Vision/VModelTable.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisShaderSet_cl.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

namespace
{
// A tracked model whose left track also takes the tint and whose hull takes only the tint,
// a model with no constants and one with only the tint.
class BaseEntityScrolling : public testing::Test
{
protected:
    void SetUp() override
    {
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
        mFolder.WriteFile("data/models.json", R"({"models":[
            {"path":"data\\tracked.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},
             "surfaces":[{"name":"hull","parameters":["MaterialAmbient"]},
                         {"name":"l_track","parameters":["UVOffset","MaterialAmbient"]},
                         {"name":"r_track","parameters":["UVOffset"]}]},
            {"path":"data\\plain.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},
             "surfaces":[{"name":"body"}]},
            {"path":"data\\tinted.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},
             "surfaces":[{"name":"hull","parameters":["MaterialAmbient"]}]}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    }
    void TearDown() override
    {
        VModelTable::Global().Clear();
        VisFile_cl::Get().RemoveAllDataDirectories();
    }

    // The pass the renderer draws the entity's surface with.
    static const VCompiledShaderPass* DrawnPass(const cBaseEntity& entity, const char* surface)
    {
        const VisShaderSet_cl* set = entity.GetActiveShaderSet();
        return set ? set->GetPass(set->FindSurface(surface)) : nullptr;
    }
    static float Register(const VCompiledShaderPass* pass, const char* name, int component)
    {
        const float* value = pass ? pass->GetRegister(pass->FindRegister(name)) : nullptr;
        return value ? value[component] : -1.0f;
    }

    VisionApp_cl mApp;
    cTempFolder mFolder;
};
}  // namespace

// The entity's own clones of the "UVOffset" passes are drawn and scroll; the model's passes,
// and so every other entity of the model, stay still. Prepared once per entity.
TEST_F(BaseEntityScrolling, TheEntityScrollsItsOwnClonesOfTheModelsTrackPasses)
{
    cBaseEntity tank;
    cBaseEntity other;
    for (cBaseEntity* entity : {&tank, &other})
        entity->SetModelFileName("data\\tracked.Model");
    tank.PrepareScrollingPasses();
    ASSERT_TRUE(tank.HasScrollingPasses());
    ASSERT_EQ(tank.GetScrollingPasses().GetCount(), 2);
    EXPECT_EQ(tank.FindScrollingPass("l_track"), 0);
    EXPECT_EQ(tank.FindScrollingPass("r_track"), 1);
    EXPECT_EQ(tank.FindScrollingPass("hull"), -1);
    EXPECT_EQ(tank.GetColorShaderPassCount(), 0) << "no tint yet: the tint list stays empty";
    ASSERT_NE(tank.GetCustomShaderSet(), nullptr);
    EXPECT_EQ(other.GetCustomShaderSet(), nullptr);

    tank.SetScrollingOffset(tank.FindScrollingPass("r_track"), 0.75f, 0.125f);
    EXPECT_EQ(Register(DrawnPass(tank, "r_track"), "UVOffset", 0), 0.75f);
    EXPECT_EQ(Register(DrawnPass(tank, "r_track"), "UVOffset", 1), 0.125f);
    EXPECT_EQ(Register(DrawnPass(other, "r_track"), "UVOffset", 0), 0.0f) << "the model's pass is not written";
    EXPECT_EQ(DrawnPass(tank, "hull"), DrawnPass(other, "hull")) << "a pass without the constant stays shared";

    tank.SetModelFileName("data\\plain.Model");
    tank.PrepareScrollingPasses();
    EXPECT_EQ(tank.GetScrollingPasses().GetCount(), 2) << "prepared once";

    // A model without them leaves the entity to be prepared again with its next model.
    cBaseEntity car;
    car.SetModelFileName("data\\plain.Model");
    car.PrepareScrollingPasses();
    EXPECT_FALSE(car.HasScrollingPasses());
    EXPECT_EQ(car.GetCustomShaderSet(), nullptr) << "nothing to write: the model's set is drawn";
    car.SetScrollingOffset(0, 1.0f, 1.0f);
    car.SetModelFileName("data\\tracked.Model");
    car.PrepareScrollingPasses();
    EXPECT_EQ(car.GetScrollingPasses().GetCount(), 2);
}

// The tint and the tracks share the entity's passes in either order: a pass with both
// constants is cloned once, listed once and still drawn; every track scrolls; taking the
// tint off leaves the tracks scrolling.
TEST_F(BaseEntityScrolling, TintAndTracksShareOnePassInEitherOrder)
{
    for (const bool tintFirst : {false, true})
    {
        SCOPED_TRACE(tintFirst ? "tint first" : "tracks first");
        cBaseEntity tank;
        tank.SetModelFileName("data\\tracked.Model");
        if (tintFirst)
            tank.SetColorShader(VisVector_cl(1.0f, 0.5f, 0.0f, 1.0f));
        tank.PrepareScrollingPasses();
        if (!tintFirst)
            tank.SetColorShader(VisVector_cl(1.0f, 0.5f, 0.0f, 1.0f));

        ASSERT_EQ(tank.GetScrollingPasses().GetCount(), 2) << "both tracks, each once";
        EXPECT_EQ(tank.GetColorShaderPassCount(), 2) << "hull and left track";
        for (const char* track : {"l_track", "r_track"})
            EXPECT_EQ(tank.GetScrollingPasses().GetPass(tank.FindScrollingPass(track)), DrawnPass(tank, track))
                << track;
        EXPECT_EQ(Register(DrawnPass(tank, "hull"), "MaterialAmbient", 1), 0.5f);
        EXPECT_EQ(Register(DrawnPass(tank, "l_track"), "MaterialAmbient", 0), 1.0f);

        tank.SetColorShader(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_FALSE(tank.HasColorShader());
        EXPECT_EQ(tank.GetColorShaderPassCount(), 0);
        EXPECT_EQ(Register(DrawnPass(tank, "l_track"), "MaterialAmbient", 0), 0.0f) << "the glow is gone";
        tank.SetScrollingOffset(tank.FindScrollingPass("l_track"), 0.5f, 0.0f);
        EXPECT_EQ(Register(DrawnPass(tank, "l_track"), "UVOffset", 0), 0.5f) << "still scrolling after the tint";

        tank.SetColorShader(VisVector_cl(0.0f, 0.0f, 2.0f, 1.0f));
        EXPECT_EQ(tank.GetScrollingPasses().GetCount(), 2) << "tinting again lists no pass twice";
        EXPECT_EQ(Register(DrawnPass(tank, "l_track"), "UVOffset", 0), 0.5f) << "the offset survives";
        EXPECT_EQ(Register(DrawnPass(tank, "l_track"), "MaterialAmbient", 2), 2.0f);
    }
}

// Without tracks the tint's own set goes with the tint: the model's set is drawn again.
TEST_F(BaseEntityScrolling, ATintWithoutTracksLeavesTheModelsSetWhenRemoved)
{
    cBaseEntity entity;
    entity.SetModelFileName("data\\tinted.Model");
    const VCompiledShaderPass* model = DrawnPass(entity, "hull");
    entity.SetColorShader(VisVector_cl(3.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NE(DrawnPass(entity, "hull"), model);
    EXPECT_EQ(Register(model, "MaterialAmbient", 0), 0.0f) << "the model's pass never glows";
    entity.ClearColorShader();
    EXPECT_EQ(entity.GetCustomShaderSet(), nullptr);
    EXPECT_EQ(DrawnPass(entity, "hull"), model);
}
