#include "ai/units/cUnitDependencyComponent.h"

template class tComponentManager2<cUnitDependencyComponent>;
