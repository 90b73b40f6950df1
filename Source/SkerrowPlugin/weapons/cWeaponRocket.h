#pragma once
#include "weapons/cWeapon.h"

// The rocket launcher ("RocketLauncher"): every shot is a create-bullet message to every peer,
// with the launch point, direction, speed and what the rocket homes on.
class cWeaponRocket : public cWeapon
{
public:
    explicit cWeaponRocket(cAiUnit* owner);

    // The message the next shot would send, filled but not sent; null without a message pool.
    [[nodiscard]] cMsgCreateBullet* PrepareShot();

protected:
    void Fire() override;

private:
    // For a player's unlocked shot: the point his crosshair covers (what its ray from his view
    // meets first, or the water, within the aim's reach) and where the rocket sets off toward it.
    [[nodiscard]] bool AimAtCrosshair(const VisVector_cl& launch, VisVector_cl& start, VisVector_cl& covered) const;
};
