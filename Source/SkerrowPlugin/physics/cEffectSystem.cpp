#include "physics/cEffectSystem.h"

#include "Vision/VRecorder.h"

void cEffectSystem::Step() { VRecorder::Record("EffectSystem::Step"); }

cEffectSystem& cEffectSystem::Get()
{
    static cEffectSystem system;
    return system;
}
