/*
 * Builds a unit's primary and secondary weapon sets from the text lists of its actor class and
 * then runs them: selection, enabling, firing, targets and ammunition. Commas in those lists part
 * the groups and colons the weapons inside a group, so a position in a list is a group index. Each
 * set owns its weapons through its groups and keeps, per gunner slot, a selected group and a plain
 * pointer to that group's first weapon. SelectGroup is where selections change outside DeleteAll,
 * and ApplyActionMode brings enabling and selection in line with the owner's action mode. Group
 * settings have to be in place before weapons are added, because AddWeapon reads them.
 */
#include "ai/units/cUnitWeapons.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "player/cPlayer.h"
#include "weapons/cWeapon.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace
{
// Counts the terminator. The prefix "PlayerWeapons." takes 14 characters, which leaves 49 for the
// settings key.
constexpr int PLAYER_WEAPONS_NAME_CHARS = 64;
constexpr int PLAYER_OPTION_LIST_CHARS = 255;
// Lies outside 0 to 9, the values one digit of a turret list can give, so it cannot be mistaken
// for one of them.
constexpr int TURRET_NONE = 99;
// Player weapon-slot keys; slot 0 only chooses the helicopter's chaff.
constexpr const char* PLAYER_SLOT_KEYS[] = {"Defensive",  "MachineGunPilot", "MachineGunGunner",
                                            "BasicRocket", "HomingMissile",   "SpecialRocket"};

// Entries of a description list. An entry runs to the next separator; the list ends after
// an entry without a separator behind it, and after an empty entry before a separator.
template <class tVisit>
void ForEachListEntry(std::string_view text, char separator, tVisit visit)
{
    if (text.empty())
        return;
    for (int index = 0;; ++index)
    {
        const size_t end = text.find(separator);
        const std::string_view entry = text.substr(0, end);
        // The visit comes before the end check, so the empty entry that ends a list still counts
        // as one: "a,,b" visits a as 0 and an empty entry as 1, and never reaches b. "a," gives
        // the same two visits. An empty text gives none.
        visit(index, entry);
        if (end == std::string_view::npos || entry.empty())
            return;
        text.remove_prefix(end + 1);
    }
}

// Every weapon of the set's selected groups, one per gunner slot.
template <class tVisit>
void ForEachSelectedWeapon(const cWeaponSet& set, tVisit visit)
{
    // A group selected in both gunner slots is visited twice, so the visitor must bear being
    // repeated on a weapon.
    for (const int group : set.mSelectedGroups)
        if (set.IsGroupIndex(group))
            for (const auto& weapon : set.mGroups[static_cast<size_t>(group)].mWeapons)
                visit(*weapon);
}

// Each digit of an entry adds one action mode to that group's mask: "01,2" lets group 0 work in
// modes 0 and 1, and group 1 in mode 2. An empty entry gives mask 0, which IsGroupUsable rejects
// in any mode. Groups that don't exist yet are created here.
void ApplyActionGroups(cWeaponSet& set, std::string_view text)
{
    ForEachListEntry(text, ',',
                     [&](int group, std::string_view entry)
                     {
                         uint32_t mask = 0;
                         for (char digit : entry)
                         {
                             if (digit < '0' || digit > '9')
                             {
                                 DebugLog("Action group entry %.*s: '%c' is no action mode, skipped",
                                          static_cast<int>(entry.size()), entry.data(), digit);
                                 continue;
                             }
                             mask |= ActionModeMask(digit - '0');
                         }
                         set.EnsureGroup(group).mActionModeMask = mask;
                     });
}

// Just the first character of an entry counts. An empty entry means slot 0 without a log line,
// while any other character than 0 or 1 also gives slot 0 but is logged.
void ApplyGunnerSlots(cWeaponSet& set, std::string_view text)
{
    ForEachListEntry(text, ',',
                     [&](int group, std::string_view entry)
                     {
                         int slot = 0;
                         if (!entry.empty())
                         {
                             if (entry[0] == '0' || entry[0] == '1')
                                 slot = entry[0] - '0';
                             else
                                 DebugLog("Gunner entry %.*s: the slot is 0 or 1, 0 used",
                                          static_cast<int>(entry.size()), entry.data());
                         }
                         set.EnsureGroup(group).mGunnerSlot = slot;
                     });
}

// A first character from 1 to 9 makes the group unique; 0, an empty entry or anything else makes
// it a group whose later weapons follow the first.
void ApplyUniqueFlags(cWeaponSet& set, std::string_view text)
{
    ForEachListEntry(text, ',',
                     [&](int group, std::string_view entry)
                     { set.EnsureGroup(group).mUnique = !entry.empty() && entry[0] > '0' && entry[0] <= '9'; });
}

// Needs the weapons to exist already: unlike the other lists this one creates no groups and skips
// entries without one. "1:2,x" gives group 0 turrets 1 and 2 for its first two weapons, and the
// first weapon of group 1 TURRET_NONE.
void ApplyTurrets(cWeaponSet& set, std::string_view text)
{
    ForEachListEntry(text, ',',
                     [&](int group, std::string_view entry)
                     {
                         if (!set.IsGroupIndex(group))
                             return;
                         const cWeaponGroup& weapons = set.mGroups[static_cast<size_t>(group)];
                         size_t item = 0;
                         for (;;)
                         {
                             // Split by hand because ForEachListEntry would stop at an empty item.
                             // Here "1::3" still reaches the third weapon, and the second gets
                             // TURRET_NONE. Weapons beyond the last item keep the turret they
                             // have, and surplus items are dropped.
                             const size_t end = entry.find(':');
                             const std::string_view turret = entry.substr(0, end);
                             if (item < weapons.mWeapons.size() && weapons.mWeapons[item])
                                 weapons.mWeapons[item]->SetTurretIndex(
                                     !turret.empty() && turret[0] >= '0' && turret[0] <= '9' ? turret[0] - '0'
                                                                                            : TURRET_NONE);
                             if (end == std::string_view::npos)
                                 return;
                             entry.remove_prefix(end + 1);
                             ++item;
                         }
                     });
}

// The option at that position of a comma list; false when the list is shorter.
bool OptionAt(std::string_view options, int position, std::string& option)
{
    // Empty options keep their position, so "a,,c" has c at 2. An empty list still has one empty
    // option at position 0. A negative position matches nothing and ends in false.
    size_t start = 0;
    for (int at = 0; start <= options.size(); ++at)
    {
        const size_t end = options.find(',', start);
        if (at == position)
        {
            option = std::string(options.substr(start, end == std::string_view::npos ? end : end - start));
            return true;
        }
        if (end == std::string_view::npos)
            return false;
        start = end + 1;
    }
    return false;
}

std::string_view SlotOptions(const cSettingsGroup& choices, int slot)
{
    std::string_view options = choices.GetString(PLAYER_SLOT_KEYS[slot]);
    // The cut is made by characters and not at a comma, so an option lying across the limit is
    // shortened too.
    return options.size() > static_cast<size_t>(PLAYER_OPTION_LIST_CHARS)
               ? options.substr(0, PLAYER_OPTION_LIST_CHARS)
               : options;
}

// The defensive slot: the helicopter's chaff takes the settings group the player picked.
// The class is shared, so every helicopter of that key gets the choice.
void ApplyDefensiveChoice(const cSettingsGroup& choices, cAiUnit& owner, cSettingsDatabase& settings)
{
    // For an owner that is no helicopter, or one without a class, the slot has no effect.
    const auto* heli = dynamic_cast<const cHeliAI*>(&owner);
    const cHeliClass* heliClass = heli ? heli->GetHeliClass() : nullptr;
    std::string option;
    if (!heliClass ||
        !OptionAt(SlotOptions(choices, 0), MyGameManager::GlobalManager().GetWeaponSlotSelection(0), option))
        return;
    // Checked before loading, so that an unknown name leaves the class's present chaff untouched.
    if (!settings.HasGroup(option.c_str()))
    {
        DebugLog("Unit class %s: no chaff settings %s, kept its own", heliClass->GetSettingsKey(), option.c_str());
        return;
    }
    // The owner hands out its class as const, and the load has to change that shared object
    // itself.
    const_cast<cHeliClass*>(heliClass)->LoadChaffGroup(settings.GetGroup(option.c_str()));
}

// The player's choice for a group entry: the option the player picked in a weapon slot
// whose first option is the entry. `entry` is replaced in place.
void ApplyPlayerChoice(const cSettingsGroup& choices, std::string& entry)
{
    for (int slot = 1; slot < static_cast<int>(std::size(PLAYER_SLOT_KEYS)); ++slot)
    {
        // The first option identifies the slot. With the options "A,B,C" and selection 2, an entry
        // "A" becomes "C". The comparison uses the whole group entry, before it is split at
        // colons, so an option may itself stand for several weapons.
        const std::string_view options = SlotOptions(choices, slot);
        if (options.empty() || options.substr(0, options.find(',')) != entry)
            continue;
        std::string option;
        if (OptionAt(options, MyGameManager::GlobalManager().GetWeaponSlotSelection(slot), option))
        {
            // Returning at once keeps the new entry from being matched against the following slots
            // and replaced again. A selection past the end of the list doesn't get here, and the
            // search goes on with the next slot.
            entry = option;
            return;
        }
    }
}

// The player's weapon choices of this unit class; null when the key is too long to name them.
const cSettingsGroup* FindPlayerChoices(cSettingsDatabase& settings, const char* settingsKey)
{
    char name[PLAYER_WEAPONS_NAME_CHARS];
    const int written = std::snprintf(name, sizeof(name), "PlayerWeapons.%s", settingsKey);
    // snprintf returns the length it would have needed, so a result of 64 or more means the name
    // was cut and could point to another group.
    if (written < 0 || written >= PLAYER_WEAPONS_NAME_CHARS)
    {
        DebugLog("Unit class %s: too long for its player weapon choices, none applied", settingsKey);
        return nullptr;
    }
    return &settings.GetGroup(name);
}

void BuildWeapons(cUnitWeapons& weapons, cAiUnit& owner, const cAiActorClass& actorClass, bool primary,
                  std::string_view names, cSettingsDatabase* settings, const cSettingsGroup* choices)
{
    ForEachListEntry(
        names, ',',
        [&](int group, std::string_view groupEntry)
        {
            // Creates the group even if none of its weapons can be made. Later group indices stay
            // in step with the lists, and AddPickupWeapon can fill the empty group.
            weapons.GetSet(primary).EnsureGroup(group);
            std::string entry(groupEntry);
            if (choices && settings)
                ApplyDefensiveChoice(*choices, owner, *settings);
            if (choices)
                ApplyPlayerChoice(*choices, entry);
            // Counts the weapons really created, not the names read. If the first of "x:y" fails,
            // y takes shoot position 0, matching its index in the group.
            int created = 0;
            ForEachListEntry(entry, ':',
                             [&](int, std::string_view weaponName)
                             {
                                 // A copy is needed because a string_view into the list has no
                                 // terminator of its own, and the calls below take C strings.
                                 const std::string name(weaponName);
                                 const char* category =
                                     settings ? settings->GetGroup(name.c_str()).GetString("WeaponCategory") : "";
                                 cWeapon* weapon = CreateWeaponByType(category, &owner, name.c_str());
                                 if (!weapon)
                                     return;
                                 weapon->Load(name.c_str());
                                 // Ownership passes to the group here. The raw pointer stays good
                                 // for the next line, since weapon is not null and list indices
                                 // are never negative, the two cases in which AddWeapon deletes.
                                 weapons.AddWeapon(primary, weapon, group);
                                 weapon->SetShootPosition(actorClass.GetWeaponShootPos(primary, group, created));
                                 ++created;
                             });
        });
}
}

// Growing may move the groups, so a cWeaponGroup reference taken earlier must not be used after
// this call. Pointers to weapons survive, as each weapon is held by its own unique_ptr. The index
// must not be negative.
cWeaponGroup& cWeaponSet::EnsureGroup(int group)
{
    if (group >= static_cast<int>(mGroups.size()))
        mGroups.resize(static_cast<size_t>(group) + 1);
    return mGroups[static_cast<size_t>(group)];
}

// The pointer is borrowed, as the group keeps ownership. An index outside the set or group gives
// null.
cWeapon* cWeaponSet::GetWeapon(int group, int index) const
{
    if (!IsGroupIndex(group))
        return nullptr;
    const cWeaponGroup& weapons = mGroups[static_cast<size_t>(group)];
    return index >= 0 && index < static_cast<int>(weapons.mWeapons.size())
               ? weapons.mWeapons[static_cast<size_t>(index)].get()
               : nullptr;
}

cUnitWeapons::cUnitWeapons(cAiUnit& owner) : mOwner(&owner) {}

cUnitWeapons::~cUnitWeapons() { DeleteAll(); }

void cUnitWeapons::DeleteAll()
{
    for (cWeaponSet* set : {&mPrimary, &mSecondary})
    {
        for (cWeaponGroup& group : set->mGroups)
            group.mWeapons.clear();
        set->mGroups.clear();
        // The selected pointers don't own anything and would be left pointing at destroyed
        // weapons; -1 marks a slot without a group.
        set->mSelectedGroups[0] = set->mSelectedGroups[1] = -1;
        set->mSelectedWeapons[0] = set->mSelectedWeapons[1] = nullptr;
    }
}

// The order matters: gunner slots and unique flags come first because AddWeapon uses them for each
// weapon it takes, and turrets come last because they are set on finished weapons. Nothing is
// cleared here, so building again without DeleteAll appends to the existing groups.
void cUnitWeapons::BuildFromClass(const cAiActorClass& actorClass)
{
    ApplyActionGroups(mPrimary, actorClass.mWeaponActionGroupPrimary.AsChar());
    ApplyActionGroups(mSecondary, actorClass.mWeaponActionGroupSecondary.AsChar());
    ApplyGunnerSlots(mPrimary, actorClass.mWeaponGunnerIndexPrimary.AsChar());
    ApplyGunnerSlots(mSecondary, actorClass.mWeaponGunnerIndexSecondary.AsChar());
    ApplyUniqueFlags(mPrimary, actorClass.mWeaponUniquePrimary.AsChar());
    ApplyUniqueFlags(mSecondary, actorClass.mWeaponUniqueSecondary.AsChar());

    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    const cSettingsGroup* choices = settings ? FindPlayerChoices(*settings, actorClass.GetSettingsKey()) : nullptr;
    BuildWeapons(*this, *mOwner, actorClass, true, actorClass.mWeaponNamePrimary.AsChar(), settings, choices);
    BuildWeapons(*this, *mOwner, actorClass, false, actorClass.mWeaponNameSecondary.AsChar(), settings, choices);

    ApplyTurrets(mPrimary, actorClass.mWeaponTurretPrimary.AsChar());
    ApplyTurrets(mSecondary, actorClass.mWeaponTurretSecondary.AsChar());
}

// Takes ownership of the weapon in every case: one that is refused for a negative group is
// deleted, so the caller must not touch it afterwards.
void cUnitWeapons::AddWeapon(bool primary, cWeapon* weapon, int group)
{
    if (!weapon || group < 0)
    {
        delete weapon;
        return;
    }
    cWeaponSet& set = GetSet(primary);
    cWeaponGroup& weapons = set.EnsureGroup(group);
    const int index = static_cast<int>(weapons.mWeapons.size());
    weapons.mWeapons.emplace_back(weapon);
    weapon->SetSlot(primary, group, index);
    // In a group that is not unique, weapon 0 leads and each later one gets it as lead weapon.
    // FireWeaponGroup and AddWeaponsTarget rely on this by addressing just the lead.
    if (weapons.mUnique)
        weapon->SetGroupFollow(false);
    else if (index >= 1)
        weapon->SetLeadWeapon(weapons.mWeapons[0].get());
    weapon->SetEnabled(true);
    const int slot = weapons.mGunnerSlot;
    // The first group to receive a weapon for a slot without a selection becomes that slot's
    // selection. The action mode isn't looked at here; ApplyActionMode does that.
    if (slot >= 0 && slot < GUNNER_SLOT_COUNT && set.mSelectedGroups[slot] < 0)
        SelectGroup(primary, slot, group);
}

// Performs the change without asking whether the group is usable, which is left to the callers.
// Choosing the group already selected does nothing, so its weapons are not deactivated and
// activated again.
void cUnitWeapons::SelectGroup(bool primary, int slot, int group)
{
    if (slot < 0 || slot >= GUNNER_SLOT_COUNT)
        return;
    cWeaponSet& set = GetSet(primary);
    if (set.mSelectedGroups[slot] == group)
        return;
    if (set.mSelectedWeapons[slot])
        set.mSelectedWeapons[slot]->SetSelected(false);
    set.mSelectedWeapons[slot] = nullptr;
    // The old group is shut down while its index is still stored; after the assignment below it
    // could no longer be found.
    if (set.IsGroupIndex(set.mSelectedGroups[slot]))
        for (const auto& weapon : set.mGroups[static_cast<size_t>(set.mSelectedGroups[slot])].mWeapons)
            weapon->Deactivate();
    // Stored before the range check so that -1 clears the slot: the old group is already down and
    // no new one is started.
    set.mSelectedGroups[slot] = group;
    if (!set.IsGroupIndex(group))
        return;
    cWeaponGroup& weapons = set.mGroups[static_cast<size_t>(group)];
    for (const auto& weapon : weapons.mWeapons)
        weapon->ActivateComponents();
    if (!weapons.mWeapons.empty())
    {
        set.mSelectedWeapons[slot] = weapons.mWeapons[0].get();
        set.mSelectedWeapons[slot]->SetSelected(true);
    }
}

// Since an empty group is never usable, callers may read the first weapon after a true result.
// Whether the weapons are enabled is not part of this test.
bool cUnitWeapons::IsGroupUsable(const cWeaponGroup& group, int slot) const
{
    return !group.mWeapons.empty() && (group.mActionModeMask & ActionModeMask(mOwner->GetActionMode())) != 0 &&
           group.mGunnerSlot == slot;
}

// The checked way into SelectGroup. True also comes back when the group was selected already; on
// false the selection is unchanged.
bool cUnitWeapons::SelectWeaponGroup(bool primary, int group, int slot)
{
    const cWeaponSet& set = GetSet(primary);
    if (!set.IsGroupIndex(group) || !IsGroupUsable(set.mGroups[static_cast<size_t>(group)], slot))
        return false;
    SelectGroup(primary, slot, group);
    return true;
}

void cUnitWeapons::SelectNextGroup(bool primary, int slot, int step, bool clearWhenNone)
{
    if (slot < 0 || slot >= GUNNER_SLOT_COUNT)
        return;
    cWeaponSet& set = GetSet(primary);
    const int count = static_cast<int>(set.mGroups.size());
    const int current = set.mSelectedGroups[slot];
    if (count == 0)
    {
        if (clearWhenNone)
            SelectGroup(primary, slot, -1);
        return;
    }
    int start = current;
    if (current < 0)
    {
        if (step < 0)
            return;          // backwards only from a selection
        // With a step of 1 the first group tried is then 0.
        start = -1;
    }
    for (int tried = 1; tried <= count; ++tried)
    {
        // Adding count before the second remainder keeps the index positive when stepping back:
        // from group 0 of 3 with step -1, -1 % 3 is -1, and (-1 + 3) % 3 gives 2. With steps of 1
        // or -1 the last try returns to the current group, so it is kept if it alone qualifies.
        const int group = ((start + step * tried) % count + count) % count;
        const cWeaponGroup& weapons = set.mGroups[static_cast<size_t>(group)];
        if (!IsGroupUsable(weapons, slot) || !weapons.mWeapons[0]->IsEnabled())
            continue;
        if (group != current)
            SelectGroup(primary, slot, group);
        return;
    }
    if (clearWhenNone)
        SelectGroup(primary, slot, -1);
}

// When no group qualifies the present selection stays, while the secondary versions below clear
// theirs.
void cUnitWeapons::SelectNextPrimaryGroup(int slot) { SelectNextGroup(true, slot, 1, false); }

void cUnitWeapons::SelectNextSecondaryGroup(int slot)
{
    if (mSecondaryWeaponsAllowed)
        SelectNextGroup(false, slot, 1, true);
}

void cUnitWeapons::SelectPreviousSecondaryGroup(int slot)
{
    if (mSecondaryWeaponsAllowed)
        SelectNextGroup(false, slot, -1, true);
}

// Overwrites the enabled flag of each weapon in a visited group, including flags set by
// EnableWeaponByName or EnableAll. A selection that still suits the mode is kept; otherwise the
// slot gets its lowest usable group, or none.
void cUnitWeapons::ApplyActionMode()
{
    const uint32_t modeBit = ActionModeMask(mOwner->GetActionMode());
    for (const bool primary : {true, false})
    {
        cWeaponSet& set = GetSet(primary);
        if (!primary && !mSecondaryWeaponsAllowed)
        {
            // The weapons keep their enabled flags; only the selections go. Leaving the loop is
            // fine because the primary set was handled first.
            SelectGroup(false, 0, -1);
            SelectGroup(false, 1, -1);
            break;
        }
        for (int slot = 0; slot < GUNNER_SLOT_COUNT; ++slot)
        {
            const int selected = set.mSelectedGroups[slot];
            bool valid = set.IsGroupIndex(selected) && IsGroupUsable(set.mGroups[static_cast<size_t>(selected)], slot);
            for (int group = 0; group < static_cast<int>(set.mGroups.size()); ++group)
            {
                cWeaponGroup& weapons = set.mGroups[static_cast<size_t>(group)];
                if (weapons.mGunnerSlot != slot)
                    continue;
                const bool usable = (weapons.mActionModeMask & modeBit) != 0;
                for (const auto& weapon : weapons.mWeapons)
                    weapon->SetEnabled(usable);
                // Weapons are enabled before their group is selected. Setting valid afterwards
                // stops later groups from taking the slot, while the loop still goes on to update
                // their enabled flags.
                if (usable && !valid && !weapons.mWeapons.empty())
                {
                    SelectGroup(primary, slot, group);
                    // The gunners aim the new group afresh: nothing of the last one's aim carries over.
                    for (cPlayer* controller : mOwner->mLocalControllers)
                        if (controller)
                            controller->ResetAimState();
                    valid = true;
                }
            }
            if (!valid)
                SelectGroup(primary, slot, -1);
        }
    }
}

// Bit 0 stands for primary and bit 1 for secondary fire: 0 turns both off, 1 leaves primary, 2
// secondary, 3 both. Other values change nothing.
void cUnitWeapons::SetFireMode(int mode)
{
    if (mode < 0 || mode > 3)
        return;
    mPrimaryFireEnabled = (mode & 1) != 0;
    mSecondaryFireEnabled = (mode & 2) != 0;
}

// Allowing also switches primary fire on, but withdrawing the permission leaves that switch as it
// was.
void cUnitWeapons::SetPrimaryAutoFireAllowed(bool allowed)
{
    mPrimaryAutoFireAllowed = allowed;
    if (allowed)
        mPrimaryFireEnabled = true;
}

void cUnitWeapons::SetSecondaryWeaponsAllowed(bool allowed)
{
    const bool changed = allowed != mSecondaryWeaponsAllowed;
    // Must be stored before ApplyActionMode runs, which reads it to decide whether to clear the
    // secondary selections or choose new ones.
    mSecondaryWeaponsAllowed = allowed;
    if (allowed)
        mSecondaryFireEnabled = true;
    if (changed)
        ApplyActionMode();
}

// A negative group means the one selected in the slot; with an explicit group the slot is ignored.
void cUnitWeapons::FireWeaponGroup(bool primary, int group, int slot)
{
    const cWeaponSet& set = GetSet(primary);
    if (set.mFireBlocked)
        return;
    if (group < 0)
    {
        if (slot < 0 || slot >= GUNNER_SLOT_COUNT)
            return;
        group = set.mSelectedGroups[slot];
    }
    if (!set.IsGroupIndex(group))
        return;
    const cWeaponGroup& weapons = set.mGroups[static_cast<size_t>(group)];
    for (const auto& weapon : weapons.mWeapons)
    {
        weapon->Trigger();
        // Weapon 0 leads a group that is not unique, so one trigger is enough there. In a unique
        // group each weapon is triggered by itself.
        if (!weapons.mUnique)
            break;
    }
}

void cUnitWeapons::SetWeaponsTarget(const cRefTargetEntity* target)
{
    ForEachWeapon([&](cWeapon& weapon) { weapon.SetTargetEntity(target); });
}

void cUnitWeapons::AddWeaponsTarget(const cRefTargetEntity* target)
{
    if (!target)
        return;
    ForEachWeapon(
        [&](cWeapon& weapon)
        {
            // Followers are skipped, so a target is added to lead weapons and to those of unique
            // groups.
            if (!weapon.GetLeadWeapon())
                weapon.AddTarget(target);
        });
}

void cUnitWeapons::RemoveWeaponsTarget(const cRefTargetEntity* target)
{
    ForEachWeapon([&](cWeapon& weapon) { weapon.RemoveTarget(target); });
}

void cUnitWeapons::RemoveWeaponsAreaTargets()
{
    ForEachWeapon(
        [](cWeapon& weapon)
        {
            // Runs from the last row to the first, so a removal doesn't shift the rows still to be
            // checked. Testing before the decrement lets the unsigned index end cleanly at 0, also
            // for an empty list.
            for (size_t row = weapon.GetTargetList().size(); row-- > 0;)
            {
                const cRefTargetEntity* target = weapon.GetTargetList()[row].Get();
                if (target && target->IsOfType(cAiArea::GetClassTypeId()))
                    weapon.RemoveTarget(target);
            }
        });
}

void cUnitWeapons::ClearWeaponTargets()
{
    ForEachWeapon(
        [](cWeapon& weapon)
        {
            // Both have to go, since GetWeaponTarget falls back to the second when the first is
            // null.
            weapon.SetTargetEntity(nullptr);
            weapon.SetTarget(nullptr);
        });
}

// Finds the group by the set and index that AddWeapon stored in the weapon.
void cUnitWeapons::StopOtherGroupWeaponEffects(const cWeapon& lead)
{
    const cWeaponSet& set = GetSet(lead.IsInPrimarySet());
    if (!set.IsGroupIndex(lead.GetGroupIndex()))
        return;
    const cWeaponGroup& group = set.mGroups[static_cast<size_t>(lead.GetGroupIndex())];
    if (group.mUnique)
        return;
    // Starts at 1 to spare the lead, which AddWeapon keeps at index 0.
    for (size_t i = 1; i < group.mWeapons.size(); ++i)
        group.mWeapons[i]->StopFireEffect();
}

// Answers for gunner slot 0. The target entity comes before the weapon's other target, and null
// means no selection or no target.
cRefTargetEntity* cUnitWeapons::GetWeaponTarget(bool primary) const
{
    const cWeapon* weapon = GetSet(primary).mSelectedWeapons[0];
    if (!weapon)
        return nullptr;
    if (cRefTargetEntity* target = weapon->GetTargetEntity())
        return target;
    return weapon->GetTarget();
}

void cUnitWeapons::SetInfiniteAmmo(bool on)
{
    ForEachWeapon([&](cWeapon& weapon) { weapon.SetInfiniteAmmo(on); });
}

void cUnitWeapons::EnableAll(bool enabled)
{
    ForEachWeapon([&](cWeapon& weapon) { weapon.SetEnabled(enabled); });
}

void cUnitWeapons::StopFireEffects()
{
    ForEachWeapon([](cWeapon& weapon) { weapon.StopFireEffect(); });
}

void cUnitWeapons::DrawSelectedWeaponsDebug(bool primary) const
{
    const cWeaponSet& set = GetSet(primary);
    for (int slot = 0; slot < GUNNER_SLOT_COUNT; ++slot)
    {
        const int group = set.mSelectedGroups[slot];
        if (!set.IsGroupIndex(group))
            return;
        // Both gunners on one group draw it once.
        if (slot > 0 && set.mSelectedGroups[0] == group)
            continue;
        for (const std::unique_ptr<cWeapon>& weapon : set.mGroups[static_cast<size_t>(group)].mWeapons)
            if (weapon)
                weapon->DebugDraw();
    }
}

void cUnitWeapons::DeactivateAll()
{
    ForEachWeapon([](cWeapon& weapon) { weapon.Deactivate(); });
}

void cUnitWeapons::RefillAll(bool force)
{
    ForEachWeapon(
        [&](cWeapon& weapon)
        {
            // Weapons switched off by the action mode or by name get no refill.
            if (weapon.IsEnabled())
                weapon.RefillPack(force);
        });
}

// Reaches all groups of the set, selected or not, unlike StopSelectedFire.
void cUnitWeapons::StopSetFiring(bool primary)
{
    for (const cWeaponGroup& group : GetSet(primary).mGroups)
        for (const auto& weapon : group.mWeapons)
            weapon->StopFiring();
}

// The selection itself stays, so UpdateSelectedWeapons can activate the same weapons again.
void cUnitWeapons::StopSelectedFire(bool primary)
{
    ForEachSelectedWeapon(GetSet(primary),
        [](cWeapon& weapon)
        {
            weapon.StopFireEffect();
            weapon.Deactivate();
        });
}

void cUnitWeapons::UpdateSelectedWeapons(bool primary)
{
    ForEachSelectedWeapon(GetSet(primary), [](cWeapon& weapon) { weapon.ActivateComponents(); });
}

// Switches the whole group that holds the named weapon, not just that weapon. In each set the
// first group with the name counts, and both sets are searched, so one call can change two groups.
bool cUnitWeapons::EnableWeaponByName(const char* settingsName, bool enable)
{
    if (!settingsName)
        return false;
    bool found = false;
    for (const bool primary : {true, false})
    {
        cWeaponSet& set = GetSet(primary);
        int groupIndex = -1;
        for (int group = 0; group < static_cast<int>(set.mGroups.size()) && groupIndex < 0; ++group)
            for (const auto& weapon : set.mGroups[static_cast<size_t>(group)].mWeapons)
                if (std::strcmp(weapon->GetSettingsName(), settingsName) == 0)
                {
                    groupIndex = group;
                    break;
                }
        if (groupIndex < 0)
            continue;
        found = true;
        cWeaponGroup& weapons = set.mGroups[static_cast<size_t>(groupIndex)];
        if (primary && !enable)
            for (int slot = 0; slot < GUNNER_SLOT_COUNT; ++slot)
                if (set.mSelectedGroups[slot] == groupIndex)
                    SelectNextPrimaryGroup(slot);
        for (const auto& weapon : weapons.mWeapons)
            weapon->SetEnabled(enable);
        // For the secondary set this has to follow the disabling: SelectNextGroup then passes over
        // the group and clears the slot if nothing else qualifies. When enabling, only slots
        // without a selected weapon look for one, so a gunner's current choice is not disturbed.
        for (int slot = 0; slot < GUNNER_SLOT_COUNT; ++slot)
        {
            const bool move = enable ? set.mSelectedWeapons[slot] == nullptr
                                     : !primary && set.mSelectedGroups[slot] == groupIndex;
            if (!move)
                continue;
            if (primary)
                SelectNextPrimaryGroup(slot);
            else
                SelectNextSecondaryGroup(slot);
        }
    }
    return found;
}

void cUnitWeapons::AddGroupAmmo(bool primary, int group, int packs)
{
    const cWeaponSet& set = GetSet(primary);
    if (!set.IsGroupIndex(group))
        return;
    for (const auto& weapon : set.mGroups[static_cast<size_t>(group)].mWeapons)
    {
        // A negative number of packs asks for a forced refill instead of adding a count.
        if (packs < 0)
            weapon->RefillPack(true);
        else
            weapon->AddPacks(packs);
    }
}

int cUnitWeapons::FindGroupByBullet(bool primary, const char* bulletClass) const
{
    if (!bulletClass)
        return -1;
    const cWeaponSet& set = GetSet(primary);
    for (int group = 0; group < static_cast<int>(set.mGroups.size()); ++group)
        for (const auto& weapon : set.mGroups[static_cast<size_t>(group)].mWeapons)
            if (std::strcmp(weapon->GetBulletClassName(), bulletClass) == 0)
                return group;
    return -1;
}

// The name is first compared with bullet classes: a weapon already firing it just gets the packs,
// with the primary set searched first. Otherwise it is taken as a settings name for a new weapon,
// which needs an existing empty group.
bool cUnitWeapons::AddPickupWeapon(const char* name, int packs)
{
    if (!name || name[0] == '\0')
        return false;
    for (const bool primary : {true, false})
    {
        const int group = FindGroupByBullet(primary, name);
        if (group >= 0)
        {
            AddGroupAmmo(primary, group, packs);
            return true;
        }
    }
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    const char* category = settings ? settings->GetGroup(name).GetString("WeaponCategory") : "";
    std::unique_ptr<cWeapon> weapon(CreateWeaponByType(category, mOwner, name));
    if (!weapon)
        return false;
    weapon->Load(name);
    const bool primary = !weapon->IsSecondaryWeapon();
    const cWeaponSet& set = GetSet(primary);
    for (int group = 0; group < static_cast<int>(set.mGroups.size()); ++group)
    {
        if (!set.mGroups[static_cast<size_t>(group)].mWeapons.empty())
            continue;
        const cAiActorClass* actorClass = mOwner->GetActorClass();
        if (actorClass)
            weapon->SetShootPosition(actorClass->GetWeaponShootPos(primary, group, 0));
        // Released only once a group is found, as AddWeapon takes ownership. On the other paths
        // the unique_ptr frees the weapon.
        AddWeapon(primary, weapon.release(), group);
        return true;
    }
    DebugLog("Unit %s: no empty weapon group takes the picked-up %s", mOwner->GetObjectKey(), name);
    return false;
}

cWeapon* cUnitWeapons::GetActiveWeaponInGroup(bool primary, int group) const
{
    const cWeaponSet& set = GetSet(primary);
    if (!set.IsGroupIndex(group))
        return nullptr;
    for (const auto& weapon : set.mGroups[static_cast<size_t>(group)].mWeapons)
        if (weapon->IsEnabled())
            return weapon.get();
    return nullptr;
}

// Combines the checks for mode, slot and enabling: a usable group whose weapons are all disabled
// still gives null.
cWeapon* cUnitWeapons::GetUsableWeapon(bool primary, int group, int slot) const
{
    const cWeaponSet& set = GetSet(primary);
    if (!set.IsGroupIndex(group) || !IsGroupUsable(set.mGroups[static_cast<size_t>(group)], slot))
        return nullptr;
    return GetActiveWeaponInGroup(primary, group);
}
