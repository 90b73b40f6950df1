/*
 * Registers the path corridor and stores its path key, loop flag and width after the base area's
 * record. A load is checked in full before any of these members change.
 */
#include "ai/cSplinePathArea.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cSplinePathArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cSplinePathArea, cAiArea, "cSplinePathArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VSTRING(cSplinePathArea, mPathKey, "A path-nak az object key-je", "", 0, nullptr)
    V_DEFINE_VAR_BOOL(cSplinePathArea, mLoop, "Loop", "FALSE", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cSplinePathArea, mWidth, "A path szelessege", "10.0", 0, nullptr)
V_END_VAR_TABLE

void cSplinePathArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mPathKey << static_cast<int32_t>(mLoop) << mWidth;
        return;
    }
    if (archive.HasError())
        return;
    VString pathKey;
    int32_t loop = 0;
    float width = 0.0f;
    archive >> pathKey >> loop >> width;
    if (archive.HasError())
        return;
    // NaN or infinity can be read without an archive error, so the width is tested here and the
    // archive marked as failed.
    if (!std::isfinite(width))
    {
        DebugLog("Spline path %s: width is not a number, record dropped", GetObjectKey());
        archive.SetError();
        return;
    }
    mPathKey = pathKey;
    mLoop = loop;
    mWidth = width;
    // Built only after the base record has been read, from the placement the area has at that
    // moment.
    mLocalTransform = VisMatrix4x4_cl(GetLocalRotationMatrix(), GetLocalPosition());
}
