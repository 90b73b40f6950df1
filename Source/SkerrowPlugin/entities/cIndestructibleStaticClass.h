#pragma once
#include "entities/cEntityClass.h"

constexpr uint32_t ENTITY_CLASS_KIND_INDESTRUCTIBLE_STATIC = 0x80;

// Configuration of indestructible scenery: the plain entity values, marked as static scenery.
class cIndestructibleStaticClass : public cEntityClass
{
public:
    explicit cIndestructibleStaticClass(const char* settingsKey);
    ~cIndestructibleStaticClass() override;
};
