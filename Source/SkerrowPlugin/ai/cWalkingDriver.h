#pragma once
#include "ai/cDriver.h"

// Walks its unit toward the route's first point in a straight line at the speed limit, on the
// ground while it follows the terrain; a point within the step's reach leaves the route in
// that step. Stands in for the avoiding driver of soldiers and critters.
class cWalkingDriver : public cDriver
{
public:
    explicit cWalkingDriver(cAiUnit& owner) : cDriver(owner) {}

    void Update(float dtSeconds) override;
};
