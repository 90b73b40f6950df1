/*
 * Checks how an entity gets its lights from two global tables, the spotlight definitions and the
 * fake light sets, and how the lights then follow it. A row applies when it lists the entity's
 * model and its label or name equals mSpotlightKey. SetUpSpotlights turns matching definitions
 * into engine lights and cones, kept as records on the entity; SetUpModelLights places glow
 * sprites in a shared batch, which the tests draw to read them back. Key, scaling and rotation
 * have to be set before these calls. The tables are cleared at both ends of a test.
 */
#include "entities/cPhysXEntityTestScene.h"

#include "core/cMersenneTwister.h"
#include "render/GlowSpriteDraws.h"
#include "render/cFakeLightBatch.h"
#include "render/cFakeLightSet.h"
#include "render/cSpotlightDef.h"

#include "Vision/VisLightSource_cl.h"
#include "Vision/VolumetricCone_cl.h"

#include <filesystem>
#include <set>
#include <string>

namespace
{
// Lights by table rows: "Convoy" puts five on the crate, pick count as the test sets it;
// "Beacon" puts a spot and a point light of kinds 3 and 4 on it.
class cPhysXEntityLights : public cPhysXEntityTestScene
{
protected:
    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        SpotlightDefs_Clear();
        FakeLightSets_Clear();
        // The batch draws with the shipped glow shader.
        std::filesystem::copy(std::filesystem::path(VALDRAKE_SOURCE_DIR) / "Data" / "shaders",
                              mData.GetRoot() / "shaders", std::filesystem::copy_options::recursive);
        // Runs once the shaders are in the data root, where the batch can find them.
        FakeLights_Init();

        mConvoy = SpotlightDefs_Add();
        // The crate's path comes second on purpose: a match has to look through all the paths of a
        // row, not just the first.
        mConvoy->AddModelPath("data\\a\\other.Model");
        mConvoy->AddModelPath(CRATE);
        mConvoy->mLabel = "Convoy";
        for (int i = 0; i < 5; ++i)
            (void)mConvoy->AddPointLight(VisVector_cl(float(i), 0.0f, 0.0f), 255, 255, 255, 255, 0, 100.0f + i,
                                         false, 0.0f, 1.0f);

        cSpotlightDef* beacon = SpotlightDefs_Add();
        beacon->AddModelPath(CRATE);
        beacon->mLabel = "Beacon";
        // Colour given red 30, green 20, blue 10.
        (void)beacon->AddSpotLight(VisVector_cl(10.0f, 20.0f, 30.0f), VisVector_cl(90.0f, 0.0f, 0.0f), 30, 20, 10,
                                   255, 3, true, 2.0f, 1.5f, 400.0f, 90.0f);
        (void)beacon->AddPointLight(VisVector_cl(0.0f, 0.0f, 50.0f), 1, 2, 3, 4, 4, 250.0f, false, 0.0f, 1.0f);

        // A row with a valid label that does not list the crate, for the tests that must not find
        // it.
        cSpotlightDef* elsewhere = SpotlightDefs_Add();
        elsewhere->AddModelPath("data\\a\\other.Model");
        elsewhere->mLabel = "Harbour";
        (void)elsewhere->AddPointLight(VisVector_cl(0.0f, 0.0f, 0.0f), 1, 1, 1, 1, 0, 10.0f, false, 0.0f, 1.0f);
        // Comes last, when the labels and model paths of the three rows are in place.
        SpotlightDefs_UpdateKeys();
    }

    void TearDown() override
    {
        SpotlightDefs_Clear();
        FakeLightSets_Clear();
        FakeLights_Clear();
        cPhysXEntityTestScene::TearDown();
    }

    // Radii of the convoy lights an entity got: 100 + index, so they name the definitions.
    static std::vector<int> ChosenConvoyLights(const cPhysXEntity& entity)
    {
        // Keeps the order of the entity's records, so comparing two results also compares the
        // order in which the lights were picked.
        std::vector<int> chosen;
        for (const cEntityLightRecord& record : entity.GetLights())
            chosen.push_back(static_cast<int>(record.mLight->GetRadius()) - 100);
        return chosen;
    }

    cPhysXEntity* CreateLit(const char* spotlightKey)
    {
        cPhysXEntity* entity = Create(VisVector_cl(1000.0f, 0.0f, 0.0f), false);
        if (entity)
        {
            // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
            // function that returns one. Callers check for null themselves.
            EXPECT_TRUE(entity->SetVariable("mSpotlightKey", spotlightKey));
            entity->SetUpSpotlights();
        }
        return entity;
    }

    cSpotlightDef* mConvoy = nullptr;
};
}

TEST_F(cPhysXEntityLights, SpotlightSelectionWithASeededGeneratorPicksDistinctLights)
{
    struct Case { int pickCount; size_t lights; };
    // A negative count takes all five lights, 0 takes none, and a count above the number of lights
    // is cut to it, so 7 gives 5.
    const Case cases[] = {{-1, 5}, {0, 0}, {1, 1}, {2, 2}, {5, 5}, {7, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pickCount);
        mConvoy->mPickCount = c.pickCount;
        // Seeded right before the entity is made, and again before the second one, so both draw
        // from the same point of the sequence. Without the second call the generator would have
        // moved on and the picks could differ.
        cMersenneTwister::Global().Seed(123456u);
        cPhysXEntity* first = CreateLit("Convoy");
        ASSERT_NE(first, nullptr);
        const std::vector<int> chosen = ChosenConvoyLights(*first);
        EXPECT_EQ(chosen.size(), c.lights);
        // A set drops repeats, so equal sizes mean that no index came up twice.
        EXPECT_EQ(std::set<int>(chosen.begin(), chosen.end()).size(), chosen.size()) << "no definition twice";
        for (int index : chosen)
            EXPECT_TRUE(index >= 0 && index < 5);
        if (c.pickCount < 0)
        {
            EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2, 3, 4})) << "all of them, in table order";
        }

        // Every peer seeds the generator alike and must light the level alike.
        cMersenneTwister::Global().Seed(123456u);
        cPhysXEntity* second = CreateLit("Convoy");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(ChosenConvoyLights(*second), chosen);
    }
}

TEST_F(cPhysXEntityLights, SpotlightTakesItsPlacementColourAndConeFromTheDefinition)
{
    cPhysXEntity* crate = Create(VisVector_cl(1000.0f, 0.0f, 0.0f), false);
    ASSERT_NE(crate, nullptr);
    // Set before the lights are made. The scaling moves the light's place but not its size: the
    // offset doubles, while radius and cone length stay at the 400 of the definition.
    crate->SetScaling(VisVector_cl(2.0f, 2.0f, 2.0f));
    ASSERT_TRUE(crate->SetVariable("mSpotlightKey", "Beacon"));
    crate->SetUpSpotlights();
    ASSERT_EQ(crate->GetLights().size(), 2u);

    const cEntityLightRecord& spot = crate->GetLights()[0];
    const VisLightSource_cl& light = *spot.mLight;
    EXPECT_EQ(light.GetType(), cSpotlightDefLight::TYPE_SPOT);
    EXPECT_FLOAT_EQ(light.GetRadius(), 400.0f);
    // Three different values, so that swapped colour channels would show.
    EXPECT_EQ(light.GetColor().GetRed(), 30);
    EXPECT_EQ(light.GetColor().GetGreen(), 20);
    EXPECT_EQ(light.GetColor().GetBlue(), 10);
    EXPECT_EQ(light.GetColor().GetAlpha(), 255);
    EXPECT_TRUE(light.GetUseCorona());
    EXPECT_EQ(light.GetCoronaScaleMode(), 1);
    EXPECT_FLOAT_EQ(light.GetMultiplier(), 1.5f);
    EXPECT_FLOAT_EQ(light.GetProjectionAngle(), 90.0f);
    // The fade distances and the attenuation texture are not among the values given to
    // AddSpotLight; the set-up supplies them.
    EXPECT_FLOAT_EQ(light.GetFadeNear(), 2000.0f);
    EXPECT_FLOAT_EQ(light.GetFadeFar(), 3000.0f);
    EXPECT_STREQ(light.GetAttenuationTexture(), "atten/invquad.dds");
    EXPECT_EQ(light.GetParent(), crate);
    ExpectVector(light.GetLocalPosition(), 20, 40, 60);        // scaled by 2
    ExpectVector(light.GetPosition(), 1020, 40, 60);
    EXPECT_EQ(spot.mLightKind, 3);

    // The light rides with the entity.
    crate->Teleport(VisVector_cl(0.0f, 0.0f, 0.0f));
    // With the entity at the origin, the light's world position equals its scaled offset.
    ExpectVector(light.GetPosition(), 20, 40, 60);

    ASSERT_NE(spot.mCone.GetPtr(), nullptr);
    const VolumetricCone_cl& cone = *spot.mCone;
    EXPECT_FLOAT_EQ(cone.GetLength(), 400.0f);
    EXPECT_FLOAT_EQ(cone.GetInnerAngle(), 90.0f);
    EXPECT_FLOAT_EQ(cone.GetOuterAngle(), 90.0f);
    EXPECT_NEAR(cone.GetWidthFactor(), 2.0f, 1e-5f);            // 2 tan 45 degrees
    EXPECT_EQ(cone.GetParent(), crate);

    const cEntityLightRecord& point = crate->GetLights()[1];
    EXPECT_EQ(point.mLight->GetType(), cSpotlightDefLight::TYPE_POINT);
    EXPECT_FLOAT_EQ(point.mLight->GetRadius(), 250.0f);
    // Point lights get no cone, so code that walks the records has to check this pointer before
    // using it.
    EXPECT_EQ(point.mCone.GetPtr(), nullptr);
}

TEST_F(cPhysXEntityLights, SwitchingAKindHidesOnlyItsLightsAndCones)
{
    cPhysXEntity* crate = CreateLit("Beacon");
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->GetLights().size(), 2u);
    const cEntityLightRecord& kind3 = crate->GetLights()[0];
    const cEntityLightRecord& kind4 = crate->GetLights()[1];

    // A light and its cone are hidden as a pair, by setting the whole bitmask to 0; the other kind
    // keeps all its bits.
    crate->SetLightKindVisible(3, false);
    EXPECT_EQ(kind3.mLight->GetVisibleBitmask(), 0u);
    EXPECT_EQ(kind3.mCone->GetVisibleBitmask(), 0u);
    EXPECT_EQ(kind4.mLight->GetVisibleBitmask(), 0xFFFFFFFFu);

    crate->SetAllLightsVisible(false);
    EXPECT_EQ(kind4.mLight->GetVisibleBitmask(), 0u);
    // Switching one kind on works after everything was switched off, and brings back that kind
    // alone.
    crate->SetLightKindVisible(3, true);
    EXPECT_EQ(kind3.mLight->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(kind3.mCone->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(kind4.mLight->GetVisibleBitmask(), 0u);
}

TEST_F(cPhysXEntityLights, ChangingTheKeyInTheEditorReplacesTheLights)
{
    cPhysXEntity* crate = CreateLit("Beacon");
    ASSERT_NE(crate, nullptr);
    // This reference keeps the old light alive after the entity drops it, so it can still be
    // examined below. The count of 1 is then the test's own reference.
    VSmartPtr<VisLightSource_cl> old = crate->GetLights()[0].mLight;
    // Takes all five lights, so the expected list does not depend on the generator.
    mConvoy->mPickCount = -1;

    ASSERT_TRUE(crate->SetVariable("mSpotlightKey", "Convoy"));
    // The message carries the name of the changed variable, and the entity rebuilds its lights
    // when the name is that of its key. The capitals show that case does not matter.
    crate->MessageFunction(11001, reinterpret_cast<intptr_t>("MSPOTLIGHTKEY"), 0);
    EXPECT_EQ(ChosenConvoyLights(*crate), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(old->GetRefCount(), 1) << "the entity let go of the old light";
    EXPECT_EQ(old->GetParent(), crate) << "still attached until it is destroyed";

    // "None" and keys of other models match nothing.
    for (const char* key : {"None", "Harbour"})
    {
        SCOPED_TRACE(key);
        // The first pass has to remove the five convoy lights, the second must add none: "Harbour"
        // is a label in the table, but its row lists another model.
        ASSERT_TRUE(crate->SetVariable("mSpotlightKey", key));
        crate->MessageFunction(11001, reinterpret_cast<intptr_t>("mSpotlightKey"), 0);
        EXPECT_TRUE(crate->GetLights().empty());
    }
    // Releasing with nothing left to release is allowed and leaves the list empty.
    crate->ReleaseLights();
    EXPECT_TRUE(crate->GetLights().empty());
}

TEST_F(cPhysXEntityLights, EditorOffersNoneThenTheKeysThatListTheModel)
{
    cFakeLightSet* set = FakeLightSets_Add();
    ASSERT_TRUE(set->AddModelPath(CRATE));
    set->mName = "Beacon";
    cFakeLightSet* windows = FakeLightSets_Add();
    ASSERT_TRUE(windows->AddModelPath(CRATE));
    windows->mName = "Windows";

    cPhysXEntity* crate = Create(VisVector_cl(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(crate, nullptr);
    std::vector<VString> values;
    // The variable's name is given here without the leading m. The last argument is the address of
    // the caller's vector, which the entity fills; the cast hides its type from the compiler, so
    // both sides have to agree on it.
    crate->MessageFunction(VIS_MSG_EDITOR_GET_DROPDOWN, reinterpret_cast<intptr_t>("SpotlightKey"),
                           reinterpret_cast<intptr_t>(&values));
    std::vector<std::string> names;
    for (const VString& value : values)
        names.emplace_back(value.AsChar());
    // Spotlight labels come first in table order, then the set names not yet offered: "Beacon" is
    // in both tables but appears once, and "Harbour" is left out because its row does not list the
    // crate.
    EXPECT_EQ(names, (std::vector<std::string>{"None", "Convoy", "Beacon", "Windows"}));
}

TEST_F(cPhysXEntityLights, ModelLightsArePlacedThroughTheEntityAndReplacedOnSetUp)
{
    cFakeLightSet* set = FakeLightSets_Add();
    ASSERT_TRUE(set->AddModelPath(CRATE));
    set->mName = "Beacon";
    ASSERT_TRUE(set->AddPlacement(VisVector_cl(10.0f, 0.0f, 0.0f), VisVector_cl(1.0f, 0.0f, 0.0f)));
    ASSERT_TRUE(set->AddPlacement(VisVector_cl(0.0f, 0.0f, 20.0f), VisVector_cl(0.0f, 0.0f, 0.0f)));
    // Same name but another model: if the name alone decided, the crate would get three lights
    // instead of two.
    cFakeLightSet* other = FakeLightSets_Add();
    ASSERT_TRUE(other->AddModelPath("data\\a\\other.Model"));
    other->mName = "Beacon";
    ASSERT_TRUE(other->AddPlacement(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(1.0f, 0.0f, 0.0f)));

    cPhysXEntity* crate = Create(VisVector_cl(100.0f, 200.0f, 0.0f), false);
    ASSERT_NE(crate, nullptr);
    // A quarter turn about z: the model's x axis points along world y.
    crate->SetRotationMatrix(VisMatrix3x3_cl(0, -1, 0, 1, 0, 0, 0, 0, 1));
    ASSERT_TRUE(crate->SetVariable("mSpotlightKey", "Beacon"));
    crate->SetUpModelLights();
    ASSERT_EQ(crate->GetModelLightIds().size(), 2u);
    // Drawn in the order they were placed.
    std::vector<cDrawnGlow> glows = DrawEditorGlows();
    ASSERT_EQ(glows.size(), 2u);
    // The turn takes (10, 0, 0) to (0, 10, 0), and adding the entity's position gives (100, 210,
    // 0). The second light sits on the turning axis, so it is just lifted by 20.
    ExpectVector(glows[0].mCentre, 100, 210, 0);
    // The sprite looks along the turned direction: its x axis is world y.
    ExpectVector(glows[0].mAxisX, 0, 1, 0);
    ExpectVector(glows[1].mCentre, 100, 200, 20);

    crate->SetUpModelLights();
    glows = DrawEditorGlows();
    // A second set-up that kept the first sprites would draw four.
    ASSERT_EQ(glows.size(), 2u) << "the old sprites went first";
    ExpectVector(glows[0].mCentre, 100, 210, 0);
    ExpectVector(glows[1].mCentre, 100, 200, 20);
}

TEST_F(cPhysXEntityLights, ModelLightsOfAScaledEntityMoveOutWithItsScaling)
{
    cFakeLightSet* set = FakeLightSets_Add();
    ASSERT_TRUE(set->AddModelPath(CRATE));
    set->mName = "Beacon";
    ASSERT_TRUE(set->AddPlacement(VisVector_cl(10.0f, -4.0f, 20.0f), VisVector_cl(1.0f, 0.0f, 0.0f)));

    cPhysXEntity* crate = Create(VisVector_cl(100.0f, 200.0f, 0.0f), false);
    ASSERT_NE(crate, nullptr);
    // Three different factors, so a uniform scale or swapped axes would show: (10, -4, 20) becomes
    // (50, -8, 60), and with the position added (150, 192, 60).
    crate->SetScaling(VisVector_cl(5.0f, 2.0f, 3.0f));
    ASSERT_TRUE(crate->SetVariable("mSpotlightKey", "Beacon"));
    crate->SetUpModelLights();
    ASSERT_EQ(crate->GetModelLightIds().size(), 1u);
    const std::vector<cDrawnGlow> glows = DrawEditorGlows();
    ASSERT_EQ(glows.size(), 1u);
    ExpectVector(glows[0].mCentre, 150, 192, 60);
    // The spot light of the same key sits on the same scaled frame.
    crate->SetUpSpotlights();
    // The definition's offset (10, 20, 30) becomes (50, 40, 90) by the same factors, which puts
    // the light at (150, 240, 90).
    ASSERT_FALSE(crate->GetLights().empty());
    ExpectVector(crate->GetLights()[0].mLight->GetPosition(), 150, 240, 90);
}
