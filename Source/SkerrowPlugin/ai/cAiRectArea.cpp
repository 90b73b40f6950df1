#include "ai/cAiRectArea.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cAiRectArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiRectArea, cAiArea, "cAiRectArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cAiRectArea, mLength, "mLength", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiRectArea, mWidth, "mWidth", "1.0f", 0, nullptr)
V_END_VAR_TABLE

void cAiRectArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mLength << mWidth;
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
    mLength = sizes[0];
    mWidth = sizes[1];
}
