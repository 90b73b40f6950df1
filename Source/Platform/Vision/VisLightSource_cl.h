#pragma once
#include <cstdint>

#include "Vision/VColorRef.h"
#include "Vision/VRefCounter.h"
#include "Vision/VString.h"
#include "Vision/VisObject3D_cl.h"

// An engine light source. Headless: it keeps its state and records each change for tests.
// Counted: whoever keeps it holds a reference; it starts with none.
class VisLightSource_cl : public VisObject3D_cl, public VRefCounter
{
    V_DECLARE_DYNAMIC(VisLightSource_cl)

public:
    // The type is the engine's and is kept as given. A radius that is negative or not finite
    // becomes 0.
    VisLightSource_cl(int type, const VisVector_cl& position, float radius);
    ~VisLightSource_cl() override;
    // Every live one in creation order, for the renderer.
    static int GetLiveCount();
    static VisLightSource_cl* GetLive(int index);   // null outside

    int GetType() const { return mType; }
    int GetNumber() const { return mNumber; }          // tells lights apart in the call log

    void SetColor(VColorRef color);
    VColorRef GetColor() const { return mColor; }
    void SetRadius(float radius);                      // negative or not finite: ignored
    float GetRadius() const { return mRadius; }
    void SetIntensity(float intensity);                // negative or not finite: ignored
    float GetIntensity() const { return mIntensity; }
    void SetVisibleBitmask(uint32_t mask);
    uint32_t GetVisibleBitmask() const { return mVisibleBitmask; }
    bool IsVisible() const { return mVisibleBitmask != 0; }

    // Amounts that are negative or not finite are ignored, as for the radius.
    void SetMultiplier(float multiplier);
    float GetMultiplier() const { return mMultiplier; }
    void SetUseCorona(bool on);
    bool GetUseCorona() const { return mUseCorona; }
    void SetCoronaScale(float scale);
    float GetCoronaScale() const { return mCoronaScale; }
    void SetCoronaScaleMode(int mode);
    int GetCoronaScaleMode() const { return mCoronaScaleMode; }
    // Degrees, below 180; anything else is ignored.
    void SetProjectionAngle(float angleDeg);
    float GetProjectionAngle() const { return mProjectionAngleDeg; }
    // The light fades out between the two camera distances; ignored unless 0 <= near <= far.
    void SetFadeDistances(float nearDistance, float farDistance);
    float GetFadeNear() const { return mFadeNear; }
    float GetFadeFar() const { return mFadeFar; }
    // A projected light (type 5) paints this texture in its cone; empty: a plain spot.
    void SetProjectionTexture(const char* textureName);
    const char* GetProjectionTexture() const { return mProjectionTexture.AsChar(); }
    // What the light lights: 128 everything, 256 the ground only.
    void SetInfluenceFlags(uint32_t flags);
    uint32_t GetInfluenceFlags() const { return mInfluenceFlags; }
    void SetUseLensFlares(bool on);
    bool GetUseLensFlares() const { return mUseLensFlares; }
    void SetAttenuationTexture(const char* textureName);
    const char* GetAttenuationTexture() const { return mAttenuationTexture.AsChar(); }
    // Colour animation along a curve file; an empty name switches it off.
    void SetColorAnimation(const char* curveName, float curveLength, float phase);
    const char* GetColorAnimationCurve() const { return mColorCurve.AsChar(); }
    float GetColorAnimationLength() const { return mColorCurveLength; }
    float GetColorAnimationPhase() const { return mColorCurvePhase; }

    // Attaches to the object at a placement relative to it; false (nothing changes) for null,
    // a non-finite placement or a link that would make a loop.
    [[nodiscard]] bool AttachToObject(VisObject3D_cl* parent, const VisVector_cl& localPosition,
                                      const VisMatrix3x3_cl& localRotation);

private:
    int mType;
    int mNumber;
    VColorRef mColor = VColorRef(255, 255, 255, 255);
    float mRadius = 0.0f;
    float mIntensity = 1.0f;
    uint32_t mVisibleBitmask = 0xFFFFFFFFu;
    float mMultiplier = 1.0f;
    bool mUseCorona = false;
    float mCoronaScale = 1.0f;
    int mCoronaScaleMode = 0;
    float mProjectionAngleDeg = 90.0f;
    float mFadeNear = 0.0f;                        // 0, 0: never fades
    float mFadeFar = 0.0f;
    VString mAttenuationTexture;
    VString mProjectionTexture;
    uint32_t mInfluenceFlags = 0;
    bool mUseLensFlares = false;
    VString mColorCurve;
    float mColorCurveLength = 1.0f;
    float mColorCurvePhase = 0.0f;
};
