#pragma once
#include "entities/cPhysXEntity.h"

// A projectile that flies as an entity (rockets, grenades, flak, mortar shells, torpedoes).
// Bullets are pre-created by class name and kept by the bullet pools, which re-list them
// as they are launched.
class cBullet : public cPhysXEntity
{
    V_DECLARE_DYNCREATE(cBullet)
    V_DECLARE_VARTABLE(cBullet)

public:
    cBullet();
    ~cBullet() override;

    // A bullet saves and loads exactly what any physics entity does.
    void Serialize(VArchive& archive) override;
};
