/*
 * Creates the settings object of static covers, tagged with the static kind bit.
 */
#include "entities/cStaticCoverClass.h"

cStaticCoverClass::cStaticCoverClass(const char* settingsKey) : cStaticBaseEntityClass(settingsKey)
{
    mClassKind |= ENTITY_CLASS_KIND_STATIC;
}

cStaticCoverClass::~cStaticCoverClass() = default;
