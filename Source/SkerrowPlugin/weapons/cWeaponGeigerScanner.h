#pragma once
#include "weapons/cWeapon.h"

// The Geiger scanner ("Geiger"): selects targets like any weapon and never fires.
class cWeaponGeigerScanner : public cWeapon
{
public:
    explicit cWeaponGeigerScanner(cAiUnit* owner) : cWeapon(owner, "Geiger") {}

    // As any weapon, with the rest after a shot ending at once.
    void Load(const char* settingsName) override;

protected:
    void Fire() override {}
};
