#include "render/cTreeGenerator.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cTreeGenerator, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cTreeGenerator, VisBaseEntity_cl, "cTreeGenerator", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cTreeGenerator, mLength, "mLength", "100", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cTreeGenerator, mWidth, "mWidth", "100", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cTreeGenerator, mDensity, "Milyen surun rakjunk le fat a teruletre (db/ha)", "1000", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cTreeGenerator, mSettingList,
                         "A settingek listaja pontosvesszovel elvalasztva. Az skerrow_trees.txt-ben vannak beallitva.",
                         "", 0, nullptr)
    V_DEFINE_VAR_UINT(cTreeGenerator, mRandomSeed, "A random-hoz kell", "14531", 0, nullptr)
    V_DEFINE_VAR_BOOL(cTreeGenerator, mEditor_ManualRegenerate,
                      "Ha TRUE, akkor frissiti a fakat es visszaallitodik FALSE-ra.", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cTreeGenerator, mEditor_AutoRegenerate,
                      "Ha TRUE, akkor masodpercenkent frissiti a fakat, hasznos pl. terrain igazgataskor.", "TRUE", 0,
                      nullptr)
V_END_VAR_TABLE

void cTreeGenerator::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsSaving())
    {
        // Nothing is planted outside the editor's planting, so no tree is written.
        archive << mLength << mWidth << mDensity << mSettingList << mRandomSeed << static_cast<uint32_t>(0)
                << static_cast<uint32_t>(0);
        return;
    }
    if (archive.HasError())
        return;
    float length = 0.0f;
    float width = 0.0f;
    float density = 0.0f;
    VString settingList;
    uint32_t randomSeed = 0;
    uint32_t entityCount = 0;
    uint32_t instanceCount = 0;
    archive >> length >> width >> density >> settingList >> randomSeed >> entityCount >> instanceCount;
    if (archive.HasError())
        return;
    if (!std::isfinite(length) || !std::isfinite(width) || !std::isfinite(density))
    {
        DebugLog("Tree generator %s: rectangle %g x %g or density %g is not a number, record dropped", GetObjectKey(),
                 length, width, density);
        archive.SetError();
        return;
    }
    if (entityCount != 0 || instanceCount != 0)
    {
        // Planted trees are engine object references, which this archive does not carry.
        DebugLog("Tree generator %s: %u planted entities and %u instances cannot be read, record dropped",
                 GetObjectKey(), entityCount, instanceCount);
        archive.SetError();
        return;
    }
    mLength = length;
    mWidth = width;
    mDensity = density;
    mSettingList = settingList;
    mRandomSeed = randomSeed;
}
