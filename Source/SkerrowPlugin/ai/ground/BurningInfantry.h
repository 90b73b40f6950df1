#pragma once
#include <vector>

#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"

class cAiArea;

// The soldiers that stay hidden until a building or vehicle burns down and then run out of
// it on fire. The mission owns one; the level's soldiers named "BurningInfantry" are taken at
// level start and used up from the list's start.
class cBurningInfantryManager
{
public:
    static constexpr int MAX_SOLDIERS = 64;
    static constexpr float INVULNERABLE_SECONDS = 3.0f;
    static constexpr float BURN_SECONDS = 99999.0f;
    static constexpr const char* BURNING_INFANTRY_NAME = "BurningInfantry";

    virtual ~cBurningInfantryManager() = default;

    // Level start: lists the infantry named "BurningInfantry" and switches them off.
    void CollectSoldiers();
    // 4 to 8 of the listed, inactive soldiers come out burning at the position, in the area.
    // The number ignited.
    int Ignite(const VisVector_cl& position, cAiArea* area);
    const std::vector<cEntityHandle>& GetSoldiers() const { return mSoldiers; }

private:
    std::vector<cEntityHandle> mSoldiers;
};

// A burning-man area hands over the place where its owner died, to the mission's manager.
void BurningInfantry_Ignite(const VisVector_cl& position, cAiArea& area);
int BurningInfantry_GetIgniteCount();
