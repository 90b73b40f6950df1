/*
 * Registers the cross-shaped area and stores its two bars as four floats after the base area's
 * record. The writing order, length and width of the first bar and then of the second, must match
 * the indices used on loading.
 */
#include "ai/cAiCrossArea.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cAiCrossArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiCrossArea, cAiArea, "cAiCrossArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cAiCrossArea, mLength, "mLength", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiCrossArea, mWidth, "mWidth", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiCrossArea, mLength2, "mLength2", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiCrossArea, mWidth2, "mWidth2", "1.0f", 0, nullptr)
V_END_VAR_TABLE

void cAiCrossArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mLength << mWidth << mLength2 << mWidth2;
        return;
    }
    // Read into a local array first, so a refused record changes none of the four sizes.
    float sizes[4] = {};
    if (!ReadShapeSizes(archive, sizes, 4))
        return;
    mLength = sizes[0];
    mWidth = sizes[1];
    mLength2 = sizes[2];
    mWidth2 = sizes[3];
}
