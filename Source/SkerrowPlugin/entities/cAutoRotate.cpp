#include "entities/cAutoRotate.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cAutoRotate, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAutoRotate, VisBaseEntity_cl, "cAutoRotate", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VECTOR(cAutoRotate, mAxis, "Ekorul a tengely korul fogunk forgatni.", "0/0/1", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAutoRotate, mSpeed, "Masodpercenkent ennyi a forgatasi sebesseg", "100.0", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAutoRotate, mObjectSpace,
                      "World space es object space tengely kozotti valasztas, default: FALSE (world space)", "FALSE", 0,
                      nullptr)
V_END_VAR_TABLE

void cAutoRotate::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mAxis << mAngle << mSpeed << static_cast<int32_t>(mObjectSpace);
        return;
    }
    if (archive.HasError())
        return;
    VisVector_cl axis;
    float angle = 0.0f;
    float speed = 0.0f;
    int32_t objectSpace = 0;
    archive >> axis >> angle >> speed >> objectSpace;
    if (archive.HasError())
        return;
    // A turn built from a NaN would spread to everything hanging below the entity.
    if (std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z))
        mAxis.Set(axis.x, axis.y, axis.z);
    else
        DebugLog("Auto-rotate %s: axis is not a number, kept the placed one", GetObjectKey());
    if (std::isfinite(angle) && std::isfinite(speed))
    {
        mAngle = angle;
        mSpeed = speed;
    }
    else
        DebugLog("Auto-rotate %s: angle or speed is not a number, kept %g and %g", GetObjectKey(), mAngle, mSpeed);
    mObjectSpace = objectSpace != 0;
    mBaseRotation = GetRotationMatrix();
}
