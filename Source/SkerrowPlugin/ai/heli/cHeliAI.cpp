/*
 * Sets up a helicopter unit and ties it to its helper types. The constructor gives it a
 * cHeliDriver and reads the rotor wash tuning, Serialize stores the landed start, and
 * CreateEntityClass supplies the cHeliClass that GetHeliClass later looks up.
 */
#include "ai/heli/cHeliAI.h"

#include "SkerrowModule.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliVisuals.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "MyGameManager.h"

#include "Vision/VArchive.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>
#include <memory>
#include <utility>

V_IMPLEMENT_SERIAL(cHeliAI, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cHeliAI, cAiUnit, "cHeliAI", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cHeliAI, mStartAsLanded, "mStartAsLanded", "FALSE", 0, nullptr)
V_END_VAR_TABLE

cHeliAI::cHeliAI(int team, float range) : cAiUnit(team, range), mVisuals(std::make_unique<cHeliVisuals>())
{
    // Every helicopter, enemy or player, flies through its own driver.
    SetDriver(std::make_unique<cHeliDriver>(*this));
    // The rotor wash's tuning; a key that is missing or no number keeps its default.
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
    {
        const cSettingsGroup& dust = settings->GetGroup("Player.RotorPorfelho");
        for (auto [key, field] : {std::pair{"SpeedMul", &mDustSpeedMul}, std::pair{"ScaleMul", &mDustScaleMul},
                                  std::pair{"Dist0", &mDustDist0}})
        {
            // Read into a local first, so a value that is not finite never reaches the field.
            float value = 0.0f;
            if (dust.GetFloat(key, &value) && std::isfinite(value))
                *field = value;
        }
    }
}

// The base record comes first in both directions, and the flag is written and read as 32 bits; a
// change to either side breaks the records already saved.
void cHeliAI::Serialize(VArchive& archive)
{
    cAiUnit::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mStartAsLanded);
        return;
    }
    if (archive.HasError())
        return;
    int32_t startAsLanded = 0;
    if (!archive.ReadS32(startAsLanded))
        return;  // the loader drops the entity with the broken record
    mStartAsLanded = startAsLanded;
}

// Null when there is no driver or it is of another type, so callers must check.
cHeliDriver* cHeliAI::GetHeliDriver() const { return dynamic_cast<cHeliDriver*>(GetDriver()); }

cEntityClass* cHeliAI::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cHeliClass>(settingsKey));
}

// Null until an entity class of this type is set.
const cHeliClass* cHeliAI::GetHeliClass() const { return dynamic_cast<const cHeliClass*>(GetEntityClass()); }
