#include "ai/cAiCircleArea.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cAiCircleArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiCircleArea, cAiArea, "cAiCircleArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cAiCircleArea, mRadius, "mRadius", "1.0f", 0, nullptr)
V_END_VAR_TABLE

void cAiCircleArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mRadius;
        return;
    }
    if (archive.HasError())
        return;
    float sizes[1] = {};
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
    mRadius = sizes[0];
}
