#pragma once
#include <vector>

#include "Vision/VSmartPtr.h"
#include "Vision/VisPostProcessContext.h"

class VCompiledTechnique;
class VisParticleEffect_cl;

// The render loop of a post-processor's main context that draws the heat-haze sources: each
// frame with a visible source it copies the colour target and draws the sources' particles
// with a pass that samples the copy, then runs the owner's Execute. The newest loop is the
// current one, which registrations go to.
class HeatHazeRenderLoop_cl : public PostProcessRenderLoop_cl
{
public:
    static constexpr int MAX_EFFECTS = 256;
    static constexpr float DISTORTION_SCALE = 300.0f;

    explicit HeatHazeRenderLoop_cl(VPostProcessingBaseComponent* owner);
    ~HeatHazeRenderLoop_cl() override;

    // Loads the library and technique and makes the frame's copy; then the loop draws.
    void Initialize();
    void OnDoRenderLoop(void* userData) override;
    const char* GetName() const override { return "Heat Haze"; }

    // Takes a reference and hides the effect from the normal scene. A full list refuses the
    // effect (false) with a warning.
    bool AddEffect(VisParticleEffect_cl* effect);
    void RemoveEffect(VisParticleEffect_cl* effect);
    // Moves the effects registered while no loop existed into this one.
    void TakePendingEffects();

    int GetEffectCount() const { return mEffectCount; }
    VisParticleEffect_cl* GetEffect(int index) const;   // null outside
    VTextureObject* GetSceneTexture() const { return mSceneTexture.GetPtr(); }
    VCompiledTechnique* GetTechnique() const { return mTechnique.GetPtr(); }
    int GetCollectedGroupCount() const { return mGroupCount; }

    static HeatHazeRenderLoop_cl* GetCurrent();

private:
    VSmartPtr<VTextureObject> mSceneTexture;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    int mCopyWidth = 0;
    int mCopyHeight = 0;
    VSmartPtr<VCompiledTechnique> mTechnique;
    VSmartPtr<VisParticleEffect_cl> mEffects[MAX_EFFECTS];
    int mEffectCount = 0;
    std::vector<VisParticleEffect_cl*> mGroups;   // the effects whose groups this frame draws
    int mGroupCount = 0;
    float mDistortionScale = DISTORTION_SCALE;
    int mEnabled = 0;
};

// Makes an effect a heat-haze source: into the current loop, else into the pending list
// until a loop is made (held without a reference there).
void RegisterHeatHazeEffect(VisParticleEffect_cl* effect);
void UnregisterHeatHazeEffect(VisParticleEffect_cl* effect);
// The pending list's used length and its entries (null entries are free).
int HeatHaze_GetPendingLength();
VisParticleEffect_cl* HeatHaze_GetPending(int index);
