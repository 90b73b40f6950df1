/*
 * Answers what the drop maneuver needs to know about a running transport: where to go, how high to
 * hover and whether the work is done. The answers are worked out from the mode and state of the
 * transport record at each call, and nothing is stored here. Each query has a fallback for a
 * helicopter without a record.
 */
#include "ai/heli/cHeliAI.h"

#include "ai/units/ModelPointTable.h"
#include "ai/nav/cAiArea.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/ground/cSoldierTransportComponent.h"

#include "Vision/VisMatrix3x3_cl.h"

namespace
{
// The landed hover height: the class's landing offset at the class's scale.
float LandingHeight(const cHeliAI& heli)
{
    const cHeliClass* heliClass = heli.GetHeliClass();
    if (!heliClass)
        return 0.0f;
    // A class scale of 0 or less counts as 1. An offset of 2 at scale 1.5 gives 3.
    const float scale = heliClass->mScale > 0.0f ? heliClass->mScale : 1.0f;
    return heliClass->mLandingHeightOffset * scale;
}

// Far from the landing while the record is before its landing states or past them.
bool AwayFromLanding(int32_t state) { return (state < 0 || state > 3) && state != 5; }
}

bool cHeliAI::IsDropInAir()
{
    const cHeliTransportComponent* record = GetTransportRecord();
    return record && record->mMode == etm_DropInAir;
}

cAiArea* cHeliAI::GetTransportArea()
{
    const cHeliTransportComponent* record = GetTransportRecord();
    // The cast yields null when the stored entity is gone or is no area, so callers must check.
    return record ? dynamic_cast<cAiArea*>(record->mArea.Get()) : nullptr;
}

float cHeliAI::GetTransportHeight()
{
    const cHeliTransportComponent* record = GetTransportRecord();
    // No record, or a mode above 5, gives a plain hover height of 10.
    if (!record || record->mMode > 5)
        return 10.0f;
    const int32_t state = record->mState;
    switch (record->mMode)
    {
    case etm_PickupLandedDontStopRotor:
    case etm_DropLandedDontStopRotor:
        // States 0 to 3 and 5 are the low ones. With the rotor kept turning the helicopter stays 3
        // above its landing height.
        return AwayFromLanding(state) ? 200.0f : LandingHeight(*this) + 3.0f;
    case etm_DropInAir:
        // States 4 and 7 add a climb: a record height of 20 becomes 70.
        return record->mHeight + (state == 4 || state == 7 ? 50.0f : 0.0f);
    default:
        return AwayFromLanding(state) ? 200.0f : LandingHeight(*this);
    }
}

bool cHeliAI::IsTransportDone()
{
    const cHeliTransportComponent* record = GetTransportRecord();
    // Nothing left to wait for without a record.
    if (!record)
        return true;
    const int32_t state = record->mState;
    switch (record->mMode)
    {
    case etm_PickupLandedDontStopRotor:
    case etm_DropLandedDontStopRotor:
        // States 5 and 6 are not done although they lie above 4. The cast makes a negative state
        // count as done.
        return state == 4 || static_cast<uint32_t>(state) > 6u;
    case etm_PickupLandedStopRotor:
    case etm_DropLandedStopRotor:
        // Compared as signed, so here a negative state is not done.
        return state > 3;
    case etm_DropInAir:
        return state == 4 || state == 7;
    default:
        return false;
    }
}

VisVector_cl cHeliAI::GetDropPoint()
{
    const cHeliTransportComponent* record = GetTransportRecord();
    const VisVector_cl position = GetPhysicsPosition();
    // Without the model's points the helicopter itself is the drop point: the world origin
    // would send the hover far off.
    if (!record || record->mMode != etm_DropInAir || !record->mModelPoints)
        return position;
    // The model point is in the helicopter's own axes, so it turns with the helicopter before it
    // is added.
    VisVector_cl point = position + GetRotationMatrix() * record->mModelPoints->mC;
    point.w = 1.0f;
    return point;
}
