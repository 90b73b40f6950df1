/*
 * Keeps the heat-haze sources and draws them over a copy of the frame. RegisterHeatHazeEffect
 * sends an effect to the current loop, or to a pending list shared by this file's functions while
 * there is none; a new loop takes that list over when TakePendingEffects is called. In each frame
 * OnDoRenderLoop gathers the running effects, copies the colour target, draws the particles with
 * the copy bound, and hands over to the base loop.
 */
#include "PostProcesses/HeatHazeRenderLoop_cl.h"

#include <algorithm>

#include "PostProcesses/HeatHazeShader.h"
#include "Vision/VRecorder.h"
#include "Vision/VVideo.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisShaders_cl.h"

namespace
{
// Set by Initialize; a plain pointer that keeps no loop alive.
HeatHazeRenderLoop_cl* gCurrentHeatHazeLoop = nullptr;

std::vector<VisParticleEffect_cl*>& PendingHeatHaze()
{
    // Built on first use, so even a registration during static initialisation finds a constructed
    // vector.
    static std::vector<VisParticleEffect_cl*> pending;
    return pending;
}

// Our GL renderer draws particles instanced.
constexpr bool RENDERER_SUPPORTS_INSTANCING = true;
}  // namespace

HeatHazeRenderLoop_cl::HeatHazeRenderLoop_cl(VPostProcessingBaseComponent* owner) : PostProcessRenderLoop_cl(owner)
{
    // Makes this loop current before the constructor returns; effects already pending still wait
    // for TakePendingEffects.
    Initialize();
}

HeatHazeRenderLoop_cl::~HeatHazeRenderLoop_cl()
{
    // Any loop that goes leaves no current loop: later sources wait for the next one.
    gCurrentHeatHazeLoop = nullptr;
}

void HeatHazeRenderLoop_cl::Initialize()
{
    const char* library = RENDERER_SUPPORTS_INSTANCING ? "shaders\\HeatHaze\\Shaders\\HeatHazeHWS.ShaderLib"
                                                       : "shaders\\HeatHaze\\Shaders\\HeatHaze.ShaderLib";
    (void)VisShaders_cl::LoadShaderLibrary(library, 0);
    mTechnique = VisShaders_cl::CreateTechnique("HeatHaze", "", nullptr, 0, nullptr);
    VVideoMode mode;
    if (!VVideo::GetAdapterMode(0, mode))
        mode = VVideoMode{};
    // The texture is made once at the video mode's size, and the copy sizes start out equal to it
    // as upper limits.
    mTextureWidth = mCopyWidth = mode.mWidth;
    mTextureHeight = mCopyHeight = mode.mHeight;
    mSceneTexture = ScratchTexturePool_cl::CreateEmpty2DTextureObject("SceneTexture", mTextureWidth, mTextureHeight);
    mEnabled = 1;
    gCurrentHeatHazeLoop = this;
}

void HeatHazeRenderLoop_cl::OnDoRenderLoop(void* userData)
{
    mGroups.clear();
    mGroupCount = 0;
    if (mEnabled)
        for (int i = 0; i < mEffectCount; ++i)
        {
            VisParticleEffect_cl* effect = mEffects[i].GetPtr();
            // A source counts while it runs: the scene never draws it itself.
            if (!effect || effect->IsDead() || effect->GetGroupCount() == 0)
                continue;
            mGroups.push_back(effect);
            // Counts groups, not effects: two effects with 3 and 1 groups give two entries in
            // mGroups and a count of 4.
            mGroupCount += effect->GetGroupCount();
        }
    if (mGroupCount > 0)
    {
        const VisPostProcessContext* context = VisPostProcessContext::GetCurrent();
        // With a 1920x1080 video mode and a 960x1080 target, 960x1080 is copied; without a target,
        // the full mode's size is.
        const VTextureObject* target = context ? context->GetRenderTarget(0) : nullptr;
        // The copy never reads past the target (a split view is smaller than the video mode).
        const int width = target ? std::min(mCopyWidth, target->GetWidth()) : mCopyWidth;
        const int height = target ? std::min(mCopyHeight, target->GetHeight()) : mCopyHeight;
        // Must come before the draw, because the pass samples this copy while it writes to the
        // target.
        VPostProcessDraw::CopyToTexture(mSceneTexture.GetPtr(), 0, 0, width, height);
        if (mTechnique)
        {
            auto* pass = static_cast<VPostProcessPass*>(mTechnique->GetShader(0));
            // The type check makes the cast below valid; a pass of another class still draws, but
            // without these parameters.
            if (pass && pass->GetPassType()->IsDerivedFrom(HeatHazeShader::GetClassTypeId()))
                static_cast<HeatHazeShader*>(pass)->SetDrawParameters(mSceneTexture.GetPtr(), mDistortionScale);
            VPostProcessDraw::RenderParticleSystemsWithShader(mGroups, mGroupCount, pass);
        }
    }
    // Runs in every case, even when disabled or without sources, because the owner's own work
    // hangs on it.
    PostProcessRenderLoop_cl::OnDoRenderLoop(userData);
}

bool HeatHazeRenderLoop_cl::AddEffect(VisParticleEffect_cl* effect)
{
    if (!effect)
        return false;
    // Checked before the effect is touched, so a refused one keeps its visibility. Duplicates are
    // not looked for: each call takes a slot and RemoveEffect frees one, so calls must pair up.
    if (mEffectCount >= MAX_EFFECTS)
    {
        VisError_cl::Get().Warning("Heat haze: %d sources already, effect %d not drawn", MAX_EFFECTS,
                                   effect->GetNumber());
        return false;
    }
    mEffects[mEffectCount++] = effect;
    effect->SetVisible(false);
    effect->SetScale(1.0f);
    VRecorder::Record("HeatHaze Add effect %d", effect->GetNumber());
    return true;
}

void HeatHazeRenderLoop_cl::RemoveEffect(VisParticleEffect_cl* effect)
{
    // mGroups holds plain pointers, so it is purged before the reference below is dropped, which
    // may be the last one.
    mGroups.erase(std::remove(mGroups.begin(), mGroups.end(), effect), mGroups.end());
    for (int i = 0; i < mEffectCount; ++i)
    {
        if (mEffects[i].GetPtr() != effect)
            continue;
        VRecorder::Record("HeatHaze Remove effect %d", effect->GetNumber());
        // The last entry fills the gap, so the list stays packed but not in order: removing index
        // 1 of 5 moves entry 4 to slot 1, clears slot 4 and leaves a count of 4.
        mEffects[i] = mEffects[mEffectCount - 1];
        mEffects[--mEffectCount] = nullptr;
        return;
    }
}

void HeatHazeRenderLoop_cl::TakePendingEffects()
{
    std::vector<VisParticleEffect_cl*>& pending = PendingHeatHaze();
    for (VisParticleEffect_cl* effect : pending)
        if (effect)
            (void)AddEffect(effect);
    // Effects that a full loop refused leave the pending list too.
    pending.clear();
    pending.shrink_to_fit();
}

VisParticleEffect_cl* HeatHazeRenderLoop_cl::GetEffect(int index) const
{
    return index >= 0 && index < mEffectCount ? mEffects[index].GetPtr() : nullptr;
}

HeatHazeRenderLoop_cl* HeatHazeRenderLoop_cl::GetCurrent() { return gCurrentHeatHazeLoop; }

void RegisterHeatHazeEffect(VisParticleEffect_cl* effect)
{
    if (!effect)
        return;
    if (gCurrentHeatHazeLoop)
    {
        (void)gCurrentHeatHazeLoop->AddEffect(effect);
        return;
    }
    std::vector<VisParticleEffect_cl*>& pending = PendingHeatHaze();
    // Freed entries are reused first: registering D in [A, null, C] gives [A, D, C], and the
    // length stays 3.
    const auto free = std::find(pending.begin(), pending.end(), nullptr);
    if (free != pending.end())
        *free = effect;
    else
        pending.push_back(effect);
}

void UnregisterHeatHazeEffect(VisParticleEffect_cl* effect)
{
    if (!effect)
        return;
    if (gCurrentHeatHazeLoop)
    {
        gCurrentHeatHazeLoop->RemoveEffect(effect);
        return;
    }
    std::vector<VisParticleEffect_cl*>& pending = PendingHeatHaze();
    // The entry is nulled, not erased, so the others keep their indices. In [A, B, null, C],
    // removing C leaves two nulls at the end, which the loop below trims to [A, B].
    const auto found = std::find(pending.begin(), pending.end(), effect);
    if (found != pending.end())
        *found = nullptr;
    // The used length ends after the last entry that is not null.
    while (!pending.empty() && !pending.back())
        pending.pop_back();
}

int HeatHaze_GetPendingLength() { return static_cast<int>(PendingHeatHaze().size()); }

VisParticleEffect_cl* HeatHaze_GetPending(int index)
{
    return index >= 0 && index < HeatHaze_GetPendingLength() ? PendingHeatHaze()[static_cast<size_t>(index)] : nullptr;
}
