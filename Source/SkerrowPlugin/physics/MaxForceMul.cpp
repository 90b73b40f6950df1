/*
 * Keeps the blast force limit in one global that is read from the settings at level start; the
 * value is checked in a local first, so the global never holds a refused one.
 */
#include "physics/MaxForceMul.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include "Vision/VisError_cl.h"

#include <cmath>

float gMaxForceMul = DEFAULT_MAX_FORCE_MUL;

void LoadMaxForceMul()
{
    float value = DEFAULT_MAX_FORCE_MUL;
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        (void)settings->GetGroup("Global").GetFloat("MaxForceMul", &value);
    if (!std::isfinite(value) || value < 0.0f)
    {
        VisError_cl::Get().Warning("Global.MaxForceMul: %g is no force multiplier, %g used", value,
                                   DEFAULT_MAX_FORCE_MUL);
        value = DEFAULT_MAX_FORCE_MUL;
    }
    gMaxForceMul = value;
}
