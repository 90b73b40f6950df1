#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VString.h"

class VisParticleEffect_cl;
class VisVector_cl;

// A loaded particle effect file, the resource effects are made from. Counted: whoever keeps
// it holds a reference; it starts with none.
class VisParticleEffectFile_cl : public VRefCounter
{
public:
    explicit VisParticleEffectFile_cl(const char* fileName) : mFileName(fileName) {}

    const char* GetFileName() const { return mFileName.AsChar(); }
    // A new running effect of this file, with no reference held.
    VisParticleEffect_cl* CreateParticleEffectInstance(const VisVector_cl& position) const;

private:
    VString mFileName;
};
