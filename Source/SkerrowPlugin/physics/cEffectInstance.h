#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VisVector_cl.h"

// One spawned effect: where it stands, how long it has run, and whether it still shows
// particles. Holders keep counted references; the effect system keeps its own.
class cEffectInstance : public VRefCounter
{
public:
    // Effect ids of the burning targets.
    static constexpr int EFFECT_COCA_BURN_1 = 62;
    static constexpr int EFFECT_COCA_BURN_2 = 63;

    // The effect of that id at the place; null when it cannot be made.
    [[nodiscard]] static cEffectInstance* Spawn(int effectId, const VisVector_cl& position,
                                                const VisVector_cl& orientation, float scale);

    // Positive while the effect still shows particles.
    float GetActivity() const { return mFinished ? 0.0f : 1.0f; }
    void Advance(float seconds) { mAgeSeconds += seconds; }
    // Emission stops; what is left burns out.
    void Finish() { mFinished = true; }
    void SetKeepAliveWhenVisible(bool keep) { mKeepAliveWhenVisible = keep; }

    int GetEffectId() const { return mEffectId; }
    const VisVector_cl& GetPosition() const { return mPosition; }
    const VisVector_cl& GetOrientation() const { return mOrientation; }
    float GetScale() const { return mScale; }
    float GetAgeSeconds() const { return mAgeSeconds; }
    bool IsKeptAliveWhenVisible() const { return mKeepAliveWhenVisible; }

private:
    int mEffectId = 0;
    VisVector_cl mPosition;
    VisVector_cl mOrientation;
    float mScale = 1.0f;
    float mAgeSeconds = 0.0f;
    bool mFinished = false;
    bool mKeepAliveWhenVisible = true;
};
