#pragma once
#include "ai/units/cAiUnit.h"

// A small animal that wanders in its area: it runs or stands idle by how far it moved in
// the last step, never fires, collides with nothing, and plays "die" once at its death.
class cCritterAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cCritterAI)
    V_DECLARE_VARTABLE(cCritterAI)

public:
    // Animation states by the distance of the last step.
    static constexpr int ANIMATION_NONE = 0;
    static constexpr int ANIMATION_IDLE = 1;
    static constexpr int ANIMATION_RUN = 3;
    static constexpr float MAX_SPEED = 25.0f;

    explicit cCritterAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    void LoadPhysics() override;
    void Die() override;
    // A shown model gets its skeletal pose when it has none.
    void OnModelChanged(bool shown) override;
    void EnsureArea() override;
    void ThinkAlive() override;

    const char* GetDefaultSettingsKey() const override { return "Critter"; }
    const char* GetEntityClassName() const override { return "Unit_Critter"; }

    // Starts the named skeletal animation at speed 1.
    virtual void PlayAnimation(const char* name, bool loop);
    int GetAnimationState() const { return mAnimationState; }
    const VString& GetAnimationName() const { return mAnimationName; }
    bool IsAnimationLooping() const { return mAnimationLoops; }
    // How many animations were started; each start counts.
    int GetAnimationStarts() const { return mAnimationStarts; }
    const VisVector_cl& GetLastPosition() const { return mLastPosition; }

protected:
    void OnRespawned() override;

private:
    VisVector_cl mLastPosition{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t mAnimationState = ANIMATION_NONE;
    VString mAnimationName;
    bool mAnimationLoops = false;
    int mAnimationStarts = 0;
};
