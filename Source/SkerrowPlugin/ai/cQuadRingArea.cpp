/*
 * Registers the ring area with its three sizes and stores them after the base area's record.
 */
#include "ai/cQuadRingArea.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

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
    // The slots follow the save order: ring width, length, width. A failed read returns before the
    // members are touched, so they keep their earlier values.
    float sizes[3] = {};
    if (!ReadShapeSizes(archive, sizes, 3))
        return;
    mRingWidth = sizes[0];
    mLength = sizes[1];
    mWidth = sizes[2];
}
