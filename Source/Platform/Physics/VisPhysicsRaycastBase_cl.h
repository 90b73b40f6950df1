#pragma once

#include <cstdint>

#include "Vision/VisVector_cl.h"

class VisBaseEntity_cl;
class vPhysXActor;

// What a ray hit, as the engine classifies it.
constexpr int VIS_PHYSX_HIT_NONE = 0;
constexpr int VIS_PHYSX_HIT_DYNAMIC = 2;          // a dynamic or kinematic actor
constexpr int VIS_PHYSX_HIT_STATIC_OBJECT = 3;    // a static actor an entity owns
constexpr int VIS_PHYSX_HIT_STATIC_GEOMETRY = 4;  // a static actor nobody owns: terrain, level geometry
constexpr int VIS_PHYSX_HIT_INACTIVE = 5;         // any actor in the out-of-play group
constexpr int VIS_PHYSX_INACTIVE_GROUP = 13;

// One hit of a ray: fraction 0 at the start, 1 at the end.
struct VisPhysicsHit_cl
{
    float fHitFraction = 2.0f;
    VisVector_cl vImpactPoint;
    VisVector_cl vImpactNormal;
    int eHitType = VIS_PHYSX_HIT_NONE;
    VisBaseEntity_cl* pHitObject = nullptr;   // the actor's owner entity, if any
    vPhysXActor* pActor = nullptr;
};

// A ray query handed to the physics module, which calls onHit for each hit in order
// of distance from the start.
class VisPhysicsRaycastBase_cl
{
public:
    virtual ~VisPhysicsRaycastBase_cl() = default;
    virtual void Reset() { iCollisionBitmask = 0xFFFFFFFFu; }
    // False ends the cast.
    virtual bool onHit(VisPhysicsHit_cl& hit) = 0;

    VisVector_cl vRayStart;
    VisVector_cl vRayEnd;
    uint32_t iCollisionBitmask = 0xFFFFFFFFu;  // bit g set: actors of group g are seen
    // Never tested against the ray, not even its bounds' shapes: a caster's own body, which a ray
    // starting inside it would otherwise cross on every cast.
    const vPhysXActor* pSkippedActor = nullptr;
};
