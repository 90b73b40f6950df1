#include "Vision/VisParticleEffectFile_cl.h"

#include "Vision/VisParticleEffect_cl.h"

VisParticleEffect_cl* VisParticleEffectFile_cl::CreateParticleEffectInstance(const VisVector_cl& position) const
{
    return new VisParticleEffect_cl(mFileName.AsChar(), position);
}
