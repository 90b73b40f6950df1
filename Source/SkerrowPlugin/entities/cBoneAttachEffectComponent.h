#pragma once
#include "Vision/VSmartPtr.h"
#include "entities/cBoneAnchor.h"
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class VRefCounter;
class VisObject3D_cl;
class cRefTargetEntity;

// Keeps an effect, light or other scene object on a bone of its owner, every rendered frame.
// It removes itself once the object or the owner's animation is gone, and lets a particle
// effect go once it has burnt out.
class cBoneAttachEffectComponent : public tComponentRecord2<cRefTargetEntity>, public cBoneAnchor
{
public:
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::B;

    void Update(float dtSeconds);

    // Counted objects are held by reference (keeping them alive), game entities by handle;
    // false, holding nothing, for any other object. Null lets go.
    [[nodiscard]] bool SetEffect(VisObject3D_cl* object);
    VisObject3D_cl* GetEffect() const;

    bool mIsParticleEffect = false;     // it was a particle effect when attached

private:
    void RemoveSelf();

    VisObject3D_cl* mEffect = nullptr;          // valid while mEffectReference holds it
    VSmartPtr<VRefCounter> mEffectReference;
    cEntityHandle mEffectEntity;                // for an attached game entity instead
};

extern template class tComponentManager2<cBoneAttachEffectComponent>;
