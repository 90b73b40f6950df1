#pragma once
#include "Vision/VColorRef.h"
#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"

// A texture painted onto the ground from above by a projected light hanging over the
// decal's ground point. The scene owns it.
class cDecal : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cDecal)
    V_DECLARE_VARTABLE(cDecal)

public:
    cDecal() = default;

    void Serialize(VArchive& archive) override;

    // Editor variables.
    VString mProjectionTexture;
    float mProjectionAngle = 90.0f;               // full cone angle, degrees
    VColorRef mColor{255, 255, 255, 255};         // alpha is the intensity
    int mTerrain = 1;                             // the light touches only the ground
};
