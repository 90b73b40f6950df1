#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class cAiActorClass;
class cAiUnit;
class cRefTargetEntity;
class cWeapon;

constexpr int GUNNER_SLOT_COUNT = 2;

// One weapon group of a set: in a unique group every weapon fires for itself, otherwise
// the first weapon leads and the others follow it.
struct cWeaponGroup
{
    static constexpr uint32_t ALL_ACTION_MODES = 0xffff;

    std::vector<std::unique_ptr<cWeapon>> mWeapons;
    bool mUnique = false;
    uint32_t mActionModeMask = ALL_ACTION_MODES;
    int32_t mGunnerSlot = 0;
};

// A unit's primary or secondary weapons: its groups, and per gunner slot the selected
// group and that group's first weapon.
struct cWeaponSet
{
    std::vector<cWeaponGroup> mGroups;
    int32_t mSelectedGroups[GUNNER_SLOT_COUNT] = {-1, -1};
    cWeapon* mSelectedWeapons[GUNNER_SLOT_COUNT] = {nullptr, nullptr};
    bool mFireBlocked = false;

    cWeaponGroup& EnsureGroup(int group);
    bool IsGroupIndex(int group) const { return group >= 0 && group < static_cast<int>(mGroups.size()); }
    cWeapon* GetWeapon(int group, int index) const;   // null outside the set
};

// The unit's two weapon sets with their selection, fire flags and the action mode's hold on
// them. The unit owns it and its weapons.
class cUnitWeapons
{
public:
    explicit cUnitWeapons(cAiUnit& owner);
    ~cUnitWeapons();
    cUnitWeapons(const cUnitWeapons&) = delete;
    cUnitWeapons& operator=(const cUnitWeapons&) = delete;

    cWeaponSet& GetSet(bool primary) { return primary ? mPrimary : mSecondary; }
    const cWeaponSet& GetSet(bool primary) const { return primary ? mPrimary : mSecondary; }

    // Builds both sets from the class's description texts and the player's weapon choices.
    void BuildFromClass(const cAiActorClass& actorClass);
    // A null weapon is ignored; the set takes ownership.
    void AddWeapon(bool primary, cWeapon* weapon, int group);
    void DeleteAll();

    // Selection, per gunner slot (0 or 1).
    void SelectGroup(bool primary, int slot, int group);
    [[nodiscard]] bool SelectWeaponGroup(bool primary, int group, int slot);
    void SelectNextPrimaryGroup(int slot);
    void SelectNextSecondaryGroup(int slot);
    void SelectPreviousSecondaryGroup(int slot);
    bool IsGroupUsable(const cWeaponGroup& group, int slot) const;
    void ApplyActionMode();

    // Fire flags.
    void SetFireMode(int mode);
    void SetPrimaryFireEnabled(bool on) { mPrimaryFireEnabled = on; }
    void SetSecondaryFireEnabled(bool on) { mSecondaryFireEnabled = on; }
    void SetPrimaryAutoFireAllowed(bool allowed);
    void SetSecondaryWeaponsAllowed(bool allowed);
    void SetFireBlocked(bool primary, bool blocked) { GetSet(primary).mFireBlocked = blocked; }
    bool IsPrimaryFireEnabled() const { return mPrimaryFireEnabled; }
    bool IsSecondaryFireEnabled() const { return mSecondaryFireEnabled; }
    bool IsPrimaryAutoFireAllowed() const { return mPrimaryAutoFireAllowed; }
    bool AreSecondaryWeaponsAllowed() const { return mSecondaryWeaponsAllowed; }
    void FireWeaponGroup(bool primary, int group, int slot);

    // Whole-set operations, primary set first.
    template <class tVisit>
    void ForEachWeapon(tVisit visit) const;
    void SetWeaponsTarget(const cRefTargetEntity* target);
    void AddWeaponsTarget(const cRefTargetEntity* target);
    void RemoveWeaponsTarget(const cRefTargetEntity* target);
    void RemoveWeaponsAreaTargets();
    void ClearWeaponTargets();                 // explicit and unit targets
    // A weapon about its own group: in a group that is not unique the followers copy the
    // lead, so their fire effects go with it.
    void StopOtherGroupWeaponEffects(const cWeapon& lead);
    // The target of gunner slot 0's selected weapon: explicit first, else its unit target.
    cRefTargetEntity* GetWeaponTarget(bool primary) const;
    void SetInfiniteAmmo(bool on);
    void EnableAll(bool enabled);
    void RefillAll(bool force);
    // Every muzzle effect stops; a dead unit's weapons go out of action.
    void StopFireEffects();
    // The debug display of the weapons selected in that set's gunner slots, up to the first
    // slot without a selection.
    void DrawSelectedWeaponsDebug(bool primary) const;
    void DeactivateAll();
    void StopSetFiring(bool primary);
    void StopSelectedFire(bool primary);       // fire effects end, selected weapons deactivated
    void UpdateSelectedWeapons(bool primary);  // selected weapons back into their components
    [[nodiscard]] bool EnableWeaponByName(const char* settingsName, bool enable);

    // Ammunition and pick-ups.
    // Packs for each weapon of one group: negative refills it; nothing outside the set.
    void AddGroupAmmo(bool primary, int group, int packs);
    // The first group holding a weapon of that bullet class; -1 for none.
    int FindGroupByBullet(bool primary, const char* bulletClass) const;
    // Packs for the weapons of that bullet class, or a new weapon of that settings name in
    // the first empty group of its set; false when it found no place (the weapon is dropped).
    [[nodiscard]] bool AddPickupWeapon(const char* name, int packs);

    // Queries.
    cWeapon* GetActiveWeaponInGroup(bool primary, int group) const;
    cWeapon* GetUsableWeapon(bool primary, int group, int slot) const;
    cWeapon* GetCurrentPrimaryWeapon() const { return mPrimary.mSelectedWeapons[0]; }

private:
    void SelectNextGroup(bool primary, int slot, int step, bool clearWhenNone);

    cAiUnit* mOwner;
    cWeaponSet mPrimary;
    cWeaponSet mSecondary;
    bool mPrimaryFireEnabled = false;
    bool mSecondaryFireEnabled = false;
    bool mPrimaryAutoFireAllowed = true;
    bool mSecondaryWeaponsAllowed = true;
};

template <class tVisit>
void cUnitWeapons::ForEachWeapon(tVisit visit) const
{
    for (const cWeaponSet* set : {&mPrimary, &mSecondary})
        for (const cWeaponGroup& group : set->mGroups)
            for (const std::unique_ptr<cWeapon>& weapon : group.mWeapons)
                if (weapon)
                    visit(*weapon);
}
