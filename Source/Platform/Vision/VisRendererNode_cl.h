#pragma once
#include <memory>
#include <vector>

#include "Vision/VPostProcessingBaseComponent.h"
#include "Vision/VSmartPtr.h"

class VisPostProcessContext;
class VTextureObject;

// The depth fog a renderer node may carry: two fog distances, two curves over the fog's
// depth range, a colour curve per channel (red, green, blue, alpha) and the colour lookup
// built from them. Headless nothing is drawn; the values are kept for whoever asks.
class VDeferredShadingDepthFog
{
public:
    static constexpr int CURVE_COUNT = 2;
    static constexpr int CHANNEL_COUNT = 4;
    static constexpr int MAX_CURVE_POINTS = 16;
    static constexpr int MAX_LOOKUP_ENTRIES = 256;
    // A curve point: where it sits (position along the depth range, value) and the
    // tangents into and out of it, as the level's editor saved them.
    struct cPoint
    {
        float mPosition = 0.0f;
        float mValue = 0.0f;
        float mTangentIn[2] = {0.0f, 0.0f};
        float mTangentOut[2] = {0.0f, 0.0f};
    };

    void SetEnabled(bool on) { mEnabled = on; }
    bool IsEnabled() const { return mEnabled; }
    // Distances that are not finite are ignored.
    void SetDistances(float start, float end);
    float GetStart() const { return mStart; }
    float GetEnd() const { return mEnd; }
    // A curve (0 or 1) or a colour channel (0-3) becomes these points; outside, or more
    // than MAX_CURVE_POINTS points, nothing changes.
    void SetCurve(int curve, const cPoint* points, int count);
    void SetColorCurve(int channel, const cPoint* points, int count);
    const std::vector<cPoint>& GetCurve(int curve) const;
    const std::vector<cPoint>& GetColorCurve(int channel) const;
    // Samples the colour curves over [0, 1] into `entries` colours (0xAARRGGBB); entries
    // outside 1 to MAX_LOOKUP_ENTRIES are refused. Counts every rebuild.
    [[nodiscard]] bool BuildColorLookup(int entries);
    const std::vector<unsigned int>& GetColorLookup() const { return mLookup; }
    int GetRebuildCount() const { return mRebuilds; }
    // Everything but the rebuild count back to a node's first fog: on, no distances, no curves.
    void ResetSettings();
    // The colour curves at t (clamped to [0, 1]) as 0xAARRGGBB; a channel without points is 0.
    unsigned int SampleColor(float t) const;
    // Drawn at all: on, with an end beyond its start.
    bool IsVisible() const { return mEnabled && mEnd > mStart; }

private:
    bool mEnabled = true;
    float mStart = 0.0f;
    float mEnd = 0.0f;
    std::vector<cPoint> mCurves[CURVE_COUNT];
    std::vector<cPoint> mColorCurves[CHANNEL_COUNT];
    std::vector<unsigned int> mLookup;
    int mRebuilds = 0;
};

// One view's render pipeline as the renderer keeps it: its clip planes and its
// post-processing components. The renderer has 16 node slots; slot 0 holds the main view's
// node for the whole program, with a depth fog.
class VisRendererNode_cl
{
public:
    static constexpr int MAX_NODES = 16;

    VisRendererNode_cl() = default;
    VisRendererNode_cl(const VisRendererNode_cl&) = delete;
    VisRendererNode_cl& operator=(const VisRendererNode_cl&) = delete;

    // Null for an empty slot or one outside 0-15.
    static VisRendererNode_cl* GetRendererNode(int slot);
    // Slots 1-15 take a node the caller keeps alive (null empties the slot); slot 0 is fixed.
    static void SetRendererNode(int slot, VisRendererNode_cl* node);

    void SetClipPlanes(float nearClip, float farClip);
    float GetNearClip() const { return mNearClip; }
    float GetFarClip() const { return mFarClip; }
    // The node's depth fog, or null when it has none.
    VDeferredShadingDepthFog* GetDepthFog() const { return mDepthFog.get(); }
    void AddDepthFog();
    void RemoveDepthFog() { mDepthFog.reset(); }

private:
    float mNearClip = 5.0f;
    float mFarClip = 7500.0f;
    std::unique_ptr<VDeferredShadingDepthFog> mDepthFog;

    // ---- Post-processing: components, the context container and the node's targets.
public:
    ~VisRendererNode_cl();
    // Takes ownership; a component already on the node is not added twice.
    void AddComponent(VPostProcessingBaseComponent* component);
    // The first component whose type is the named one (exact name); null when none.
    VPostProcessingBaseComponent* GetComponentOfType(const char* typeName) const;
    int GetComponentCount() const { return static_cast<int>(mComponents.size()); }
    VPostProcessingBaseComponent* GetComponent(int index) const;
    // De-initialises and frees it; false when it is not on the node.
    bool RemoveComponent(VPostProcessingBaseComponent* component);
    void RemoveAllComponents();

    // The container holds one reference of each context; drawn by priority, lowest first.
    void AddContext(VisPostProcessContext* context);
    bool RemoveContext(VisPostProcessContext* context);
    int GetContextCount() const { return static_cast<int>(mContexts.size()); }
    VisPostProcessContext* GetContext(int index) const;
    // Draws every context of the node once (the renderer's frame, after the scene).
    void RenderContexts();

    // The node's targets at the reference (main) context's size: the colour and
    // depth-stencil targets, and its textures 0 (the frame's colour), 1 (depth), 2 (normals).
    VTextureObject* GetColorTarget();
    VTextureObject* GetDepthStencilTarget();
    VTextureObject* GetGBuffer(int index);   // null outside 0-2
    int GetReferenceWidth() const;
    int GetReferenceHeight() const;

private:
    std::vector<std::unique_ptr<VPostProcessingBaseComponent>> mComponents;
    std::vector<VisPostProcessContext*> mContexts;   // one reference each
    VTextureObject* mTargets[5] = {};                // one reference each, made on first ask
    VTextureObject* GetTarget(int slot, const char* name);
};
