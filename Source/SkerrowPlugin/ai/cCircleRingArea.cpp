#include "ai/cCircleRingArea.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cCircleRingArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cCircleRingArea, cAiArea, "cCircleRingArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cCircleRingArea, mRadiusOuter, "mRadius", "2.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cCircleRingArea, mRadiusInner, "mRadius", "1.0f", 0, nullptr)
V_END_VAR_TABLE

void cCircleRingArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mRadiusOuter << mRadiusInner;
        return;
    }
    if (archive.HasError())
        return;
    float sizes[2] = {};
    for (float& size : sizes)
        archive >> size;
    if (archive.HasError())
        return;
    for (float size : sizes)
        if (!std::isfinite(size))
        {
            DebugLog("Area %s: size is not a number, record dropped", GetObjectKey());
            archive.SetError();
            return;
        }
    mRadiusOuter = sizes[0];
    mRadiusInner = sizes[1];
}
