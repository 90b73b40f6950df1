#include "physics/cEffectSystem.h"

cEffectSystem& cEffectSystem::Get()
{
    static cEffectSystem system;
    return system;
}
