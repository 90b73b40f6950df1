#pragma once
#include "ai/behaviours/tStateMachine.h"

#include "Vision/VisVector_cl.h"

// A soldier that hops from cover to cover toward its destination while it has a target,
// waiting 2 to 3 s in each.
class cRamboCoverToDestionation : public tStateMachine<cRamboCoverToDestionation>
{
public:
    static constexpr int32_t KIND = 14;

    explicit cRamboCoverToDestionation(cAiUnit& unit);

    void Start() override { ToIdle(); }

    enum eState : int32_t
    {
        STATE_IDLE,
        STATE_IN_COVER,
        STATE_WAIT_IN_COVER,
    };
    eState GetState() const { return mState; }
    const VisVector_cl& GetDestination() const { return mDestination; }

    void ToIdle();
    void ToInCover();
    void ToWaitInCover();

    // The position of the entity the unit's "DestinationPosition" names; without one, its
    // target's position, and without a target its own place. False when no entity is named.
    static bool FindDestination(cAiUnit& unit, VisVector_cl& destination);

private:
    void SeekCover();
    void LeaveCover();

    eState mState = STATE_IDLE;
    VisVector_cl mDestination{0.0f, 0.0f, 0.0f, 1.0f};
};
