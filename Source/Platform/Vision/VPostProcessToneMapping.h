#pragma once

#include "Vision/VColorRef.h"
#include "Vision/VPostProcessingBaseComponent.h"
#include "Vision/VisMatrix4x4_cl.h"

// The engine's tone-mapping post-processor on the main renderer node. Headless nothing is
// drawn: the component keeps what it was last set to and how often it was set.
class VPostProcessToneMapping : public VPostProcessingBaseComponent
{
public:
    VPostProcessToneMapping(int type, float first, float second, float third, float last);

    // The component of the main renderer node; null until one is created.
    static VPostProcessToneMapping* FindOnRendererNode();
    static VPostProcessToneMapping* CreateOnRendererNode(int type, float first, float second, float third, float last);
    // The renderer node goes with its scene.
    static void ReleaseFromRendererNode();

    void SetToneMapping(int type, float first, float second, float third, VColorRef colour, float last);
    void SetToneMapping(int type, const VisMatrix4x4_cl& matrix, float last);

    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    int GetType() const { return mType; }
    float GetValue(int index) const { return index >= 0 && index < 3 ? mValues[index] : 0.0f; }
    VColorRef GetColour() const { return mColour; }
    float GetLastValue() const { return mLast; }
    const VisMatrix4x4_cl& GetMatrix() const { return mMatrix; }
    int GetSetCount() const { return mSetCount; }

private:
    bool mActive = true;
    int mType = 1;
    float mValues[3] = {};
    VColorRef mColour = VColorRef(255, 255, 255, 255);
    float mLast = 0.0f;
    VisMatrix4x4_cl mMatrix;
    int mSetCount = 0;
};

// The engine's depth-of-field post-processor on the main renderer node, recorded the same way.
class VPostProcessDepthOfField : public VPostProcessingBaseComponent
{
public:
    static VPostProcessDepthOfField* FindOnRendererNode();
    static VPostProcessDepthOfField* CreateOnRendererNode();
    static void ReleaseFromRendererNode();

    void SetParams(float focusDistance, float second, float third);
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    float GetParam(int index) const { return index >= 0 && index < 3 ? mParams[index] : 0.0f; }
    int GetSetCount() const { return mSetCount; }

private:
    bool mActive = true;
    float mParams[3] = {};
    int mSetCount = 0;
};
