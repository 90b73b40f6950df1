#pragma once
#include "Vision/VString.h"
#include "entities/cRefTargetEntity.h"

// A level-placed animated model whose animations the mission script starts by the
// entity's key. The scene owns it.
class cAnimationSequence : public cRefTargetEntity
{
    V_DECLARE_DYNCREATE(cAnimationSequence)
    V_DECLARE_VARTABLE(cAnimationSequence)

public:
    cAnimationSequence() = default;

    void Serialize(VArchive& archive) override;

    // Editor variables.
    int mActive = 1;
    int mDisplayDebugText = 1;
    VString mDebugText;

    VString mSequenceName;                        // the animation last started

    // The mission's commands. Until skeletal playback lands the sequence is only recorded.
    void Play(const char* sequence, float speed);
    void Deactivate() { mActive = 0; }
    float mSpeed = 0.0f;
};
