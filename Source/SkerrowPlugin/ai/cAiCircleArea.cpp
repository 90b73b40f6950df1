/*
 * Registers the round area and its editor variable, and stores the radius as one float after the
 * base area's record; a load that ReadShapeSizes refuses leaves the radius as it was.
 */
#include "ai/cAiCircleArea.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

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
    float sizes[1] = {};
    if (!ReadShapeSizes(archive, sizes, 1))
        return;
    mRadius = sizes[0];
}
