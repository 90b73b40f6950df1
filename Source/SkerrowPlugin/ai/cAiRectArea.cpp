/*
 * Registers the rectangular area and stores length, then width, as floats after the base area's
 * record. Both are read into a local array first, so a refused record leaves the old sizes in
 * place.
 */
#include "ai/cAiRectArea.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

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
    float sizes[2] = {};
    if (!ReadShapeSizes(archive, sizes, 2))
        return;
    mLength = sizes[0];
    mWidth = sizes[1];
}
