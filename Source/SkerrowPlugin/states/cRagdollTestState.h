#pragma once

#include "states/cGameState.h"

#include <memory>

class VInputMap;

// Game state 10, a free-look harness for picking and throwing ragdolls on the test scene.
// Only a request that names it creates it.
class cRagdollTestState : public cGameState
{
public:
    static constexpr const char* TEST_SCENE = "TEST\\TEST";
    static constexpr const char* RAGDOLL_KEY = "Entity";

    cRagdollTestState();
    ~cRagdollTestState() override;

    void Init(bool inEditor) override;
    void DeInit() override;
    void Update() override;

    float GetYawDegrees() const { return mYawDegrees; }
    float GetPitchDegrees() const { return mPitchDegrees; }
    bool IsFrameLimiterOn() const { return mFrameLimiter; }
    bool AreRagdollsStarted() const { return mRagdollsStarted; }
    // The first time every entity keyed "Entity" falls as a ragdoll; later times they
    // return to their start pose and fall again.
    void DropRagdolls();

private:
    std::unique_ptr<VInputMap> mInputMap;
    float mYawDegrees = 180.0f;
    float mPitchDegrees = 0.0f;
    bool mFrameLimiter = false;
    bool mRagdollsStarted = false;
};
