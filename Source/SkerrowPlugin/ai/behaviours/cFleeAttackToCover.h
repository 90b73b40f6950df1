#pragma once
#include "ai/behaviours/tStateMachine.h"

// A soldier that roams its area until it sees a target, then fights it from cover or, without
// cover, while fleeing; when the target is gone it leaves the cover and roams again.
class cFleeAttackToCover : public tStateMachine<cFleeAttackToCover>
{
public:
    static constexpr int32_t KIND = 3;
    static constexpr float WANDER_DELAY_SECONDS = 3.0f;

    explicit cFleeAttackToCover(cAiUnit& unit);

    void Start() override { ToIdle(); }

    enum eState : int32_t
    {
        STATE_IDLE,
        STATE_OPEN_ATTACK,
        STATE_COVER_ATTACK,
        STATE_RETREAT,
    };
    // The state entered last.
    eState GetState() const { return mState; }

    void ToIdle();
    void ToOpenAttack();
    void ToCoverAttack();
    void ToRetreat();

private:
    void OnTargetAcquired();
    void OnTargetLost();
    void ArmWander();
    void Wander();
    void HoldFire();
    void Nothing() {}

    eState mState = STATE_IDLE;
};
