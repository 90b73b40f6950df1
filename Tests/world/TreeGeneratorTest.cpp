/*
 * Plants forests with cTreeGenerator on a flat test terrain and checks the trees, the candidate
 * count, the random draws and the saved record. SetUp puts models, tree settings and terrain into
 * objects shared by the whole process, and TearDown takes the terrain and models out again. A
 * typical test makes a generator, calls Regenerate and reads back what was planted; the save tests
 * carry the bytes on into a second generator or a scene file. The golden table holds only while
 * the seed, the settings and the order of the draws stay as they are.
 */
#include "world/FlatTestSector.h"
#include "entities/StaticEntityTestSupport.h"

#include "core/cMersenneTwister.h"
#include "render/cTreeGenerator.h"

#include "Vision/VModelTable.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisStaticMeshInstance_cl.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Three kinds over one grass layer: pines always where the grass is full, birches half the
// time, bushes of a class that does not exist.
constexpr const char* TREES = R"(Forest.Models = Pine,,Birch,Bush
Pine.Model = pine
Pine.MinHScale = 1
Pine.MaxHScale = 2
Pine.MinVScale = 1
Pine.MaxVScale = 3
Pine.MaxPitch = 10
Pine.CastShadows = 1
Pine.grass = 100
Birch.Model = birch
Birch.Class = VisBaseEntity_cl
Birch.LockScale = 1
Birch.MinHScale = 0.5
Birch.MaxHScale = 1
Birch.MinVScale = 2
Birch.MaxVScale = 4
Birch.grass = 50
Bush.Model = bush
Bush.Class = NoSuchTree
Bush.grass = 100
Shrub.Models = Shrub
Shrub.Model = shrub
Shrub.Class = VisStaticMeshInstance_cl
Shrub.grass = 100
)";

// The user pointer is the fixture's mWarnings, as handed to AddCallback, and other kinds of
// message are dropped. The text is copied into a string, so it need not outlive the call.
int CollectWarning(int kind, const char* text, void* user)
{
    if (kind == VIS_ERROR_WARNING)
        static_cast<std::vector<std::string>*>(user)->push_back(text);
    return 0;
}

class TreeGeneratorFixture : public StaticEntityFixture
{
protected:
    TreeGeneratorFixture() : StaticEntityFixture("") {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so this check keeps the
        // rest from running on a half-made fixture.
        if (HasFatalFailure())
            return;
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\level\\asset\\natural\\pine.Model","boundingBox":{"min":[-50,-50,0],"max":[50,50,400]}},
            {"path":"data\\level\\asset\\natural\\birch.Model","boundingBox":{"min":[-30,-30,0],"max":[30,30,300]}},
            {"path":"data\\level\\asset\\natural\\bush.Model","boundingBox":{"min":[-30,-30,0],"max":[30,30,50]}},
            {"path":"data\\level\\asset\\natural\\shrub.VMESH","boundingBox":{"min":[-30,-30,0],"max":[30,30,50]}}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        cSettingsDatabase* trees = MyGameManager::GlobalManager().GetTreeSettings();
        ASSERT_NE(trees, nullptr);
        // The file too: the editor's manual button reads the database again.
        mData.Write("data\\skerrow_trees.txt", TREES);
        trees->LoadText(TREES, std::strlen(TREES), "test trees");
        std::unique_ptr<VTerrainSectorManager> terrain = MakeFlatTestSector(true);
        ASSERT_NE(terrain, nullptr);
        VisScene_cl::Get().SetTerrain(std::move(terrain));
        // Registered last, so warnings raised by the setup above do not enter the counts the tests
        // make.
        ASSERT_TRUE(VisError_cl::Get().AddCallback(&CollectWarning, &mWarnings));
    }

    // The callback goes first because it holds a pointer to mWarnings, which dies with the
    // fixture. Editor mode is cleared here too, for a test that an assertion ended before it could
    // switch it off.
    void TearDown() override
    {
        (void)VisError_cl::Get().RemoveCallback(&CollectWarning, &mWarnings);
        Vision::SetEditorState(false, 0);
        VisScene_cl::Get().SetTerrain(nullptr);
        VModelTable::Global().Clear();
        StaticEntityFixture::TearDown();
    }

    // The default list has empty parts around Forest, so the tests that use it also cover the
    // skipping of empty names. The position matters to the golden table, whose trees all lie
    // within 100 of (200, 200) on both axes.
    cTreeGenerator* MakeGenerator(const char* settings = ";Forest;;")
    {
        auto* generator = Create<cTreeGenerator>("Tree_Generator", VisVector_cl(200.0f, 200.0f, 0.0f));
        generator->mSettingList = settings;
        return generator;
    }

    static int CountKeyed(const char* key)
    {
        int found = 0;
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            found += strcmp(Vision::Game().GetEntity(i)->GetObjectKey(), key) == 0 ? 1 : 0;
        return found;
    }

    // Grows over the whole test and is not cleared between the cases of a loop.
    std::vector<std::string> mWarnings;
};

struct PlantedTree
{
    const char* mModel;
    // Birch locks its scales, so one fraction serves both ranges: 0.838533 is 0.677066 of the way
    // from 0.5 to 1, and the same way from 2 to 4 gives 3.354132. Pine does not: 1.871641 is 0.87
    // of its horizontal range, while 2.950029 is 0.975 of its vertical one.
    float mX, mY, mHorizontal, mVertical;
};

// Seed 14531 over the fixture: nine candidates, worked out once and kept; each line is where
// the planting put a tree, in planting order.
const PlantedTree GOLDEN[] = {
    {"data/level/asset/natural/birch.Model", 133.411f, 213.341f, 0.838533f, 3.354132f},
    {"data/level/asset/natural/pine.Model", 236.649f, 284.179f, 1.871641f, 2.950029f},
    {"data/level/asset/natural/birch.Model", 111.126f, 141.661f, 0.803158f, 3.212631f},
};

// How many draws the planting took: the global generator's next word against a fresh one.
int DrawsTaken(uint32_t seed)
{
    // Reading the next word uses it up, so this is called once, straight after the planting and
    // before anything else draws. After 36 draws the global generator gives the 37th word, which
    // the reference reaches with draws at 36.
    const uint32_t next = cMersenneTwister::Global().NextUInt32();
    cMersenneTwister reference;
    reference.Seed(seed);
    reference.Reload();
    // The first equal word ends the search. Nine candidates at no more than ten words each take at
    // most 90 draws, well inside the limit.
    for (int draws = 0; draws < 1000; ++draws)
        if (reference.NextUInt32() == next)
            return draws;
    // No match; the test's lower bound of 36 turns this into a failure.
    return -1;
}
} // namespace

TEST_F(TreeGeneratorFixture, Seed14531PlantsTheGoldenForestWithTheDocumentedDraws)
{
    cTreeGenerator* generator = MakeGenerator();
    generator->Regenerate();
    // The tree count is the number of candidates tried, not of trees standing: nine here, of which
    // three are planted.
    EXPECT_EQ(generator->GetTreeCount(), 9u);
    // The empty parts of the setting list and of "Models" read nothing.
    ASSERT_EQ(generator->GetSettings().size(), 3u);
    // Pine names no class in the settings, so this is the default one.
    EXPECT_STREQ(generator->GetSettings()[0].mClass.AsChar(), "VisBaseEntity_cl");
    // Birch is at index 1 because the empty name between Pine and Birch takes no slot.
    EXPECT_FLOAT_EQ(generator->GetSettings()[1].mLayerWeights.at(0), 50.0f);
    const std::vector<VisBaseEntity_cl*> planted = generator->GetPlantedEntities();
    // Fatal, since the loop below indexes GOLDEN by the planted list's size.
    ASSERT_EQ(planted.size(), std::size(GOLDEN));
    for (size_t i = 0; i < planted.size(); ++i)
    {
        SCOPED_TRACE(i);
        const VisBaseEntity_cl& tree = *planted[i];
        EXPECT_STREQ(tree.GetModelFileName(), GOLDEN[i].mModel);
        EXPECT_NEAR(tree.GetPosition().x, GOLDEN[i].mX, 1e-3);
        EXPECT_NEAR(tree.GetPosition().y, GOLDEN[i].mY, 1e-3);
        EXPECT_FLOAT_EQ(tree.GetPosition().z, 10.0f);   // on the ground
        EXPECT_NEAR(tree.GetScaling().x, GOLDEN[i].mHorizontal, 1e-5);
        EXPECT_FLOAT_EQ(tree.GetScaling().y, tree.GetScaling().x);
        EXPECT_NEAR(tree.GetScaling().z, GOLDEN[i].mVertical, 1e-5);
        EXPECT_EQ(tree.GetParent(), generator);
        EXPECT_STREQ(tree.GetObjectKey(), "GeneratedTree");
        EXPECT_EQ(tree.GetVisibleBitmask(), cTreeGenerator::PLANTED_MASK);
        EXPECT_FLOAT_EQ(tree.GetFarClipDistance(), cTreeGenerator::PLANTED_FAR_CLIP);
        // Only Pine sets CastShadows, so the birches must come out without.
        EXPECT_EQ(tree.GetCastShadows(), strstr(GOLDEN[i].mModel, "pine") != nullptr);
    }
    // One word a choice, two a point, one a layer test, six more for each candidate that
    // passed it: the three trees and the bushes, whose class is no entity class.
    const int draws = DrawsTaken(14531);
    // Fatal, so that a result of -1 or a short count never reaches the arithmetic below.
    ASSERT_GE(draws, 9 + 18 + 9);
    EXPECT_EQ((draws - 9 - 18 - 9) % 6, 0);
    // With two bushes among the candidates, for example, five pass: 36 + 5 x 6 = 66 draws, and (66
    // - 36) / 6 gives the 5 back.
    const int passed = (draws - 36) / 6;
    EXPECT_GE(passed, 3);
    // The missing class is reported once for the planting, however many bushes passed the layer
    // test.
    EXPECT_EQ(mWarnings.size(), passed > 3 ? 1u : 0u);
    if (passed > 3)
    {
        EXPECT_NE(mWarnings[0].find("NoSuchTree"), std::string::npos);
    }
}

// Regenerate starts from mRandomSeed again and replaces the earlier trees. If it carried on with
// the old random state, or added to the forest, the second save would differ from the first.
TEST_F(TreeGeneratorFixture, TheSameInputsPlantTheSameForestAndAnotherSeedAnother)
{
    cTreeGenerator* generator = MakeGenerator();
    generator->Regenerate();
    const std::vector<uint8_t> first = Save(*generator);
    generator->Regenerate();
    EXPECT_EQ(Save(*generator), first);
    generator->mRandomSeed = 7;
    generator->Regenerate();
    EXPECT_NE(Save(*generator), first);
}

TEST_F(TreeGeneratorFixture, TheCandidateCountFollowsTheRectangleDensityAndScale)
{
    struct Case
    {
        const char* name;
        float density;
        VisVector_cl scaling;
        uint32_t count;
    };
    // 100 x 100 x 1000 x the single-precision millionth lies just below 10.
    const Case cases[] = {{"the documented nine", 1000.0f, VisVector_cl(1.0f, 1.0f, 1.0f), 9},
                          {"half as wide", 1000.0f, VisVector_cl(0.5f, 1.0f, 1.0f), 4},
                          {"a million", 100000000.0f, VisVector_cl(1.0f, 1.0f, 1.0f), 999999},
                          {"over a million, refused", 200000000.0f, VisVector_cl(1.0f, 1.0f, 1.0f), 0},
                          {"negative", -1000.0f, VisVector_cl(1.0f, 1.0f, 1.0f), 0}};
    // The count is cut down to a whole number and follows the scaled rectangle: 50 x 100 x 1000 x
    // a millionth is just under 5 and gives 4. The refused case expects 0, so it keeps the normal
    // rectangle and relies on being turned away before planting.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTreeGenerator* generator = MakeGenerator("Shrub");
        generator->mDensity = c.density;
        generator->SetScaling(c.scaling);
        if (c.count > 100)
        {
            // A rectangle far larger than the terrain: every candidate falls off it, so the
            // big cases cost their points only.
            generator->mLength = generator->mWidth = 1.0e9f;
            // The area grows from 1e4 to 1e18, so the density is divided by 1e14 to keep the
            // product, and with it the candidate count, the same.
            generator->mDensity = c.density / 1.0e14f;
        }
        generator->Regenerate();
        EXPECT_EQ(generator->GetTreeCount(), c.count);
        Destroy(generator);
    }
    ASSERT_FALSE(mWarnings.empty());
    // The negative case runs after the refused one, so finding this text last also shows that a
    // negative density adds no warning of its own.
    EXPECT_NE(mWarnings.back().find("more than 1000000"), std::string::npos);
}

// The class in the settings decides where a kind ends up: Shrub is a static mesh class, so its
// plants go into the instance list and the entity list stays empty. It also decides the file
// ending, .VMESH here and .Model for the entities.
TEST_F(TreeGeneratorFixture, StaticMeshKindsPlantInstancesWithTheirClipping)
{
    cTreeGenerator* generator = MakeGenerator("Shrub");
    generator->Regenerate();
    EXPECT_TRUE(generator->GetPlantedEntities().empty());
    // Fatal, because with no instances the loop below would check nothing.
    ASSERT_GT(generator->GetPlantedInstanceCount(), 0);
    for (int i = 0; i < generator->GetPlantedInstanceCount(); ++i)
    {
        const VisStaticMeshInstance_cl& shrub = *generator->GetPlantedInstance(i);
        EXPECT_STREQ(shrub.GetObjectKey(), "GeneratedTree");
        EXPECT_STREQ(shrub.GetModelName(), "data/level/asset/natural/shrub.VMESH");
        EXPECT_FLOAT_EQ(shrub.GetSubmeshInstance(0)->GetNearClip(), 5.0f);
        EXPECT_FLOAT_EQ(shrub.GetSubmeshInstance(0)->GetFarClip(), 4500.0f);
    }
}

TEST_F(TreeGeneratorFixture, WithoutTerrainThePreviousTreesStayAndWithoutSettingsTheyGo)
{
    cTreeGenerator* generator = MakeGenerator();
    generator->Regenerate();
    const size_t planted = generator->GetPlantedEntities().size();
    ASSERT_GT(planted, 0u);
    VisScene_cl::Get().SetTerrain(nullptr);
    // With no terrain the call must give up before it removes the old forest; clearing first would
    // lose the trees with nothing to replace them.
    generator->Regenerate();
    EXPECT_EQ(generator->GetPlantedEntities().size(), planted);
    std::unique_ptr<VTerrainSectorManager> bare = MakeFlatTestSector(false);
    ASSERT_NE(bare, nullptr);
    VisScene_cl::Get().SetTerrain(std::move(bare));
    // A terrain with no vegetation plants nothing; an empty setting list removes the forest.
    generator->Regenerate();
    EXPECT_TRUE(generator->GetPlantedEntities().empty());
    // The candidates are still counted on bare ground although none of them is planted, unlike the
    // empty setting list below, which brings the count to 0.
    EXPECT_EQ(generator->GetTreeCount(), 9u);
    generator->mSettingList = "";
    generator->Regenerate();
    EXPECT_EQ(generator->GetTreeCount(), 0u);
}

TEST_F(TreeGeneratorFixture, SavedTreesAreSortedAndLoadMaskedClippedWithoutShadows)
{
    cTreeGenerator* generator = MakeGenerator();
    generator->Regenerate();
    const std::vector<uint8_t> saved = Save(*generator);

    // Made with an empty list, so the setting list checked below can only have come from the
    // record.
    cTreeGenerator* loaded = MakeGenerator("");
    Load(*loaded, saved);
    EXPECT_STREQ(loaded->mSettingList.AsChar(), ";Forest;;");
    const std::vector<VisBaseEntity_cl*> trees = loaded->GetPlantedEntities();
    ASSERT_EQ(trees.size(), std::size(GOLDEN));
    // By class, then model: the birches first, each kind in the order the sort leaves it.
    EXPECT_STREQ(trees[0]->GetModelFileName(), GOLDEN[0].mModel);
    EXPECT_STREQ(trees[1]->GetModelFileName(), GOLDEN[2].mModel);
    EXPECT_STREQ(trees[2]->GetModelFileName(), GOLDEN[1].mModel);
    for (const VisBaseEntity_cl* tree : trees)
    {
        EXPECT_EQ(tree->GetParent(), loaded);
        // All bits but the second and third.
        EXPECT_EQ(tree->GetVisibleBitmask(), 0xFFFFFFF9u);
        EXPECT_FLOAT_EQ(tree->GetFarClipDistance(), 4500.0f);
        EXPECT_FALSE(tree->GetCastShadows());   // whatever the setting said
    }
    EXPECT_NEAR(trees[2]->GetPosition().x, GOLDEN[1].mX, 1e-3);
    EXPECT_NEAR(trees[2]->GetScaling().z, GOLDEN[1].mVertical, 1e-5);
    // Saved again, the loaded forest gives the same bytes.
    EXPECT_EQ(Save(*loaded), saved);
}

TEST_F(TreeGeneratorFixture, ManyTreesOfOneKindKeepOneSavedOrder)
{
    // Only pines (weight 100 over full grass): many equal keys.
    cTreeGenerator* generator = MakeGenerator("Forest");
    // Gives about 200 candidates: 100 x 100 x 20000 x a millionth. That leaves many trees with the
    // same class and model, which the sort cannot tell apart.
    generator->mDensity = 20000.0f;
    generator->Regenerate();
    const std::vector<VisBaseEntity_cl*> planted = generator->GetPlantedEntities();
    ASSERT_GT(planted.size(), 20u);
    const std::vector<uint8_t> saved = Save(*generator);
    cTreeGenerator* loaded = MakeGenerator("");
    Load(*loaded, saved);
    const std::vector<VisBaseEntity_cl*> trees = loaded->GetPlantedEntities();
    ASSERT_EQ(trees.size(), planted.size());
    for (size_t i = 1; i < trees.size(); ++i)
        EXPECT_LE(strcasecmp(trees[i - 1]->GetModelFileName(), trees[i]->GetModelFileName()), 0);
    // The loaded trees are already in saved order, so saving sorts a sorted list; equal keys that
    // changed places there would change the bytes.
    EXPECT_EQ(Save(*loaded), saved);
}

TEST_F(TreeGeneratorFixture, EditorChangesAndTheManualButtonPlantAnewInTheEditorOnly)
{
    cTreeGenerator* generator = MakeGenerator();
    generator->Regenerate();
    const std::vector<VisBaseEntity_cl*> inGame = generator->GetPlantedEntities();
    Vision::Game().SendMsg(generator, VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mRandomSeed"), 0);
    // The lists hold entity pointers, so a forest planted anew counts as different even when its
    // trees stand in the same places.
    EXPECT_EQ(generator->GetPlantedEntities(), inGame);   // the game never plants
    Vision::SetEditorState(true, 0);
    const struct
    {
        // The lower-case spelling checks that property names are matched without regard to case.
        const char* name;
        bool plants;
    } cases[] = {{"mrandomseed", true}, {"mLength", true}, {"mSettingList", true}, {"mEditor_AutoRegenerate", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh forest to compare with, whatever the case before it did.
        generator->Regenerate();
        const std::vector<VisBaseEntity_cl*> before = generator->GetPlantedEntities();
        Vision::Game().SendMsg(generator, VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>(c.name), 0);
        EXPECT_EQ(generator->GetPlantedEntities() != before, c.plants);
    }
    // The button is a flag: it is set first, the change message then acts on it, and the handler
    // clears it again, as checked below.
    ASSERT_TRUE(generator->SetVariable("mEditor_ManualRegenerate", "TRUE"));
    const std::vector<VisBaseEntity_cl*> before = generator->GetPlantedEntities();
    Vision::Game().SendMsg(generator, VIS_MSG_EDITOR_PROPERTY_CHANGED,
                           reinterpret_cast<intptr_t>("mEditor_ManualRegenerate"), 0);
    EXPECT_NE(generator->GetPlantedEntities(), before);
    EXPECT_EQ(generator->GetPlantedEntities().size(), before.size());   // the same forest, read again
    EXPECT_FALSE(generator->mEditor_ManualRegenerate);

    // The first three editor updates plant; then the outline is drawn each update.
    cTreeGenerator* placed = MakeGenerator();
    // Four updates take in the three that plant and one that only draws the outline.
    for (int update = 0; update < 4; ++update)
        placed->EditorThinkFunction();
    EXPECT_FALSE(placed->GetPlantedEntities().empty());
    Vision::SetEditorState(false, 0);
}

TEST_F(TreeGeneratorFixture, AScenesRecordFileBringsThePlantedForestOrFailsTheLoadNamingIt)
{
    cTreeGenerator* generator = MakeGenerator();
    generator->SetObjectKey("Woods");
    generator->Regenerate();
    const std::vector<uint8_t> saved = Save(*generator);
    const size_t planted = generator->GetPlantedEntities().size();
    ASSERT_GT(planted, 0u);
    // Removed before the scene loads, so the keys counted below belong to the loaded scene alone;
    // only the saved bytes are still needed.
    Destroy(generator);
    mData.Write("data\\level\\forest.vscene", R"({"entities":[
        {"class":"Tree_Generator","key":"Woods","record":"data\\level\\forest\\Woods.vrec"}]})");
    struct Case
    {
        const char* name;
        size_t bytes;
        bool loads;
    };
    // A record must be read to its exact end: too few bytes fail the load, and so does one left
    // over.
    const Case cases[] = {{"whole", saved.size(), true}, {"cut inside a tree", saved.size() - 20, false},
                          {"cut after the counts", 40, false}, {"one byte more", saved.size() + 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bytes(reinterpret_cast<const char*>(saved.data()), std::min(c.bytes, saved.size()));
        // Only the last case grows here, by one zero byte after the full record; the shorter ones
        // were already cut to length by the copy above.
        bytes.resize(c.bytes, '\0');
        mData.Write("data\\level\\forest\\Woods.vrec", bytes);
        VSceneLoader loader;
        const bool loaded = loader.LoadScene("data\\level\\forest.vscene", 0, false);
        EXPECT_EQ(loaded, c.loads) << loader.GetLastError();
        if (!loaded)
        {
            EXPECT_NE(std::string(loader.GetLastError()).find("field \"record\""), std::string::npos);
            EXPECT_NE(std::string(loader.GetLastError()).find("Woods.vrec"), std::string::npos);
            // Nothing of the scene stays, the trees its record made included.
            EXPECT_EQ(CountKeyed("Woods") + CountKeyed("GeneratedTree"), 0);
            // A failed load has left nothing to free or unload, so the cleanup below is for the
            // case that loads.
            continue;
        }
        EXPECT_EQ(CountKeyed("Woods"), 1);
        EXPECT_EQ(CountKeyed("GeneratedTree"), static_cast<int>(planted));
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (auto* woods = Vision::Game().GetEntity(i); strcmp(woods->GetObjectKey(), "Woods") == 0)
            {
                // Checked before the static_cast, which tests nothing itself.
                ASSERT_TRUE(woods->IsOfType(cTreeGenerator::GetClassTypeId()));
                EXPECT_EQ(static_cast<cTreeGenerator*>(woods)->GetPlantedEntities().size(), planted);
                woods->Free();   // and its forest with it
            }
        Vision::Game().FreeRemovedEntities();
        EXPECT_EQ(CountKeyed("GeneratedTree"), 0);
        loader.UnloadScene();
    }
}

// A planted entity may itself be a generator with a record of its own, so reading recurses. The
// test builds such records by hand and expects shallow nesting to be read and deep nesting to set
// the archive's error.
TEST_F(TreeGeneratorFixture, SavedEntitiesNestedTooDeeplyAreRefused)
{
    // An empty generator's record ends with its two counts; a nested one holds one generator.
    cTreeGenerator* empty = MakeGenerator("");
    std::vector<uint8_t> inner = Save(*empty);
    // Two 32-bit counts make 8 bytes; what comes before them is the same for the hand-made records
    // and is reused as it is.
    const std::vector<uint8_t> head(inner.begin(), inner.end() - 8);
    auto wrap = [&head](const std::vector<uint8_t>& child) {
        VArchive out;
        out.WriteBytes(head.data(), head.size());
        // The counts say one entity and no static mesh instances. The entity's own fields must
        // follow in exactly this order, as the reader has no names to go by.
        out << uint32_t{1} << uint32_t{0} << "cTreeGenerator" << "" << VisVector_cl(1.0f, 1.0f, 1.0f)
            << VisVector_cl(0.0f, 0.0f, 0.0f);
        for (float element : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            out << element;
        // Narrowed to 32 bits on purpose: a size_t written as it stands could take 8 bytes and
        // shift all that follows.
        out << static_cast<uint32_t>(child.size());
        out.WriteBytes(child.data(), child.size());
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
    };
    struct Case
    {
        int depth;
        bool read;
    };
    for (const Case& c : {Case{3, true}, Case{40, false}})
    {
        SCOPED_TRACE(c.depth);
        std::vector<uint8_t> record = inner;
        // Each pass puts the record so far inside a new generator, so depth 3 means three
        // generators nested below the one that is loaded.
        for (int level = 0; level < c.depth; ++level)
            record = wrap(record);
        cTreeGenerator* loaded = MakeGenerator("");
        VArchive in(record.data(), record.size());
        loaded->Serialize(in);
        EXPECT_EQ(in.HasError(), !c.read);
        if (c.read)
        {
            // Only the direct child counts; the deeper generators belong to that child.
            EXPECT_EQ(loaded->GetPlantedEntities().size(), 1u);
        }
        Destroy(loaded);
    }
}
