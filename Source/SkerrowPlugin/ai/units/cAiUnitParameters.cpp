/*
 * Keeps a unit's script parameters as text and turns them into numbers at the moment of reading.
 * Setters and readers meet in mBehaviourParameters, keyed by a cStringKey64 of the name, so a
 * changed text takes effect on the next read. The numeric readers pass their lookup through
 * NumberText, which sends missing and blank texts alike to the default; the two speed factors
 * build on this with percentages. The force-fire order at the end resolves a target name and hands
 * the result to the weapons of the selected groups.
 */
#include "ai/units/cAiUnit.h"

#include "ai/units/cAiActorClass.h"
#include "ai/units/cUnitRegistry.h"
#include "ai/units/cUnitWeapons.h"
#include "weapons/cWeapon.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
constexpr float DEFAULT_WALK_SPEED_RATIO = 0.65f;

// The text after its leading blanks; null for a missing or blank text, which reads as the
// caller's default.
const char* NumberText(const VString* value)
{
    if (!value)
        return nullptr;
    const char* text = value->AsChar();
    // The cast matters: std::isspace is undefined for a negative char, which a non-ASCII byte can
    // be.
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return *text != '\0' ? text : nullptr;
}

// A text that starts with no number reads as 0; one past the range is held at its end.
int32_t LeadingInt(const char* text)
{
    errno = 0;
    // Parsed wider than the result so the checks below can see an overflow: "3000000000" becomes
    // 2147483647. Parsing stops at the first non-digit, so "12.9" gives 12.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
}

const VString& cAiUnit::GetBehaviourParameter(const char* name) const
{
    // Never freed, so the reference handed out for a missing name stays valid for the whole run.
    static const VString* const sEmpty = new VString();
    const auto found = mBehaviourParameters.find(cStringKey64(name));
    return found != mBehaviourParameters.end() ? found->second : *sEmpty;
}

// True for a name stored with a blank text too, although the numeric readers then return their
// default.
bool cAiUnit::HasBehaviourParameter(const char* name) const
{
    return mBehaviourParameters.find(cStringKey64(name)) != mBehaviourParameters.end();
}

float cAiUnit::GetBehaviourParameterFloat(const char* name, float defaultValue) const
{
    const auto found = mBehaviourParameters.find(cStringKey64(name));
    const char* text = NumberText(found != mBehaviourParameters.end() ? &found->second : nullptr);
    if (!text)
        return defaultValue;
    // Text without a number gives 0, not the default. A value too large for a float becomes
    // infinite and so falls back to the default, where the integer reader clamps instead.
    const float value = std::strtof(text, nullptr);
    // A script's "nan" or "inf" would reach speeds and distances.
    return std::isfinite(value) ? value : defaultValue;
}

int32_t cAiUnit::GetBehaviourParameterInt(const char* name, int32_t defaultValue) const
{
    const auto found = mBehaviourParameters.find(cStringKey64(name));
    const char* text = NumberText(found != mBehaviourParameters.end() ? &found->second : nullptr);
    return text ? LeadingInt(text) : defaultValue;
}

void cAiUnit::SetBehaviourParameter(const char* name, const char* value)
{
    mBehaviourParameters[cStringKey64(name)] = value ? value : "";
}

// An entry already present wins, even a blank one.
void cAiUnit::SetBehaviourParameterIfMissing(const char* name, const char* value)
{
    (void)mBehaviourParameters.try_emplace(cStringKey64(name), value ? value : "");
}

float cAiUnit::GetAttackSpeedFactor() const
{
    const auto found = mBehaviourParameters.find(cStringKey64("UnitAttackSpeedPercent"));
    const char* text = NumberText(found != mBehaviourParameters.end() ? &found->second : nullptr);
    // "150" gives 1.5, and "87.5" gives 0.87 because the fraction is dropped before scaling.
    return text ? static_cast<float>(LeadingInt(text)) * 0.01f : 1.0f;
}

float cAiUnit::GetTravelSpeedFactor() const
{
    // Comes first, so a unit that always runs ignores both its travel percentage and its class's
    // walk ratio.
    if (mAlwaysRun)
        return GetAttackSpeedFactor();
    const auto found = mBehaviourParameters.find(cStringKey64("UnitTravelSpeedPercent"));
    if (const char* text = NumberText(found != mBehaviourParameters.end() ? &found->second : nullptr))
        return static_cast<float>(LeadingInt(text)) * 0.01f;
    const cAiActorClass* actorClass = GetActorClass();
    return actorClass ? actorClass->mWalkSpeedRatio : DEFAULT_WALK_SPEED_RATIO;
}

void cAiUnit::SetForceFireTarget(bool primary, const char* targetName)
{
    const cRefTargetEntity* target = nullptr;
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (targetName && targetName[0] != '\0' && registry)
    {
        // The first match wins: an area hides a unit with the same key, and script ids are tried
        // last. With no match the target stays null and is still passed on to the weapons.
        target = registry->FindAreaByObjectKey(targetName);
        if (!target)
            target = registry->FindUnitByObjectKey(targetName);
        if (!target)
            target = registry->FindEntityByScriptId(targetName);
    }
    cWeaponSet& set = mWeapons.GetSet(primary);
    for (int slot = 0; slot < GUNNER_SLOT_COUNT; ++slot)
    {
        if (set.mSelectedGroups[slot] < 0)
        {
            // Only the first gunner takes a group for the order; a later empty slot ends it.
            if (slot != 0 || set.mGroups.empty())
                return;
            mWeapons.SelectGroup(primary, 0, 0);
        }
        // Reads the selection again, since SelectGroup may just have changed it, and guards the
        // array access below.
        if (!set.IsGroupIndex(set.mSelectedGroups[slot]))
            continue;
        // Weapons that follow a lead weapon are skipped; the order goes only to those without one.
        for (const auto& weapon : set.mGroups[static_cast<size_t>(set.mSelectedGroups[slot])].mWeapons)
            if (weapon && !weapon->GetLeadWeapon())
                weapon->AttackTarget(target, true);
    }
}
