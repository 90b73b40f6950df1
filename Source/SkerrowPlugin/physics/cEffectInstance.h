#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisVector_cl.h"

class VisParticleEffect_cl;

// One effect spawned by its effect id (a row of the effect kinds, so 62 names
// "field_fire"): the particle effect the effect system made for it, where it
// stands and whether it still shows. Holders keep counted references.
class cEffectInstance : public VRefCounter
{
public:
    // Effect ids of the burning targets.
    static constexpr int EFFECT_FIELD_FIRE_1 = 62;
    static constexpr int EFFECT_FIELD_FIRE_2 = 63;

    ~cEffectInstance() override;

    // The effect of that id at the place; null only when memory runs out. An id that names no
    // effect file, or a file that cannot be loaded, gives an instance without particles that
    // shows until it is finished.
    [[nodiscard]] static cEffectInstance* Spawn(int effectId, const VisVector_cl& position,
                                                const VisVector_cl& orientation, float scale);

    // Positive while the effect still shows particles.
    float GetActivity() const;
    void Advance(float seconds);
    // Emission stops; what is left burns out.
    void Finish();
    void SetKeepAliveWhenVisible(bool keep);

    int GetEffectId() const { return mEffectId; }
    const VisVector_cl& GetPosition() const { return mPosition; }
    const VisVector_cl& GetOrientation() const { return mOrientation; }
    float GetScale() const { return mScale; }
    float GetAgeSeconds() const { return mAgeSeconds; }
    bool IsKeptAliveWhenVisible() const { return mKeepAliveWhenVisible; }
    VisParticleEffect_cl* GetParticleEffect() const { return mParticles.GetPtr(); }

private:
    int mEffectId = 0;
    VisVector_cl mPosition;
    VisVector_cl mOrientation;
    float mScale = 1.0f;
    float mAgeSeconds = 0.0f;
    bool mFinished = false;
    bool mKeepAliveWhenVisible = true;
    VSmartPtr<VisParticleEffect_cl> mParticles;
};
