#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"

class cBaseEntity;

// A push that moves an offset and turns a rotation away from rest and lets both return, the
// velocities dying down. No game code adds one yet; the manager steps whatever it holds.
struct cForceComponent : tComponentRecord2<cBaseEntity>
{
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f, 1.0f};
    VisQuaternion_cl mRotation{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLinearVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mAngularVelocity{0.0f, 0.0f, 0.0f, 1.0f};   // degrees a second about its axis
    float mOffsetReturnRate = 0.0f;                          // units a second
    float mRotationReturnRate = 0.0f;                        // degrees a second
    float mLinearDamping = 0.0f;                             // speed lost a second
    float mAngularDamping = 0.0f;

    void Update(float dtSeconds);
};

extern template class tComponentManager2<cForceComponent>;
