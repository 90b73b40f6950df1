#pragma once
#include "Vision/VColorRef.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisLightSource_cl.h"

// A texture painted onto the ground from above by a projected light hanging over the
// decal's ground point. The scene owns it.
class cDecal : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cDecal)
    V_DECLARE_VARTABLE(cDecal)

public:
    cDecal() = default;

    void Serialize(VArchive& archive) override;
    // The editor's property change (11001) places the light anew.
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    // A level's decal gets its light once its variables are set.
    void InitFunction() override { BuildLight(); }

    static constexpr int MSG_EDITOR_PROPERTY_CHANGED = 11001;
    static constexpr float GROUND_RADIUS = 100.0f;   // per unit of scale

    // The projected light over the ground point, pointing down; the previous one goes. An angle
    // outside 0-180 or not finite, or a scale that is not, gives no light and a warning.
    void BuildLight();
    VisLightSource_cl* GetLight() const { return mLight.GetPtr(); }

    // Editor variables.
    VString mProjectionTexture;
    float mProjectionAngle = 90.0f;               // full cone angle, degrees
    VColorRef mColor{255, 255, 255, 255};         // alpha is the intensity
    int mTerrain = 1;                             // the light touches only the ground

private:
    VSmartPtr<VisLightSource_cl> mLight;
};
