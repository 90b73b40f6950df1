#pragma once
#include <cstdint>

#include "Vision/VSmartPtr.h"
#include "entities/cBaseEntity.h"
#include "physics/cEffectInstance.h"

// A placed target that counts hits instead of hit points: the first accepted hit sets it
// burning, the second breaks and hides it, and once its fires have burned out it dies by an
// ordinary set-HP message so the mission sees a normal kill.
class cTargetEntity : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cTargetEntity)
    V_DECLARE_VARTABLE(cTargetEntity)

public:
    // Weapon choices; the first six are the damage record's weapon types.
    static constexpr int WEAPON_ALL = 6;
    static constexpr int WEAPON_NONE = 7;
    static constexpr int STATE_WAITING = 0;
    static constexpr int STATE_BURNING = 1;
    static constexpr int STATE_BROKEN = 2;
    static constexpr int STATE_DEAD = 3;
    static constexpr int MAX_POSITIONS = 16;
    static constexpr int MAX_EFFECTS = 2;
    static constexpr int COLLISION_GROUP = 12;
    static constexpr const char* EDITOR_MODEL = "data\\gui\\marker\\signed_territory.Model";

    cTargetEntity();
    ~cTargetEntity() override;

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    void ThinkFunction() override;
    void EditorThinkFunction() override;
    cEntityClass* CreateRigidBody() override;
    const char* GetDefaultSettingsKey() const override { return "Editor_TargetEntity_Object"; }
    const char* GetEntityClassName() const override { return "Editor_TargetEntity"; }
    void ApplyEntityClass() override;
    void SetActive(bool active) override;
    void OnHit(const cDamageInfo& damage, float delaySeconds) override;

    int GetState() const { return mState; }
    int GetValidWeaponType(int hit) const { return hit == 1 ? mValidBulletType1 : mValidBulletType2; }
    int GetFirstStageEffectId() const { return mFirstStageEffectId; }
    int GetSecondStageEffectId() const { return mSecondStageEffectId; }
    int GetEffectCount() const { return mEffectCount; }
    cEffectInstance* GetEffect(int index) const;
    int GetPositionCount() const { return mPositionCount; }
    const VisVector_cl& GetEffectPosition(int index) const { return mEffectPositions[index]; }

private:
    // A level record's choices are in: weapons and effects checked against the editor's
    // lists (first weapon, second weapon, first effect, second effect).
    void ApplyLoadedTargetFields(uint32_t (&values)[4]);
    void SpawnFirstStage();
    void Break();
    void ReleaseEffects();

    int mValidBulletType1 = WEAPON_ALL;        // editor "mValidBulletType1"
    int mValidBulletType2 = WEAPON_ALL;        // editor "mValidBulletType2"
    int mEffectAfterFirstHit = 0;              // editor "mEffectAfterFirstHit": 0 CocaBurn1, 1 CocaBurn2
    int mEffectAfterSecondHit = 0;             // editor "mEffectAfterSecondHit"
    int mFirstStageEffectId = 0;
    int mSecondStageEffectId = 0;
    VisVector_cl mEffectPositions[MAX_POSITIONS];
    int mPositionCount = 0;
    VSmartPtr<cEffectInstance> mEffects[MAX_EFFECTS];
    int mEffectCount = 0;
    int mState = STATE_WAITING;
};
