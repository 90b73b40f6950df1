/*
 * Checks the table that describes models in JSON: boxes, bones, sequences, surfaces and declared
 * side files. Load drops a bad entry with a message that gives file, model and field, while a text
 * that is no table fails the load and leaves no models. Lookups ignore letter case and treat both
 * slashes alike, and the names of side files are worked out from the model's path. LoadDynamicMesh
 * builds on these lookups and hands out a shared mesh per model or side model, which a reference
 * can keep alive after Clear.
 */
#include "Vision/VModelTable.h"

#include "platform/cTempFolder.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VisFile_cl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A temporary data folder as the engine's only data directory.
class VModelTableTest : public ::testing::Test
{
protected:
    // Starts from no data directories, because they are process-wide and one left registered could
    // supply another models.json.
    void SetUp() override
    {
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
    }
    void TearDown() override { VisFile_cl::Get().RemoveAllDataDirectories(); }

    // Writes data/models.json but asks for data\Models.json, so opening it already needs the
    // tolerance for slashes and case, also where the file system tells cases apart. Messages are
    // expected to carry the name as asked for.
    bool LoadText(const std::string& text)
    {
        mFolder.WriteFile("data/models.json", text);
        return mTable.Load("data\\Models.json");
    }
    bool MessagesMention(const std::string& part) const
    {
        for (int i = 0; i < mTable.GetMessageCount(); ++i)
            if (std::string(mTable.GetMessage(i)).find(part) != std::string::npos)
                return true;
        return false;
    }

    cTempFolder mFolder;
    VModelTable mTable;
};

constexpr const char* GOOD_MODEL =
    R"({"path":"data\\good.Model","boundingBox":{"min":[-1,-2,-3],"max":[1,2,3]}})";

// Puts the entry under test first, so that finding the good model shows the reader went on after a
// bad entry. An empty entry would leave a stray comma and break the JSON.
std::string Table(const std::string& firstEntry)
{
    return std::string(R"({"models":[)") + firstEntry + "," + GOOD_MODEL + "]}";
}
}

TEST_F(VModelTableTest, ReadsEveryFieldOfAModel)
{
    // The rotation is x, y, z, w: a quarter turn about z, with sin 45 = cos 45 = 0.7071. The
    // second bone has just a name, to bring out the defaults.
    ASSERT_TRUE(LoadText(R"({"models":[{"path":"data\\level\\Tower.Model",
        "boundingBox":{"min":[-300,-300,0],"max":[300,300,1500]}, "sizeValue":1500,
        "bones":[{"name":"lamp","position":[0,250,1400],"rotation":[0,0,0.70710677,0.70710677]},
                 {"name":"base"}],
        "sideFiles":["lodFar","physics"]}]})"));
    EXPECT_EQ(mTable.GetMessageCount(), 0);
    ASSERT_EQ(mTable.GetModelCount(), 1);
    const VModelInfo* model = mTable.FindModel("data\\level\\Tower.Model");
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->mHasColor) << "no colour given: the renderer picks one";
    EXPECT_STREQ(model->mPath.AsChar(), "data\\level\\Tower.Model");
    EXPECT_EQ(model->mBoxMin, VisVector_cl(-300, -300, 0));
    EXPECT_EQ(model->mBoxMax, VisVector_cl(300, 300, 1500));
    EXPECT_FLOAT_EQ(model->mSizeValue, 1500.0f);
    ASSERT_EQ(model->mBones.size(), 2u);
    EXPECT_STREQ(model->mBones[0].mName.AsChar(), "lamp");
    EXPECT_EQ(model->mBones[0].mPosition, VisVector_cl(0, 250, 1400));
    EXPECT_NEAR(model->mBones[0].mRotation.z, 0.7071068f, 1e-6f);
    EXPECT_NEAR(model->mBones[0].mRotation.w, 0.7071068f, 1e-6f);
    // A bone without a pose sits at the origin, unrotated.
    EXPECT_EQ(model->mBones[1].mPosition, VisVector_cl(0, 0, 0));
    EXPECT_FLOAT_EQ(model->mBones[1].mRotation.w, 1.0f);
    EXPECT_TRUE(model->mSideFiles[VMODEL_SIDE_LOD_FAR]);
    EXPECT_TRUE(model->mSideFiles[VMODEL_SIDE_PHYSICS]);
    EXPECT_FALSE(model->mSideFiles[VMODEL_SIDE_COLLISION]);
}

TEST_F(VModelTableTest, ReadsAModelsColour)
{
    ASSERT_TRUE(LoadText(Table(R"({"path":"data\\red.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},
        "color":[255,0,17]})")));
    const VModelInfo* model = mTable.FindModel("data\\red.Model");
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->mHasColor);
    EXPECT_EQ(model->mColor, VColorRef(255, 0, 17));
}

TEST_F(VModelTableTest, RefusesABadEntryByFileModelAndFieldAndKeepsTheRest)
{
    const std::string longPath = "data/" + std::string(260, 'a') + ".Model";
    // 251 characters. Its collision file drops .Model and adds _physx.Model: 245 + 12 = 257, which
    // is too long, so the model is refused for its side file and not for its path.
    const std::string nearlyFullPath = "data/" + std::string(240, 'b') + ".Model";   // fits; its side file does not
    struct Case
    {
        const char* name;
        std::string entry;
        // A part of the name in the message. An entry whose path is missing or not text is named
        // by its place in the list, #0; an empty path shows as ''.
        const char* model;
        const char* field;
    };
    // Fields within a part are named with a dot, as in boundingBox.min. Bone and sequence names
    // ignore case, so Arm and arm clash. In the row with the doubled path the second entry is the
    // one refused, so the message is searched for the good model's spelling. A surface box may not
    // be flat: 0 to 0 in y is refused.
    const Case cases[] = {
        {"not an object", "42", "#0", "'model'"},
        {"no path", R"({"boundingBox":{"min":[0,0,0],"max":[1,1,1]}})", "#0", "'path'"},
        {"path not text", R"({"path":7,"boundingBox":{"min":[0,0,0],"max":[1,1,1]}})", "#0", "'path'"},
        {"empty path", R"({"path":"","boundingBox":{"min":[0,0,0],"max":[1,1,1]}})", "''", "'path'"},
        {"path too long", R"({"path":")" + longPath + R"(","boundingBox":{"min":[0,0,0],"max":[1,1,1]}})", "aaaa",
         "'path'"},
        {"path with control character", R"({"path":"data\\a\tb.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}})",
         "b.Model", "'path'"},
        {"no box", R"({"path":"data\\x.Model"})", "x.Model", "'boundingBox'"},
        {"box of two axes", R"({"path":"data\\x.Model","boundingBox":{"min":[0,0],"max":[1,1,1]}})", "x.Model",
         "'boundingBox.min'"},
        {"box with text", R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,"1",1]}})", "x.Model",
         "'boundingBox.max'"},
        {"box out of range", R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,-1e7],"max":[1,1,1]}})", "x.Model",
         "'boundingBox.min'"},
        {"box inside out", R"({"path":"data\\x.Model","boundingBox":{"min":[0,5,0],"max":[1,1,1]}})", "x.Model",
         "'boundingBox'"},
        {"negative size", R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"sizeValue":-1})",
         "x.Model", "'sizeValue'"},
        {"colour of two channels", R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"color":[1,2]})",
         "x.Model", "'color'"},
        {"colour past 255", R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"color":[1,2,256]})",
         "x.Model", "'color'"},
        {"colour with a fraction", R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"color":[1,2.5,3]})",
         "x.Model", "'color'"},
        {"size as text", R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"sizeValue":"9"})",
         "x.Model", "'sizeValue'"},
        {"bones not a list", R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"bones":{}})",
         "x.Model", "'bones'"},
        {"bone without name",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"bones":[{"position":[0,0,0]}]})",
         "x.Model", "'bones.name'"},
        {"bone named twice",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"bones":[{"name":"Arm"},{"name":"arm"}]})",
         "x.Model", "'bones.name'"},
        {"bone rotation zero",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"bones":[{"name":"a","rotation":[0,0,0,0]}]})",
         "x.Model", "'bones.rotation'"},
        {"bone rotation not unit",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"bones":[{"name":"a","rotation":[0,0,0,1.5]}]})",
         "x.Model", "'bones.rotation'"},
        {"bone position short",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"bones":[{"name":"a","position":[1]}]})",
         "x.Model", "'bones.position'"},
        {"unknown side file",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"sideFiles":["lod3"]})", "x.Model",
         "'sideFiles'"},
        {"side file not text",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"sideFiles":[1]})", "x.Model",
         "'sideFiles'"},
        {"side file name too long",
         R"({"path":")" + nearlyFullPath + R"(","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"sideFiles":["collision"]})",
         "bbbb", "'sideFiles'"},
        {"same path as a later model", R"({"path":"DATA/GOOD.model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}})",
         "data\\good.Model", "'path'"},
        {"sequence without length",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"sequences":[{"name":"die"}]})",
         "x.Model", "'sequences.seconds'"},
        {"sequence of no time",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"sequences":[{"name":"die","seconds":0}]})",
         "x.Model", "'sequences.seconds'"},
        {"sequence named twice",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"sequences":[{"name":"Die","seconds":1},{"name":"die","seconds":2}]})",
         "x.Model", "'sequences.name'"},
        {"surface without name",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"surfaces":[{"parameters":["UVOffset"]}]})",
         "x.Model", "'surfaces.name'"},
        {"surface parameter not text",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"surfaces":[{"name":"track","parameters":[3]}]})",
         "x.Model", "'surfaces.parameters'"},
        {"surface box flat",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"surfaces":[{"name":"track","box":{"min":[0,0,0],"max":[1,0,1]}}]})",
         "x.Model", "'surfaces.box'"},
        {"surface box out of range",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"surfaces":[{"name":"track","box":{"min":[0,0,0],"max":[1,2e7,1]}}]})",
         "x.Model", "'surfaces.box'"},
        {"surface texture not text",
         R"({"path":"data\\x.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"surfaces":[{"name":"track","texture":7}]})",
         "x.Model", "'surfaces.texture'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A bad entry does not fail the load; it costs its own model and one message. Exactly one
        // is expected although the table has been loaded before, so a load clears the messages of
        // the last.
        ASSERT_TRUE(LoadText(Table(c.entry)));
        EXPECT_EQ(mTable.GetModelCount(), 1);
        EXPECT_NE(mTable.FindModel("data\\good.Model"), nullptr);
        ASSERT_EQ(mTable.GetMessageCount(), 1);
        const std::string message = mTable.GetMessage(0);
        EXPECT_NE(message.find("data\\Models.json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.model), std::string::npos) << message;
        EXPECT_NE(message.find(c.field), std::string::npos) << message;
    }
}

TEST_F(VModelTableTest, RefusesAFileThatIsNoTable)
{
    // The first two texts are no valid JSON; the other three are, but have no list of models where
    // it belongs.
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"cut short", R"({"models":[)"},
        {"a list", "[1,2]"},
        {"no models", R"({"version":1})"},
        {"models not a list", R"({"models":{}})"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Loads a good table first; with 0 models afterwards, a failed load must have dropped the
        // old ones and not kept them.
        ASSERT_TRUE(LoadText(R"({"models":[)" + std::string(GOOD_MODEL) + "]}"));
        EXPECT_FALSE(LoadText(c.text));
        EXPECT_EQ(mTable.GetModelCount(), 0);
        EXPECT_TRUE(MessagesMention("data\\Models.json"));
    }
    EXPECT_FALSE(mTable.Load("data\\missing.json"));
    EXPECT_TRUE(MessagesMention("data\\missing.json"));
}

TEST_F(VModelTableTest, RefusesModelsPastTheLimit)
{
    std::string text = R"({"models":[)";
    // The loop runs to MAX_MODELS inclusive and so writes one entry too many, m0 to m4096 with the
    // limit at 4096. The load still succeeds, and the surplus model is refused with a message.
    for (int i = 0; i <= VModelTable::MAX_MODELS; ++i)
        text += (i ? "," : "") + std::string(R"({"path":"m)") + std::to_string(i) +
                R"(.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}})";
    ASSERT_TRUE(LoadText(text + "]}"));
    EXPECT_EQ(mTable.GetModelCount(), VModelTable::MAX_MODELS);
    EXPECT_EQ(mTable.FindModel("m4096.Model"), nullptr);
    EXPECT_TRUE(MessagesMention("m4096.Model"));
}

TEST_F(VModelTableTest, FindsModelsAndSideFilesByTheGamesPathRules)
{
    // The tank declares five kinds of side file, the truck one and the hut none, so a name can
    // fail for its form or for want of a declaration.
    ASSERT_TRUE(LoadText(R"({"models":[
        {"path":"data\\a\\tank.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},
         "sideFiles":["lodFar","lodMiddle","collision","physics","parts"]},
        {"path":"data\\v1.2\\truck.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},"sideFiles":["lodFar"]},
        {"path":"data\\b\\hut.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}}]})"));
    ASSERT_EQ(mTable.GetModelCount(), 3);

    // S is the model's path up to its first dot. For data\v1.2\truck.Model that is data\v1, so the
    // far model is named data\v1_bb.Model, and the name one would expect inside the folder does
    // not exist. The whole name has to match: a missing last letter or an extra space is enough to
    // fail.
    const struct
    {
        const char* path;
        bool exists;
    } files[] = {
        {"data\\a\\tank.Model", true},
        {"data/a/tank.model", true},
        {"DATA\\A/TANK.MODEL", true},
        {"data\\a\\tank.Model_data\\physx.xml", true},
        {"data\\a\\tank_physx.Model", true},
        {"data\\a\\tank_bb.Model", true},
        {"data\\a\\tank_lod.Model", true},
        {"data\\a\\tank_parts.Model", true},
        {"data\\a\\tank", false},
        {"data\\a\\tank.Mode", false},
        {"data\\a\\tank.Model ", false},
        // S stops at the first '.', even in a folder name.
        {"data\\v1_bb.Model", true},
        {"data\\v1.2\\truck_bb.Model", false},
        // Side files the model does not declare do not exist.
        {"data\\b\\hut_bb.Model", false},
        {"data\\b\\hut.Model_data\\physx.xml", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& f : files)
    {
        SCOPED_TRACE(f.path ? f.path : "null");
        EXPECT_EQ(mTable.Exists(f.path), f.exists);
    }
    // Same address, not merely an equal model: both spellings lead to one entry.
    EXPECT_EQ(mTable.FindModel("data/A/Tank.MODEL"), mTable.FindModel("data\\a\\tank.Model"));
    EXPECT_EQ(mTable.FindModel("data\\a\\tank_bb.Model"), nullptr);   // a side file is no listed model
    // Takes a side model's name back to the model that declares it. The physics file does not
    // qualify, since it is XML and no model, although Exists reports it.
    EXPECT_EQ(mTable.FindModelOrSideModel("data\\a\\tank_bb.Model"), mTable.FindModel("data\\a\\tank.Model"));
    EXPECT_EQ(mTable.FindModelOrSideModel("data\\a\\tank.Model_data\\physx.xml"), nullptr);
}

// Keys sort byte by byte as unsigned; a lookup that compared signed bytes would miss names
// past ASCII among their neighbours.
TEST_F(VModelTableTest, FindsNamesPastAsciiAmongTheirNeighbours)
{
    ASSERT_TRUE(LoadText(R"({"models":[
        {"path":"data\\zz.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}},
        {"path":"data\\\u00e9t\u00e9.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}},
        {"path":"data\\a.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}}]})"));
    ASSERT_EQ(mTable.GetModelCount(), 3);
    for (const char* path : {"data\\zz.Model", "DATA/\xc3\xa9t\xc3\xa9.model", "data/A.Model"})
    {
        SCOPED_TRACE(path);
        EXPECT_NE(mTable.FindModel(path), nullptr);
        EXPECT_TRUE(mTable.Exists(path));
    }
    // One byte short of the stored name: half of the accented letter must not be enough for a
    // match.
    EXPECT_EQ(mTable.FindModel("data\\\xc3\xa9t\xc3.Model"), nullptr);
}

TEST_F(VModelTableTest, BuildsSideFileNamesLikeTheGame)
{
    // The physics file hangs on the full path, .Model included; the other kinds cut the path at
    // its dot and add their own ending.
    const struct
    {
        int kind;
        const char* expected;
    } cases[] = {
        {VMODEL_SIDE_PHYSICS, "data\\a\\tank.Model_data\\physx.xml"},
        {VMODEL_SIDE_COLLISION, "data\\a\\tank_physx.Model"},
        {VMODEL_SIDE_LOD_FAR, "data\\a\\tank_bb.Model"},
        {VMODEL_SIDE_LOD_MIDDLE, "data\\a\\tank_lod.Model"},
        {VMODEL_SIDE_PARTS, "data\\a\\tank_parts.Model"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        VString name;
        ASSERT_TRUE(VModelTable::BuildSideFilePath("data\\a\\tank.Model", c.kind, name));
        EXPECT_STREQ(name.AsChar(), c.expected);
    }
    VString name;
    // Without a dot the whole path is the stem, so the result is the same as with .Model.
    EXPECT_TRUE(VModelTable::BuildSideFilePath("data\\a\\tank", VMODEL_SIDE_LOD_FAR, name));
    EXPECT_STREQ(name.AsChar(), "data\\a\\tank_bb.Model");
    // VMODEL_SIDE_COUNT is no kind with a file name, and a null path is refused instead of being
    // read.
    EXPECT_FALSE(VModelTable::BuildSideFilePath("data\\a\\tank.Model", VMODEL_SIDE_COUNT, name));
    EXPECT_FALSE(VModelTable::BuildSideFilePath(nullptr, VMODEL_SIDE_LOD_FAR, name));
    // 246 + "_data\physx.xml" is 261 characters: more than the game's 256-character buffers hold.
    const std::string longModel = std::string(240, 'x') + ".Model";
    EXPECT_FALSE(VModelTable::BuildSideFilePath(longModel.c_str(), VMODEL_SIDE_PHYSICS, name));
}

TEST_F(VModelTableTest, MakesOneSharedMeshPerModelThatOutlivesTheTable)
{
    ASSERT_TRUE(LoadText(R"({"models":[
        {"path":"data\\a\\tank.Model","boundingBox":{"min":[-4,-2,0],"max":[4,2,3]},"sizeValue":450,
         "bones":[{"name":"Turret","position":[0,0,2]}],"sideFiles":["lodFar","physics"]}]})"));
    VDynamicMesh* mesh = mTable.LoadDynamicMesh("data\\a\\tank.Model");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mTable.LoadDynamicMesh("DATA/a/TANK.model"), mesh);
    EXPECT_STREQ(mesh->GetFilename(), "data\\a\\tank.Model");
    VisVector_cl min, max;
    mesh->GetBoundingBox(min, max);
    EXPECT_EQ(min, VisVector_cl(-4, -2, 0));
    EXPECT_EQ(max, VisVector_cl(4, 2, 3));
    EXPECT_FLOAT_EQ(mesh->GetSizeValue(), 450.0f);
    // Bone names ignore case as well. The model has one bone, so index 1 is past the end and gives
    // an empty name, while a bone not found gives -1.
    EXPECT_EQ(mesh->GetBoneIndexByName("turret"), 0);
    EXPECT_EQ(mesh->GetBoneIndexByName("gun"), -1);
    EXPECT_EQ(mesh->GetBoneIndexByName(nullptr), -1);
    EXPECT_STREQ(mesh->GetBoneName(1), "");
    VisVector_cl position;
    VisQuaternion_cl rotation;
    EXPECT_TRUE(mesh->GetBoneBindPose(0, position, rotation));
    EXPECT_EQ(position, VisVector_cl(0, 0, 2));
    EXPECT_FALSE(mesh->GetBoneBindPose(-1, position, rotation));

    // A declared LOD model is the same model at another level: its own mesh, the same box.
    VDynamicMesh* lod = mTable.LoadDynamicMesh("data\\a\\tank_bb.Model");
    ASSERT_NE(lod, nullptr);
    EXPECT_NE(lod, mesh);
    EXPECT_STREQ(lod->GetFilename(), "data\\a\\tank_bb.Model");
    // Exists would know this name, but it is the XML physics file and there is no mesh to make
    // from it; the next name is a side model the tank does not declare.
    EXPECT_EQ(mTable.LoadDynamicMesh("data\\a\\tank.Model_data\\physx.xml"), nullptr);
    EXPECT_EQ(mTable.LoadDynamicMesh("data\\a\\tank_lod.Model"), nullptr);
    EXPECT_EQ(mTable.LoadDynamicMesh(nullptr), nullptr);

    // The count of 2 is the table's reference plus kept. Clear gives up the first, so from there
    // on the mesh lives through kept alone and is read through it.
    VSmartPtr<VDynamicMesh> kept = mesh;
    EXPECT_EQ(mesh->GetRefCount(), 2);
    mTable.Clear();
    EXPECT_EQ(kept->GetRefCount(), 1);
    kept->GetBoundingBox(min, max);
    EXPECT_EQ(max, VisVector_cl(4, 2, 3));
    EXPECT_EQ(mTable.LoadDynamicMesh("data\\a\\tank.Model"), nullptr);
}

TEST(VModelTable, SampleDataLoadsWithoutComplaint)
{
    // This test has no fixture, so it registers the directory and removes it again itself.
    // VALDRAKE_SOURCE_DIR has to be a string literal for the /Data behind it to be joined on.
    VisFile_cl::Get().RemoveAllDataDirectories();
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
    VModelTable table;
    ASSERT_TRUE(table.Load("data\\models.json"));
    // Can go before the checks, since the table answers from memory once loaded.
    VisFile_cl::Get().RemoveAllDataDirectories();
    // The message is fetched just when the check fails, so index 0 is not asked for while the list
    // is empty.
    EXPECT_EQ(table.GetMessageCount(), 0) << table.GetMessage(0);
    // A lower bound, so models can be added to the sample data without touching this test.
    EXPECT_GE(table.GetModelCount(), 2);
    EXPECT_NE(table.FindModel("data\\level\\asset\\objects\\crate.Model"), nullptr);
    EXPECT_NE(table.FindModel("data\\level\\asset\\buildings\\warehouse.Model"), nullptr);
}

// A model's animations and the shader constants of its surfaces, as the table gives them.
TEST_F(VModelTableTest, ReadsAModelsSequencesAndSurfaceParameters)
{
    // The first surface has just a name, to show what the optional parts default to; the second
    // has them all. A sequence's length is in seconds, and 0 is refused, as the cases further up
    // show.
    ASSERT_TRUE(LoadText(Table(R"({"path":"data\\tank.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},
        "sequences":[{"name":"attack","seconds":0.5},{"name":"die","seconds":2}],
        "surfaces":[{"name":"body"},{"name":"l_caterpillar","parameters":["UVOffset","MaterialAmbient"],
                     "texture":"data\\track.png","box":{"min":[-5,1,0],"max":[5,2,1]}}]})")));
    const VModelInfo* tank = mTable.FindModel("data/TANK.model");
    ASSERT_NE(tank, nullptr);
    ASSERT_EQ(tank->mSequences.size(), 2u);
    // Sequences keep the order of the list, so die is index 1.
    EXPECT_STREQ(tank->mSequences[1].mName.AsChar(), "die");
    EXPECT_EQ(tank->mSequences[1].mSeconds, 2.0f);
    ASSERT_EQ(tank->mSurfaces.size(), 2u);
    EXPECT_TRUE(tank->mSurfaces[0].mParameters.empty());
    ASSERT_EQ(tank->mSurfaces[1].mParameters.size(), 2u);
    EXPECT_STREQ(tank->mSurfaces[1].mParameters[0].AsChar(), "UVOffset");
    EXPECT_FALSE(tank->mSurfaces[0].mHasBox);
    EXPECT_TRUE(tank->mSurfaces[0].mTexture.IsEmpty());
    ASSERT_TRUE(tank->mSurfaces[1].mHasBox);
    EXPECT_EQ(tank->mSurfaces[1].mBoxMin.x, -5.0f);
    EXPECT_EQ(tank->mSurfaces[1].mBoxMax.y, 2.0f);
    EXPECT_STREQ(tank->mSurfaces[1].mTexture.AsChar(), "data\\track.png");
}
