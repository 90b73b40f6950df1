#pragma once
#include "Vision/VisVector_cl.h"

class cRefTargetEntity;

// Hands an object (a helicopter winch's load) over to the drop component toward the target
// area with these parameters.
void StartObjectDrop(const cRefTargetEntity* object, const cRefTargetEntity* targetArea, float speed, float height,
                     float brake, const VisVector_cl& spread);
