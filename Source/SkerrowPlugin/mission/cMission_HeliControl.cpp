// The script's helicopter commands for rotors, acceleration, take-off and landing, the
// path flight's look target, and pickup types. They all stay on this peer.
#include "mission/cMission.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"
#include "mission/ScriptNameLookup.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
// Valid types run from 0 to 9; this is the first number past the end.
constexpr int PICKUP_TYPE_COUNT = 10;   // none up to collectible

const char* Text(const char* text) { return text ? text : ""; }

// The capacity is a template parameter because it sizes the local array and also limits the
// lookup. Both uses must agree, or the lookup could write past the array.
template <int tCapacity, class tVisit>
void ForEachHeliOf(const char* names, const char* label, tVisit visit)
{
    cBaseEntity* found[tCapacity] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames(Text(names), found, count, tCapacity, label);
    for (int i = 0; i < count; ++i)
        if (auto* heli = dynamic_cast<cHeliAI*>(found[i]))
            visit(*heli);
}
}

void cMission::SetHeliRotorVisibility(const char* names, bool visible)
{
    ForEachHeliOf<64>(names, "SetHeliRotorVisibility", [&](cHeliAI& heli) { heli.SetRotorVisible(visible); });
}

void cMission::SetHeliAccelParameters(const char* names, float accelFactor, float inertiaTarget)
{
    // Both values are tested first, so a driver never gets a new factor together with an old
    // inertia target.
    if (!std::isfinite(accelFactor) || !std::isfinite(inertiaTarget))
        return;
    ForEachHeliOf<64>(names, "SetHeliAccelParameters", [&](cHeliAI& heli) {
        if (cHeliDriver* driver = heli.GetHeliDriver())
        {
            driver->mAccelFactor = accelFactor;
            driver->mInertiaTarget = inertiaTarget;
        }
    });
}

void cMission::SetHeliGfxRotationAccel(const char*, float, float, float) {}

// Requests the state on at most 16 helicopters, as StartLanding does; the other list commands here
// take up to 64.
void cMission::StartTakeOff(const char* names)
{
    ForEachHeliOf<16>(names, "StartTakeOff", [](cHeliAI& heli) { heli.SetFlyState(cHeliAI::FLY_TAKING_OFF); });
}

void cMission::StartLanding(const char* names)
{
    ForEachHeliOf<16>(names, "StartLanding", [](cHeliAI& heli) { heli.SetFlyState(cHeliAI::FLY_LANDING); });
}

void cMission::SetHeliMoveOnPathLookUnit(const char* names, const char* lookName, float fadeTime, float smoothing,
                                         float weight, float degrees)
{
    if (!std::isfinite(fadeTime) || !std::isfinite(smoothing) || !std::isfinite(weight) || !std::isfinite(degrees))
        return;
    // An unknown name, or an entity that is not a physics one, gives null, and that null is passed
    // on to each path flight.
    auto* look = dynamic_cast<cPhysXEntity*>(FindEntity(Text(lookName)));
    // Scripts give degrees, the path flight gets radians: 90 becomes about 1.571.
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    ForEachHeliOf<64>(names, "SetHeliMoveOnPathLookUnit", [&](cHeliAI& heli) {
        // The order differs from the command's own parameters: the angle comes third and smoothing
        // last. All four are floats, so the compiler would not notice a swap.
        heli.GetPathMove().SetLookUnit(look, fadeTime, radians, weight, smoothing);
    });
}

void cMission::SetPickupType(const char* names, int pickupType)
{
    // 9 is accepted, 10 and -1 are refused before anything is looked up.
    if (pickupType < 0 || pickupType >= PICKUP_TYPE_COUNT)
    {
        VisError_cl::Get().Warning("SetPickupType: %d is no pickup type; %s keeps its own", pickupType,
                                   VPrintableText(names).c_str());
        return;
    }
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, "SetPickupType");
    for (int i = 0; i < count; ++i)
        if (found[i])
            found[i]->SetPickupType(pickupType);
    // The scene is searched only when the name lookup returned nothing. The empty test also rules
    // out a null pointer, which the strcmp below could not take.
    if (count > 0 || Text(names)[0] == '\0')
        return;
    // Plain physics objects are no units: they are found by their key.
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        auto* entity = dynamic_cast<cPhysXEntity*>(game.GetEntity(i));
        const char* key = entity ? entity->GetObjectKey() : nullptr;
        // The whole string is compared as one key here, and every physics entity that has it gets
        // the type.
        if (key && std::strcmp(key, names) == 0)
            entity->SetPickupType(pickupType);
    }
}
