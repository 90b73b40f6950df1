/*
 * Wraps a particle effect, spawned through the effect system from an effect id, together with its
 * place, age and finished state. Advance and Finish are passed on to the particles when there are
 * some; without them the instance still ages and counts as active until Finish.
 */
#include "physics/cEffectInstance.h"

#include "physics/EffectEnums.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisParticleEffect_cl.h"

#include <cmath>
#include <new>

cEffectInstance::~cEffectInstance() = default;

cEffectInstance* cEffectInstance::Spawn(int effectId, const VisVector_cl& position, const VisVector_cl& orientation,
                                        float scale)
{
    auto* effect = new (std::nothrow) cEffectInstance();
    if (!effect)
        return nullptr;
    effect->mEffectId = effectId;
    effect->mPosition = position;
    effect->mOrientation = orientation;
    effect->mScale = scale;
    // An id outside the table skips the spawn and leaves mParticles null; the instance is still
    // returned.
    if (effectId >= 0 && effectId < EffectEnums::KIND_COUNT)
    {
        cEffectDesc desc;
        desc.Set(EffectEnums::SOURCE_NONE, effectId, false, false, nullptr, 0, 0, 0);
        effect->mParticles = cEffectSystem::Get().SpawnEffect(desc, position, orientation, scale);
    }
    return effect;
}

float cEffectInstance::GetActivity() const
{
    if (mFinished)
        return 0.0f;
    const VisParticleEffect_cl* particles = mParticles.GetPtr();
    // Without particles nothing can die, so the activity stays 1 until mFinished is set.
    return !particles || !particles->IsDead() ? 1.0f : 0.0f;
}

void cEffectInstance::Advance(float seconds)
{
    // Refusing NaN, infinite and non-positive steps keeps the age from being spoiled or running
    // backwards.
    if (!std::isfinite(seconds) || seconds <= 0.0f)
        return;
    mAgeSeconds += seconds;
    if (VisParticleEffect_cl* particles = mParticles.GetPtr())
        particles->Advance(seconds);
}

void cEffectInstance::Finish()
{
    mFinished = true;
    if (VisParticleEffect_cl* particles = mParticles.GetPtr())
        particles->SetFinished();
}

void cEffectInstance::SetKeepAliveWhenVisible(bool keep)
{
    mKeepAliveWhenVisible = keep;
    if (VisParticleEffect_cl* particles = mParticles.GetPtr())
        particles->SetHandleWhenVisible(keep);
}
