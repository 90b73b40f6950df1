#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Vision/VRefCounter.h"
#include "Vision/VString.h"

// A model's glTF 2.0 binary file, read and checked whole, in the game's units and axes
// (centimetres, +Z up). Matrices are column-major float[16], as the GL takes them. Counted:
// the model table and every mesh made from it share one copy.
class VModelFile : public VRefCounter
{
public:
    static constexpr int64_t MAX_FILE_BYTES = 64ll * 1024 * 1024;
    static constexpr int MAX_VERTICES = 1000000;
    static constexpr int MAX_NODES = 4096;
    static constexpr int MAX_BONES = 256;           // named nodes: a skeleton's bones
    static constexpr int MAX_SKIN_JOINTS = 256;
    static constexpr int MAX_TEXTURES = 64;
    static constexpr size_t MAX_BONE_NAME_CHARS = 63;
    // Totals, not only counts: a primitive is made again for every mesh and skin that uses its
    // accessors, and shown again for every node, so a small file could otherwise multiply.
    static constexpr int MAX_PARTS = 65536;                  // node x primitive pairs, drawn or not
    static constexpr int64_t MAX_DRAWN_INDICES = 3000000;    // over all parts: one draw of the model
    static constexpr int64_t MADE_BYTES_PER_FILE_BYTE = 16;  // vertices, indices, joints, keys
    static constexpr int64_t MAX_MADE_BYTES = 128ll * 1024 * 1024;
    // What the glTF library builds from the JSON before we see it.
    static constexpr int64_t DOCUMENT_BYTES_PER_JSON_BYTE = 128;
    static constexpr int64_t MAX_DOCUMENT_BYTES = 64ll * 1024 * 1024;

    struct cVertex
    {
        float mPosition[3];
        float mNormal[3];
        float mUV[2];
        uint8_t mJoints[4];          // into the part's skin
        float mWeights[4];
    };
    enum class eAlphaMode : uint8_t { Opaque, Mask, Blend };
    struct cMaterial
    {
        float mBaseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        int mTexture = -1;           // into the textures
        eAlphaMode mAlphaMode = eAlphaMode::Opaque;
        float mAlphaCutoff = 0.5f;
    };
    struct cTexture
    {
        int mWidth = 0;
        int mHeight = 0;
        std::vector<uint8_t> mRgba;  // rows top first
    };
    // A mesh's triangles with one material: a range of the shared index list.
    struct cPrimitive
    {
        uint32_t mFirstIndex = 0;
        uint32_t mIndexCount = 0;
        int mMaterial = -1;          // -1: plain white
        bool mSkinned = false;
    };
    // A primitive drawn where a node stands (or, skinned, where its skin's joints stand).
    struct cPart
    {
        int mNode = 0;
        int mPrimitive = 0;
        int mSkin = -1;
    };
    // Nodes come parents first; the local pose is relative to the parent.
    struct cNode
    {
        VString mName;
        int mParent = -1;
        int mBone = -1;              // the game's bone index; -1 for a node without a usable name
        float mTranslation[3] = {0.0f, 0.0f, 0.0f};
        float mRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};   // x, y, z, w, a right-handed turn
        float mScale[3] = {1.0f, 1.0f, 1.0f};
    };
    struct cSkin
    {
        std::vector<int> mJoints;                 // nodes
        std::vector<float> mInverseBind;          // 16 a joint
    };
    enum class eChannelPath : uint8_t { Translation, Rotation, Scale };
    struct cChannel
    {
        int mNode = 0;
        eChannelPath mPath = eChannelPath::Translation;
        bool mStep = false;                       // else linear
        std::vector<float> mTimes;                // seconds, rising
        std::vector<float> mValues;               // 3 or 4 a key
    };
    struct cAnimation
    {
        VString mName;
        float mSeconds = 0.0f;
        std::vector<cChannel> mChannels;
    };
    // A node's pose relative to its parent while drawing.
    struct cNodePose
    {
        float mTranslation[3];
        float mRotation[4];
        float mScale[3];
    };

    // The file's model, or null with the reason in `reason` (one line, no file name).
    [[nodiscard]] static VModelFile* Read(const uint8_t* bytes, size_t byteCount, std::string& reason);

    const std::vector<cVertex>& GetVertices() const { return mVertices; }
    const std::vector<uint32_t>& GetIndices() const { return mIndices; }
    const std::vector<cPrimitive>& GetPrimitives() const { return mPrimitives; }
    const std::vector<cPart>& GetParts() const { return mParts; }
    const std::vector<cNode>& GetNodes() const { return mNodes; }
    const std::vector<cMaterial>& GetMaterials() const { return mMaterials; }
    const std::vector<cTexture>& GetTextures() const { return mTextures; }
    const std::vector<cSkin>& GetSkins() const { return mSkins; }
    const std::vector<cAnimation>& GetAnimations() const { return mAnimations; }
    int FindAnimation(const char* name) const;   // -1 when absent; case-insensitive
    void GetBoundingBox(float min[3], float max[3]) const;

    // Every node's own pose at rest.
    void GetBindPoses(std::vector<cNodePose>& poses) const;
    // The animation's poses at that time over the nodes it moves (clamped to its length).
    void SampleAnimation(int animation, float seconds, std::vector<cNodePose>& poses) const;
    // Each node's placement in the model from the poses, 16 floats a node.
    void ComputePlacements(const std::vector<cNodePose>& poses, std::vector<float>& placements) const;

    static void ComposeMatrix(const cNodePose& pose, float out[16]);
    static void MultiplyMatrices(const float a[16], const float b[16], float out[16]);

private:
    VModelFile() = default;
    friend class cModelFileReader;

    std::vector<cVertex> mVertices;
    std::vector<uint32_t> mIndices;
    std::vector<cPrimitive> mPrimitives;
    std::vector<cPart> mParts;
    std::vector<cNode> mNodes;
    std::vector<cMaterial> mMaterials;
    std::vector<cTexture> mTextures;
    std::vector<cSkin> mSkins;
    std::vector<cAnimation> mAnimations;
    float mBoxMin[3] = {0.0f, 0.0f, 0.0f};
    float mBoxMax[3] = {0.0f, 0.0f, 0.0f};
};
