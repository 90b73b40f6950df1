/*
 * Adds the static scenery bit to the class kind, keeping the bits already set.
 */
#include "entities/cIndestructibleStaticClass.h"

cIndestructibleStaticClass::cIndestructibleStaticClass(const char* settingsKey) : cEntityClass(settingsKey)
{
    mClassKind |= ENTITY_CLASS_KIND_INDESTRUCTIBLE_STATIC;
}

cIndestructibleStaticClass::~cIndestructibleStaticClass() = default;
