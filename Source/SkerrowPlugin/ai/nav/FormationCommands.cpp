/*
 * Carries out the formation commands given by name. Both commands go through one helper, which
 * resolves the names into a fixed array, fetches the formation and runs the command's own step on
 * each unit found. The returned count comes from the name lookup, not from the steps.
 */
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
    // Stays 0 if the lookup leaves it untouched, which callers read as nothing found.
    int count = 0;
    (void)FindEntitiesByScriptNames64(unitNames, found, count, label);
    return count;
}

// Hands every unit the names find to the step with the formation of that name (made when
// missing); nothing when no name resolves. Answers that formation, or null, and the count of
// entities named.
template <class Step>
cFormation* ForNamedUnits(const char* unitNames, const char* formationName, const char* label, int& count, Step step)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    cBaseEntity* found[MAX_NAMED] = {};
    count = registry ? CollectNamed(unitNames, found, label) : 0;
    if (count == 0)
        return nullptr;
    // Fetched only after a name has resolved, because this call creates a missing formation and a
    // mistyped unit name should not leave an empty one behind.
    cFormation& formation = registry->GetFormation(formationName);
    for (int i = 0; i < count; ++i)
    {
        // An entity that is not a unit is passed over but still counts in the result.
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
            step(formation, *unit);
    }
    return &formation;
}
}

int Formation_AddUnitsByName(const char* unitNames, const char* formationName, float range)
{
    int count = 0;
    cFormation* formation = ForNamedUnits(unitNames, formationName, "AddUnitToFormation", count,
                                          [](cFormation& joined, cAiUnit& unit) { (void)joined.AddUnit(&unit); });
    // A range of 0 or less leaves the formation's range as it is.
    if (formation && range > 0.0f)
        formation->SetRange(range);
    return count;
}

int Formation_RemoveUnitsByName(const char* unitNames, const char* formationName)
{
    int count = 0;
    (void)ForNamedUnits(unitNames, formationName, "RemoveUnitFromFormation", count,
                        [](cFormation& formation, cAiUnit& unit) { formation.RemoveUnit(&unit); });
    return count;
}
