#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>

class cRefTargetEntity;

// Hands an object (a helicopter winch's load) over to the drop component toward the target
// area with these parameters; each drop asked is also written down, so that callers can be
// followed.
void StartObjectDrop(const cRefTargetEntity* object, const cRefTargetEntity* targetArea, float speed, float height,
                     float brake, const VisVector_cl& spread);

struct cObjectDropRequest
{
    cEntityHandle mObject;
    cEntityHandle mTargetArea;
    float mSpeed = 0.0f;
    float mHeight = 0.0f;
    float mBrake = 0.0f;
    VisVector_cl mSpread{0.0f, 0.0f, 0.0f};
};
// The drops asked since the count was last reset, and the latest of them.
uint32_t ObjectDrop_GetRequestCount();
const cObjectDropRequest& ObjectDrop_GetLastRequest();
void ObjectDrop_ResetRequests();
