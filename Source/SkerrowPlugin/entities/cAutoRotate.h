#pragma once
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

// A level object that spins itself, and what hangs below it in the scene, about a fixed
// axis at a fixed speed. The scene owns it.
class cAutoRotate : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cAutoRotate)
    V_DECLARE_VARTABLE(cAutoRotate)

public:
    cAutoRotate() = default;

    // Axis, angle, speed and frame; loading takes the placed rotation as the base one.
    void Serialize(VArchive& archive) override;

    // Editor variables.
    VisVector_cl mAxis{0.0f, 0.0f, 1.0f};         // need not be unit length
    float mSpeed = 30.0f;                         // degrees per second; the editor proposes 100
    int mObjectSpace = 0;                         // axis in the entity's own frame, else the world's

    float mAngle = 0.0f;                          // degrees, grows without bound
    VisMatrix3x3_cl mBaseRotation;                // the orientation it was placed or loaded with
};
