/*
 * Runs a frame's post-processing commands, in list order, over the framebuffer that is bound when
 * Draw is called. Draw makes the GL objects on first use, forgets the last frame's copies, drops
 * unused targets and hands each command to Copy, DrawPass or DrawSprites. The two drawing methods
 * find a program, let SetUniforms resolve the inputs and choose the target's format, and only then
 * bind the target, because resolving binds framebuffers of its own. Copies of the frame's colour
 * and depth are made when a pass first reads them. Shutdown frees the GL objects and needs the
 * context current; the destructor does not free them.
 */
#include "Render/cPostFxRenderer.h"

#include "Render/GLProgram.h"

#include "Vision/VPostProcessFrame.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisShaders_cl.h"
#include "Vision/VPrintableText.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{
// Counts full-screen passes and sprite batches that reached a draw call, not copies. It is shared
// by all renderers and is not reset by Shutdown.
unsigned long long gPassesDrawn = 0;
// The size of the sprite distortion drawn where a sprite has no texture of its own.
constexpr int RIPPLE_SIDE = 32;
// A pass binds at most this many samplers.
constexpr int MAX_SAMPLERS = 8;
// The blend states a library may give a pass.
constexpr int TRANSPARENCY_MULTIPLICATIVE = 2;
constexpr int TRANSPARENCY_ADDITIVE = 3;
// How FindTarget makes a target's texture: as it is, or in this format.
constexpr int FORMAT_KEEP = -1;
// Colour is stored as RGBA8, which clamps to 0..1; distances need the single float channel of
// R32F.
constexpr int FORMAT_COLOUR = 0;
constexpr int FORMAT_DISTANCE = 1;

// The depth buffer's values turned back into distances along the view.
const char* const LINEAR_DEPTH_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main()
{
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";
// Inverts the perspective depth mapping. With near 1 and far 100, a stored 0 gives ndc -1 and 200
// / (101 + 99) = 1, and a stored 1 gives ndc 1 and 200 / (101 - 99) = 100.
const char* const LINEAR_DEPTH_PIXEL = R"(#version 330 core
uniform sampler2D uDepth;
uniform vec2 uClip;
in vec2 vUv;
out vec4 fragColor;
void main()
{
    float ndc = texture(uDepth, vUv).r * 2.0 - 1.0;
    float n = uClip.x;
    float f = uClip.y;
    fragColor = vec4(2.0 * n * f / (f + n - ndc * (f - n)), 0.0, 0.0, 1.0);
}
)";

// The pass's colour over the target's as its library says; off when it replaces it.
void SetBlend(int transparency)
{
    // Multiplicative yields source * target, additive yields source + target. Blending stays
    // enabled afterwards, so the caller switches it off once it has drawn.
    if (transparency == TRANSPARENCY_MULTIPLICATIVE)
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
    else if (transparency == TRANSPARENCY_ADDITIVE)
        glBlendFunc(GL_ONE, GL_ONE);
    else
    {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
}

// Leaves the new texture bound on the active unit. A null rgba only reserves storage, and for
// distances rgba is not read at all.
GLuint MakeTexture(int width, int height, const void* rgba, int format = FORMAT_COLOUR)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Distances are not blended between texels: an edge would invent depths between its sides.
    const GLint filter = format == FORMAT_DISTANCE ? GL_NEAREST : GL_LINEAR;
    if (format == FORMAT_DISTANCE)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Rings pushing the picture outwards and back, fading to nothing at the sprite's border.
std::vector<uint8_t> RipplePixels()
{
    std::vector<uint8_t> rgba(static_cast<size_t>(RIPPLE_SIDE) * RIPPLE_SIDE * 4);
    for (int y = 0; y < RIPPLE_SIDE; ++y)
        for (int x = 0; x < RIPPLE_SIDE; ++x)
        {
            // Texel centres are mapped to -1..1, so x = 0 gives -0.96875 and x = 31 gives 0.96875.
            const float u = (static_cast<float>(x) + 0.5f) / RIPPLE_SIDE * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / RIPPLE_SIDE * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            // The sine runs through one and a half periods from the centre to r = 1.
            const float wave = std::sin(r * 3.0f * 3.14159265f);
            // Full strength up to r = 0.5, then falling: r = 0.75 gives 0.25, stored as alpha 64.
            // The corners lie beyond r = 1 and get 0.
            const float fade = r < 1.0f ? (1.0f - r) * (1.0f - r) * 4.0f : 0.0f;
            uint8_t* texel = &rgba[(static_cast<size_t>(y) * RIPPLE_SIDE + static_cast<size_t>(x)) * 4];
            // Red and green hold the push along x and y, with 127.5 as the middle. A full wave
            // pointing right gives 254.5, rounded to 255, and its opposite gives 1, so the byte
            // cannot overflow. The lower bound on r guards the division; with an even side no
            // texel centre falls on r = 0.
            texel[0] = static_cast<uint8_t>(std::lround(127.5f + 127.0f * wave * u / std::max(r, 1e-3f)));
            texel[1] = static_cast<uint8_t>(std::lround(127.5f + 127.0f * wave * v / std::max(r, 1e-3f)));
            texel[2] = 128;
            texel[3] = static_cast<uint8_t>(std::lround(255.0f * std::min(fade, 1.0f)));
        }
    return rgba;
}
}  // namespace

// Owns the GL objects, plus the data that is valid for one Draw only: mView, mFrameFramebuffer,
// mFrameTextures and the two "current" flags.
struct cPostFxRenderer::cState
{
    struct cUniform
    {
        // The name without an array suffix, as SetUniforms looks it up among the pass's registers.
        std::string mName;
        GLint mLocation = -1;
        GLenum mType = 0;
    };
    // A zero mProgram marks a pass that failed to build. The entry is kept so that the same text
    // is neither compiled nor warned about again.
    struct cProgram
    {
        std::string mKey;
        GLuint mProgram = 0;
        std::vector<cUniform> mUniforms;
    };
    struct cTarget
    {
        // Holds a reference, so the address FindTarget compares cannot pass to another object
        // while the entry lives. Draw drops the entry when this is the last reference.
        VSmartPtr<VTextureObject> mObject;
        GLuint mTexture = 0;
        GLuint mFramebuffer = 0;
        int mWidth = 0;
        int mHeight = 0;
        int mFormat = FORMAT_COLOUR;
    };

    std::vector<cProgram> mPrograms;
    std::vector<cTarget> mTargets;
    GLuint mQuadArray = 0;
    GLuint mQuadBuffer = 0;
    GLuint mSpriteArray = 0;
    GLuint mSpriteBuffer = 0;
    GLuint mWhite = 0;
    GLuint mRipple = 0;
    GLuint mFrameCopy = 0;
    int mFrameCopyWidth = 0;
    int mFrameCopyHeight = 0;
    // True while mFrameCopy still matches the frame; BindTarget clears it when the frame is about
    // to be drawn on.
    bool mFrameCopyCurrent = false;
    // The framebuffer bound when Draw began, which need not be 0.
    GLuint mFrameFramebuffer = 0;
    // The frame's depth, copied, and as distances; made when a pass first reads them in a frame.
    GLuint mDepthCopy = 0;
    GLuint mDistances = 0;
    GLuint mDistanceFramebuffer = 0;
    GLuint mDistanceProgram = 0;
    int mDistanceWidth = 0;
    int mDistanceHeight = 0;
    bool mDistancesCurrent = false;
    cView mView;
    // Borrowed from Draw's caller and null between calls, so IsFrame works only inside Draw.
    const std::vector<const VTextureObject*>* mFrameTextures = nullptr;
    // Kept between batches so that its memory is reused.
    std::vector<float> mSpriteVertices;

    void Create();
    void Destroy();
    const cProgram* FindProgram(const VPostProcessPass& pass);
    bool IsFrame(const VTextureObject* texture) const;
    cTarget& FindTarget(VTextureObject* texture, int format = FORMAT_KEEP);
    GLuint FrameCopy();
    GLuint Distances();
    bool IsDistance(VTextureObject* texture);
    GLuint Resolve(VTextureObject* texture, GLuint empty);
    void BindTarget(VTextureObject* texture, int format);
    int SetUniforms(const cProgram& program, const VPostProcessCommand& command, bool sprites);
    void Copy(const VPostProcessCommand& command);
    void DrawPass(const VPostProcessCommand& command);
    void DrawSprites(const VPostProcessCommand& command);
};

void cPostFxRenderer::cState::Create()
{
    // Two triangles covering clip space, two floats to a vertex.
    const float quad[12] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    glGenVertexArrays(1, &mQuadArray);
    glGenBuffers(1, &mQuadBuffer);
    glBindVertexArray(mQuadArray);
    glBindBuffer(GL_ARRAY_BUFFER, mQuadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenVertexArrays(1, &mSpriteArray);
    glGenBuffers(1, &mSpriteBuffer);
    glBindVertexArray(mSpriteArray);
    glBindBuffer(GL_ARRAY_BUFFER, mSpriteBuffer);
    glEnableVertexAttribArray(0);
    // A sprite vertex is six floats: clip position x, y, z, w at attribute 0, then the texture
    // coordinate at attribute 1. DrawSprites must fill the buffer in this order.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    mWhite = MakeTexture(1, 1, white);
    const std::vector<uint8_t> ripple = RipplePixels();
    mRipple = MakeTexture(RIPPLE_SIDE, RIPPLE_SIDE, ripple.data());
    // The recorded size is still 0 by 0, so the first FrameCopy gives this texture the view's
    // size.
    mFrameCopy = MakeTexture(1, 1, white);
    std::string log;
    // A failed link is not fatal: Distances then keeps returning the one-texel texture made below.
    mDistanceProgram = LinkGLProgram(LINEAR_DEPTH_VERTEX, LINEAR_DEPTH_PIXEL, log);
    if (!mDistanceProgram)
        VisError_cl::Get().Warning("The frame's depth is not read by post-processing: %s", log.c_str());
    glGenFramebuffers(1, &mDistanceFramebuffer);
    // Only the name is made here; Distances gives it storage and filters once the view's size is
    // known.
    glGenTextures(1, &mDepthCopy);
    mDistances = MakeTexture(1, 1, nullptr, FORMAT_DISTANCE);
}

void cPostFxRenderer::cState::Destroy()
{
    // GL ignores the name 0 when deleting, so passes that failed to build need no check.
    for (const cProgram& program : mPrograms)
        glDeleteProgram(program.mProgram);
    for (const cTarget& target : mTargets)
    {
        glDeleteFramebuffers(1, &target.mFramebuffer);
        glDeleteTextures(1, &target.mTexture);
    }
    mPrograms.clear();
    // Also releases the references held on the texture objects.
    mTargets.clear();
    glDeleteVertexArrays(1, &mQuadArray);
    glDeleteBuffers(1, &mQuadBuffer);
    glDeleteVertexArrays(1, &mSpriteArray);
    glDeleteBuffers(1, &mSpriteBuffer);
    glDeleteTextures(1, &mWhite);
    glDeleteTextures(1, &mRipple);
    glDeleteTextures(1, &mFrameCopy);
    glDeleteProgram(mDistanceProgram);
    glDeleteFramebuffers(1, &mDistanceFramebuffer);
    glDeleteTextures(1, &mDepthCopy);
    glDeleteTextures(1, &mDistances);
}

// Returns null for a pass that cannot be built. The pointer leads into mPrograms, so it holds only
// until a later call adds a program and the vector grows.
const cPostFxRenderer::cState::cProgram* cPostFxRenderer::cState::FindProgram(const VPostProcessPass& pass)
{
    const char* vertex = VisShaders_cl::GetShaderSource(pass.GetVertexFile());
    const char* pixel = VisShaders_cl::GetShaderSource(pass.GetPixelFile());
    // Keyed by the text, so a library read again with other GLSL compiles anew.
    std::string key = std::string(pass.GetVertexFile()) + '\n' + pass.GetPixelFile() + '\n' + (vertex ? vertex : "") +
                      '\n' + (pixel ? pixel : "");
    for (const cProgram& known : mPrograms)
        if (known.mKey == key)
            return known.mProgram ? &known : nullptr;
    cProgram& made = mPrograms.emplace_back();
    made.mKey = std::move(key);
    std::string log = "its GLSL was not read";
    if (vertex && pixel)
        made.mProgram = LinkGLProgram(vertex, pixel, log);
    if (!made.mProgram)
    {
        VisError_cl::Get().Warning("The post-processing pass %s / %s is not drawn: %s",
                                   VPrintableText(pass.GetVertexFile()).c_str(),
                                   VPrintableText(pass.GetPixelFile()).c_str(), log.c_str());
        return nullptr;
    }
    GLint count = 0;
    glGetProgramiv(made.mProgram, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(made.mProgram, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        // GL reports an array as NAME[0]. The suffix is cut for the register lookup, while the
        // location is asked for with the full name.
        std::string plain = name;
        if (const size_t bracket = plain.find('['); bracket != std::string::npos)
            plain.resize(bracket);
        made.mUniforms.push_back({plain, glGetUniformLocation(made.mProgram, name), type});
    }
    return &made;
}

// Null stands for the frame as well, so a command without a source or target means the frame
// itself.
bool cPostFxRenderer::cState::IsFrame(const VTextureObject* texture) const
{
    return !texture || std::find(mFrameTextures->begin(), mFrameTextures->end(), texture) != mFrameTextures->end();
}

// Finds the texture's target, making or remaking it as needed. The reference holds only until
// another call adds a target, since the vector may move its elements. A remade target loses its
// picture.
cPostFxRenderer::cState::cTarget& cPostFxRenderer::cState::FindTarget(VTextureObject* texture, int format)
{
    const int width = std::clamp(texture->GetWidth(), 1, 8192);
    const int height = std::clamp(texture->GetHeight(), 1, 8192);
    auto found = std::find_if(mTargets.begin(), mTargets.end(),
                              [texture](const cTarget& target) { return target.mObject.GetPtr() == texture; });
    if (found == mTargets.end())
    {
        found = mTargets.emplace(mTargets.end());
        found->mObject = texture;
        glGenFramebuffers(1, &found->mFramebuffer);
    }
    // An entry made just now has the colour format, so "keep" gives a new target RGBA8.
    if (format == FORMAT_KEEP)
        format = found->mFormat;
    // A new entry has width 0 and the clamped width is at least 1, so its texture is always made
    // here.
    if (found->mWidth != width || found->mHeight != height || found->mFormat != format)
    {
        glDeleteTextures(1, &found->mTexture);
        found->mTexture = MakeTexture(width, height, nullptr, format);
        found->mWidth = width;
        found->mHeight = height;
        found->mFormat = format;
        glBindFramebuffer(GL_FRAMEBUFFER, found->mFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, found->mTexture, 0);
        // Making a target leaves the frame bound, so a caller that wants the target must bind it
        // afterwards.
        glBindFramebuffer(GL_FRAMEBUFFER, mFrameFramebuffer);
    }
    return *found;
}

// A pass cannot sample the framebuffer it draws on, so it reads this copy. Passes that read the
// frame but draw to other targets share one copy.
GLuint cPostFxRenderer::cState::FrameCopy()
{
    if (mFrameCopyCurrent)
        return mFrameCopy;
    glBindTexture(GL_TEXTURE_2D, mFrameCopy);
    if (mFrameCopyWidth != mView.mWidth || mFrameCopyHeight != mView.mHeight)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mView.mWidth, mView.mHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        mFrameCopyWidth = mView.mWidth;
        mFrameCopyHeight = mView.mHeight;
    }
    // Only the view's rectangle is copied, so texture coordinates 0..1 span the view even where it
    // is a part of the framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFrameFramebuffer);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mView.mX, mView.mY, mView.mWidth, mView.mHeight);
    mFrameCopyCurrent = true;
    return mFrameCopy;
}

// Copies the depth buffer and draws it through the distance program into a float texture. It
// changes the program, viewport, vertex array and framebuffer, so it has to run before a pass sets
// its own.
GLuint cPostFxRenderer::cState::Distances()
{
    if (mDistancesCurrent || !mDistanceProgram)
        return mDistances;
    const int width = mView.mWidth;
    const int height = mView.mHeight;
    if (mDistanceWidth != width || mDistanceHeight != height)
    {
        glBindTexture(GL_TEXTURE_2D, mDepthCopy);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The old texture is replaced, not resized, so the new one must be attached to the
        // framebuffer again.
        glDeleteTextures(1, &mDistances);
        mDistances = MakeTexture(width, height, nullptr, FORMAT_DISTANCE);
        glBindFramebuffer(GL_FRAMEBUFFER, mDistanceFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mDistances, 0);
        mDistanceWidth = width;
        mDistanceHeight = height;
    }
    // The passes draw no depth: one copy serves the whole frame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFrameFramebuffer);
    glBindTexture(GL_TEXTURE_2D, mDepthCopy);
    // Into a texture with a depth format this call reads the depth buffer, not the colour.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mView.mX, mView.mY, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, mDistanceFramebuffer);
    glViewport(0, 0, width, height);
    glUseProgram(mDistanceProgram);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(mDistanceProgram, "uDepth"), 0);
    // These must be the planes of the projection that wrote the depth, or the distances come out
    // wrong.
    glUniform2f(glGetUniformLocation(mDistanceProgram, "uClip"), mView.mNear, mView.mFar);
    glBindVertexArray(mQuadArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindFramebuffer(GL_FRAMEBUFFER, mFrameFramebuffer);
    mDistancesCurrent = true;
    return mDistances;
}

// Tells whether reading this texture yields distances. It searches without making a target, which
// FindTarget would do.
bool cPostFxRenderer::cState::IsDistance(VTextureObject* texture)
{
    if (!texture || IsFrame(texture))
        return false;
    if (texture == mView.mDepthTexture)
        return true;
    const auto found = std::find_if(mTargets.begin(), mTargets.end(),
                                    [texture](const cTarget& target) { return target.mObject.GetPtr() == texture; });
    return found != mTargets.end() && found->mFormat == FORMAT_DISTANCE;
}

GLuint cPostFxRenderer::cState::Resolve(VTextureObject* texture, GLuint empty)
{
    if (!texture)
        return empty;
    if (texture == mView.mDepthTexture)
        return Distances();
    if (IsFrame(texture))
        return FrameCopy();
    return FindTarget(texture).mTexture;
}

// Call it after SetUniforms, with the format that returned; resolving inputs may leave another
// framebuffer and viewport set.
void cPostFxRenderer::cState::BindTarget(VTextureObject* texture, int format)
{
    if (IsFrame(texture))
    {
        glBindFramebuffer(GL_FRAMEBUFFER, mFrameFramebuffer);
        glViewport(mView.mX, mView.mY, mView.mWidth, mView.mHeight);
        // The draw that follows changes the frame, so the next pass that reads it needs a new
        // copy.
        mFrameCopyCurrent = false;
        return;
    }
    const cTarget& target = FindTarget(texture, format);
    glBindFramebuffer(GL_FRAMEBUFFER, target.mFramebuffer);
    glViewport(0, 0, target.mWidth, target.mHeight);
}

// Resolves the samplers, makes the target, then loads the program's uniforms, and returns the
// format the target must be bound with.
int cPostFxRenderer::cState::SetUniforms(const cProgram& program, const VPostProcessCommand& command, bool sprites)
{
    const VPostProcessPass& pass = *command.mPass;
    // Textures first: reading the frame copies it, which binds textures of its own.
    GLuint textures[MAX_SAMPLERS] = {};
    GLint locations[MAX_SAMPLERS] = {};
    // Entries beyond the command's own sampler list count as empty, so a short list is not read
    // past its end.
    const int samplers = std::min(pass.GetSamplerCount(), MAX_SAMPLERS);
    auto sampled = [&command](int i) {
        return i < static_cast<int>(command.mSamplers.size()) ? command.mSamplers[i].GetPtr() : nullptr;
    };
    for (int i = 0; i < samplers; ++i)
    {
        locations[i] = glGetUniformLocation(program.mProgram, pass.GetSamplerName(i));
        // A sampler the GLSL does not read costs no copy and no texture.
        if (locations[i] >= 0)
            // A sprite without its own picture distorts in rings.
            textures[i] = Resolve(sampled(i), sprites && i == 0 ? mRipple : mWhite);
    }
    // What a pass draws from distances stays distances (the depth chain).
    const int format = samplers > 0 && locations[0] >= 0 && IsDistance(sampled(0)) ? FORMAT_DISTANCE : FORMAT_COLOUR;
    // A target made now binds its texture: made before the samplers are bound.
    if (!IsFrame(command.mTarget.GetPtr()))
        (void)FindTarget(command.mTarget.GetPtr(), format);
    glUseProgram(program.mProgram);
    for (int i = 0; i < samplers; ++i)
    {
        if (locations[i] < 0)
            continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glUniform1i(locations[i], i);
    }
    // Copies and new textures bind to the active unit, and Distances samples unit 0, so later
    // commands must find unit 0 active.
    glActiveTexture(GL_TEXTURE0);
    // A register is four floats, so index 3 needs at least 16 in the list. An unknown name or a
    // short list gives null.
    auto value = [&](const std::string& name) -> const float* {
        const int index = pass.FindRegister(name.c_str());
        if (index < 0 || static_cast<size_t>(index + 1) * 4 > command.mRegisters.size())
            return nullptr;
        return &command.mRegisters[static_cast<size_t>(index) * 4];
    };
    for (const cUniform& uniform : program.mUniforms)
    {
        if (uniform.mType == GL_FLOAT_MAT4)
        {
            // A matrix is four registers, its rows named NAME, NAME[1], NAME[2] and NAME[3].
            float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            for (int row = 0; row < 4; ++row)
                if (const float* v = value(row ? uniform.mName + "[" + std::to_string(row) + "]" : uniform.mName))
                    std::copy(v, v + 4, rows + row * 4);
            // GL expects columns; GL_TRUE makes it transpose the rows gathered here.
            glUniformMatrix4fv(uniform.mLocation, 1, GL_TRUE, rows);
            continue;
        }
        // Without a register the uniform keeps the value the program already holds. Samplers have
        // a type that matches none of the branches below, so they are not overwritten.
        const float* v = value(uniform.mName);
        if (!v)
            continue;
        if (uniform.mType == GL_FLOAT_VEC4)
            glUniform4fv(uniform.mLocation, 1, v);
        else if (uniform.mType == GL_FLOAT_VEC3)
            glUniform3fv(uniform.mLocation, 1, v);
        else if (uniform.mType == GL_FLOAT_VEC2)
            glUniform2fv(uniform.mLocation, 1, v);
        else if (uniform.mType == GL_FLOAT)
            glUniform1f(uniform.mLocation, v[0]);
    }
    return format;
}

// Copies a rectangle of the frame or of a target into another target, scaling it when the sizes
// differ. The frame is not changed, so its colour copy stays current.
void cPostFxRenderer::cState::Copy(const VPostProcessCommand& command)
{
    if (!command.mTarget || IsFrame(command.mTarget.GetPtr()))
        return;
    int sourceX = 0;
    int sourceY = 0;
    int sourceWidth = mView.mWidth;
    int sourceHeight = mView.mHeight;
    GLuint read = mFrameFramebuffer;
    if (!IsFrame(command.mSource.GetPtr()))
    {
        const cTarget& source = FindTarget(command.mSource.GetPtr());
        read = source.mFramebuffer;
        sourceWidth = source.mWidth;
        sourceHeight = source.mHeight;
    }
    else
    {
        // The view may start inside the framebuffer, so its corner is added to the rectangle when
        // reading.
        sourceX = mView.mX;
        sourceY = mView.mY;
    }
    // Found after the source: making one may move the other.
    const cTarget& target = FindTarget(command.mTarget.GetPtr());
    // The rectangle, clipped to the source, lands where it lies in the texture's own scale, so
    // the texture's coordinates are the source's.
    const int x0 = std::clamp(command.mX, 0, sourceWidth);
    const int y0 = std::clamp(command.mY, 0, sourceHeight);
    const int x1 = std::clamp(command.mX + command.mWidth, 0, sourceWidth);
    const int y1 = std::clamp(command.mY + command.mHeight, 0, sourceHeight);
    if (x1 <= x0 || y1 <= y0)
        return;
    const double sx = static_cast<double>(target.mWidth) / sourceWidth;
    const double sy = static_cast<double>(target.mHeight) / sourceHeight;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.mFramebuffer);
    // At equal sizes texels match one to one, and nearest copies them unaltered.
    const bool scaled = target.mWidth != sourceWidth || target.mHeight != sourceHeight;
    glBlitFramebuffer(sourceX + x0, sourceY + y0, sourceX + x1, sourceY + y1, static_cast<GLint>(std::lround(x0 * sx)),
                      static_cast<GLint>(std::lround(y0 * sy)), static_cast<GLint>(std::lround(x1 * sx)),
                      static_cast<GLint>(std::lround(y1 * sy)), GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, mFrameFramebuffer);
}

void cPostFxRenderer::cState::DrawPass(const VPostProcessCommand& command)
{
    // A command without a pass, or whose pass did not build, is skipped before any target is made.
    const cProgram* program = command.mPass ? FindProgram(*command.mPass) : nullptr;
    if (!program)
        return;
    // Must come before BindTarget, which takes the format it returns.
    const int format = SetUniforms(*program, command, false);
    BindTarget(command.mTarget.GetPtr(), format);
    SetBlend(command.mPass->mTransparency);
    glBindVertexArray(mQuadArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    // Later sprites and the distance conversion rely on blending being off.
    glDisable(GL_BLEND);
    ++gPassesDrawn;
}

// Projects each source on the CPU into a square facing the viewer, then draws the squares in one
// batch with the pass's program.
void cPostFxRenderer::cState::DrawSprites(const VPostProcessCommand& command)
{
    const cProgram* program = command.mPass ? FindProgram(*command.mPass) : nullptr;
    if (!program || command.mSprites.empty())
        return;
    std::vector<float>& vertices = mSpriteVertices;
    vertices.clear();
    // The matrix is stored by columns: element (row, k) is m[k * 4 + row].
    const float* m = mView.mViewProjection;
    for (const VisVector_cl& sprite : command.mSprites)
    {
        float clip[4] = {};
        const float point[4] = {sprite.x, sprite.y, sprite.z, 1.0f};
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                clip[row] += m[k * 4 + row] * point[k];
        // Behind or at the eye: no sprite.
        if (!(clip[3] > 1e-3f) || !std::isfinite(sprite.w))
            continue;
        // sprite.w is half the square's side in world units. With sprite.w 1, mTanHalfX 0.5 and a
        // clip w of 10, dx is 2, and the division by w leaves 0.2 of the half-width, so far
        // sprites shrink.
        const float dx = sprite.w / mView.mTanHalfX;
        const float dy = sprite.w / mView.mTanHalfY;
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        // Six vertices of six floats for a sprite. They share the centre's z and w, so the whole
        // square is tested at one depth.
        for (const auto& corner : corners)
            vertices.insert(vertices.end(), {clip[0] + corner[0] * dx, clip[1] + corner[1] * dy, clip[2], clip[3],
                                             corner[0] * 0.5f + 0.5f, corner[1] * 0.5f + 0.5f});
    }
    if (vertices.empty())
        return;
    // Reached only with something to draw, so a batch wholly behind the eye costs no frame copy.
    const int format = SetUniforms(*program, command, true);
    BindTarget(command.mTarget.GetPtr(), format);
    // Over the frame the scene's depth hides what stands in front of a source.
    if (IsFrame(command.mTarget.GetPtr()))
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Depth is tested but not written: Distances makes one copy for the frame and counts on
        // the depth staying as it was.
        glDepthMask(GL_FALSE);
    }
    glBindVertexArray(mSpriteArray);
    glBindBuffer(GL_ARRAY_BUFFER, mSpriteBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 6));
    glDisable(GL_DEPTH_TEST);
    // The mask also governs depth clears, so leaving it off would stop the next clear of the depth
    // buffer.
    glDepthMask(GL_TRUE);
    ++gPassesDrawn;
}

cPostFxRenderer::cPostFxRenderer() = default;
// Defined here, where cState is complete, since destroying mState needs the whole type.
cPostFxRenderer::~cPostFxRenderer() = default;

void cPostFxRenderer::Draw(const std::vector<VPostProcessCommand>& commands,
                           const std::vector<const VTextureObject*>& frameTextures, const cView& view)
{
    // Returns before anything is created; the code below divides by the view's size and makes
    // textures of it.
    if (commands.empty() || view.mWidth <= 0 || view.mHeight <= 0)
        return;
    if (!mState)
    {
        // Made on the first real use, when a GL context must be current.
        mState = std::make_unique<cState>();
        mState->Create();
    }
    cState& s = *mState;
    GLint frame = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &frame);
    s.mFrameFramebuffer = static_cast<GLuint>(frame);
    s.mView = view;
    s.mFrameTextures = &frameTextures;
    // The frame has been drawn anew since the last call, so neither copy may be reused.
    s.mFrameCopyCurrent = false;
    s.mDistancesCurrent = false;
    // Targets nobody else holds any longer go.
    for (auto target = s.mTargets.begin(); target != s.mTargets.end();)
        if (target->mObject->GetRefCount() <= 1)
        {
            glDeleteFramebuffers(1, &target->mFramebuffer);
            glDeleteTextures(1, &target->mTexture);
            // erase returns the next element, so the iterator advances only in the other branch.
            target = s.mTargets.erase(target);
        }
        else
            ++target;
    // The scissor box would clip the blits in Copy as well as the draws.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    for (const VPostProcessCommand& command : commands)
    {
        if (command.mKind == VPostProcessCommand::COPY)
            s.Copy(command);
        else if (command.mKind == VPostProcessCommand::SPRITES)
            s.DrawSprites(command);
        else
            s.DrawPass(command);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    // The caller gets its framebuffer and the view's viewport back. The tests switched off above
    // stay off, so it must enable what it needs.
    glBindFramebuffer(GL_FRAMEBUFFER, s.mFrameFramebuffer);
    glViewport(view.mX, view.mY, view.mWidth, view.mHeight);
    // The list belongs to the caller and may be gone after this call.
    s.mFrameTextures = nullptr;
}

unsigned long long cPostFxRenderer::GetPassesDrawn() { return gPassesDrawn; }

// Needs the GL context that made the objects. A second call does nothing, and a later Draw builds
// the state again.
void cPostFxRenderer::Shutdown()
{
    if (!mState)
        return;
    mState->Destroy();
    mState.reset();
}


