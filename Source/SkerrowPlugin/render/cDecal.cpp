/*
 * Stores a decal's settings and turns them into a projected light above the ground. Loading, an
 * editor property change and entity initialisation all end in BuildLight, which replaces the light
 * from the current members. The members must therefore be set before it is called.
 */
#include "render/cDecal.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "MyGameManager.h"
#include "physics/cEffectSystem.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>

// The defaults in this table repeat the member initialisers in the header, so a change to one
// needs the same change in the other.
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
        // The loading branch reads these four values in the same order and with the same types,
        // the flag as a 32-bit integer.
        archive << mProjectionTexture << mProjectionAngle << mColor << static_cast<int32_t>(mTerrain);
        return;
    }
    if (archive.HasError())
        return;
    // Reading goes into locals first, so an archive that fails halfway leaves the decal's members
    // as they were.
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
    BuildLight();
}

void cDecal::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    VisBaseEntity_cl::MessageFunction(id, paramA, paramB);
    if (id == MSG_EDITOR_PROPERTY_CHANGED)
        BuildLight();
}

void cDecal::BuildLight()
{
    // The old light is let go first, so settings rejected below leave no light instead of an
    // outdated one.
    mLight = nullptr;
    const float scale = GetScaling().x;
    if (!std::isfinite(mProjectionAngle) || mProjectionAngle < 0.0f || mProjectionAngle > 180.0f ||
        !std::isfinite(scale))
    {
        VisError_cl::Get().Warning("Decal %s: projection angle %g or scale %g gives no light",
                                   VPrintableText(GetObjectKey()).c_str(), static_cast<double>(mProjectionAngle),
                                   static_cast<double>(scale));
        return;
    }
    VisVector_cl position = GetPosition();
    MyGameManager::GlobalManager().SnapToGround(position);
    const float yaw = VisMath_cl::MatrixToEuler(GetRotationMatrix()).x;
    // Half the cone angle in radians. At 90 degrees the tangent is 1, so a scale of 2 puts the
    // light 200 above the ground; at 60 degrees it is about 0.577 and the height about 346. An
    // angle of 0 would divide by zero, hence the height of 0 below.
    const float t = std::tan(mProjectionAngle * 0.5f * 2.0f * 3.14159265358979f / 360.0f);
    // A cone that wide covers a ground circle of 100 per unit of scale from this height.
    const float height = t != 0.0f ? scale * GROUND_RADIUS / t : 0.0f;
    position.z += height;
    position.w = 1.0f;
    // Only the yaw of the decal's rotation is used. The ground-only setting is not applied in the
    // editor.
    mLight = CreateProjectedLight(position, yaw, mProjectionTexture.AsChar(), mProjectionAngle, 2.0f * height, mColor,
                                  mTerrain != 0 && !Vision::IsInEditor());
    if (mLight)
        (void)mLight->AttachToParent(this);
}
