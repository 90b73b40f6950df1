#pragma once
#include "Vision/VPostProcessingBaseComponent.h"
#include "Vision/VSmartPtr.h"

class VArchive;
class VCompiledTechnique;
class HeatHazeRenderLoop_cl;

// Fast approximate anti-aliasing on a renderer node; its main context also draws the
// heat-haze sources into the node's colour target before smoothing it. The node owns it.
class cFXAAPostProcessor : public VPostProcessingBaseComponent
{
    V_DECLARE_DYNCREATE(cFXAAPostProcessor)

public:
    static constexpr float PRIORITY = 100002496.0f;
    static constexpr int DEFAULT_QUALITY = 1;

    cFXAAPostProcessor();
    // Initialises at once with a node.
    cFXAAPostProcessor(VisRendererNode_cl* node, bool unused);
    ~cFXAAPostProcessor() override;

    // Only the base component's state is saved: the class keeps nothing of its own.
    void Serialize(VArchive& archive) override;

    void InitializePostProcessor() override;
    void DeInitializePostProcessor() override;
    // The frame into the scratch texture, then smoothed back into the node's colour target;
    // nothing unless both techniques loaded.
    void Execute() override;

    // The play state's set-up: with "Global.Antialiasing" on (or absent), one FXAA component on
    // the first local player's node, in place of the engine's own anti-aliasing.
    static void AttachToFirstPlayerNode();
    // The library of a quality ("GfxDetail.FXAAShader", key the detail level); null outside 1-3.
    static const char* GetLibraryForQuality(int quality);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    VCompiledTechnique* GetTechnique() const { return mTechnique.GetPtr(); }
    VCompiledTechnique* GetCopyTechnique() const { return mCopyTechnique.GetPtr(); }
    VTextureObject* GetScratchTexture() const { return mScratchTexture.GetPtr(); }
    VisPostProcessContext* GetIntermediateContext() const { return mIntermediateContext.GetPtr(); }

private:
    void CreateContext();
    void RemoveContext();
    void SetShaderConstants();
    void ReleaseResources();

    int mWidth = 0;
    int mHeight = 0;
    VSmartPtr<VCompiledTechnique> mTechnique;
    VSmartPtr<VCompiledTechnique> mCopyTechnique;
    VSmartPtr<VTextureObject> mScratchTexture;
    VSmartPtr<VisPostProcessContext> mIntermediateContext;
    HeatHazeRenderLoop_cl* mRenderLoop = nullptr;   // the main context holds it
};
