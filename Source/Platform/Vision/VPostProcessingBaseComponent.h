#pragma once
#include "Vision/VisTypedEngineObject_cl.h"

class VARIABLE_LIST;
class VArchive;
class VisPostProcessContext;
class VTextureObject;
class VisRendererNode_cl;

// The engine's base of the post-processing components a renderer node carries. Abstract:
// the engine creates only its subclasses, by their type names.
class VPostProcessingBaseComponent : public VisTypedEngineObject_cl
{
    V_DECLARE_DYNAMIC(VPostProcessingBaseComponent)

public:
    VPostProcessingBaseComponent() = default;
    ~VPostProcessingBaseComponent() override;

    // The component's saved state; the engine part has no fields yet.
    virtual void Serialize(VArchive& archive) {}

    // Adds nothing so far: the base component's own settings are not modelled yet.
    static void VPostProcessingBaseComponent_BuildVarList(VARIABLE_LIST* varList);

    // ---- On a renderer node: the node owns its components.
    explicit VPostProcessingBaseComponent(VisRendererNode_cl* owner) : mOwner(owner) {}
    VisRendererNode_cl* GetOwner() const { return mOwner; }
    void SetOwner(VisRendererNode_cl* owner) { mOwner = owner; }
    // The engine's set-up of a component made for a node: puts it on the node (which then owns
    // it) and initialises it.
    void Initialize();
    virtual void InitializePostProcessor() {}
    virtual void DeInitializePostProcessor() {}
    // Run by the render loop of the component's main context.
    virtual void Execute() {}
    bool IsInitialized() const { return mIsInitialized; }
    float GetPriority() const { return mPriority; }
    int GetBufferUsageFlags() const { return mBufferUsageFlags; }
    VisPostProcessContext* GetTargetContext() const { return mTargetContext; }
    int GetNumSourceTextures() const { return mNumSourceTextures; }
    VTextureObject* GetSourceTexture(int index) const;

protected:
    VisRendererNode_cl* mOwner = nullptr;
    VisPostProcessContext* mTargetContext = nullptr;   // one reference while set
    static constexpr int MAX_SOURCE_TEXTURES = 4;
    VTextureObject* mSourceTextures[MAX_SOURCE_TEXTURES] = {};   // the node's, not counted
    int mNumSourceTextures = 0;
    float mPriority = 0.0f;
    int mBufferUsageFlags = 0;
    bool mIsInitialized = false;
};
