#pragma once
#include <cstdint>

#include "Vision/VColorRef.h"
#include "Vision/VRefCounter.h"
#include "Vision/VisObject3D_cl.h"

class VisLightSource_cl;

// The engine's volumetric light cone: a see-through cone drawn along a spot light. Headless:
// it keeps its state and records each change for tests. Counted like the light.
class VolumetricCone_cl : public VisObject3D_cl, public VRefCounter
{
    V_DECLARE_DYNAMIC(VolumetricCone_cl)

public:
    // A cone at the light's placement, its colour from the light; null for no light or a
    // length that is not positive and finite.
    [[nodiscard]] static VolumetricCone_cl* CreateFromSpotlight(const VisLightSource_cl* light, float strength,
                                                                float length);
    // A cone of its own at a placement (no light behind it), opening at the angle (degrees,
    // in [0, 180)); null for a length that is not positive and finite or a non-finite input.
    [[nodiscard]] static VolumetricCone_cl* CreateAt(const VisVector_cl& position, const VisMatrix3x3_cl& rotation,
                                                     float angleDeg, float strength, float length);
    ~VolumetricCone_cl() override;

    int GetNumber() const { return mNumber; }
    float GetLength() const { return mLength; }
    float GetStrength() const { return mStrength; }
    void SetLength(float length);                    // not positive and finite: ignored
    void SetColor(VColorRef color) { mColor = color; }
    VColorRef GetColor() const { return mColor; }

    // Degrees, each in [0, 180); the pair is ignored otherwise.
    void SetConeAngles(float innerDeg, float outerDeg);
    float GetInnerAngle() const { return mInnerAngleDeg; }
    float GetOuterAngle() const { return mOuterAngleDeg; }
    void SetWidthFactor(float widthPerLength);       // negative or not finite: ignored
    float GetWidthFactor() const { return mWidthFactor; }
    // Box in the cone's own frame: from the tip along x, as wide as the far end.
    void ComputeBoundingBox();
    const VisVector_cl& GetBoxMin() const { return mBoxMin; }
    const VisVector_cl& GetBoxMax() const { return mBoxMax; }
    void SetFadeDistances(float nearDistance, float farDistance);  // ignored unless 0 <= near <= far
    float GetFadeNear() const { return mFadeNear; }
    float GetFadeFar() const { return mFadeFar; }
    void SetVisibleBitmask(uint32_t mask);
    uint32_t GetVisibleBitmask() const { return mVisibleBitmask; }

    // As VisLightSource_cl::AttachToObject.
    [[nodiscard]] bool AttachToObject(VisObject3D_cl* parent, const VisVector_cl& localPosition,
                                      const VisMatrix3x3_cl& localRotation);

private:
    VolumetricCone_cl(float strength, float length);

    int mNumber;
    float mStrength;
    float mLength;
    float mInnerAngleDeg = 0.0f;
    float mOuterAngleDeg = 0.0f;
    float mWidthFactor = 0.0f;
    VisVector_cl mBoxMin;
    VisVector_cl mBoxMax;
    float mFadeNear = 0.0f;
    float mFadeFar = 0.0f;
    uint32_t mVisibleBitmask = 0xFFFFFFFFu;
    VColorRef mColor = VColorRef(255, 255, 255, 255);
};
