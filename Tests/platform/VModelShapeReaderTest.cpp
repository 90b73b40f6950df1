/*
 * Checks how a model's physics and collision shape lists are read from the model table. A test
 * writes a small JSON table with one model into a temporary data folder, loads it through the
 * registered data directory and looks at the model and at the messages the table collected. The
 * two lists stand apart: a fault anywhere in one empties that list, while the model and the other
 * list stay.
 */
#include "Vision/VModelShapeReader.h"

#include "platform/cTempFolder.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisFile_cl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A model table in a temporary data folder, one model with the shape lists under test.
class VModelShapeReaderTest : public ::testing::Test
{
protected:
    // The data directories belong to one object shared by the whole process, so what an earlier
    // test left is removed first; mFolder is then the one directory registered.
    void SetUp() override
    {
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
    }
    void TearDown() override { VisFile_cl::Get().RemoveAllDataDirectories(); }

    // Loads a table whose one model carries the given extra fields.
    const VModelInfo* LoadModel(const std::string& fields)
    {
        // A comma stands before fields, so it must hold at least one field and start without a
        // comma. EXPECT_TRUE is used below because a fatal ASSERT needs a function that returns
        // void.
        mFolder.WriteFile("data/models.json",
                          R"({"models":[{"path":"data\\crane.Model",)"
                          R"("boundingBox":{"min":[-300,-50,0],"max":[300,50,200]},)"
                          R"("sideFiles":["physics"],)" + fields + "}]}");
        EXPECT_TRUE(mTable.Load("data\\models.json"));
        return mTable.FindModel("data\\crane.Model");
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

// An empty shapes string gives an empty list, which one of the refusal cases relies on.
std::string Shapes(const char* list, const std::string& shapes)
{
    return std::string("\"") + list + "\":[" + shapes + "]";
}

// Gives a share and a material but no rotation; the capsule below does the reverse, so optional
// fields are tried both present and absent.
constexpr const char* BOX =
    R"({"kind":"box","position":[-200,0,50],"halfExtents":[50,40,50],"massShare":3,"material":"metal"})";
constexpr const char* CAPSULE =
    R"({"kind":"capsule","position":[200,0,130],"rotation":[0,0,0,1],"radius":30,"height":100})";
}

TEST_F(VModelShapeReaderTest, ReadsEveryKindWithPlacementShareAndMaterial)
{
    // Four points are the fewest these tests let through: a hull of three is refused further down.
    const std::string hull =
        R"({"kind":"convex","points":[[0,0,0],[10,0,0],[0,10,0],[0,0,10]]})";
    const VModelInfo* model = LoadModel(Shapes("physicsShapes", std::string(BOX) + "," + CAPSULE + "," + hull +
                                                                    R"(,{"kind":"sphere","radius":25})") +
                                        "," + Shapes("collisionShapes", BOX));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(mTable.GetMessageCount(), 0);
    // Shapes keep the order of the list, so the indexes below follow the text: box, capsule, hull,
    // sphere.
    const std::vector<VModelShape>& shapes = model->mShapes[VMODEL_SHAPES_PHYSICS];
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].mKind, VModelShape::eKind::Box);
    EXPECT_FLOAT_EQ(shapes[0].mPosition.x, -200.0f);
    EXPECT_FLOAT_EQ(shapes[0].mHalfExtents.y, 40.0f);
    EXPECT_FLOAT_EQ(shapes[0].mMassShare, 3.0f);
    EXPECT_STREQ(shapes[0].mMaterial.AsChar(), "metal");
    EXPECT_EQ(shapes[1].mKind, VModelShape::eKind::Capsule);
    EXPECT_FLOAT_EQ(shapes[1].mRadius, 30.0f);
    EXPECT_FLOAT_EQ(shapes[1].mHeight, 100.0f);
    EXPECT_FLOAT_EQ(shapes[1].mMassShare, 1.0f) << "a shape without a share weighs one";
    EXPECT_STREQ(shapes[1].mMaterial.AsChar(), "default");
    EXPECT_EQ(shapes[2].mKind, VModelShape::eKind::Convex);
    EXPECT_EQ(shapes[2].mPoints.size(), 4u);
    EXPECT_EQ(shapes[3].mKind, VModelShape::eKind::Sphere);
    EXPECT_EQ(model->mShapes[VMODEL_SHAPES_COLLISION].size(), 1u);
}

TEST_F(VModelShapeReaderTest, BrokenListIsRefusedWholeAndTheModelStays)
{
    // Builds 257 valid spheres, so it is the number of shapes alone that gets the list refused.
    std::string many;
    for (int i = 0; i < 257; ++i)
        many += std::string(i ? "," : "") + R"({"kind":"sphere","radius":1})";
    struct Case { const char* name; std::string fields; const char* field; };
    // Field names in messages carry the shape's index from 0. The hull of three points is
    // physicsShapes[1], behind a good box, and the box goes with it. In the raw strings \n is a
    // JSON escape, so the material's name holds a real line break after parsing.
    const Case cases[] = {
        {"empty list", Shapes("physicsShapes", ""), "'physicsShapes'"},
        {"not a list", R"("physicsShapes":{"kind":"box"})", "'physicsShapes'"},
        {"257 shapes", Shapes("physicsShapes", many), "'physicsShapes'"},
        {"hull of three points",
         Shapes("physicsShapes", std::string(BOX) + R"(,{"kind":"convex","points":[[0,0,0],[1,0,0],[0,1,0]]})"),
         "'physicsShapes[1].points'"},
        {"zero radius", Shapes("physicsShapes", R"({"kind":"sphere","radius":0})"), "'physicsShapes[0].radius'"},
        {"negative box side", Shapes("physicsShapes", R"({"kind":"box","halfExtents":[1,-1,1]})"),
         "'physicsShapes[0].halfExtents'"},
        {"size out of the world", Shapes("physicsShapes", R"({"kind":"capsule","radius":5,"height":1e30})"),
         "'physicsShapes[0].height'"},
        {"size as text", Shapes("physicsShapes", R"({"kind":"sphere","radius":"big"})"), "'physicsShapes[0].radius'"},
        {"unknown kind", Shapes("collisionShapes", R"({"kind":"mesh"})"), "'collisionShapes[0].kind'"},
        {"rotation not unit", Shapes("physicsShapes", R"({"kind":"sphere","radius":1,"rotation":[0,0,0,2]})"),
         "'physicsShapes[0].rotation'"},
        {"no mass", Shapes("physicsShapes", R"({"kind":"sphere","radius":1,"massShare":0})"),
         "'physicsShapes[0].massShare'"},
        {"material with a line break", Shapes("physicsShapes", R"({"kind":"sphere","radius":1,"material":"a\nb"})"),
         "'physicsShapes[0].material'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same table is loaded again for each case; a count of 1 also shows that the messages
        // of the last load are gone.
        const VModelInfo* model = LoadModel(c.fields);
        ASSERT_NE(model, nullptr) << "the model itself loads";
        EXPECT_TRUE(model->mShapes[VMODEL_SHAPES_PHYSICS].empty());
        EXPECT_TRUE(model->mShapes[VMODEL_SHAPES_COLLISION].empty());
        ASSERT_EQ(mTable.GetMessageCount(), 1) << "logged once";
        EXPECT_TRUE(MessagesMention("data\\models.json")) << mTable.GetMessage(0);
        EXPECT_TRUE(MessagesMention("data\\crane.Model")) << mTable.GetMessage(0);
        EXPECT_TRUE(MessagesMention(c.field)) << mTable.GetMessage(0);
        EXPECT_TRUE(MessagesMention("keeps its box")) << mTable.GetMessage(0);
    }
}

TEST_F(VModelShapeReaderTest, OneBrokenListLeavesTheOtherList)
{
    // The radius of -1 costs the model its physics list and nothing else.
    const VModelInfo* model =
        LoadModel(Shapes("physicsShapes", R"({"kind":"sphere","radius":-1})") + "," + Shapes("collisionShapes", BOX));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->mShapes[VMODEL_SHAPES_PHYSICS].empty());
    EXPECT_EQ(model->mShapes[VMODEL_SHAPES_COLLISION].size(), 1u);
}
