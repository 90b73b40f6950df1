#include "render/cDecal.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cDecal, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cDecal, VisBaseEntity_cl, "cDecal", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VSTRING(cDecal, mProjectionTexture, "Projektalt textura", "", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cDecal, mProjectionAngle, "Projekcios szog", "90", 0, nullptr)
    V_DEFINE_VAR_COLOR(cDecal, mColor, "Szin", "255/255/255/255", 0, nullptr)
    V_DEFINE_VAR_BOOL(cDecal, mTerrain, "Csak a talajon legyen", "True", 0, nullptr)
V_END_VAR_TABLE

void cDecal::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mProjectionTexture << mProjectionAngle << mColor << static_cast<int32_t>(mTerrain);
        return;
    }
    if (archive.HasError())
        return;
    VString texture;
    float angle = 0.0f;
    VColorRef color;
    int32_t terrain = 0;
    archive >> texture >> angle >> color >> terrain;
    if (archive.HasError())
        return;
    mProjectionTexture = texture;
    // The light's height comes from tan(angle / 2): a NaN would place it nowhere.
    if (std::isfinite(angle))
        mProjectionAngle = angle;
    else
        DebugLog("Decal %s: projection angle is not a number, kept %g", GetObjectKey(), mProjectionAngle);
    mColor = color;
    mTerrain = terrain != 0;
}
