#pragma once
#include "entities/cPhysXEntity.h"

// A countermeasure flare a helicopter puts out: a short-lived physics entity that draws
// rockets away from its owner. Created by class name at each launch.
class cChaff : public cPhysXEntity
{
    V_DECLARE_DYNCREATE(cChaff)
    V_DECLARE_VARTABLE(cChaff)

public:
    cChaff();
    ~cChaff() override;

    // A chaff saves and loads exactly what any physics entity does.
    void Serialize(VArchive& archive) override;
};
