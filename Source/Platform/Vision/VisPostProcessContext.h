#pragma once
#include <vector>

#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisTextureManager_cl.h"

class VCompiledShaderPass;
class VCompiledTechnique;
class VPostProcessPass;
class VPostProcessingBaseComponent;
class VisParticleEffect_cl;
class VisRendererNode_cl;

// What a render context runs when the renderer draws it.
class IVisRenderLoop_cl : public VRefCounter
{
public:
    virtual void OnDoRenderLoop(void* userData) = 0;
    virtual const char* GetName() const { return "RenderLoop"; }
};

// The render loop of a post-processor's context: runs the owner's Execute.
class PostProcessRenderLoop_cl : public IVisRenderLoop_cl
{
public:
    explicit PostProcessRenderLoop_cl(VPostProcessingBaseComponent* owner) : mOwner(owner) {}
    void OnDoRenderLoop(void* userData) override;
    const char* GetName() const override { return "PostProcess"; }
    VPostProcessingBaseComponent* GetOwner() const { return mOwner; }

private:
    VPostProcessingBaseComponent* mOwner;   // the owner keeps the context that keeps the loop
};

// A render context of a renderer node's post-processing: where it draws (render target 0 and
// the depth-stencil target), its priority among the node's contexts, its size and clip
// planes, and its render loop. Counted; the node's context container holds one reference.
class VisPostProcessContext : public VRefCounter
{
public:
    static constexpr unsigned int RENDER_FLAGS_POST = 0x2000;

    VisPostProcessContext(int width, int height, float nearClip, float farClip);
    ~VisPostProcessContext() override;

    void SetRenderTarget(int index, VTextureObject* target);   // index 0 only
    VTextureObject* GetRenderTarget(int index) const { return index == 0 ? mTarget.GetPtr() : nullptr; }
    void SetDepthStencilTarget(VTextureObject* target) { mDepth = target; }
    VTextureObject* GetDepthStencilTarget() const { return mDepth.GetPtr(); }
    void SetRenderLoop(IVisRenderLoop_cl* loop) { mLoop = loop; }
    IVisRenderLoop_cl* GetRenderLoop() const { return mLoop.GetPtr(); }
    void SetUserData(void* data) { mUserData = data; }
    void* GetUserData() const { return mUserData; }
    void SetPriority(float priority) { mPriority = priority; }
    float GetPriority() const { return mPriority; }
    void SetRenderFlags(unsigned int flags) { mRenderFlags = flags; }
    unsigned int GetRenderFlags() const { return mRenderFlags; }
    void SetFOV(float x, float y) { mFovX = x; mFovY = y; }
    float GetFovX() const { return mFovX; }
    float GetFovY() const { return mFovY; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    float GetNearClip() const { return mNearClip; }
    float GetFarClip() const { return mFarClip; }
    // The node's depth texture is made for this context while requested.
    void SetDepthTextureRequested(bool on) { mDepthRequested = on; }
    bool IsDepthTextureRequested() const { return mDepthRequested; }
    // Runs the render loop with the user data (the renderer's draw of the context).
    void Render();
    // The context being drawn into; the engine's pending context switch.
    void Activate();
    static VisPostProcessContext* GetCurrent();

private:
    VSmartPtr<VTextureObject> mTarget;
    VSmartPtr<VTextureObject> mDepth;
    VSmartPtr<IVisRenderLoop_cl> mLoop;
    void* mUserData = nullptr;
    float mPriority = 0.0f;
    unsigned int mRenderFlags = 0;
    float mFovX = 90.0f;
    float mFovY = 90.0f;
    int mWidth;
    int mHeight;
    float mNearClip;
    float mFarClip;
    bool mDepthRequested = false;
};

// The engine's pool of render targets for post-processing: one texture per size, format and
// index, kept for the program.
class ScratchTexturePool_cl
{
public:
    static VTextureObject* GetScratchTexture(int width, int height, int format, int index);
    static int GetTextureCount();
    static void Clear();
    // A texture made for rendering into, kept by whoever holds it (the engine's empty 2D texture).
    static VTextureObject* CreateEmpty2DTextureObject(const char* name, int width, int height);
};

// The drawing calls post-processors make. Headless each call is written to the call log; a
// GL renderer draws them.
namespace VPostProcessDraw
{
// Six vertices over the target context with the technique's first pass, the source in
// sampler 0. False when the technique has no pass.
bool DrawFullScreenPass(VisPostProcessContext* target, VCompiledTechnique* technique, VTextureObject* source);
// The screen quad over the target with the pass as it stands (its samplers bound by the caller)
// and the texture as the 2D interface's own. False without a target or pass.
bool DrawScreenQuad(VisPostProcessContext* target, VPostProcessPass* pass, VTextureObject* texture);
// The current colour target's rectangle into the texture.
void CopyToTexture(VTextureObject* texture, int x, int y, int width, int height);
// The particle groups of the effects, drawn with the pass.
void RenderParticleSystemsWithShader(const std::vector<VisParticleEffect_cl*>& effects, int groupCount,
                                     const VCompiledShaderPass* pass);
}  // namespace VPostProcessDraw
