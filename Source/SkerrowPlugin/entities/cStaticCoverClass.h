#pragma once
#include "entities/cStaticBaseEntityClass.h"

// Configuration of static covers: the same values as any destructible static.
class cStaticCoverClass : public cStaticBaseEntityClass
{
public:
    explicit cStaticCoverClass(const char* settingsKey);
    ~cStaticCoverClass() override;
};
