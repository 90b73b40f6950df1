#include "ai/cQuadRingArea.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cQuadRingArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cQuadRingArea, cAiArea, "cQuadRingArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cQuadRingArea, mRingWidth, "mRingWidth", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cQuadRingArea, mLength, "mLength", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cQuadRingArea, mWidth, "mWidth", "1.0f", 0, nullptr)
V_END_VAR_TABLE

void cQuadRingArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mRingWidth << mLength << mWidth;
        return;
    }
    if (archive.HasError())
        return;
    float sizes[3] = {};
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
    mRingWidth = sizes[0];
    mLength = sizes[1];
    mWidth = sizes[2];
}
