#include "physics/cEffectInstance.h"

#include <new>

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
    return effect;
}
