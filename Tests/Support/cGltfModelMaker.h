#pragma once

// The game's own tinygltf build, without picture codecs: the tests write models through the
// same library the game reads them with.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// Builds a small glTF 2.0 model in metres, +Y up, and writes it as a binary file.
class cGltfModelMaker
{
public:
    cGltfModelMaker()
    {
        mModel.asset.version = "2.0";
        mModel.buffers.emplace_back();
        mModel.scenes.emplace_back();
        mModel.defaultScene = 0;
    }

    tinygltf::Model& Model() { return mModel; }

    int AddView(const void* data, size_t bytes)
    {
        std::vector<unsigned char>& buffer = mModel.buffers[0].data;
        while (buffer.size() % 4 != 0)
            buffer.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buffer.size();
        view.byteLength = bytes;
        const auto* from = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), from, from + bytes);
        mModel.bufferViews.push_back(view);
        return static_cast<int>(mModel.bufferViews.size()) - 1;
    }

    template <class T>
    int AddAccessor(const std::vector<T>& values, int componentType, int type, bool normalized = false)
    {
        tinygltf::Accessor accessor;
        accessor.bufferView = AddView(values.data(), values.size() * sizeof(T));
        accessor.componentType = componentType;
        accessor.type = type;
        accessor.normalized = normalized;
        accessor.count = values.size() * sizeof(T) /
                         (static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(componentType))) *
                          static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type))));
        if (type == TINYGLTF_TYPE_VEC3 && componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
        {
            accessor.minValues = {-1e9, -1e9, -1e9};
            accessor.maxValues = {1e9, 1e9, 1e9};
        }
        mModel.accessors.push_back(accessor);
        return static_cast<int>(mModel.accessors.size()) - 1;
    }

    // A node hanging from `parent` (-1: a root of the scene).
    int AddNode(const std::string& name, int parent, std::vector<double> translation = {},
                std::vector<double> rotation = {})
    {
        tinygltf::Node node;
        node.name = name;
        node.translation = std::move(translation);
        node.rotation = std::move(rotation);
        mModel.nodes.push_back(node);
        const int index = static_cast<int>(mModel.nodes.size()) - 1;
        if (parent >= 0)
            mModel.nodes[static_cast<size_t>(parent)].children.push_back(index);
        else
            mModel.scenes[0].nodes.push_back(index);
        return index;
    }

    int AddMaterial(std::vector<double> rgba, int texture = -1, const char* alphaMode = "OPAQUE")
    {
        tinygltf::Material material;
        material.pbrMetallicRoughness.baseColorFactor = std::move(rgba);
        material.pbrMetallicRoughness.baseColorTexture.index = texture;
        material.alphaMode = alphaMode;
        mModel.materials.push_back(material);
        return static_cast<int>(mModel.materials.size()) - 1;
    }

    // A texture of the file's PNG bytes.
    int AddPngTexture(const std::string& png)
    {
        tinygltf::Image image;
        image.bufferView = AddView(png.data(), png.size());
        image.mimeType = "image/png";
        mModel.images.push_back(image);
        tinygltf::Texture texture;
        texture.source = static_cast<int>(mModel.images.size()) - 1;
        mModel.textures.push_back(texture);
        return static_cast<int>(mModel.textures.size()) - 1;
    }

    // A mesh of one primitive; empty lists leave their attribute out.
    int AddMesh(const std::vector<float>& positions, const std::vector<uint16_t>& indices, int material,
                const std::vector<float>& uvs = {}, const std::vector<uint8_t>& joints = {},
                const std::vector<float>& weights = {})
    {
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.material = material;
        primitive.attributes["POSITION"] = AddAccessor(positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
        if (!uvs.empty())
            primitive.attributes["TEXCOORD_0"] = AddAccessor(uvs, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2);
        if (!joints.empty())
        {
            primitive.attributes["JOINTS_0"] =
                AddAccessor(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4);
            primitive.attributes["WEIGHTS_0"] = AddAccessor(weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4);
        }
        primitive.indices = AddAccessor(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR);
        tinygltf::Mesh mesh;
        mesh.primitives.push_back(primitive);
        mModel.meshes.push_back(mesh);
        return static_cast<int>(mModel.meshes.size()) - 1;
    }

    // An axis-aligned box from `low` to `high`, twelve triangles facing out.
    int AddBoxMesh(const float low[3], const float high[3], int material)
    {
        std::vector<float> positions;
        std::vector<uint16_t> indices;
        // Each face: the axis it faces along, and which end.
        for (int axis = 0; axis < 3; ++axis)
            for (int end = 0; end < 2; ++end)
            {
                const int u = (axis + 1) % 3;
                const int v = (axis + 2) % 3;
                const uint16_t first = static_cast<uint16_t>(positions.size() / 3);
                for (int corner = 0; corner < 4; ++corner)
                {
                    float p[3];
                    p[axis] = end ? high[axis] : low[axis];
                    p[u] = (corner == 1 || corner == 2) ? high[u] : low[u];
                    p[v] = (corner >= 2) ? high[v] : low[v];
                    positions.insert(positions.end(), p, p + 3);
                }
                if (end)
                    indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first,
                                                   uint16_t(first + 2), uint16_t(first + 3)});
                else
                    indices.insert(indices.end(), {first, uint16_t(first + 2), uint16_t(first + 1), first,
                                                   uint16_t(first + 3), uint16_t(first + 2)});
            }
        return AddMesh(positions, indices, material);
    }

    int AddSkin(const std::vector<int>& joints, const std::vector<float>& inverseBind)
    {
        tinygltf::Skin skin;
        skin.joints = joints;
        skin.inverseBindMatrices = AddAccessor(inverseBind, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4);
        mModel.skins.push_back(skin);
        return static_cast<int>(mModel.skins.size()) - 1;
    }

    // One channel of `path` on `node`: key times in seconds and their values.
    int AddAnimation(const std::string& name, int node, const char* path, const std::vector<float>& times,
                     const std::vector<float>& values)
    {
        tinygltf::Animation animation;
        animation.name = name;
        tinygltf::AnimationSampler sampler;
        sampler.input = AddAccessor(times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR);
        sampler.output = AddAccessor(values, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                     std::strcmp(path, "rotation") == 0 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3);
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = 0;
        channel.target_node = node;
        channel.target_path = path;
        animation.channels.push_back(channel);
        mModel.animations.push_back(animation);
        return static_cast<int>(mModel.animations.size()) - 1;
    }

    // The binary file's bytes.
    std::string Write()
    {
        mModel.buffers[0].data.resize((mModel.buffers[0].data.size() + 3) & ~size_t(3));
        std::ostringstream out;
        tinygltf::TinyGLTF writer;
        writer.WriteGltfSceneToStream(&mModel, out, false, true);
        return out.str();
    }

private:
    tinygltf::Model mModel;
};

// The test models, in metres with +Y up as a modeller exports them.
namespace TestModels
{
// A red cube (1 m, standing on the origin) named "body", and a green arm named "turret" on
// its top (1 m up) reaching 1 m along +X; "raise" lifts the arm a metre over two seconds.
inline cGltfModelMaker CubeWithTwoBones()
{
    cGltfModelMaker maker;
    const int red = maker.AddMaterial({0.9, 0.1, 0.1, 1.0});
    const int green = maker.AddMaterial({0.1, 0.9, 0.1, 1.0});
    const float bodyLow[3] = {-0.5f, 0.0f, -0.5f};
    const float bodyHigh[3] = {0.5f, 1.0f, 0.5f};
    const float armLow[3] = {0.0f, 0.0f, -0.1f};
    const float armHigh[3] = {1.0f, 0.2f, 0.1f};
    const int body = maker.AddNode("body", -1);
    maker.Model().nodes[static_cast<size_t>(body)].mesh = maker.AddBoxMesh(bodyLow, bodyHigh, red);
    const int turret = maker.AddNode("turret", body, {0.0, 1.0, 0.0});
    maker.Model().nodes[static_cast<size_t>(turret)].mesh = maker.AddBoxMesh(armLow, armHigh, green);
    maker.AddAnimation("raise", turret, "translation", {0.0f, 2.0f}, {0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 0.0f});
    return maker;
}

// A red strip 0.4 m wide and 2 m tall facing +Z, skinned to "lower" (at its foot) and
// "upper" (1 m up): the top row follows "upper", the others "lower".
inline cGltfModelMaker SkinnedStrip()
{
    cGltfModelMaker maker;
    const int red = maker.AddMaterial({0.9, 0.1, 0.1, 1.0});
    const int lower = maker.AddNode("lower", -1);
    const int upper = maker.AddNode("upper", lower, {0.0, 1.0, 0.0});
    const int strip = maker.AddNode("strip", -1);
    std::vector<float> positions;
    std::vector<uint8_t> joints;
    std::vector<float> weights;
    for (int row = 0; row < 3; ++row)
        for (const float x : {-0.2f, 0.2f})
        {
            positions.insert(positions.end(), {x, static_cast<float>(row), 0.0f});
            joints.insert(joints.end(), {static_cast<uint8_t>(row == 2 ? 1 : 0), 0, 0, 0});
            weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
        }
    const std::vector<uint16_t> indices = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    maker.Model().nodes[static_cast<size_t>(strip)].mesh = maker.AddMesh(positions, indices, red, {}, joints, weights);
    std::vector<float> inverseBind(32, 0.0f);
    for (int k = 0; k < 4; ++k)
        inverseBind[static_cast<size_t>(k) * 5] = inverseBind[16 + static_cast<size_t>(k) * 5] = 1.0f;
    inverseBind[16 + 13] = -1.0f;   // "upper" rests 1 m up
    maker.Model().nodes[static_cast<size_t>(strip)].skin = maker.AddSkin({lower, upper}, inverseBind);
    return maker;
}

// A white square 2 m wide standing on the origin, facing +Z, wearing the PNG picture.
inline cGltfModelMaker TexturedQuad(const std::string& png)
{
    cGltfModelMaker maker;
    const int material = maker.AddMaterial({1.0, 1.0, 1.0, 1.0}, maker.AddPngTexture(png));
    const int quad = maker.AddNode("quad", -1);
    const std::vector<float> positions = {-1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 2.0f, 0.0f, -1.0f, 2.0f, 0.0f};
    // The picture's top row at the top of the square.
    const std::vector<float> uvs = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    maker.Model().nodes[static_cast<size_t>(quad)].mesh = maker.AddMesh(positions, {0, 1, 2, 0, 2, 3}, material, uvs);
    return maker;
}
}  // namespace TestModels

