#pragma once

class VisVector_cl;
class cMachineGunAI;

// Small pieces both infantry state machines share.

// The animation speed that matches the driver's multiplier against the class's normal run
// or walk speed; 1 without a class or with a normal speed of 0 or less.
float InfantryAnimSpeed(const cMachineGunAI& unit, float multiplier, bool run);
// The driver may follow the terrain only off a climb and in an area that follows it.
void ApplyInfantryTerrainPermission(cMachineGunAI& unit, int climbDirection);
// The face direction, flattened, is where the driver turns the unit.
void FaceAlongFaceDirection(cMachineGunAI& unit);
// v in the ground plane, normalized.
VisVector_cl FlatDirection(const VisVector_cl& v);

// Ages the unit's animation when the step ends, whatever path it leaves by: an animation
// asked for in a step is done in the next.
class cAnimationStepEnd
{
public:
    explicit cAnimationStepEnd(cMachineGunAI& unit) : mUnit(unit) {}
    ~cAnimationStepEnd();
    cAnimationStepEnd(const cAnimationStepEnd&) = delete;
    cAnimationStepEnd& operator=(const cAnimationStepEnd&) = delete;

private:
    cMachineGunAI& mUnit;
};
