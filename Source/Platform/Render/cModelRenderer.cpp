/*
 * Draws model files through GL, merging equal neighbouring parts into instanced draws. After Init,
 * a frame runs BeginFrame, which empties the queues, then Add and AddPlaced, which pose a model's
 * nodes in the world and queue its parts as solid or see-through, then DrawSolid and
 * DrawSeeThrough, which sort their queue and hand it to one shared Draw. The queues hold indices
 * into the state's models, instances and placements, so these must stay in place until the frame's
 * last draw. A file's buffers are made when it is first queued and kept until the model table's
 * generation changes or Shutdown.
 */
#include "Render/cModelRenderer.h"

#include "Render/GLProgram.h"
#include "Render/cSceneSampling.h"
#include "Render/cSkyHaze.h"

#include "Vision/VModelFile.h"
#include "Vision/VModelTable.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisAnimFinalSkeletalResult_cl.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisSkeletalAnimResult_cl.h"
#include "Vision/VisSkeletalAnimation.h"
#include "Vision/VisSkeleton_cl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
uint64_t gModelBuffersMade = 0;

// The lit vertex stage of a model: rigid parts placed by their node, skinned ones by the
// blend of their joints' matrices.
const char* const MODEL_VERTEX = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in uvec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in mat4 aPlace;   // an instance's: 5 to 8
layout(location = 9) in vec4 aColor;
uniform int uSkinned;
layout(std140) uniform cJoints { mat4 uJoints[256]; };
out vec2 vUV;
void main()
{
    mat4 place = aPlace;
    if (uSkinned != 0)
        place = aPlace * (aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
                          aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w]);
    Light((place * vec4(aPos, 1.0)).xyz, mat3(place) * aNormal, aColor);
    vUV = aUV;
}
)";
const char* const MODEL_FRAGMENT = R"(
in vec4 vColor;
#ifdef FOGGED
in float vFog;
uniform vec4 uFogColor;
#endif
in vec2 vUV;
uniform sampler2D uBase;
uniform float uCutoff;   // below this alpha a pixel is not drawn (masked materials)
out vec4 oColor;
void main()
{
#ifdef TEXTURED
    vec4 color = vColor * texture(uBase, vUV);
#else
    vec4 color = vColor;
#endif
    if (color.a < uCutoff)
        discard;
#ifdef FOGGED
    oColor = vec4(SkyHaze(mix(color.rgb, uFogColor.rgb, vFog)), color.a);
#else
    oColor = color;
#endif
}
)";

constexpr float SEE_THROUGH_ALPHA = 0.45f;
// Room for the shader's uJoints block at 16 floats a matrix. The 256 in MODEL_VERTEX has to match
// MAX_SKIN_JOINTS, or the buffer and the block differ in size.
constexpr int JOINT_MATRIX_FLOATS = VModelFile::MAX_SKIN_JOINTS * 16;
// An instance's attributes: its placement's four columns, then its colour.
constexpr GLuint PLACE_ATTRIBUTE = 5;
// A mat4 attribute takes four locations, 5 to 8, so the colour comes next at 9. Both constants
// must agree with the layout in MODEL_VERTEX.
constexpr GLuint COLOR_ATTRIBUTE = 9;
constexpr size_t INSTANCE_FLOATS = 20;

// The entity's placement in the world: rotation, then scaling along the model's axes.
void EntityMatrix(const VisBaseEntity_cl& entity, float out[16])
{
    // The result is column-major, as GL reads it: out[0..2] is the x axis and out[12..14] the
    // position. Scaling a column stretches the model along its own axis before it is turned, so a
    // scale of 2 on x doubles column 0 alone.
    const VisMatrix3x3_cl& rotation = entity.GetRotationMatrix();
    const VisVector_cl& scaling = entity.GetScaling();
    const float scale[3] = {scaling.x, scaling.y, scaling.z};
    for (int column = 0; column < 3; ++column)
    {
        const VisVector_cl axis = rotation.GetColumn(column);
        out[column * 4 + 0] = axis.x * scale[column];
        out[column * 4 + 1] = axis.y * scale[column];
        out[column * 4 + 2] = axis.z * scale[column];
        out[column * 4 + 3] = 0.0f;
    }
    const VisVector_cl& position = entity.GetPosition();
    out[12] = position.x;
    out[13] = position.y;
    out[14] = position.z;
    out[15] = 1.0f;
}

// The scale a matrix applies along one axis: a column of (0, 3, 4) gives 5.
float ColumnLength(const float* m, int column)
{
    const float* c = m + column * 4;
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}
}  // namespace

struct cModelRenderer::cState
{
    // A model file's GL objects, made on its first draw.
    struct cGpuModel
    {
        VSmartPtr<VModelFile> mFile;
        GLuint mArray = 0;
        GLuint mVertices = 0;
        GLuint mIndices = 0;
        std::vector<GLuint> mTextures;
    };
    // One entity's pose this frame.
    struct cInstance
    {
        // Null for a model placed without an entity. Draw reads the glow through it, so the entity
        // must live until the frame's draws are done.
        const VisBaseEntity_cl* mEntity = nullptr;
        uint32_t mModel = 0;
        // An offset and not a pointer, since adding the next instance may move mPlacements.
        size_t mFirstPlacement = 0;   // into mPlacements: 16 floats a node, in the world
        float mAlpha = 1.0f;
        float mDistance = 0.0f;       // squared, eye to the entity
    };
    // A part of an instance to draw.
    struct cDraw
    {
        uint32_t mModel;
        int mMaterial;
        uint32_t mInstance;
        uint32_t mPart;
        float mDistance;
    };

    GLuint mPrograms[4] = {};   // by fog (1) and picture (2)
    GLuint mJointBuffer = 0;
    GLuint mInstanceBuffer = 0;
    GLuint mWhite = 0;
    GLuint mSampler = 0;
    bool mFogged = false;
    float mEye[3] = {};
    uint32_t mTableGeneration = 0;
    std::vector<cGpuModel> mModels;
    std::vector<cInstance> mInstances;
    std::vector<float> mPlacements;
    std::vector<cDraw> mSolid;
    std::vector<cDraw> mSeeThrough;
    std::vector<VModelFile::cNodePose> mPoses;
    std::vector<float> mJointMatrices;
    std::vector<float> mInstanceData;   // INSTANCE_FLOATS a draw, in draw order

    // Gives the index of the file's entry in mModels, making it on first sight. Unlike a
    // reference, the index stays good while further models are added; DropModels ends it.
    uint32_t FindModel(VModelFile& file);
    void DropModels();
    // Poses the instance's nodes from its world placement and queues its parts.
    void AddInstance(const VisBaseEntity_cl* entity, const float world[16], VModelFile& file, bool seeThrough);
    void Draw(std::vector<cDraw>& draws);
};

cModelRenderer::cModelRenderer() = default;
cModelRenderer::~cModelRenderer() = default;

// Builds four programs from the same text by defines, then the buffers. When a link fails,
// Shutdown frees what was made so far; GL's delete calls ignore the zero names of the rest.
bool cModelRenderer::Init(const char* lightingSource, std::string& log)
{
    mState = std::make_unique<cState>();
    // Bit 0 of the variant is fog and bit 1 the picture, so variant 2 is textured without fog.
    // GetProgram and Draw index mPrograms the same way.
    for (const int variant : {0, 1, 2, 3})
    {
        const bool fogged = (variant & 1) != 0;
        const bool textured = (variant & 2) != 0;
        const std::string head = std::string("#version 330 core\n#define COLOR_QUALIFIER\n") +
                                 (fogged ? "#define FOGGED\n" : "") + (textured ? "#define TEXTURED\n" : "");
        const std::string vertex = head + lightingSource + MODEL_VERTEX;
        const std::string fragment = head + (fogged ? cSkyHaze::FRAGMENT_GLSL : "") + MODEL_FRAGMENT;
        const GLuint program = LinkGLProgram(vertex.c_str(), fragment.c_str(), log);
        if (!program)
        {
            Shutdown();
            return false;
        }
        mState->mPrograms[variant] = program;
        // Binding point 0 is where Draw attaches mJointBuffer. GLSL 3.30 has no layout qualifier
        // for a block's binding, so it is set here once for each program.
        glUniformBlockBinding(program, glGetUniformBlockIndex(program, "cJoints"), 0);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uBase"), 0);
    }
    glGenBuffers(1, &mState->mJointBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, mState->mJointBuffer);
    glBufferData(GL_UNIFORM_BUFFER, JOINT_MATRIX_FLOATS * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glGenBuffers(1, &mState->mInstanceBuffer);
    // Parts without a picture are drawn by programs that sample none; the white one stands
    // bound for them so no draw samples a stale picture.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &mState->mWhite);
    glBindTexture(GL_TEXTURE_2D, mState->mWhite);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenSamplers(1, &mState->mSampler);
    glSamplerParameteri(mState->mSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(mState->mSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return true;
}

// Does nothing before Init or when called again, as there is no state then. The destructor deletes
// no GL objects, so this has to run first, while the context is current.
void cModelRenderer::Shutdown()
{
    if (!mState)
        return;
    cState& s = *mState;
    s.DropModels();
    for (const GLuint program : s.mPrograms)
        if (program)
            glDeleteProgram(program);
    glDeleteBuffers(1, &s.mJointBuffer);
    glDeleteBuffers(1, &s.mInstanceBuffer);
    glDeleteTextures(1, &s.mWhite);
    glDeleteSamplers(1, &s.mSampler);
    mState.reset();
}

unsigned int cModelRenderer::GetProgram(bool fogged, bool textured) const
{
    return mState ? mState->mPrograms[(fogged ? 1 : 0) + (textured ? 2 : 0)] : 0;
}

uint64_t cModelRenderer::GetModelBuffersMade() { return gModelBuffersMade; }

void cModelRenderer::cState::DropModels()
{
    for (cGpuModel& model : mModels)
    {
        glDeleteVertexArrays(1, &model.mArray);
        glDeleteBuffers(1, &model.mVertices);
        glDeleteBuffers(1, &model.mIndices);
        if (!model.mTextures.empty())
            glDeleteTextures(static_cast<GLsizei>(model.mTextures.size()), model.mTextures.data());
    }
    mModels.clear();
}

uint32_t cModelRenderer::cState::FindModel(VModelFile& file)
{
    for (size_t i = 0; i < mModels.size(); ++i)
        if (mModels[i].mFile.GetPtr() == &file)
            return static_cast<uint32_t>(i);
    cGpuModel& model = mModels.emplace_back();
    model.mFile = &file;
    glGenVertexArrays(1, &model.mArray);
    glGenBuffers(1, &model.mVertices);
    glGenBuffers(1, &model.mIndices);
    // The array object records the index buffer bound to it and, at each glVertexAttribPointer,
    // the buffer then bound as GL_ARRAY_BUFFER. So it is bound first, and the vertex buffer before
    // its pointers.
    glBindVertexArray(model.mArray);
    glBindBuffer(GL_ARRAY_BUFFER, model.mVertices);
    const std::vector<VModelFile::cVertex>& vertices = file.GetVertices();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(VModelFile::cVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, model.mIndices);
    const std::vector<uint32_t>& indices = file.GetIndices();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(VModelFile::cVertex);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(VModelFile::cVertex, mPosition)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(VModelFile::cVertex, mNormal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(VModelFile::cVertex, mUV)));
    glEnableVertexAttribArray(3);
    glVertexAttribIPointer(3, 4, GL_UNSIGNED_BYTE, stride, at(offsetof(VModelFile::cVertex, mJoints)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(VModelFile::cVertex, mWeights)));
    // Divisor 1 moves these on once an instance instead of once a vertex. Their pointers are set
    // in Draw, as the offset changes from run to run.
    for (GLuint attribute = PLACE_ATTRIBUTE; attribute <= COLOR_ATTRIBUTE; ++attribute)
    {
        glEnableVertexAttribArray(attribute);
        glVertexAttribDivisor(attribute, 1);
    }
    glBindVertexArray(0);
    // Pictures are added in file order, because a material's mTexture indexes straight into
    // mTextures.
    for (const VModelFile::cTexture& picture : file.GetTextures())
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.mWidth, picture.mHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.mRgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        model.mTextures.push_back(texture);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    ++gModelBuffersMade;
    return static_cast<uint32_t>(mModels.size() - 1);
}

// Has to come before the frame's first Add: the eye stored here gives the distances, and queues
// left uncleared would draw the last frame's parts again.
void cModelRenderer::BeginFrame(bool fogged, const float eye[3], const cSceneSampling& sampling)
{
    cState& s = *mState;
    sampling.Apply(s.mSampler);
    // A reloaded table may have freed or replaced every file: their GL objects go with them.
    if (VModelTable::Global().GetGeneration() != s.mTableGeneration)
    {
        s.DropModels();
        s.mTableGeneration = VModelTable::Global().GetGeneration();
    }
    s.mFogged = fogged;
    memcpy(s.mEye, eye, sizeof(s.mEye));
    s.mInstances.clear();
    s.mPlacements.clear();
    s.mSolid.clear();
    s.mSeeThrough.clear();
}

void cModelRenderer::Add(const VisBaseEntity_cl& entity, VModelFile& file, bool seeThrough)
{
    float world[16];
    EntityMatrix(entity, world);
    mState->AddInstance(&entity, world, file, seeThrough);
}

void cModelRenderer::AddPlaced(const float placement[16], VModelFile& file)
{
    // Without an entity there is no playing animation, no bone set by the game and no glow, so the
    // nodes stand in their bind pose.
    mState->AddInstance(nullptr, placement, file, false);
}

// Takes the bind poses, samples the playing animation into them, turns them into world placements
// and queues one entry for each part. Distance is measured once, from the eye to the model's
// origin, so the parts of an instance share it.
void cModelRenderer::cState::AddInstance(const VisBaseEntity_cl* entity, const float world[16], VModelFile& file,
                                         bool seeThrough)
{
    cState& s = *this;
    cState::cInstance instance;
    instance.mEntity = entity;
    instance.mModel = s.FindModel(file);
    instance.mAlpha = seeThrough ? SEE_THROUGH_ALPHA : 1.0f;
    const float offset[3] = {world[12] - s.mEye[0], world[13] - s.mEye[1], world[14] - s.mEye[2]};
    instance.mDistance = offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2];
    instance.mFirstPlacement = s.mPlacements.size();

    // Nodes parents first: each follows its parent, unless the game has set its bone.
    const std::vector<VModelFile::cNode>& nodes = file.GetNodes();
    file.GetBindPoses(s.mPoses);
    const char* playingName = "";
    if (const VisSkeletalAnimControl_cl* playing =
            entity ? VisSkeletalAnimation_FindPlaying(entity, playingName) : nullptr)
        file.SampleAnimation(file.FindAnimation(playingName), playing->GetTime(), s.mPoses);
    const VisAnimConfig_cl* config = entity ? entity->GetAnimConfig() : nullptr;
    const VisSkeleton_cl* skeleton = config ? config->GetSkeleton() : nullptr;
    const VisAnimFinalSkeletalResult_cl* pose = config ? config->GetFinalResult() : nullptr;
    // The resize comes before the pointer is taken, since it may move the storage; nothing in the
    // loop grows mPlacements.
    s.mPlacements.resize(instance.mFirstPlacement + nodes.size() * 16);
    float* placements = &s.mPlacements[instance.mFirstPlacement];
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        float local[16];
        VModelFile::ComposeMatrix(s.mPoses[i], local);
        float* placement = placements + i * 16;
        // A root takes the world matrix as its parent. A child reads its parent's finished
        // placement, so parents need lower indices, and a child follows a parent that the game's
        // bone has moved.
        const int parent = nodes[i].mParent;
        VModelFile::MultiplyMatrices(parent >= 0 ? placements + static_cast<size_t>(parent) * 16 : world, local,
                                     placement);
        const int bone = nodes[i].mBone;
        VisMatrix4x4_cl set;
        VisMatrix4x4_cl bind;
        // The node keeps the placement just computed when it has no bone, when the skeleton or
        // pose is missing, or when the game's matrix equals the bind matrix within 0.0001, which
        // counts as not set. The order matters: pointers are tested before they are used, and both
        // matrices are fetched before they are compared.
        if (bone < 0 || !skeleton || !pose || !skeleton->GetBindPose(bone, bind) ||
            !pose->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(bone, set) || set.IsEqual(bind, 1e-4f))
            continue;
        // The game's placement of the bone in the model, keeping the node's own scaling.
        float model[16];
        for (int column = 0; column < 3; ++column)
        {
            // Dividing by the world's column leaves the node's scale within the model: a length of
            // 6 under an entity scaled by 2 gives 3, and the multiplication by world below brings
            // the 2 back. The floor of 1e-6 prevents a division by zero when the entity is scaled
            // to nothing.
            const float scale = ColumnLength(placement, column) / std::max(ColumnLength(world, column), 1e-6f);
            for (int row = 0; row < 3; ++row)
                model[column * 4 + row] = set(row, column) * scale;
            model[column * 4 + 3] = 0.0f;
        }
        const VisVector_cl translation = set.GetTranslation();
        model[12] = translation.x;
        model[13] = translation.y;
        model[14] = translation.z;
        model[15] = 1.0f;
        VModelFile::MultiplyMatrices(world, model, placement);
    }
    const uint32_t index = static_cast<uint32_t>(s.mInstances.size());
    s.mInstances.push_back(instance);
    const std::vector<VModelFile::cPart>& parts = file.GetParts();
    for (size_t p = 0; p < parts.size(); ++p)
    {
        const int material = file.GetPrimitives()[static_cast<size_t>(parts[p].mPrimitive)].mMaterial;
        // The material is looked up only when the part has one; a part without one is solid unless
        // the whole model is see-through.
        const bool blended =
            seeThrough || (material >= 0 && file.GetMaterials()[static_cast<size_t>(material)].mAlphaMode ==
                                                VModelFile::eAlphaMode::Blend);
        (blended ? s.mSeeThrough : s.mSolid)
            .push_back({instance.mModel, material, index, static_cast<uint32_t>(p), instance.mDistance});
    }
}

// Goes over the list twice: first to write one instance record for each draw, then to issue runs
// of draws. Record d belongs to draws[d], so the list must be sorted before the call. Only
// neighbours are merged, so the caller's order decides how long the runs get.
void cModelRenderer::cState::Draw(std::vector<cDraw>& draws)
{
    if (draws.empty())
        return;
    // Every draw's placement and colour go up in one buffer; a run of draws of one rigid part
    // in one material is one instanced draw (the rasteriser's cost a draw call is far above
    // its cost a vertex for models this small).
    mInstanceData.resize(draws.size() * INSTANCE_FLOATS);
    for (size_t d = 0; d < draws.size(); ++d)
    {
        const cDraw& draw = draws[d];
        const VModelFile& file = *mModels[draw.mModel].mFile;
        const cInstance& instance = mInstances[draw.mInstance];
        const VModelFile::cPart& part = file.GetParts()[draw.mPart];
        float* out = &mInstanceData[d * INSTANCE_FLOATS];
        static constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // A skin's joints are in the world; its part's own placement is then the identity.
        memcpy(out,
               part.mSkin >= 0 ? IDENTITY : &mPlacements[instance.mFirstPlacement + static_cast<size_t>(part.mNode) * 16],
               16 * sizeof(float));
        const VModelFile::cMaterial plain;
        const VModelFile::cMaterial& material =
            draw.mMaterial >= 0 ? file.GetMaterials()[static_cast<size_t>(draw.mMaterial)] : plain;
        float* color = out + 16;
        memcpy(color, material.mBaseColor, 4 * sizeof(float));
        if (instance.mEntity && instance.mEntity->HasShaderColor())
        {
            // The entity shader's added colour, as on the boxes: a glow of 1 turns it that colour.
            const VisVector_cl& glow = instance.mEntity->GetShaderColor();
            const float add[3] = {glow.x, glow.y, glow.z};
            // Negative glow counts as 0 and the sum stops at 1: a colour of 0.7 with a glow of 0.5
            // gives 1, and with -0.5 it stays 0.7. Alpha takes no glow.
            for (int k = 0; k < 3; ++k)
                color[k] = std::clamp(color[k] + std::max(add[k], 0.0f), 0.0f, 1.0f);
        }
        color[3] *= instance.mAlpha;
    }
    glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
    // Handing over the whole buffer anew lets the driver use fresh storage instead of waiting for
    // draws that still read the former contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mInstanceData.size() * sizeof(float)), mInstanceData.data(),
                 GL_STREAM_DRAW);

    GLuint program = 0;
    GLint skinnedAt = -1;
    GLint cutoffAt = -1;
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, mSampler);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, mJointBuffer);
    glDisable(GL_CULL_FACE);
    // The bound values start where no real draw matches them, so the first one sets everything.
    // For the material that is -2, since -1 would already read as having none.
    uint32_t boundModel = UINT32_MAX;
    int boundMaterial = -2;
    int boundSkinned = -1;
    for (size_t first = 0; first < draws.size();)
    {
        const cDraw& draw = draws[first];
        const cGpuModel& model = mModels[draw.mModel];
        const VModelFile& file = *model.mFile;
        const VModelFile::cPart& part = file.GetParts()[draw.mPart];
        const VModelFile::cPrimitive& primitive = file.GetPrimitives()[static_cast<size_t>(part.mPrimitive)];
        // A run grows over neighbours of the same model, part and material: A A A B becomes one
        // call of 3 instances and one of 1. Skinned parts stay alone, as each needs its own
        // matrices in the joint buffer.
        size_t end = first + 1;
        if (part.mSkin < 0)
            while (end < draws.size() && draws[end].mModel == draw.mModel && draws[end].mPart == draw.mPart &&
                   draws[end].mMaterial == draw.mMaterial)
                ++end;
        if (draw.mModel != boundModel)
        {
            glBindVertexArray(model.mArray);
            boundModel = draw.mModel;
            // Material indices count within a file, so material 0 of the next model is a different
            // one and has to be bound again.
            boundMaterial = -2;
        }
        if (draw.mMaterial != boundMaterial)
        {
            const VModelFile::cMaterial plain;
            const VModelFile::cMaterial& material =
                draw.mMaterial >= 0 ? file.GetMaterials()[static_cast<size_t>(draw.mMaterial)] : plain;
            // A part without a picture is drawn without sampling one: the rasteriser pays for
            // every pixel's fetch.
            const GLuint wanted = mPrograms[(mFogged ? 1 : 0) + (material.mTexture >= 0 ? 2 : 0)];
            if (wanted != program)
            {
                program = wanted;
                glUseProgram(program);
                skinnedAt = glGetUniformLocation(program, "uSkinned");
                cutoffAt = glGetUniformLocation(program, "uCutoff");
                // Uniform values and locations belong to a program, so after a switch uSkinned has
                // to be sent again.
                boundSkinned = -1;
            }
            glBindTexture(GL_TEXTURE_2D,
                          material.mTexture >= 0 ? model.mTextures[static_cast<size_t>(material.mTexture)] : mWhite);
            // A cutoff of 0 discards nothing, since alpha is not below 0. It is sent at each
            // material change because the program may still hold another material's value.
            glUniform1f(cutoffAt, material.mAlphaMode == VModelFile::eAlphaMode::Mask ? material.mAlphaCutoff : 0.0f);
            boundMaterial = draw.mMaterial;
        }
        if (part.mSkin >= 0)
        {
            const VModelFile::cSkin& skin = file.GetSkins()[static_cast<size_t>(part.mSkin)];
            // The inverse bind takes a vertex from the bind pose into the joint's space, and the
            // joint's placement takes it into the world. That already includes the entity's
            // placement, so an instance matrix other than the identity would apply it twice.
            const float* placements = &mPlacements[mInstances[draw.mInstance].mFirstPlacement];
            mJointMatrices.resize(skin.mJoints.size() * 16);
            for (size_t j = 0; j < skin.mJoints.size(); ++j)
                VModelFile::MultiplyMatrices(placements + static_cast<size_t>(skin.mJoints[j]) * 16,
                                             &skin.mInverseBind[j * 16], &mJointMatrices[j * 16]);
            // GL keeps the order of commands: draws already issued still see the former joints, so
            // one buffer serves the skins in turn.
            glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(mJointMatrices.size() * sizeof(float)),
                            mJointMatrices.data());
        }
        const int skinned = part.mSkin >= 0 ? 1 : 0;
        if (skinned != boundSkinned)
        {
            glUniform1i(skinnedAt, skinned);
            boundSkinned = skinned;
        }
        // Core 3.3 has no base instance, so the pointers set where a run starts. With first = 3
        // the record begins at byte 240, its columns at 240, 256, 272 and 288 and its colour at
        // 304. They read from mInstanceBuffer, which is still bound because binding a vertex array
        // leaves GL_ARRAY_BUFFER alone.
        const size_t at = first * INSTANCE_FLOATS * sizeof(float);
        constexpr GLsizei INSTANCE_BYTES = INSTANCE_FLOATS * sizeof(float);
        for (GLuint column = 0; column < 4; ++column)
            glVertexAttribPointer(PLACE_ATTRIBUTE + column, 4, GL_FLOAT, GL_FALSE, INSTANCE_BYTES,
                                  reinterpret_cast<const void*>(at + column * 4 * sizeof(float)));
        glVertexAttribPointer(COLOR_ATTRIBUTE, 4, GL_FLOAT, GL_FALSE, INSTANCE_BYTES,
                              reinterpret_cast<const void*>(at + 16 * sizeof(float)));
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(primitive.mIndexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<size_t>(primitive.mFirstIndex) * sizeof(uint32_t)),
                                static_cast<GLsizei>(end - first));
        first = end;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A sampler left bound would override the wrap and filter settings of whatever texture is
    // drawn from unit 0 next.
    glBindSampler(0, 0);
}

void cModelRenderer::DrawSolid()
{
    cState& s = *mState;
    // Grouped by model, material and part: a run of one model binds its buffers once, a run
    // of one part is one draw.
    std::sort(s.mSolid.begin(), s.mSolid.end(), [](const cState::cDraw& a, const cState::cDraw& b) {
        if (a.mModel != b.mModel)
            return a.mModel < b.mModel;
        if (a.mMaterial != b.mMaterial)
            return a.mMaterial < b.mMaterial;
        if (a.mPart != b.mPart)
            return a.mPart < b.mPart;
        // Within a run the nearest come first, and the instances of one call are drawn in that
        // order.
        return a.mDistance < b.mDistance;
    });
    s.Draw(s.mSolid);
}

void cModelRenderer::DrawSeeThrough()
{
    cState& s = *mState;
    if (s.mSeeThrough.empty())
        return;
    // Farthest first, so nearer parts blend over what lies behind them. The sort is stable because
    // parts of one instance have equal distances and then keep the file's order.
    std::stable_sort(s.mSeeThrough.begin(), s.mSeeThrough.end(),
                     [](const cState::cDraw& a, const cState::cDraw& b) { return a.mDistance > b.mDistance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended parts write no depth, so they do not hide what is drawn after them. Writing has to
    // be turned on again afterwards, as clearing the depth buffer obeys this mask too.
    glDepthMask(GL_FALSE);
    s.Draw(s.mSeeThrough);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
