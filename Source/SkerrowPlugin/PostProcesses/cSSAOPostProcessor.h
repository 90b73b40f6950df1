#pragma once
#include <memory>

#include "Vision/VPostProcessingBaseComponent.h"
#include "Vision/VSmartPtr.h"

class VArchive;
class VCompiledTechnique;

// Screen-space ambient occlusion on a renderer node: a chain of ever smaller depth images,
// then one occlusion pass over the node's colour target. The game never makes one itself: the
// engine creates it by its type name when a scene puts it on a node, which then owns it.
class cSSAOPostProcessor : public VPostProcessingBaseComponent
{
    V_DECLARE_DYNCREATE(cSSAOPostProcessor)
    V_DECLARE_VARTABLE(cSSAOPostProcessor)

public:
    static constexpr float PRIORITY = 10000500.0f;
    static constexpr int MAX_LEVELS = 8;
    static constexpr int LEVEL_COUNT = 5;
    static constexpr int DEPTH_FORMAT = 19;

    cSSAOPostProcessor();
    // Initialises at once with a node.
    explicit cSSAOPostProcessor(VisRendererNode_cl* node);
    ~cSSAOPostProcessor() override;

    // Saves and loads nothing, not even the base component's state.
    void Serialize(VArchive& archive) override {}
    // A changed value rebuilds everything once initialised.
    bool SetVariable(const char* name, const char* value) override;
    // Moves the first level's depth request with the state.
    void SetActive(bool active);
    bool IsActive() const { return mActive; }

    void InitializePostProcessor() override;
    void DeInitializePostProcessor() override;
    // The minify chain, then the occlusion pass; nothing unless both techniques loaded.
    void Execute() override;

    struct cLevel
    {
        VSmartPtr<VisPostProcessContext> mContext;
        VSmartPtr<VTextureObject> mTarget;
        VSmartPtr<VTextureObject> mSource;
    };
    int GetLevelCount() const { return mLevelCount; }
    const cLevel* GetLevel(int index) const;   // null outside
    VCompiledTechnique* GetMinifyTechnique() const { return mMinifyTechnique.GetPtr(); }
    VCompiledTechnique* GetOcclusionTechnique() const { return mOcclusionTechnique.GetPtr(); }

private:
    void CreateMinifyLevel(int index);
    void CreateContext();
    void RemoveContexts();
    void SetOcclusionConstants();

    int mWidth = 0;
    int mHeight = 0;
    VSmartPtr<VCompiledTechnique> mMinifyTechnique;
    std::unique_ptr<cLevel> mLevels[MAX_LEVELS];
    int mLevelCount = 0;
    VSmartPtr<VCompiledTechnique> mOcclusionTechnique;
    bool mActive = true;
};
