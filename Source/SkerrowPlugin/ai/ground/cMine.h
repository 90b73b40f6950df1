#pragma once
#include "ai/units/cAiUnit.h"

// A sea mine bobbing on its chain, or a land mine; it arms when a hostile unit comes in range.
class cMine : public cAiUnit
{
    V_DECLARE_DYNCREATE(cMine)
    V_DECLARE_VARTABLE(cMine)

public:
    explicit cMine(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    const char* GetDefaultSettingsKey() const override { return "MineBase"; }
    const char* GetEntityClassName() const override { return "Unit_Mine"; }

    bool IsInWater() const { return mWater != 0; }
    // The bobbing speed, drawn between the two limits when the mine is loaded.
    float GetFrequency() const { return mFrequency; }
    const VisVector_cl& GetRotationStrength() const { return mRotationStrength; }

protected:
    int mWater = 1;                            // editor "mWater"
    float mFrequencyMin = 1.0f;                // editor "mFrequencyMin"
    float mFrequencyMax = 2.0f;                // editor "mFrequencyMax"
    float mMagnitude = 0.025f;                 // editor "mMagnitude"
    float mFrequency = 0.0f;
    VisVector_cl mRotationStrength{0.5f, 1.5f, 1.75f, 1.0f};   // editor "mRotationStrength", per axis
    float mChainLength = 150.0f;               // editor "mChainLength"

private:
    // What loading derives from the level's values, from a record or from a scene's texts.
    void ApplyLoadedMineFields();
    // ---- Arming, countdown and explosion.
public:
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    void OnDeserializationCallback() override;
    // Bobbing and searching; a hostile unit in range arms the mine.
    void ThinkAlive() override;
    // The countdown with the blinking light, then the explosion.
    void ThinkDying() override;
    void Die() override;
    // The spring toward the anchor and, in water, the waves.
    void UpdateWaves();
    void Arm();
    float GetDyingTimer() const { return mDyingTimer; }
    float GetBlinkSpeed() const { return mBlinkSpeed; }
    float GetBlinkPhase() const { return mBlinkPhase; }
    float GetBlinkIntensity() const { return mBlinkIntensity; }
    float GetWaveTime() const { return mWaveTime; }
    const VisVector_cl& GetLastForce() const { return mLastForce; }
    const VisVector_cl& GetWaveAngles() const { return mWaveAngles; }
    bool HasExploded() const { return mExploded; }
    // Only bullets strike a mine: other contacts (parts of a falling building, vehicles)
    // neither damage nor trigger it.
    void OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact) override;

private:
    const class cMineClass* GetMineClass() const;
    void ApplyHazardPhysics();
    void UpdateBlink();

    float mWaveTime = 0.0f;
    VisVector_cl mWaveAngles{0.0f, 0.0f, 0.0f, 1.0f};
    float mDeathValue = 0.0f;
    float mDyingTimer = 5.0f;
    float mBlinkSpeed = 1.0f;
    float mBlinkPhase = 0.0f;
    float mBlinkIntensity = 0.0f;
    VisVector_cl mLastForce{0.0f, 0.0f, 0.0f, 0.0f};
    bool mExploded = false;
};
