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
};
