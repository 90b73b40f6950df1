#pragma once
#include <cstdint>

#include "entities/cDamageInfo.h"
#include "entities/cPhysXEntity.h"

class cBaseEntityClass;
class cMsgKill;
class cMsgSetHP;

// A damaged effect shown while HP stays at or below its threshold. The effect object
// itself belongs to the effect system; the slot keeps what decides when it shows.
struct cAttachedObjectSlot
{
    float mThresholdPercent = 0.0f;
    int32_t mEffectId = 0;
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f, 1.0f};
};

// The destructible game entity: hit points, armour, damaged effects and the life states
// alive (0), dying (1) and dead (2). Every HP change and every death travels as a message
// to every peer, this one included, and takes effect in the message's handler.
class cBaseEntity : public cPhysXEntity
{
    V_DECLARE_DYNCREATE(cBaseEntity)

public:
    static constexpr int LIFE_ALIVE = 0;
    static constexpr int LIFE_DYING = 1;
    static constexpr int LIFE_DEAD = 2;
    static constexpr int MAX_DAMAGED_EFFECTS = 10;
    static constexpr float BURN_SPEED_SQ = 500.0f;
    // Destroy modes, as mission scripts name them "ldm_...".
    static constexpr int DESTROY_DEFAULT = 0;
    static constexpr int DESTROY_NONE = 1;
    static constexpr int DESTROY_MACHINE_GUN = 2;
    static constexpr int DESTROY_ROCKET = 3;

    explicit cBaseEntity(bool listed = true);
    ~cBaseEntity() override;

    const char* GetDefaultSettingsKey() const override { return "BaseEntity"; }
    const char* GetEntityClassName() const override { return "Destructible_Dynamic"; }
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    void ApplyEntityClass() override;
    void ReapplyEntityClass() override;
    void OnWinchPickUp() override;
    void OnWinchDrop() override;
    void OnHit(const cDamageInfo& damage, float delaySeconds) override;

    // Returns the use-LOD-base-name flag, raised exactly for the dead state.
    virtual bool SetLifeState(int state);
    virtual void ApplyDamage(float damage, float factor, bool ignoreArmor, float delaySeconds);
    virtual void OnKilled();
    virtual void StartDying(const cMsgKill& msg);
    virtual float GetBurnTime() const { return 0.0f; }
    // Sends HP + percent of the maximum as a rocket hit from `position`; returns that HP.
    virtual float AddHPPercentAt(int percent, const VisVector_cl& position);
    // The visible destruction, run from the pending-destruction list.
    virtual void Destroy();
    virtual void OnObjectAttached(cPhysXEntity* object) {}
    // Switches to the wreck model once it is loaded.
    virtual void LoadFixModel();
    // Names the wreck model (kept as the LOD base name) and the parts model after the
    // model path, and preloads those that exist.
    void PrepareFixAndPartsModels();

    // Hit points of the difficulty (1 casual .. 3 expert, clamped) from the class; keeps
    // nothing of the previous HP.
    void ApplyHitPointsForDifficulty(int difficulty);
    // Sends HP + percent of the maximum; negative percentages damage. Returns that HP.
    float AddHPPercent(int percent);
    void SetHPPercent(int percent);

    // Message handlers, set into the messages' slots by BaseEntity_RegisterMessageHandlers.
    static void HandleSetHPMessage(cMsgSetHP& msg, VisBaseEntity_cl* entity);
    static void HandleKillMessage(cMsgKill& msg, VisBaseEntity_cl* entity);

    // Points for a kill go to the first local player's HUD; unset, they go nowhere.
    static inline void (*sAwardScore)(int points) = nullptr;

    float GetMaxHP() const { return mBaseMaxHP * (1.0f + mHPBonusPercent / 100.0f); }
    float GetHP() const { return mHP; }
    int GetLifeState() const { return mLifeState; }
    bool IsAlive() const { return mLifeState == LIFE_ALIVE; }
    float GetArmor() const { return mArmor; }
    void SetArmor(float armor) { mArmor = armor; }
    void SetArmorBonusPercent(float percent) { mArmorBonusPercent = percent; }
    void SetHPBonusPercent(float percent) { mHPBonusPercent = percent; }
    void SetDamageMultiplier(float multiplier) { mDamageMultiplier = multiplier; }
    bool IsInvulnerable() const { return mInvulnerable; }
    void SetInvulnerable(bool invulnerable) { mInvulnerable = invulnerable; }
    float GetScoreValue() const { return mScoreValue; }
    const cDamageInfo& GetLastDamage() const { return mLastDamage; }
    uint32_t GetDamagedEffectCount() const { return mDamagedEffectCount; }
    const cAttachedObjectSlot& GetDamagedEffect(uint32_t index) const { return mDamagedEffects[index]; }
    const cBaseEntityClass* GetBaseEntityClass() const;

protected:
    void ClearDamagedEffects();

    int mLifeState = LIFE_ALIVE;
    float mHP = 100.0f;
    float mBaseMaxHP = 100.0f;
    float mArmor = 0.0f;
    float mDamageMultiplier = 1.0f;
    float mScoreValue = 0.0f;
    cDamageInfo mLastDamage;
    cAttachedObjectSlot mDamagedEffects[MAX_DAMAGED_EFFECTS];
    uint32_t mDamagedEffectCount = 0;
    bool mInvulnerable = false;
    uint8_t mCarriedInvulnerableSave = 0;
    float mHPBonusPercent = 0.0f;
    float mArmorBonusPercent = 0.0f;
    float mHitDamage = 0.0f;                   // editor "mHitDamage"
    VisVector_cl mDestroyDirection{0.0f, 0.0f, 0.0f, 1.0f};
    int mDestroyMode = DESTROY_DEFAULT;
    bool mDeathLaunchDone = false;
    cEntityHandle mBuildingParts;
    cComponentHandleSlot mDelayedDieEffect;
    cComponentHandleSlot mChainExplosion;
    cComponentHandleSlot mDelayKill;
    cComponentHandleSlot mSelfKill;
    cComponentLink mBlastTimer;
    cComponentLink mEntityGrid;

private:
    void SendHP(float hp, float delaySeconds);
    bool PassesBurningTest() const;
    void DecideKill();
    void AwardKillScore();
    void UpdateDamagedEffects();
};

// Fills the handler slots of the messages the base entity applies; the plug-in entry calls it.
void BaseEntity_RegisterMessageHandlers();
