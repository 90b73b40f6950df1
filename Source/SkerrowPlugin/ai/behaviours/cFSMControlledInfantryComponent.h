#pragma once
#include "ai/ground/InfantryMotionStep.h"
#include "entities/tComponentRecord.h"

#include <cstdint>

class cDriver;
class cMachineGunAI;
struct cInfantryMotion;

// What the civil and soldier records share: one update's view of the unit, the states both
// state machines run alike, and publishing the motion a step asks for.
struct cFSMControlledInfantryComponent : tComponentRecord<cMachineGunAI>
{
protected:
    static constexpr float CLIMB_SPEED_RATIO = 0.4f;

    // One update of the state machine: what it reads as the state starts and the motion it
    // builds. The unit's animation ages as the step ends.
    struct cStep
    {
        cStep(cMachineGunAI& unit, cInfantryMotion& motion);

        void Fire(bool on) const;
        void Flags(int32_t n) const;
        // A first step that asks for an animation: state and flag together.
        void Anim(int32_t state, int32_t flag) const;
        // The driver flags, fire permission and animation a state asks for on its first step.
        void Enter(int32_t applyFlags, bool fireOn, int32_t state, int32_t flag) const;

        const cAnimationStepEnd stepEnd;
        cMachineGunAI& u;
        cDriver* const driver;
        cInfantryMotion& d;
        const bool first;
        const bool done;
        const bool moving;
        const float m;
        const bool target;
    };

    // Plays one animation, fire off, and goes to next when it ends.
    static void PlayOnce(cStep& s, int32_t applyFlags, int32_t anim, int32_t animFlag, int32_t next);
    // Aiming on the spot starts with fire permitted and a stand animation from standGroup.
    static void EnterAim(cStep& s, int standGroup);
    // Standing: a moving unit walks, a still one plays its stand animation and picks its next state.
    static void Stand(cStep& s, int nextSelector);
    // A unit whose route climbs or steps up leaves the walk for the climb's first state.
    static bool StartsClimb(cStep& s, int climbDirection, bool shortClimb);
    // The walk or run animation and speed that match the driver's multiplier.
    static void WalkOrRun(cStep& s);
    // True when the unit stopped (its animation speed back to 1); a unit held in place idles.
    static bool StopsWalking(cStep& s);
    // Aiming on the spot: fires when the weapon does, else holds aimAnim at a target or stands.
    static void AimOnTheSpot(cStep& s, int32_t aimAnim);
    // The climb the route asks for, with the terrain permission that follows; an alarmed unit's
    // driver applies every flag. Returns the climb direction.
    static int ClimbAndAlarm(cMachineGunAI& u, bool& alarmed);
    // The states both machines run alike; false for a state the record runs itself.
    static bool RunSharedState(cStep& s, int32_t state);
    // Shows the step's motion unless it is the unit's already; an armed unit also counts the
    // animation flag.
    static void Publish(cMachineGunAI& u, const cInfantryMotion& d, bool armed);
};
