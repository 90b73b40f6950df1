/*
 * Registers the train unit with the engine's serialization and its editor variables, and saves or
 * loads its two settings behind the base unit's data.
 */
#include "ai/cTrainAI.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cTrainAI, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cTrainAI, cAiUnit, "cTrainAI", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cTrainAI, mReverseAtInit, "mReverseAtInit", "False", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cTrainAI, mPathKey, "A sin neve, amin mozogni fog", "", 0, nullptr)
V_END_VAR_TABLE

cTrainAI::cTrainAI(int team, float range) : cAiUnit(team, range) {}

void cTrainAI::Serialize(VArchive& archive)
{
    cAiUnit::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mReverseAtInit) << mPathKey;
        return;
    }
    if (archive.HasError())
        return;
    // Read into locals first, so that a failed read leaves both members as they were. Order and
    // 32-bit width must match the write above.
    int32_t reverseAtInit = 0;
    VString pathKey;
    archive >> reverseAtInit >> pathKey;
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record
    mReverseAtInit = reverseAtInit;
    mPathKey = pathKey;
}
