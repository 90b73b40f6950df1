#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cBaseEntity;

// A unit's fuel record. Nothing in the game gives it a behaviour yet: its manager exists with
// the catalogue's size and updates whatever records it holds without effect.
struct cFuelComponent : tComponentRecord2<cBaseEntity>
{
};

extern template class tComponentManager2<cFuelComponent>;
