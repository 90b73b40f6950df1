/*
 * Keeps an attached object on a bone by copying the anchor's placement to it on each Update.
 * SetEffect stores the target either as a counted reference or as an entity handle, and GetEffect
 * returns whichever is in use. Once the target or the owner's animation is gone, the component
 * removes itself from its manager.
 */
#include "entities/cBoneAttachEffectComponent.h"

#include "Vision/VRefCounter.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "entities/cRefTargetEntity.h"

template class tComponentManager2<cBoneAttachEffectComponent>;

bool cBoneAttachEffectComponent::SetEffect(VisObject3D_cl* object)
{
    // The previous target is let go first, so a failed call leaves nothing attached.
    mEffect = nullptr;
    mEffectReference.Reset();
    mEffectEntity.Clear();
    if (!object)
        return true;
    if (auto* entity = dynamic_cast<cRefTargetEntity*>(object))
    {
        mEffectEntity.Set(entity);
        return !mEffectEntity.IsEmpty();
    }
    auto* counted = dynamic_cast<VRefCounter*>(object);
    if (!counted)
        return false;
    mEffectReference = counted;
    mEffect = object;
    return true;
}

VisObject3D_cl* cBoneAttachEffectComponent::GetEffect() const
{
    if (!mEffectEntity.IsEmpty())
        return mEffectEntity.Get();
    return mEffectReference ? mEffect : nullptr;
}

void cBoneAttachEffectComponent::RemoveSelf()
{
    // Removing clears this record: the owner is taken first.
    cRefTargetEntity* owner = mOwner;
    // After this call the record's members must not be used, which is why Update returns straight
    // after RemoveSelf.
    tComponentManager2<cBoneAttachEffectComponent>::Instance().Remove(mIndex, mSerial, true);
    owner->DropStaleBoneAttachments();
}

void cBoneAttachEffectComponent::Update(float dtSeconds)
{
    VisObject3D_cl* object = GetEffect();
    if (!object)
    {
        RemoveSelf();
        return;
    }
    if (mIsParticleEffect)
    {
        auto* effect = dynamic_cast<VisParticleEffect_cl*>(object);
        if (!effect)
        {
            // The object is still moved with the bone; clearing the flag only saves repeating the
            // cast.
            mIsParticleEffect = false;
        }
        else if (effect->IsDead())
        {
            // Burnt out: the engine may drop it once nothing holds it any more.
            effect->SetFinished();
            // These flags are set while the reference is still held, before SetEffect(nullptr)
            // releases it.
            effect->SetHandleWhenVisible(false);
            effect->SetRemoveWhenFinished(true);
            (void)SetEffect(nullptr);
            RemoveSelf();
            return;
        }
    }
    VisAnimConfig_cl* config = mOwner->GetAnimConfig();
    if (!config || !config->GetFinalResult())
    {
        RemoveSelf();
        return;
    }
    VisMatrix4x4_cl placement;
    // A failed placement is not final: the object stays where it is and the next Update tries
    // again.
    if (!Place(*mOwner, *config, placement))
        return;
    object->SetRotationMatrix(placement.GetRotation());
    object->SetPosition(placement.GetTranslation());
}
