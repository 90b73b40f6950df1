/*
 * Turns the mission script's weapon messages into calls on units and their weapons. Each handler
 * needs the unit registry and a sender that passes IsFromScriptRunner, or it does nothing. Names
 * then go through ForEachNamedUnit, which splits the list and resolves each entry to units.
 * Weapons_RegisterMessageHandlers has to run before these messages can reach the handlers.
 */
#include "weapons/WeaponMessages.h"

#include "ai/cAiUnit.h"
#include "ai/cUnitRegistry.h"
#include "msggen/msGenAddUnitWeaponTarget.h"
#include "msggen/msGenEnableWeapon.h"
#include "msggen/msGenSetUnitForceFire.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr uint32_t HOST_PEER = 0;
constexpr size_t MAX_NAME_LIST = 4096;

// The order settles names that fit several things: an area with that object key wins over a unit
// with it, and the script id is tried last. Null or empty names find nothing.
cRefTargetEntity* FindTarget(const cUnitRegistry& registry, const char* name)
{
    if (!name || name[0] == '\0')
        return nullptr;
    if (cRefTargetEntity* area = registry.FindAreaByObjectKey(name))
        return area;
    if (cAiUnit* unit = registry.FindUnitByObjectKey(name))
        return unit;
    return registry.FindByScriptId(name);
}

// Each ';'-separated name of a list that arrived from a peer, bounded.
template <class tVisit>
void ForEachName(const char* names, tVisit visit)
{
    if (!names)
        return;
    const std::string list(names, strnlen(names, MAX_NAME_LIST));
    size_t start = 0;
    while (start <= list.size())
    {
        // With no further separator, find returns npos and min cuts it to the list's length, so
        // the last name is taken too. For "a;;b" the pieces are "a", an empty one that is skipped,
        // and "b"; start then becomes 5, past the size of 4, and the loop ends.
        const size_t end = std::min(list.find(';', start), list.size());
        const std::string name = list.substr(start, end - start);
        start = end + 1;
        if (!name.empty())
            visit(name.c_str());
    }
}

// The unit of that script id, else every unit of that object key.
template <class tVisit>
void ForEachNamedUnit(const cUnitRegistry& registry, const char* names, tVisit visit)
{
    ForEachName(names,
                [&](const char* name)
                {
                    if (cAiUnit* unit = registry.FindEntityByScriptId(name))
                    {
                        visit(*unit);
                        return;
                    }
                    cBaseEntity* found[64] = {};
                    // The array takes 64 entities, so the loop below also stops at 64 whatever
                    // count is returned.
                    const int count = registry.FindByObjectKey(name, found, 64);
                    for (int i = 0; i < count && i < 64; ++i)
                        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
                            visit(*unit);
                });
}
}

bool IsFromScriptRunner(const cMsgBase& msg) { return msg.mIsLocal || msg.mSenderPeer == HOST_PEER; }

void OnAddUnitWeaponTarget(cMsgAddUnitWeaponTarget& msg, VisBaseEntity_cl*)
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || !IsFromScriptRunner(msg))
        return;
    // Every target name is paired with every unit name: two targets and three units give six
    // AddWeaponsTarget calls. A target that isn't found is skipped.
    ForEachName(msg.mTargetName.AsChar(),
                [&](const char* targetName)
                {
                    cRefTargetEntity* target = FindTarget(*registry, targetName);
                    if (target)
                        ForEachNamedUnit(*registry, msg.mUnitName.AsChar(),
                                         [&](cAiUnit& unit) { unit.GetWeapons().AddWeaponsTarget(target); });
                });
}

void OnSetUnitForceFire(cMsgSetUnitForceFire& msg, VisBaseEntity_cl*)
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || !IsFromScriptRunner(msg))
        return;
    const bool primary = msg.mPrimary > 0;
    ForEachNamedUnit(*registry, msg.mUnitName.AsChar(),
                     [&](cAiUnit& unit) { unit.SetForceFireTarget(primary, msg.mTargetName.AsChar()); });
}

void OnEnableWeapon(cMsgEnableWeapon& msg, VisBaseEntity_cl*)
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || !IsFromScriptRunner(msg))
        return;
    ForEachNamedUnit(*registry, msg.mString.AsChar(),
                     [&](cAiUnit& unit) { (void)unit.GetWeapons().EnableWeaponByName(msg.mWeapon.AsChar(), msg.mEnable); });
}

void Weapons_RegisterMessageHandlers()
{
    cMsgAddUnitWeaponTarget::sHandler = &OnAddUnitWeaponTarget;
    cMsgSetUnitForceFire::sHandler = &OnSetUnitForceFire;
    cMsgEnableWeapon::sHandler = &OnEnableWeapon;
}
