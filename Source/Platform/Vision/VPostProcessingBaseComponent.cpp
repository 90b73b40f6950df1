/*
 * Gives post-processing components their type record and common start-up: Initialize attaches the
 * component to its owner before the post-processor's own set-up runs.
 */
#include "Vision/VPostProcessingBaseComponent.h"

#include "Vision/VModule.h"
#include "Vision/VisRendererNode_cl.h"

V_IMPLEMENT_DYNAMIC(VPostProcessingBaseComponent, VisTypedEngineObject_cl, &gEngineModule)

VPostProcessingBaseComponent::~VPostProcessingBaseComponent() = default;

void VPostProcessingBaseComponent::VPostProcessingBaseComponent_BuildVarList(VARIABLE_LIST* varList)
{
    VisTypedEngineObject_cl::VisTypedEngineObject_cl_BuildVarList(varList);
}

void VPostProcessingBaseComponent::Initialize()
{
    // Without an owner the attachment is skipped, but InitializePostProcessor still runs.
    if (mOwner)
        mOwner->AddComponent(this);
    InitializePostProcessor();
}

VTextureObject* VPostProcessingBaseComponent::GetSourceTexture(int index) const
{
    return index >= 0 && index < mNumSourceTextures ? mSourceTextures[index] : nullptr;
}
