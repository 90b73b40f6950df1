// Skins: a helicopter's model wears the variant's pictures, found by renaming its "_diff." and
// "_spec." textures, when the level's class configuration or the game's choice names one.
#include "entities/cPhysXEntityTestScene.h"

#include "core/cSettingsDatabase.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisSurfaceTextureSet_cl.h"
#include "Vision/Vision.h"

#include <string>

namespace
{
class ModelSkin : public cPhysXEntityTestScene
{
protected:
    static constexpr const char* HELI = "data\\a\\heli.Model";

    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        if (HasFatalFailure())
            return;
        // Only some variants exist: a missing picture keeps the model's own.
        for (const char* file : {"heli_diff.dds", "heli_spec.dds", "heli_skin2_diff.dds", "heli_skin2_spec.dds",
                                 "heli_skin2_wreck_diff.dds", "heli_skin1_wreck_diff.dds", "decal_skin2_diff.dds"})
            mData.Write((std::string("data\\a\\") + file).c_str(), "DDS ");
    }

    const char* ModelTable() const override
    {
        return R"({"models":[
            {"path":"data\\a\\crate.Model","boundingBox":{"min":[0,-50,0],"max":[100,50,100]}},
            {"path":"data\\a\\heli.Model","boundingBox":{"min":[0,-50,0],"max":[100,50,100]},
             "surfaces":[
                {"name":"body","texture":"data\\a\\heli_skin1_diff.dds","specular":"data\\a\\heli_skin1_spec.dds"},
                {"name":"wreck","texture":"data\\a\\heli_wreck_diff.dds","specular":"data\\a\\heli_wreck_spec.dds"},
                {"name":"glass","texture":"data\\a\\glass.dds","specular":"data\\a\\glass_spec.dds"},
                {"name":"decal","texture":"data\\a\\decal_diff.dds"}]}]})";
    }

    cPhysXEntity* CreateHeli()
    {
        cPhysXEntity* heli = Create(VisVector_cl(0.0f, 0.0f, 0.0f), false);
        if (!heli)
            return nullptr;
        heli->SetModelFile(HELI);
        EXPECT_TRUE(heli->SetMeshFromModelFile());
        return heli;
    }
};
}

TEST_F(ModelSkin, EachVariantRenamesTheSurfacesThatHaveItsPictures)
{
    cPhysXEntity* heli = CreateHeli();
    ASSERT_NE(heli, nullptr);
    struct cCase
    {
        int skin;
        const char* diffuse[4];
        const char* specular[4];
    };
    const cCase cases[] = {
        // Variant 0 drops the "_skin1"; the wreck has no plain pictures; the glass and the
        // decal lack a marker or a specular picture and keep theirs.
        {0,
         {"data\\a\\heli_diff.dds", "data\\a\\heli_wreck_diff.dds", "data\\a\\glass.dds", "data\\a\\decal_diff.dds"},
         {"data\\a\\heli_spec.dds", "data\\a\\heli_wreck_spec.dds", "data\\a\\glass_spec.dds", ""}},
        // The skin's suffix goes before "_wreck"; the wreck's specular variant is missing.
        {2,
         {"data\\a\\heli_skin2_diff.dds", "data\\a\\heli_skin2_wreck_diff.dds", "data\\a\\glass.dds",
          "data\\a\\decal_diff.dds"},
         {"data\\a\\heli_skin2_spec.dds", "data\\a\\heli_wreck_spec.dds", "data\\a\\glass_spec.dds", ""}},
        {1,
         {"data\\a\\heli_skin1_diff.dds", "data\\a\\heli_skin1_wreck_diff.dds", "data\\a\\glass.dds",
          "data\\a\\decal_diff.dds"},
         {"data\\a\\heli_skin1_spec.dds", "data\\a\\heli_wreck_spec.dds", "data\\a\\glass_spec.dds", ""}},
    };
    for (const cCase& c : cases)
    {
        MyGameManager::ApplyModelSkin(heli, c.skin);
        const VisSurfaceTextureSet_cl* set = VisSurfaceTextureSet_cl::GetForEntity(*heli);
        ASSERT_NE(set, nullptr) << c.skin;
        ASSERT_EQ(set->GetSurfaceCount(), 4);
        for (int surface = 0; surface < 4; ++surface)
        {
            EXPECT_STREQ(set->GetDiffuseTexture(surface), c.diffuse[surface]) << c.skin << " surface " << surface;
            EXPECT_STREQ(set->GetSpecularTexture(surface), c.specular[surface]) << c.skin << " surface " << surface;
        }
        EXPECT_EQ(heli->GetCustomTextureSkin(), c.skin);
    }
    // Past the last variant, or without a model: nothing changes.
    MyGameManager::ApplyModelSkin(heli, 3);
    EXPECT_EQ(heli->GetCustomTextureSkin(), 1);
    cPhysXEntity* bare = Create(VisVector_cl(300.0f, 0.0f, 0.0f), false);
    ASSERT_NE(bare, nullptr);
    MyGameManager::ApplyModelSkin(bare, 2);
    EXPECT_EQ(VisSurfaceTextureSet_cl::GetForEntity(*bare), nullptr);
}

// The level's class configuration names the variant: the entity wears it once its model is there.
TEST_F(ModelSkin, TheClassConfigurationsVariantReachesTheLoadedEntity)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    ASSERT_NE(settings, nullptr);
    const std::string text = "SkinnedHeli.mSkinIndex = 2\n";
    settings->LoadText(text.c_str(), text.size(), "skins");
    cPhysXEntity* heli = Create(VisVector_cl(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(heli, nullptr);
    heli->SetModelFile(HELI);
    heli->SetSettingsKey("SkinnedHeli");
    EXPECT_EQ(VisSurfaceTextureSet_cl::GetForEntity(*heli), nullptr) << "no model yet";
    ASSERT_TRUE(heli->SetMeshFromModelFile());
    const VisSurfaceTextureSet_cl* set = VisSurfaceTextureSet_cl::GetForEntity(*heli);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->GetDiffuseTexture(0), "data\\a\\heli_skin2_diff.dds");
    EXPECT_EQ(heli->GetCustomTextureSkin(), 2);
}

// The menus show their helicopters as plain engine entities with a model file: they wear the
// variant too, and one whose model the table lacks stays as it is.
TEST_F(ModelSkin, APlainEngineEntityWearsItsModelFilesVariant)
{
    VisBaseEntity_cl* shown = Vision::Game().CreateEntity("VisBaseEntity_cl", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(shown, nullptr);
    shown->SetModelFileName(HELI);
    MyGameManager::ApplyModelSkin(shown, 2);
    const VisSurfaceTextureSet_cl* set = VisSurfaceTextureSet_cl::GetForEntity(*shown);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->GetDiffuseTexture(0), "data\\a\\heli_skin2_diff.dds");
    EXPECT_STREQ(set->GetSpecularTexture(0), "data\\a\\heli_skin2_spec.dds");
    EXPECT_EQ(shown->GetCustomTextureSkin(), 2);

    VisBaseEntity_cl* unknown = Vision::Game().CreateEntity("VisBaseEntity_cl", VisVector_cl(300.0f, 0.0f, 0.0f));
    ASSERT_NE(unknown, nullptr);
    unknown->SetModelFileName("data\\a\\nothing.Model");
    MyGameManager::ApplyModelSkin(unknown, 2);
    EXPECT_EQ(VisSurfaceTextureSet_cl::GetForEntity(*unknown), nullptr);
    EXPECT_EQ(unknown->GetCustomTextureSkin(), -1);
    shown->Free();
    unknown->Free();
}
