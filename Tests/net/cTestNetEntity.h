#pragma once

#include "entities/cRefTargetEntity.h"
#include "net/cNetIdentity.h"

// A game entity that carries a network identity, as the physics entities do.
class cTestNetEntity : public cRefTargetEntity, public cNetIdentity
{
};
