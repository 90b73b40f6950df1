#pragma once
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "entities/cRefTargetEntity.h"

class VisSkeletalAnimControl_cl;

// A level-placed animated model whose animations the mission script starts by the
// entity's key; when one has played to its end the script hears
// "AnimationSequencePlayed" once. The scene owns it.
class cAnimationSequence : public cRefTargetEntity
{
    V_DECLARE_DYNCREATE(cAnimationSequence)
    V_DECLARE_VARTABLE(cAnimationSequence)

public:
    cAnimationSequence();
    ~cAnimationSequence() override;

    void Serialize(VArchive& archive) override;
    bool WantsDeserializationCallback() const override { return true; }
    void OnDeserializationCallback() override;
    void ThinkFunction() override;

    // Editor variables.
    int mActive = 1;
    int mDisplayDebugText = 1;
    VString mDebugText;

    VString mSequenceName;                        // the animation last started

    // Shows the entity and starts the named animation, unless one still runs (logged).
    void Play(const char* sequence, float speed);
    // Shown with every bit of its mask when active; hidden otherwise.
    void SetActive(bool active);
    void Deactivate() { SetActive(false); }
    bool IsPlaying() const;
    // On the host, with a level script: "AnimationSequencePlayed" ("*s", the object key).
    static void RaisePlayed(const char* objectKey);
    float mSpeed = 0.0f;                          // the speed of the last start

private:
    void ApplyVisibility();

    VSmartPtr<VisSkeletalAnimControl_cl> mAnimControl;
};
