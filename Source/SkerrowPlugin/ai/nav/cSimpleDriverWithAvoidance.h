#pragma once
#include "ai/nav/cDriver.h"

#include "Vision/VisMatrix4x4_cl.h"

// The driver of everything that walks: soldiers, critters, mines and oil fields. It moves its
// unit itself, straight at the speed limit toward the goal and on the ground, and turns it
// toward its movement. Units that stand on nothing move only on every second step (the parity
// of their network id picks which), twice as far, and are shown at the midpoint in between.
// A unit standing on a moving carrier moves every step in the carrier's frame.
class cSimpleDriverWithAvoidance : public cDriver
{
public:
    static constexpr int32_t APPLY_PLACE = 1;       // the body goes to the driver's position
    static constexpr int32_t APPLY_MOVE = 2;        // the position advances without placing
    static constexpr int32_t APPLY_TURN = 4;        // the unit turns toward its movement
    static constexpr int32_t APPLY_ALL = 7;
    static constexpr int32_t MAX_CANDIDATES = 13;
    static constexpr float GROUND_PROBE_DEPTH = 150.0f;
    static constexpr float NO_DRIVER_SPEED = 80.0f;

    explicit cSimpleDriverWithAvoidance(cAiUnit& owner);

    // Stops where the unit stands and takes its frame afresh: facing, height map, carrier.
    void Stop(bool restart) override;
    void StartRoute(bool keepCover) override;
    // Only the ratio the animations read; the speed limit stays as it is.
    void SetSpeedMultiplier(float multiplier) override;
    float GetSpeedMultiplier() const override { return mSpeedRatio; }
    void ResetSpeed() override;
    // The next reset takes the carrier afresh instead of carrying the old frame.
    void ResetCarrier() override;

    void SetDirectMove(const VisVector_cl& direction, float value);
    // Twelve directions at the unit's speed after a standing one; the count written.
    int32_t GetCandidateVelocities(VisVector_cl* out, int32_t capacity) const;

    void SetFaceDirection(const VisVector_cl& direction) { mFaceDirection = direction; }
    const VisVector_cl& GetFaceDirection() const { return mFaceDirection; }
    // Sets the flags and runs the driver unless the unit's behaviour is parked.
    int32_t SetApplyFlags(int32_t flags);
    int32_t GetApplyFlags() const { return mApplyFlags; }
    bool IsWalking() const;
    // Places the unit (body, facing) at the position with the velocity.
    void ApplyMovement(const VisVector_cl& position, const VisVector_cl& velocity);
    // The carrier moved: position, goal, route and velocity move with it.
    void FollowCarrier();
    // The entity the unit stands on, and its frame as it is now.
    void TakeCarrier();
    // The carrier's entity while it lives; null otherwise.
    cRefTargetEntity* GetCarrier() const;
    int32_t GetParity() const { return mParity; }
    const VisVector_cl& GetStepPosition() const { return mStepPosition; }

protected:
    void Steer(float dtSeconds) override;
    // The network frame the alternating steps follow; the game's step count without a network.
    virtual uint32_t CurrentFrame() const;

private:
    // The ground under the point, water left out.
    float ProbeGround(const VisVector_cl& point, bool lookAhead);

    VisVector_cl mFaceDirection{1.0f, 0.0f, 0.0f, 1.0f};
    int32_t mApplyFlags = APPLY_ALL;
    float mSpeedRatio = 1.0f;
    const cHeightMap* mHeightMap = nullptr;
    bool mRouteEmpty = true;
    bool mAreaFollowsTerrain = true;
    cEntityHandle mCarrier;
    VisMatrix4x4_cl mCarrierInverse;
    float mDirectMoveValue = 0.0f;
    int32_t mParity = 0;
    VisVector_cl mPreviousStepPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mStepPosition{0.0f, 0.0f, 0.0f, 1.0f};
    // Where the driver last put the unit's body, to notice a unit placed from outside.
    bool mPlaced = false;
    VisVector_cl mPlacedAt{0.0f, 0.0f, 0.0f, 1.0f};
    // A unit put elsewhere than the driver left it starts again from where it stands.
    void FollowOutsidePlacement();

};
