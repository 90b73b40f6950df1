/*
 * Registers a ring area's two radii and stores them behind the base area's record. Saving and
 * loading must keep the same order, outer before inner.
 */
#include "ai/cCircleRingArea.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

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
    // The sizes go through a local array, so a failed read leaves both radii as they were.
    float sizes[2] = {};
    if (!ReadShapeSizes(archive, sizes, 2))
        return;
    mRadiusOuter = sizes[0];
    mRadiusInner = sizes[1];
}
