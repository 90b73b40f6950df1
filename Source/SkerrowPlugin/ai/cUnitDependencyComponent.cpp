/*
 * Instantiates the component manager template for this component in one place.
 */
#include "ai/cUnitDependencyComponent.h"

template class tComponentManager2<cUnitDependencyComponent>;
