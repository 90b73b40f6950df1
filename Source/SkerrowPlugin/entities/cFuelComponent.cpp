/*
 * Holds the one explicit instantiation that the header's extern declaration refers to.
 */
#include "entities/cFuelComponent.h"

template class tComponentManager2<cFuelComponent>;
