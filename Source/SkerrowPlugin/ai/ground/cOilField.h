#pragma once
#include "ai/units/cAiUnit.h"

// An invisible hazard: once hit it burns and, while dying, damages the units registered with it.
class cOilField : public cAiUnit
{
    V_DECLARE_DYNCREATE(cOilField)
    V_DECLARE_VARTABLE(cOilField)

public:
    // Effects after a hit: only "Fire".
    static constexpr int EFFECT_FIRE = 0;
    static constexpr int EFFECT_COUNT = 1;
    static constexpr int FIRE_EFFECT_MASK = 63;

    explicit cOilField(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    const char* GetDefaultSettingsKey() const override { return "OilFieldBase"; }
    const char* GetEntityClassName() const override { return "Unit_OilField"; }

    int GetEffectMask() const { return mEffectMask; }

protected:
    float mDamageRangeAfterBulletHit = 500.0f;     // editor "mDamageRangeAfterBulletHit"
    float mDamageOnUnitsAfterBulletHit = 10.0f;    // editor "mDamageOnUnitsAfterBulletHit"
    VString mScriptIdForUnits;                     // editor "mScriptIdForUnits"
    int mEffectNum = 32;                           // editor "mEffectNum"
    float mDamageTime = 10.0f;                     // editor "mDamageTime", seconds
    int mEffectAfterHit = EFFECT_FIRE;             // editor "mEffectAfterHit"
    int mEffectMask = 0;
    int32_t mStoredValue = 0;                      // kept in the record for levels that carry it

private:
    // What loading derives from the level's values, from a record or from a scene's texts.
    void ApplyLoadedOilFieldFields();
    // ---- Burning once hit: the registered units in range take damage over time.
public:
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    void OnDeserializationCallback() override;
    // Hidden every think.
    void ThinkAlive() override;
    void ThinkDying() override;
    // An executed hit: the living units the script id names are registered and the field
    // starts burning, once.
    void OnHitByBullet();
    // A hit tells every peer once, from the peer that owns the bullet.
    void OnHit(const cDamageInfo& damage, float delaySeconds) override;
    static constexpr int MAX_REGISTERED_UNITS = 64;
    const std::vector<cEntityHandle>& GetRegisteredUnits() const { return mRegisteredUnits; }
    void RegisterUnit(const cRefTargetEntity* unit) { mRegisteredUnits.push_back(cEntityHandle(unit)); }
    int GetDamageSendCount() const { return mDamageSends; }
    bool IsHit() const { return mHit; }
    static void RegisterMessageHandlers();

private:
    std::vector<cEntityHandle> mRegisteredUnits;
    bool mHit = false;
    bool mHitSent = false;
    float mBurnTime = 0.0f;
    int mDamageSends = 0;
};
