#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <vector>

class cAiUnit;
class cMsgCreateBullet;
class cMsgLaserBullet;
class cRefTargetEntity;
class cSettingsDatabase;

// One weapon of a unit: its place in the unit's weapon sets, its enabled and active state,
// its targets, ammunition packs and aim settings. The unit owns it. Aiming and firing
// belong to the weapon kinds; a trigger here is only counted.
class cWeapon
{
public:
    cWeapon(cAiUnit* owner, const char* category);
    virtual ~cWeapon();
    cWeapon(const cWeapon&) = delete;
    cWeapon& operator=(const cWeapon&) = delete;

    // Reads the settings group of that name and keeps the name.
    virtual void LoadSettings(const char* settingsName);
    const char* GetSettingsName() const { return mSettingsName.AsChar(); }
    const char* GetCategory() const { return mCategory.AsChar(); }
    const char* GetBulletClassName() const { return mBulletClassName.AsChar(); }
    bool IsSecondaryWeapon() const { return mSecondary; }
    cAiUnit* GetOwner() const { return mOwner; }

    void SetMembership(bool primary, int group, int index);
    bool IsInPrimarySet() const { return mPrimary; }
    int GetGroupIndex() const { return mGroupIndex; }
    int GetIndexInGroup() const { return mIndexInGroup; }
    void SetLeadWeapon(cWeapon* lead) { mLeadWeapon = lead; }
    cWeapon* GetLeadWeapon() const { return mLeadWeapon; }
    void SetGroupFollow(bool follow) { mGroupFollow = follow; }
    bool GetGroupFollow() const { return mGroupFollow; }

    // Disabling takes the weapon out of its components; enabling restarts a selected weapon.
    void SetEnabled(bool enabled);
    // The owner's selected weapon of a gunner slot: the first weapon of the selected group.
    void SetSelected(bool selected) { mSelected = selected; }
    bool IsSelected() const { return mSelected; }
    bool IsEnabled() const { return mEnabled; }
    // Into its update, target and line-of-sight components; not for a follower of a lead weapon.
    void ActivateComponents();
    void RemoveComponents() { mComponentsActive = false; }
    bool HasActiveComponents() const { return mComponentsActive; }
    void Deactivate();
    void Trigger();
    uint32_t GetTriggerCount() const { return mTriggerCount; }
    virtual void StopFiring() { mFiring = false; }
    virtual void StopFireEffect() {}
    void ResetAim() { mAimTarget.Clear(); }

    void SetTurretIndex(int turret) { mTurretIndex = turret; }
    int GetTurretIndex() const { return mTurretIndex; }
    void SetShootPosition(const VisVector_cl& position) { mShootPosition = position; }
    const VisVector_cl& GetShootPosition() const { return mShootPosition; }
    void SetAimErrorFactor(float factor) { mAimErrorFactor = factor; }
    float GetAimErrorFactor() const { return mAimErrorFactor; }

    void SetInfiniteAmmo(bool on) { mInfiniteAmmo = on; }
    bool HasInfiniteAmmo() const { return mInfiniteAmmo; }
    // Current packs back to the pack count: always when forced, else only when below.
    void RefillPack(bool force);
    // Adds packs up to the pack count; a negative current count means unlimited and stays.
    void AddPacks(int packs);
    int32_t GetPackCount() const { return mPackCount; }
    // The burn a hit of this weapon leaves on a unit: damage per second and seconds.
    float GetContinuousDamage() const { return mContinuousDamage; }
    float GetContinuousDamageTimerDefault() const { return mContinuousDamageTimerDefault; }
    int32_t GetCurrentPackCount() const { return mCurrentPackCount; }
    // "data/effect/" and the "TrailEffect" setting; empty for a weapon without trail.
    const char* GetTrailEffectFile() const { return mTrailEffectFile.AsChar(); }
    // The longest life handed to this weapon's next kinematic bullets; a flak burst sets it
    // so the next shells burst at the range that reached.
    float GetKinematicBulletLife() const { return mKinematicBulletLife; }
    void SetKinematicBulletLife(float seconds) { mKinematicBulletLife = seconds; }

    // Targets.
    void SetTargetEntity(const cRefTargetEntity* target);   // explicit target; restarts selection
    cRefTargetEntity* GetTargetEntity() const { return mTargetEntity.Get(); }
    void SetTarget(const cRefTargetEntity* unit);             // the unit target
    cRefTargetEntity* GetTarget() const { return mUnitTarget.Get(); }
    // An order to fire: forced (mode 3) ignores the weapon's own choice, else mode 4. A target
    // becomes the explicit one (and the unit target when it is a unit); none keeps the targets.
    void AttackTarget(const cRefTargetEntity* target, bool forced);
    int GetFireMode() const { return mFireMode; }
    void AddToTargetList(const cRefTargetEntity* target);     // once
    void RemoveFromTargetList(const cRefTargetEntity* target);
    const std::vector<cEntityHandle>& GetTargetList() const { return mTargetList; }
    // Whether the weapon may attack the unit at all (its target kinds).
    virtual bool AcceptsTarget(const cAiUnit& unit) const;
    // penalty * (1 - age / window) for a target reported within the window, else 0.
    virtual float GetRecentReportPenalty(const cRefTargetEntity* target, float windowSeconds, float penalty) const;
    virtual bool WasReportedWithin(const cRefTargetEntity* target, float seconds) const;

    // Network entries: the shots and aims of the peer that simulates the owner.
    virtual void OnLaserBullet(const cMsgLaserBullet& msg) {}
    // False when the weapon refuses to make the bullet.
    [[nodiscard]] virtual bool CreateBulletFromMessage(const cMsgCreateBullet& msg) { return false; }
    void TakeNetworkAim(const cRefTargetEntity* target, const VisVector_cl& sourcePosition, const VisVector_cl& targetPosition);
    const VisVector_cl& GetAimTargetPosition(int age) const { return mAimTargetPositions[age]; }
    const VisVector_cl& GetAimSourcePosition(int age) const { return mAimSourcePositions[age]; }
    int GetNetworkAimSteps() const { return mNetworkAimSteps; }

    bool IsFiring() const { return mFiring; }
    // A player's unit aims and fires its weapons by the player's hand, not by the AI.
    void SetPlayerControlled(bool on) { mPlayerControlled = on; }
    bool IsPlayerControlled() const { return mPlayerControlled; }

protected:
    cAiUnit* mOwner;
    VString mCategory;
    VString mSettingsName;
    VString mBulletClassName;
    bool mSecondary = false;
    bool mPrimary = true;
    int mGroupIndex = -1;
    int mIndexInGroup = -1;
    cWeapon* mLeadWeapon = nullptr;
    bool mGroupFollow = true;
    bool mEnabled = false;
    bool mSelected = false;
    bool mComponentsActive = false;
    bool mFiring = false;
    bool mInfiniteAmmo = false;
    uint32_t mTriggerCount = 0;
    int mTurretIndex = 0;
    VisVector_cl mShootPosition{0.0f, 0.0f, 0.0f, 1.0f};
    float mAimErrorFactor = 1.0f;
    int32_t mPackCount = 1;
    float mContinuousDamage = 0.0f;
    float mContinuousDamageTimerDefault = 0.0f;
    int32_t mCurrentPackCount = 1;
    int mFireMode = 0;
    VString mTrailEffectFile;
    float mKinematicBulletLife = 20.0f;
    cEntityHandle mTargetEntity;
    cEntityHandle mUnitTarget;
    cEntityHandle mAimTarget;
    std::vector<cEntityHandle> mTargetList;
    VisVector_cl mAimTargetPositions[2];       // previous, current
    VisVector_cl mAimSourcePositions[2];
    int mNetworkAimSteps = 0;
    bool mPlayerControlled = false;
};

// The weapon of a settings category ("Laser", "SentryGunTurret", "Ballistic", "FlakGunTurret",
// "RocketLauncher", "Airstrike", "Geiger") for the owner; null for any other category.
[[nodiscard]] cWeapon* CreateWeaponByType(const char* category, cAiUnit* owner, const char* settingsName);
