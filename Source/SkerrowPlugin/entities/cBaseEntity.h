#pragma once
#include <cstdint>
#include <vector>

#include "Vision/VString.h"
#include "Vision/VisScrollingPasses_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cDamageInfo.h"
#include "entities/cPhysXEntity.h"

class VisParticleEffect_cl;
class VisShaderSet_cl;
class cBaseEntityClass;
class cBuildingParts;
class cMsgBase;
class cMsgChangeUnitHP;
class cMsgKill;
class cMsgSetHP;
class cMsgSetUnitRunsOnAll;
class cScorePopup;

// A damaged effect shown while HP stays at or below its threshold: what decides when it
// shows, and the spawned effect with one reference the entity holds (null when its file did
// not load).
struct cAttachedObjectSlot
{
    float mThresholdPercent = 0.0f;
    int32_t mEffectId = 0;
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f, 1.0f};
    VisParticleEffect_cl* mEffect = nullptr;
};

// The destructible game entity: hit points, armour, damaged effects and the life states
// alive (0), dying (1) and dead (2). Every HP change and every death travels as a message
// to every peer, this one included, and takes effect in the message's handler.
class cBaseEntity : public cPhysXEntity
{
    V_DECLARE_DYNCREATE(cBaseEntity)
    friend class cEntityDestruction;
    V_DECLARE_VARTABLE(cBaseEntity)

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
    // Bits of the game's debug-flags word that the debug text reads.
    static constexpr int DEBUG_SELF_KILL_RADIUS = 2;
    static constexpr int DEBUG_NET_ID = 4;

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
    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    void OnDeserializationCallback() override;
    void SerializeGameState(VArchive& archive) override;
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    void EditorThinkFunction() override;
    void DrawDebugText() override;
    // Once, while the level's height-map list exists: trees and static entities join its
    // entity list (not the one keyed "shadowcomplex").
    void RegisterWithLevelRegistry();
    void SetActive(bool active) override;
    void OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact) override;

    // Returns the use-LOD-base-name flag, raised exactly for the dead state.
    virtual bool SetLifeState(int state);
    virtual void ApplyDamage(float damage, float factor, bool ignoreArmor, float delaySeconds);
    virtual void OnKilled();
    virtual void StartDying(const cMsgKill& msg);
    virtual float GetBurnTime() const { return 0.0f; }
    // Sends HP + percent of the maximum as a rocket hit from `position`; returns that HP.
    virtual float AddHPPercentAt(int percent, const VisVector_cl& position);
    // The same change with whether a player's unit caused it; vehicles count a player's
    // blow that brings them down toward the player's achievements. Returns the new HP.
    virtual float ChangeHP(int percent, const VisVector_cl& position, bool fromPlayer);
    // The visible destruction, run from the pending-destruction list.
    virtual void Destroy();
    virtual void OnObjectAttached(cPhysXEntity* object) {}
    // Switches to the wreck model once it is loaded.
    virtual void LoadFixModel();
    // Names the wreck model (kept as the LOD base name) and the parts model after the
    // model path, and preloads those that exist.
    void PrepareFixAndPartsModels();
    // Background loads this entity asked for: die effects (6), shapes (8), the wreck (9).
    void OnEntityEvent(ZipLoadRequest* request) override;
    // The parts entity of the last destruction; null once it is gone.
    cBuildingParts* GetBuildingPartsEntity() const;
    // Kills the entity after the delay (the sooner of this and one already asked for).
    void RequestDelayedKill(float delaySeconds);
    // Arms the mission script's chain explosion: once this entity's HP is gone, the listed
    // entities die in turn by their distance. Null targets are kept as empty handles.
    void SetChainExplosion(cBaseEntity* const* targets, int count, float speed, float randomSpeedRatio);
    VisParticleEffect_cl* GetDyingEffect() const { return mDyingEffect.GetPtr(); }

    // Hit points of the difficulty (1 casual .. 3 expert, clamped) from the class; keeps
    // nothing of the previous HP.
    void ApplyHitPointsForDifficulty(int difficulty);
    // Sends HP + percent of the maximum; negative percentages damage. Returns that HP.
    float AddHPPercent(int percent);
    void SetHPPercent(int percent);
    // A new maximum: the hit points keep their share of it, sent to every peer. A maximum
    // that is not a positive number is refused.
    void SetOriginalHP(float maxHP);
    // A new base health on this peer, the entity whole again; refused unless finite and >= 0.
    void SetBaseHP(float baseHP);
    // An instant kill for every peer, this one included.
    void SendKill();
    // New hit points for every peer, this one included, without delay.
    void SendSetHPMessage(float hp) { SendHP(hp, 0.0f); }
    // The same message held back by the network manager for the delay.
    void SendSetHPMessageDelayed(float hp, float delaySeconds) { SendHP(hp, delaySeconds); }
    // Dead at once on this peer only: no message, no death sequence.
    void SetDeadSilently();

    // The blink counter and the FLIR list membership after a hit by a player in thermal view.
    void UpdateFlirState();
    // Lists the entity for a HUD marker when it has one (or is a unit), else unlists it.
    void RefreshHudMarker();
    // Ambient tint: the entity's glow and the "MaterialAmbient" of its passes that take it;
    // (0, 0, 0) removes it.
    void SetColorShader(const VisVector_cl& colour);
    void ClearColorShader();
    int GetColorShaderPassCount() const { return static_cast<int>(mColorShaderPasses.size()); }
    bool HasColorShader() const { return HasShaderColor(); }
    const VisVector_cl& GetColorShader() const { return GetShaderColor(); }
    // The skin index this entity is drawn with: the player's skin for a local player's unit.
    int ChooseSkinIndex() const;
    float GetUnitMarkerHeight() const;
    // Score value times the fraction (clamped to 0..1), truncated.
    int GetScaledScoreValue(float fraction) const;
    // No points for this entity, its scene children and what is attached to it.
    void ClearScoreValueRecursive();
    void SetDestroyMode(int mode);
    void SetSelfKillRadius(float radius);
    void SetMarkerArea(VisBaseEntity_cl* area);
    // Stores the path, loads the model and names the wreck and parts models after it.
    void SetModelFile(const char* modelFile);
    void SetScriptId(const char* scriptId) { mUnitScriptID = scriptId; }
    const VString& GetScriptId() const { return mUnitScriptID; }
    bool IsDebugDisplayOn() const { return mDebugDisplay != 0; }
    float GetSelfKillRadius() const { return mSelfKillRadius; }
    float GetHitDamage() const { return mHitDamage; }
    int GetDestroyMode() const { return mDestroyMode; }
    void SetMarkerFlag(bool on) { mMarkerFlag = on ? 1 : 0; }
    void SetMarkerExtra(int extra) { mMarkerExtra = extra; }
    void SetMarkerHeightOffset(float offset) { mMarkerHeightOffset = offset; }
    cEntityHandle GetMarkerArea() const { return mMarkerArea; }
    int GetFlirColorKind() const { return mFlirColorKind; }
    void SetFlirColorKind(int kind) { mFlirColorKind = kind; }
    float GetFlirBlinkCounter() const { return mFlirBlinkCounter; }
    void SetFlirBlinkCounter(float counter) { mFlirBlinkCounter = counter; }
    int GetHitBlink() const { return mHitBlink; }
    void SetHitBlink(int hitBlink) { mHitBlink = hitBlink; }
    float GetInvulnerableSeconds() const { return mInvulnerableSeconds; }
    void SetInvulnerableSeconds(float seconds) { mInvulnerableSeconds = seconds; }
    // Invulnerable now, vulnerable again once the seconds have run out (a fixed step at a
    // time); the entity joins the thermal-view list that counts the time.
    void SetInvulnerableFor(float seconds);
    bool IsBirthBuilding() const { return mBirthBuilding != 0; }
    // A birth vehicle's pause before its next passenger: set (made when missing) and read; 0
    // once the pause has run out.
    void SetDropTimer(float seconds);
    float GetDropTimerLeft() const;
    void ForgetDropTimer();
    void SetBirthBuilding(bool on) { mBirthBuilding = on ? 1 : 0; }
    bool IsHiddenForGood() const { return mHiddenForGood != 0; }
    void SetHiddenForGood(bool hidden) { mHiddenForGood = hidden ? 1 : 0; }
    // The delay the blast timer waits after the death before the blast.
    float GetBlastDelaySeconds() const { return mBlastDelaySeconds; }
    int GetGridCellX() const { return mGridCell[0]; }
    int GetGridCellY() const { return mGridCell[1]; }
    // The entity's cell in the unit registry's entity grid; (-1, -1) while in none.
    int32_t* GetGridCell() { return mGridCell; }
    // The grid component that moves the entity between cells; added when missing.
    void AddEntityGridComponent();
    bool HasEntityGridComponent() const;
    cScorePopup* GetScorePopup(int player) const { return player >= 0 && player < 2 ? mScorePopups[player] : nullptr; }
    void SetScorePopup(int player, cScorePopup* popup)
    {
        if (player >= 0 && player < 2)
            mScorePopups[player] = popup;
    }

    // The game's debug-flags word (initially 2): which debug drawing runs.
    static int GetDebugFlags();
    static void SetDebugFlags(int flags);
    // Entities named "unnamed_%d" so far in this process.
    static int GetUnnamedCount();

    // Message handlers, set into the messages' slots by BaseEntity_RegisterMessageHandlers.
    static void OnMsgSetHP(cMsgSetHP& msg, VisBaseEntity_cl* entity);
    static void OnMsgKill(cMsgKill& msg, VisBaseEntity_cl* entity);
    static void OnMsgChangeUnitHP(cMsgChangeUnitHP& msg, VisBaseEntity_cl* entity);
    // Switches the entity between running on all peers and on its owner only.
    static void OnMsgSetUnitRunsOnAll(cMsgSetUnitRunsOnAll& msg, VisBaseEntity_cl* entity);

    float GetMaxHP() const { return mBaseMaxHP * (1.0f + mHPBonusPercent / 100.0f); }
    float GetHP() const { return mHP; }
    // The hit points a change reckoned now builds on: those of the last set-HP message this
    // peer sent while it is still on its way, else the current ones. Two changes in one step
    // would otherwise both start from the same hit points, and the second undo the first.
    float GetHPToChange() const;
    int GetLifeState() const { return mLifeState; }
    bool IsAlive() const { return mLifeState == LIFE_ALIVE; }
    float GetArmor() const { return mArmor; }
    void SetArmor(float armor) { mArmor = armor; }
    void SetArmorBonusPercent(float percent) { mArmorBonusPercent = percent; }
    void SetHPBonusPercent(float percent) { mHPBonusPercent = percent; }
    void SetDamageMultiplier(float multiplier) { mDamageMultiplier = multiplier; }
    float GetDamageMultiplier() const { return mDamageMultiplier; }
    bool IsInvulnerable() const { return mInvulnerable; }
    void SetInvulnerable(bool invulnerable) { mInvulnerable = invulnerable; }
    float GetScoreValue() const { return mScoreValue; }
    const cDamageInfo& GetLastDamage() const { return mLastDamage; }
    uint32_t GetDamagedEffectCount() const { return mDamagedEffectCount; }
    const cAttachedObjectSlot& GetDamagedEffect(uint32_t index) const { return mDamagedEffects[index]; }
    const cBaseEntityClass* GetBaseEntityClass() const;

protected:
    // A level record's fields are in: checked, a script name given to the unnamed, the
    // names registered and the wreck and parts models prepared.
    void ApplyLoadedBaseFields(VString scriptId, int32_t invulnerable, float selfKillRadius, float hitDamage);
    void ClearDamagedEffects();
    void LeaveGridCell();
    void RemoveComponentLink(cComponentLink& link);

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
    VSmartPtr<VisParticleEffect_cl> mDyingEffect;
    cComponentLink mEntityGrid;
    cComponentLink mBirthVehicleDropTimer;
    cComponentLink mShadowMesh;
    int mDebugDisplay = 0;                     // editor "mDebugDisplay"
    VString mUnitScriptID;                     // editor "mUnitScriptID"; scripts address us by it
    float mInvulnerableSeconds = 0.0f;
    uint8_t mHeightMapOffered = 0;
    float mSelfKillRadius = 0.0f;              // editor "mSelfKillRadius"
    cScorePopup* mScorePopups[2] = {nullptr, nullptr};   // owned by the HUD
    int mScorePopupCount = 2;
    uint8_t mMarkerFlag = 0;
    float mMarkerScreenOffset = 0.0f;
    cEntityHandle mMarkerArea;                 // resolved at every use: areas can go away
    int mMarkerExtra = 0;
    float mMarkerHeightOffset = 0.0f;
    float mMarkerSight = 1.0f;
    uint8_t mMarkerSeen = 0;
    int mFlirColorKind = 0;
    float mFlirBlinkCounter = 0.0f;
    int mHitBlink = 0;
    uint8_t mBirthBuilding = 0;
    int32_t mGridCell[2] = {-1, -1};
    uint8_t mHiddenForGood = 0;
    float mBlastDelaySeconds = 0.0f;

private:
    float mSentHP = 0.0f;
    uint32_t mSentHPFrame = 0;   // the network frame the message carrying mSentHP executes in; 0 for none

    void SendHP(float hp, float delaySeconds);
    // To every peer, this one included; the message goes back to its pool without a manager.
    void SendToEveryPeer(cMsgBase* msg, float delaySeconds);
    void RegisterNames();
    void CountKill() const;
    void ReactToPlayerHit();
    bool PassesBurningTest() const;
    void DecideKill();
    void AwardKillScore();
    void UpdateDamagedEffects();

public:
    // The points this entity's death gives from now on (a mission script sets it).
    void SetScoreValue(float points) { mScoreValue = points; }
    // ---- The entity's own passes of its model's surfaces that scroll their texture
    // ("UVOffset"): the tracks of a land vehicle.
public:
    // Until it finds some: each pass with "UVOffset" is cloned into the entity's own shader
    // set and listed with its surface's name.
    void PrepareScrollingPasses();
    bool HasScrollingPasses() const { return !mScrollingPasses.IsEmpty(); }
    int FindScrollingPass(const char* surfaceName) const { return mScrollingPasses.Find(surfaceName); }
    // (u, v, 0, 0) into the pass's "UVOffset"; nothing for an index outside the list.
    void SetScrollingOffset(int index, float u, float v) { mScrollingPasses.SetOffset(index, u, v); }
    const VisScrollingPasses_cl& GetScrollingPasses() const { return mScrollingPasses; }

private:
    // The entity's own shader set, cloned from its model's on first need; null without one.
    VisShaderSet_cl* MakeOwnShaderSet();
    // The pass at the index of the entity's own set, cloned first unless it is already
    // the entity's.
    VCompiledShaderPass* MakeOwnPass(VisShaderSet_cl& set, int index);

    VisScrollingPasses_cl mScrollingPasses;
    // The tint's passes: those with "MaterialAmbient".
    std::vector<VSmartPtr<VCompiledShaderPass>> mColorShaderPasses;
    bool mScrollingPrepared = false;

    // ---- Render model the script gives the entity.
public:
    // The entity draws and collides with the model from now on; false, unchanged, for a
    // model the game does not know.
    [[nodiscard]] bool SetRenderModel(const char* modelFile);
};

// Fills the handler slots of the messages the base entity applies; the plug-in entry calls it.
void BaseEntity_RegisterMessageHandlers();
