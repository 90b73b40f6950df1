#include "ai/nav/FormationCommands.h"

#include "ai/units/cAiUnit.h"
#include "ai/nav/cFormation.h"
#include "ai/units/cUnitRegistry.h"
#include "mission/ScriptNameLookup.h"

namespace
{
constexpr int MAX_NAMED = 64;

int CollectNamed(const char* unitNames, cBaseEntity* (&found)[MAX_NAMED], const char* label)
{
    int count = 0;
    (void)FindEntitiesByScriptNames64(unitNames, found, count, label);
    return count;
}
}

int Formation_AddUnitsByName(const char* unitNames, const char* formationName, float range)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    cBaseEntity* found[MAX_NAMED] = {};
    const int count = registry ? CollectNamed(unitNames, found, "AddUnitToFormation") : 0;
    if (count == 0)
        return 0;
    cFormation& formation = registry->GetFormation(formationName);
    for (int i = 0; i < count; ++i)
    {
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
            (void)formation.AddUnit(unit);
    }
    if (range > 0.0f)
        formation.SetRange(range);
    return count;
}

int Formation_RemoveUnitsByName(const char* unitNames, const char* formationName)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    cBaseEntity* found[MAX_NAMED] = {};
    const int count = registry ? CollectNamed(unitNames, found, "RemoveUnitFromFormation") : 0;
    if (count == 0)
        return 0;
    cFormation& formation = registry->GetFormation(formationName);
    for (int i = 0; i < count; ++i)
    {
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
            formation.RemoveUnit(unit);
    }
    return count;
}
