#include "Support/cGltfModelMaker.h"
#include "platform/cTempFolder.h"

#include "Render/cPngWriter.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelFile.h"
#include "Vision/VModelTable.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisSkeletalAnimation.h"
#include "Vision/VisSkeleton_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// A picture two pixels wide: red on the left, blue on the right, as PNG bytes.
std::string RedBluePng(const cTempFolder& folder)
{
    const std::vector<uint8_t> rgba = {230, 20, 20, 255, 20, 20, 230, 255};
    const char* reason = "";
    const std::string path = folder / "picture.png";
    EXPECT_TRUE(cPngWriter::WriteRgba(path.c_str(), 2, 1, rgba, reason)) << reason;
    return cTempFolder::ReadFile(path);
}

// The file with a piece of its JSON chunk's text replaced, its binary chunk kept.
std::string EditJson(const std::string& glb, const std::string& from, const std::string& to)
{
    uint32_t jsonLength = 0;
    memcpy(&jsonLength, glb.data() + 12, sizeof(jsonLength));
    std::string json = glb.substr(20, jsonLength);
    const size_t at = json.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        json.replace(at, from.size(), to);
    while (json.size() % 4 != 0)
        json += ' ';
    const std::string bin = glb.substr(20 + jsonLength);
    std::string out = glb.substr(0, 20);
    const uint32_t length = static_cast<uint32_t>(20 + json.size() + bin.size());
    const uint32_t newJsonLength = static_cast<uint32_t>(json.size());
    memcpy(&out[8], &length, sizeof(length));
    memcpy(&out[12], &newJsonLength, sizeof(newJsonLength));
    return out + json + bin;
}

// Named nodes hung from the root, each a bone.
void AddNamedNodes(tinygltf::Model& model, int count)
{
    for (int i = 0; i < count; ++i)
    {
        model.nodes.emplace_back().name = "extra" + std::to_string(i);
        model.nodes[0].children.push_back(static_cast<int>(model.nodes.size()) - 1);
    }
}

VModelFile* ReadModel(const std::string& bytes, std::string& reason)
{
    return VModelFile::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reason);
}

// A model table of one model, "data\crate.Model" (a brown box 1 m wide), and its file.
class ModelFileTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
        mFolder.WriteFile("data/models.json", R"({"models":[
            {"path":"data\\Crate.Model","boundingBox":{"min":[-50,-50,0],"max":[50,50,100]},"color":[160,110,60],
             "bones":[{"name":"lid","position":[0,0,100]}],"sequences":[{"name":"open","seconds":1}],
             "collisionShapes":[{"kind":"box","halfExtents":[50,50,50],"position":[0,0,50]}]}]})");
    }

    void TearDown() override
    {
        VModelTable::Global().Clear();
        VisFile_cl::Get().RemoveAllDataDirectories();
    }

    const VModelInfo* LoadWithFile(const std::string& bytes)
    {
        mFolder.WriteFile("data/crate.glb", bytes);
        EXPECT_TRUE(VModelTable::Global().Load("data\\models.json"));
        return VModelTable::Global().FindModel("data\\crate.Model");
    }

    // The file is refused in one message naming it and the reason; the table's box stands in.
    void ExpectRefused(const std::string& bytes, const char* reason)
    {
        const VModelInfo* info = LoadWithFile(bytes);
        ASSERT_NE(info, nullptr);
        EXPECT_FALSE(info->mFile);
        EXPECT_TRUE(info->mFileRefused);
        EXPECT_FLOAT_EQ(info->mBoxMax.z, 100.0f);
        ASSERT_EQ(VModelTable::Global().GetMessageCount(), 1);
        const std::string message = VModelTable::Global().GetMessage(0);
        EXPECT_NE(message.find("data\\Crate.glb"), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }

    cTempFolder mFolder;
};
}

TEST(VModelFile, AMadeModelReadsBackInGameUnitsAndAxes)
{
    std::string reason;
    VSmartPtr<VModelFile> model = ReadModel(TestModels::CubeWithTwoBones().Write(), reason);
    ASSERT_TRUE(model) << reason;
    // Two boxes of 24 corners and 36 indices each, drawn where their nodes stand.
    EXPECT_EQ(model->GetVertices().size(), 48u);
    EXPECT_EQ(model->GetIndices().size(), 72u);
    ASSERT_EQ(model->GetParts().size(), 2u);
    ASSERT_EQ(model->GetMaterials().size(), 2u);
    EXPECT_NEAR(model->GetMaterials()[0].mBaseColor[0], 0.9f, 1e-6f);
    EXPECT_NEAR(model->GetMaterials()[1].mBaseColor[1], 0.9f, 1e-6f);
    EXPECT_EQ(model->GetMaterials()[0].mAlphaMode, VModelFile::eAlphaMode::Opaque);
    // The arm's node: a metre up in glTF is 100 up the game's Z.
    ASSERT_EQ(model->GetNodes().size(), 2u);
    const VModelFile::cNode& turret = model->GetNodes()[1];
    EXPECT_STREQ(turret.mName.AsChar(), "turret");
    EXPECT_EQ(turret.mParent, 0);
    EXPECT_NEAR(turret.mTranslation[2], 100.0f, 1e-4f);
    EXPECT_NEAR(turret.mTranslation[1], 0.0f, 1e-4f);
    // Box: the cube (1 m) and the arm reaching 1 m along +X from its top, 0.2 m thick.
    float low[3];
    float high[3];
    model->GetBoundingBox(low, high);
    const float expectLow[3] = {-50.0f, -50.0f, 0.0f};
    const float expectHigh[3] = {100.0f, 50.0f, 120.0f};
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(low[axis], expectLow[axis], 1e-3f) << axis;
        EXPECT_NEAR(high[axis], expectHigh[axis], 1e-3f) << axis;
    }
    // "raise" lifts the arm a metre over two seconds: halfway, half a metre.
    const int raise = model->FindAnimation("Raise");
    ASSERT_EQ(raise, 0);
    EXPECT_FLOAT_EQ(model->GetAnimations()[0].mSeconds, 2.0f);
    std::vector<VModelFile::cNodePose> poses;
    model->GetBindPoses(poses);
    model->SampleAnimation(raise, 1.0f, poses);
    EXPECT_NEAR(poses[1].mTranslation[2], 150.0f, 1e-3f);
    EXPECT_EQ(model->FindAnimation("missing"), -1);
}

TEST(VModelFile, ASkinReadsBackWithItsJointsAndWeights)
{
    std::string reason;
    VSmartPtr<VModelFile> model = ReadModel(TestModels::SkinnedStrip().Write(), reason);
    ASSERT_TRUE(model) << reason;
    ASSERT_EQ(model->GetSkins().size(), 1u);
    const VModelFile::cSkin& skin = model->GetSkins()[0];
    ASSERT_EQ(skin.mJoints.size(), 2u);
    EXPECT_STREQ(model->GetNodes()[static_cast<size_t>(skin.mJoints[1])].mName.AsChar(), "upper");
    // "upper" rests a metre up: its inverse bind takes 100 off the game's Z.
    EXPECT_NEAR(skin.mInverseBind[16 + 14], -100.0f, 1e-4f);
    ASSERT_EQ(model->GetParts().size(), 1u);
    EXPECT_EQ(model->GetParts()[0].mSkin, 0);
    const std::vector<VModelFile::cVertex>& vertices = model->GetVertices();
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_EQ(vertices[5].mJoints[0], 1);
    EXPECT_EQ(vertices[1].mJoints[0], 0);
    EXPECT_FLOAT_EQ(vertices[5].mWeights[0], 1.0f);
    // Made without normals, it faces glTF's +Z, the game's -Y.
    EXPECT_NEAR(vertices[0].mNormal[1], -1.0f, 1e-5f);
}

TEST_F(ModelFileTable, TheModelsFileGivesTheGameItsBonesBoxAndSequences)
{
    const VModelInfo* info = LoadWithFile(TestModels::CubeWithTwoBones().Write());
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->mFile);
    EXPECT_EQ(VModelTable::Global().GetMessageCount(), 0) << VModelTable::Global().GetMessage(0);
    // The table's stand-in bone and sequence give way to the file's; shapes and colour stay.
    VDynamicMesh* mesh = VModelTable::Global().LoadDynamicMesh("data\\crate.Model");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetBoneIndexByName("lid"), -1);
    ASSERT_EQ(mesh->GetBoneCount(), 2);
    const int turret = mesh->GetBoneIndexByName("TURRET");
    ASSERT_EQ(turret, 1);
    VisVector_cl position;
    VisQuaternion_cl rotation;
    ASSERT_TRUE(mesh->GetBoneBindPose(turret, position, rotation));
    EXPECT_NEAR(position.z, 100.0f, 1e-3f);
    ASSERT_NE(mesh->GetSkeleton(), nullptr);
    EXPECT_EQ(mesh->GetSkeleton()->GetBoneParent(turret), 0);
    VisVector_cl low;
    VisVector_cl high;
    mesh->GetBoundingBox(low, high);
    EXPECT_NEAR(high.x, 100.0f, 1e-3f);
    EXPECT_NEAR(high.z, 120.0f, 1e-3f);
    EXPECT_TRUE(info->mHasColor);
    EXPECT_EQ(info->mShapes[VMODEL_SHAPES_COLLISION].size(), 1u);
    // The game starts the file's animation by name, as it plays any named animation.
    VisBaseEntity_cl* entity = new VisBaseEntity_cl();
    entity->SetModelFileName("data\\crate.Model");
    VSmartPtr<VisSkeletalAnimControl_cl> raise = VisAnimConfig_StartSkeletalAnimation(entity, "raise", 0, 1.0f);
    ASSERT_TRUE(raise);
    EXPECT_FLOAT_EQ(raise->GetLength(), 2.0f);
    EXPECT_FALSE(VisAnimConfig_StartSkeletalAnimation(entity, "open", 0, 1.0f));
    entity->Free();
    Vision::Game().FreeRemovedEntities();
}

TEST_F(ModelFileTable, AModelWithoutItsFileKeepsTheTablesStandIns)
{
    ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    const VModelInfo* info = VModelTable::Global().FindModel("data\\crate.Model");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->mFile);
    EXPECT_FALSE(info->mFileRefused);
    EXPECT_EQ(VModelTable::Global().GetMessageCount(), 0);
    ASSERT_EQ(info->mBones.size(), 1u);
    EXPECT_STREQ(info->mBones[0].mName.AsChar(), "lid");
    VString path;
    ASSERT_TRUE(VModelTable::BuildModelFilePath("data\\units\\soldier.v2.Model", path));
    EXPECT_STREQ(path.AsChar(), "data\\units\\soldier.v2.glb");
}

// Every hostile kind is refused with one message naming the file and its fault; the model
// keeps its table box (and is drawn as that box).
TEST_F(ModelFileTable, HostileFilesAreRefusedWithTheirReason)
{
    using tModel = tinygltf::Model;
    const auto edited = [](std::function<void(tModel&)> edit, cGltfModelMaker maker = TestModels::CubeWithTwoBones()) {
        edit(maker.Model());
        return maker.Write();
    };
    const std::string good = TestModels::CubeWithTwoBones().Write();
    std::string damaged = good;
    damaged[0] = 'x';
    std::string lyingLength = good;
    lyingLength[10] = 0x7F;   // the header's length past the file
    const std::string picture = RedBluePng(mFolder);
    std::string notAPicture = TestModels::TexturedQuad(std::string(picture.size(), 'x')).Write();
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "is empty"},
        {"damaged", damaged, "is not a glTF binary file"},
        {"truncated", good.substr(0, good.size() - 40), "is truncated"},
        {"lying length", lyingLength, "is truncated"},
        {"cut inside its JSON", good.substr(0, 40), "truncated"},
        {"view past its buffer", edited([](tModel& m) { m.bufferViews[0].byteLength = 1u << 20; }),
         "buffer view reaches past its buffer"},
        {"accessor past its view", edited([](tModel& m) { m.accessors[0].count = 1000; }), "reaches past its buffer"},
        {"index past the vertices", edited([](tModel& m) {
             uint16_t far = 999;
             const tinygltf::BufferView& view = m.bufferViews[static_cast<size_t>(m.accessors[1].bufferView)];
             memcpy(&m.buffers[0].data[view.byteOffset], &far, sizeof(far));
         }),
         "index points past its vertices"},
        {"node tree with a cycle", edited([](tModel& m) { m.nodes[1].children.push_back(0); }), "cycle"},
        {"node its own child", edited([](tModel& m) { m.nodes[1].children.push_back(1); }), "cycle"},
        {"skin naming a missing joint",
         edited([](tModel& m) { m.skins[0].joints[1] = 99; }, TestModels::SkinnedStrip()), "names a missing joint"},
        {"huge node count", edited([](tModel& m) { m.nodes.resize(4097); }), "more than 4096 nodes"},
        {"more bones than a skeleton may have", edited([](tModel& m) { AddNamedNodes(m, 256); }),
         "more than 256 bones (named nodes)"},
        {"huge texture count", edited([](tModel& m) { m.textures.resize(65); }), "more than 64 textures"},
        {"huge vertex count", edited([](tModel& m) { m.accessors[0].count = 1000001; }), "more than 1000000 vertices"},
        {"huge whole number", EditJson(good, "\"count\":24", "\"count\":4294967297"), "out of range"},
        {"texture not a picture", notAPicture, "is not a picture"},
        {"picture outside the file", edited([](tModel& m) {
             m.images.emplace_back().uri = "../../etc/passwd";
         }),
         "keeps a picture outside the file"},
        {"data outside the file", edited([](tModel& m) { m.buffers.emplace_back().uri = "other.bin"; }),
         "more than its one binary buffer"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.bytes, c.reason);
    }
}

// Files within every count that nest, or multiply into, more than the reader may hold: each is
// refused with the limit it passes, before the memory or the work is spent.
TEST_F(ModelFileTable, FilesPastTheDepthOrTheTotalsAreRefusedWithTheLimit)
{
    const std::string good = TestModels::CubeWithTwoBones().Write();
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };

    // A chain of nodes each the child of the one before.
    cGltfModelMaker longChain = TestModels::CubeWithTwoBones();
    for (int i = 0; i < 20000; ++i)
        longChain.AddNode("", static_cast<int>(longChain.Model().nodes.size()) - 1);

    // One mesh of 20 primitives over the cube's data, shown by 4000 nodes: 80,000 parts.
    cGltfModelMaker manyParts = TestModels::CubeWithTwoBones();
    {
        tinygltf::Mesh& mesh = manyParts.Model().meshes[0];
        mesh.primitives.resize(20, mesh.primitives[0]);
        for (int i = 0; i < 4000; ++i)
            manyParts.Model().nodes[static_cast<size_t>(manyParts.AddNode("", 0))].mesh = 0;
    }

    // 30,000 indices drawn by 101 nodes: 3,030,000 indices a draw from a 60 kB list.
    cGltfModelMaker manyDrawn = TestModels::CubeWithTwoBones();
    {
        const std::vector<uint16_t> indices(30000, 0);
        const int list =
            manyDrawn.AddAccessor(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR);
        manyDrawn.Model().meshes[0].primitives[0].indices = list;
        for (int i = 0; i < 100; ++i)
            manyDrawn.Model().nodes[static_cast<size_t>(manyDrawn.AddNode("", 0))].mesh = 0;
    }

    // Byte-sized positions and indices (4 bytes a vertex in the file, 56 made) shared by eight
    // meshes, each made on its own: within what may be read, past what may be made.
    cGltfModelMaker sharedData = TestModels::CubeWithTwoBones();
    {
        std::vector<uint8_t> positions(9000);
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = static_cast<uint8_t>(i * 7);
        std::vector<uint8_t> indices(3000);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<uint8_t>(i % 200);
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.attributes["POSITION"] =
            sharedData.AddAccessor(positions, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC3, true);
        primitive.indices = sharedData.AddAccessor(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_SCALAR);
        for (int i = 0; i < 8; ++i)
        {
            sharedData.Model().meshes.emplace_back().primitives.push_back(primitive);
            sharedData.Model().nodes[static_cast<size_t>(sharedData.AddNode("", 0))].mesh =
                static_cast<int>(sharedData.Model().meshes.size()) - 1;
        }
    }

    // 200 skins of 256 joints with no matrices of their own: 17 kB made from 0.5 kB of text each.
    cGltfModelMaker manySkins = TestModels::CubeWithTwoBones();
    for (int i = 0; i < 200; ++i)
        manySkins.Model().skins.emplace_back().joints.assign(256, 0);

    // Six channels sharing one sampler of 60,000 byte-sized keys: each copies them all.
    cGltfModelMaker manyKeys = TestModels::CubeWithTwoBones();
    {
        const std::vector<uint8_t> times(60000, 0);
        const std::vector<uint8_t> values(180000, 128);
        tinygltf::Animation& animation = manyKeys.Model().animations[0];
        tinygltf::AnimationSampler& sampler = animation.samplers[0];
        sampler.input = manyKeys.AddAccessor(times, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_SCALAR, true);
        sampler.output = manyKeys.AddAccessor(values, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC3, true);
        animation.channels.resize(6, animation.channels[0]);
    }

    // 20,000 materials of three bytes each, every one a large structure in the glTF library.
    std::string manyMaterials;
    for (int i = 0; i < 20000; ++i)
        manyMaterials += "{},";

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"JSON nested a million deep in a node's extras",
         EditJson(good, "\"name\":\"body\"", "\"name\":\"body\",\"extras\":" + nested(1000000)),
         "nested deeper than 64 levels at /nodes/0/extras/0/0/0"},
        // The root, the node list and the node are three levels.
        {"JSON nested one past the limit",
         EditJson(good, "\"name\":\"body\"", "\"name\":\"body\",\"extras\":" + nested(62)),
         "nested deeper than 64 levels"},
        {"a node chain 20,000 deep", longChain.Write(), "more than 4096 nodes"},
        {"nodes times primitives past the parts", manyParts.Write(), "more than 65536 parts"},
        {"a primitive drawn by many nodes", manyDrawn.Write(), "draws more than 3000000 indices"},
        {"data shared by many meshes", sharedData.Write(), "makes more than its size allows"},
        {"skins times joints", manySkins.Write(), "makes more than its size allows"},
        {"channels times keys", manyKeys.Write(), "makes more than its size allows"},
        {"lists of empty items", EditJson(good, "\"materials\":[", "\"materials\":[" + manyMaterials),
         "builds more from its JSON than its size allows"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.bytes, c.reason);
    }
}

// Right at the limits a file still loads: the deepest nesting, the longest node chain, and a
// mesh shown by as many nodes as the parts allow.
TEST(VModelFile, FilesAtTheDepthAndTheTotalsLoad)
{
    const std::string good = TestModels::CubeWithTwoBones().Write();
    // The root, the node list and the node are three levels; brackets and quotes inside
    // strings do not count.
    const std::string deepest = "\"extras\":[\"]]]]\\\"[[[\"," + std::string(59, '[') + "{\"[\":1}" +
                                std::string(60, ']');
    cGltfModelMaker chain = TestModels::CubeWithTwoBones();
    while (chain.Model().nodes.size() < static_cast<size_t>(VModelFile::MAX_NODES))
        chain.AddNode("", static_cast<int>(chain.Model().nodes.size()) - 1);
    chain.Model().nodes.back().mesh = 0;
    cGltfModelMaker shown = TestModels::CubeWithTwoBones();
    shown.Model().meshes[0].primitives.resize(16, shown.Model().meshes[0].primitives[0]);
    while (shown.Model().nodes.size() < static_cast<size_t>(VModelFile::MAX_NODES))
        shown.Model().nodes[static_cast<size_t>(shown.AddNode("", 0))].mesh = 0;
    struct Case
    {
        const char* name;
        std::string bytes;
        size_t parts;
    };
    const Case cases[] = {
        {"nested 64 deep", EditJson(good, "\"name\":\"body\"", "\"name\":\"body\"," + deepest), 2},
        {"a node chain as long as the node cap", chain.Write(), 3},
        {"4096 nodes showing 16 primitives", shown.Write(), 16 * 4095 + 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string reason;
        VSmartPtr<VModelFile> model = ReadModel(c.bytes, reason);
        ASSERT_TRUE(model) << reason;
        EXPECT_EQ(model->GetParts().size(), c.parts);
    }
}

TEST(VModelFile, AsManyBonesAsTheTableAllowsAreRead)
{
    cGltfModelMaker maker = TestModels::CubeWithTwoBones();
    int named = 0;
    for (const tinygltf::Node& node : maker.Model().nodes)
        named += node.name.empty() ? 0 : 1;
    AddNamedNodes(maker.Model(), VModelTable::MAX_BONES - named);
    std::string reason;
    VSmartPtr<VModelFile> model = ReadModel(maker.Write(), reason);
    ASSERT_TRUE(model) << reason;
    int bones = 0;
    for (const VModelFile::cNode& node : model->GetNodes())
        bones = std::max(bones, node.mBone + 1);
    EXPECT_EQ(bones, VModelTable::MAX_BONES);
}

TEST(VModelFile, AFileOverItsSizeCapIsRefusedUnread)
{
    const std::vector<uint8_t> huge(static_cast<size_t>(VModelFile::MAX_FILE_BYTES) + 1, 0);
    std::string reason;
    EXPECT_EQ(VModelFile::Read(huge.data(), huge.size(), reason), nullptr);
    EXPECT_NE(reason.find("64 MiB"), std::string::npos) << reason;
}

TEST(VModelFile, ATexturedQuadKeepsItsPicture)
{
    cTempFolder folder;
    std::string reason;
    VSmartPtr<VModelFile> model = ReadModel(TestModels::TexturedQuad(RedBluePng(folder)).Write(), reason);
    ASSERT_TRUE(model) << reason;
    ASSERT_EQ(model->GetTextures().size(), 1u);
    EXPECT_EQ(model->GetTextures()[0].mWidth, 2);
    EXPECT_EQ(model->GetTextures()[0].mRgba[0], 230);
    EXPECT_EQ(model->GetTextures()[0].mRgba[6], 230);
    EXPECT_EQ(model->GetMaterials()[0].mTexture, 0);
}
