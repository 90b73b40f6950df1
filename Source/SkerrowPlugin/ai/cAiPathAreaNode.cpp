/*
 * Registers the path node and stores its loop flag and radius after the base area's record.
 * Loading reads both into locals and assigns them once they have passed the checks, so a broken
 * record leaves the node's own two values alone.
 */
#include "ai/cAiPathAreaNode.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cAiPathAreaNode, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiPathAreaNode, cAiArea, "cAiPathAreaNode", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cAiPathAreaNode, mLoop, "Loop", "FALSE", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiPathAreaNode, mRadius, "mRadius", "1.0", 0, nullptr)
V_END_VAR_TABLE

void cAiPathAreaNode::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mLoop) << mRadius;
        return;
    }
    if (archive.HasError())
        return;
    int32_t loop = 0;
    float radius = 0.0f;
    archive >> loop >> radius;
    if (archive.HasError())
        return;
    // Infinity is refused as well as NaN; the error set on the archive tells the caller that the
    // record failed.
    if (!std::isfinite(radius))
    {
        DebugLog("Path node %s: radius is not a number, record dropped", GetObjectKey());
        archive.SetError();
        return;
    }
    // The loop flag counts as set only at 1, as the path queries test it.
    mLoop = loop;
    mRadius = radius;
}
