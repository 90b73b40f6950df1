// The game's table of model lights and what it puts on the level's entities.
#include "entities/cPhysXEntityTestScene.h"

#include "core/cMersenneTwister.h"
#include "render/cSpotlightDef.h"

#include "Vision/VisLightSource_cl.h"
#include "Vision/VolumetricCone_cl.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// These paths are compared letter for letter, so ".Model" here and ".model" in the next one have
// to stay as they are.
constexpr const char* POLE = "data\\level\\asset\\objects\\pole.Model";
constexpr const char* TOWER = "data\\level\\asset\\buildings\\iraq_towerhouse.model";

class SpotlightDefs : public cPhysXEntityTestScene
{
protected:
    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        // The definitions are built before any test runs, because Lit resolves its key against
        // them.
        BuildSpotlightDefs();
    }

    const char* ModelTable() const override
    {
        // In this raw string the doubled backslashes are JSON escapes, while in POLE and TOWER
        // they are C++ escapes; both come out as the same single-backslash path.
        return R"({"models":[
            {"path":"data\\a\\crate.Model","boundingBox":{"min":[0,-50,0],"max":[100,50,100]}},
            {"path":"data\\level\\asset\\objects\\pole.Model","boundingBox":{"min":[-30,-5,0],"max":[5,5,90]}},
            {"path":"data\\level\\asset\\buildings\\iraq_towerhouse.model","boundingBox":{"min":[-100,-80,0],"max":[100,80,330]}}]})";
    }

    // Model and key are both set before SetUpSpotlights, which picks the definition from the two
    // together. Returns null when the entity cannot be created, so callers assert on the result
    // first.
    cPhysXEntity* Lit(const char* model, const char* key)
    {
        cPhysXEntity* entity = Create(VisVector_cl(500.0f, 0.0f, 0.0f), false);
        if (!entity)
            return nullptr;
        entity->SetModelFile(model);
        EXPECT_TRUE(entity->SetVariable("mSpotlightKey", key));
        entity->SetUpSpotlights();
        return entity;
    }
};
}  // namespace

TEST_F(SpotlightDefs, TheTableHoldsFortyThreeDefinitionsWithTheirKeys)
{
    // An assertion, because the loop below runs to the capacity and indexes the 43 entries of
    // records with it.
    ASSERT_EQ(SpotlightDefs_GetCount(), SPOTLIGHT_DEF_CAPACITY);
    // Record counts and pick counts by row, as the table lists them.
    const int records[] = {1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 48, 3, 2, 1, 2, 0, 3, 0,
                           1, 2, 32, 2, 1, 1, 1, 4, 4, 4, 5, 6, 6, 4, 1, 5, 5, 5, 5, 5, 5};
    int lowerCaseModels = 0;
    int redNavLights = 0;
    int redNavLightsAtHalf = 0;
    for (int i = 0; i < SPOTLIGHT_DEF_CAPACITY; ++i)
    {
        SCOPED_TRACE(i);
        const cSpotlightDef& def = *SpotlightDefs_Get(i);
        EXPECT_EQ(static_cast<int>(def.mLights.size()), records[i]);
        // Row 14 holds 48 records and picks 10 of them; rows 19 and 21 hold none and pick 0; the
        // others carry -1.
        EXPECT_EQ(def.mPickCount, i == 14 ? 10 : (i == 19 || i == 21 ? 0 : -1));
        EXPECT_EQ(def.mLabelKey, cStringKey64(def.mLabel));
        // The counts must agree before one index is used for both the keys and the paths.
        ASSERT_EQ(def.mModelKeyCount, def.mModelPathCount);
        for (int m = 0; m < def.mModelPathCount; ++m)
        {
            EXPECT_EQ(def.mModelKeys[m], cStringKey64(def.mModelPaths[m]));
            // The prefix has 17 characters: 5 for the first folder with its backslash, then 6 and
            // 6.
            EXPECT_EQ(std::strncmp(def.mModelPaths[m], "data\\level\\asset\\", 17), 0);
            const size_t length = std::strlen(def.mModelPaths[m]);
            // Adds 1 for a path ending in ".model", such as TOWER, and 0 for one ending in
            // ".Model", such as POLE. The length test comes first so that stepping back 6
            // characters stays inside the string.
            lowerCaseModels += length > 6 && std::strcmp(def.mModelPaths[m] + length - 6, ".model") == 0;
        }
        // Rows 30 to 33 and 37 onwards. Among their lights, those with full red and no green are
        // counted, and separately those whose curve phase is 50.
        const bool navigation = (i >= 30 && i <= 33) || i >= 37;
        for (const cSpotlightDefLight& light : def.mLights)
            if (navigation && light.mColor.GetRed() == 255 && light.mColor.GetGreen() == 0)
            {
                ++redNavLights;
                redNavLightsAtHalf += light.mCurvePhase == 50.0f;
            }
    }
    EXPECT_EQ(lowerCaseModels, 3);
    EXPECT_EQ(redNavLights, 23);
    EXPECT_EQ(redNavLightsAtHalf, 17);
    EXPECT_STREQ(SpotlightDefs_Get(2)->mModelPaths[0], "data\\level\\asset\\units\\kamaz1_cam.Model");
    EXPECT_EQ(SpotlightDefs_Get(26)->mModelPathCount, 15);
    EXPECT_STREQ(SpotlightDefs_Get(29)->mLights[0].mBone, "base");
}

TEST_F(SpotlightDefs, APoleTakesTheLightOfItsKey)
{
    cPhysXEntity* reflector = Lit(POLE, "Reflector");
    ASSERT_NE(reflector, nullptr);
    // Guards the access to element 0 that follows.
    ASSERT_EQ(reflector->GetLights().size(), 1u);
    const cEntityLightRecord& flood = reflector->GetLights()[0];
    EXPECT_EQ(flood.mLight->GetType(), cSpotlightDefLight::TYPE_SPOT);
    EXPECT_TRUE(flood.mLight->GetUseCorona());
    EXPECT_FLOAT_EQ(flood.mLight->GetMultiplier(), 4.0f);
    EXPECT_EQ(flood.mLight->GetColor().GetBlue(), 194);
    ASSERT_NE(flood.mCone, nullptr) << "the cone carries the effect";

    cPhysXEntity* indexed = Lit(POLE, "Reflector+Index");
    ASSERT_NE(indexed, nullptr);
    ASSERT_EQ(indexed->GetLights().size(), 1u);
    // Blue is 255 here and 194 for the plain key. "Reflector" is a prefix of this key, so the
    // difference shows that the whole key is matched.
    EXPECT_EQ(indexed->GetLights()[0].mLight->GetColor().GetBlue(), 255);

    cPhysXEntity* none = Lit(POLE, "None");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->GetLights().empty());
    // The model's text must match letter for letter.
    cPhysXEntity* capital = Lit("data\\level\\asset\\objects\\Pole.Model", "Reflector");
    ASSERT_NE(capital, nullptr);
    EXPECT_TRUE(capital->GetLights().empty());

    // The editor's choices for a searchlight1 model: each label once.
    std::vector<std::string> labels;
    // Labels are gathered in table order, so the comparison below also fails on a repeated label
    // or a changed order.
    for (int i = 0; i < SpotlightDefs_GetCount(); ++i)
        if (SpotlightDefs_Get(i)->HasModelPath("data\\level\\asset\\objects\\searchlight1.Model"))
            labels.emplace_back(SpotlightDefs_Get(i)->mLabel);
    EXPECT_EQ(labels, (std::vector<std::string>{"Searchlight1", "Airportlight1"}));
}

TEST_F(SpotlightDefs, ATowerHouseLightsTenDistinctWindowsChosenAnewEachTime)
{
    // A fixed seed makes the picks repeat from run to run; otherwise two successive choices could
    // now and then coincide and fail the last check.
    cMersenneTwister::Global().Seed(4242u);
    cPhysXEntity* tower = Lit(TOWER, "TowerLight1");
    ASSERT_NE(tower, nullptr);
    // Reads the tower's lights afresh on each call. Positions are cut to whole units and put in a
    // set, so two lights in one place count once and a size of 10 means ten different places.
    const auto windows = [&] {
        std::set<std::string> places;
        for (const cEntityLightRecord& record : tower->GetLights())
        {
            EXPECT_EQ(record.mLight->GetType(), cSpotlightDefLight::TYPE_POINT);
            const VisVector_cl& at = record.mLight->GetPosition();
            places.insert(std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y)) + "," +
                          std::to_string(static_cast<int>(at.z)));
        }
        return places;
    };
    EXPECT_EQ(tower->GetLights().size(), 10u);
    const std::set<std::string> first = windows();
    EXPECT_EQ(first.size(), 10u);
    tower->SetUpSpotlights();
    // Still 10 and not 20: applying the definition again replaces the earlier lights.
    EXPECT_EQ(tower->GetLights().size(), 10u);
    // Sets ignore order, so the same windows picked in another order would not pass as a new
    // choice.
    EXPECT_NE(windows(), first) << "a new choice on each application";
}
