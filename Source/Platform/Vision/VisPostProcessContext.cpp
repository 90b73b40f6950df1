#include "Vision/VisPostProcessContext.h"

#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "Vision/VPostProcessingBaseComponent.h"
#include "Vision/VRecorder.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisShaders_cl.h"

namespace
{
VisPostProcessContext* gCurrentPostContext = nullptr;

std::map<std::tuple<int, int, int, int>, VSmartPtr<VTextureObject>>& ScratchPool()
{
    static std::map<std::tuple<int, int, int, int>, VSmartPtr<VTextureObject>> pool;
    return pool;
}

const char* PostFxName(const VTextureObject* texture) { return texture ? texture->GetFileName() : "none"; }
}  // namespace

void PostProcessRenderLoop_cl::OnDoRenderLoop(void* userData)
{
    (void)userData;
    if (mOwner)
        mOwner->Execute();
}

VisPostProcessContext::VisPostProcessContext(int width, int height, float nearClip, float farClip)
    : mWidth(width < 1 ? 1 : width), mHeight(height < 1 ? 1 : height), mNearClip(nearClip), mFarClip(farClip)
{
}

VisPostProcessContext::~VisPostProcessContext()
{
    if (gCurrentPostContext == this)
        gCurrentPostContext = nullptr;
}

void VisPostProcessContext::SetRenderTarget(int index, VTextureObject* target)
{
    if (index == 0)
        mTarget = target;
}

void VisPostProcessContext::Render()
{
    if (!mLoop)
        return;
    Activate();
    VSmartPtr<IVisRenderLoop_cl> loop = mLoop;   // the loop may drop this context
    loop->OnDoRenderLoop(mUserData);
}

void VisPostProcessContext::Activate() { gCurrentPostContext = this; }

VisPostProcessContext* VisPostProcessContext::GetCurrent() { return gCurrentPostContext; }

VTextureObject* ScratchTexturePool_cl::GetScratchTexture(int width, int height, int format, int index)
{
    VSmartPtr<VTextureObject>& held = ScratchPool()[{width, height, format, index}];
    if (!held)
    {
        char name[96];
        std::snprintf(name, sizeof(name), "Scratch%dx%d_%d_%d", width, height, format, index);
        held = CreateEmpty2DTextureObject(name, width, height);
    }
    return held.GetPtr();
}

int ScratchTexturePool_cl::GetTextureCount() { return static_cast<int>(ScratchPool().size()); }

void ScratchTexturePool_cl::Clear() { ScratchPool().clear(); }

VTextureObject* ScratchTexturePool_cl::CreateEmpty2DTextureObject(const char* name, int width, int height)
{
    auto* texture = new VTextureObject(name, true);
    texture->SetSize(width < 1 ? 1 : width, height < 1 ? 1 : height);
    return texture;
}

namespace VPostProcessDraw
{
bool DrawFullScreenPass(VisPostProcessContext* target, VCompiledTechnique* technique, VTextureObject* source)
{
    VPostProcessPass* pass = technique ? technique->GetShader(0) : nullptr;
    if (!target || !pass)
        return false;
    target->Activate();
    pass->SetSamplerTexture(0, source);
    pass->mRenderStateChanged = true;
    VRecorder::Record("PostFx Pass %s source %s target %s %dx%d", technique->GetName(), PostFxName(source),
                      PostFxName(target->GetRenderTarget(0)), target->GetWidth(), target->GetHeight());
    return true;
}

bool DrawScreenQuad(VisPostProcessContext* target, VPostProcessPass* pass, VTextureObject* texture)
{
    if (!target || !pass)
        return false;
    target->Activate();
    pass->mRenderStateChanged = true;
    std::string samplers;
    for (int i = 0; i < pass->GetSamplerCount(); ++i)
        samplers += std::string(i ? "," : "") + PostFxName(pass->GetSamplerTexture(i));
    VRecorder::Record("PostFx Quad texture %s samplers %s target %s %dx%d", PostFxName(texture), samplers.c_str(),
                      PostFxName(target->GetRenderTarget(0)), target->GetWidth(), target->GetHeight());
    return true;
}

void CopyToTexture(VTextureObject* texture, int x, int y, int width, int height)
{
    const VisPostProcessContext* current = VisPostProcessContext::GetCurrent();
    VRecorder::Record("PostFx CopyToTexture %s from %s %d %d %dx%d", PostFxName(texture),
                      PostFxName(current ? current->GetRenderTarget(0) : nullptr), x, y, width, height);
}

void RenderParticleSystemsWithShader(const std::vector<VisParticleEffect_cl*>& effects, int groupCount,
                                     const VCompiledShaderPass* pass)
{
    VRecorder::Record("PostFx Particles %d effects %d groups pass %s", static_cast<int>(effects.size()), groupCount,
                      pass ? "set" : "none");
}
}  // namespace VPostProcessDraw
