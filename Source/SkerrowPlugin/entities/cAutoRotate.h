#pragma once
#include <cstdint>

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

// A level object that spins itself, and what hangs below it in the scene, about a fixed
// axis at a fixed speed. The scene owns it; it lists itself for the per-frame turn.
class cAutoRotate : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cAutoRotate)
    V_DECLARE_VARTABLE(cAutoRotate)

public:
    cAutoRotate();
    ~cAutoRotate() override;

    // Axis, angle, speed and frame; loading takes the placed rotation as the base one.
    void Serialize(VArchive& archive) override;
    void InitFunction() override;
    // Turns with the frame time while the editor animates or plays; otherwise only passes
    // a changed visibility down.
    void EditorThinkFunction() override;

    // Advances the angle by the elapsed seconds and sets the rotation it gives.
    void Turn(float elapsedSeconds);
    // Shows or hides the object, if an entity, and its effects, lights, cones and entities below.
    static void SetChildrenVisible(bool visible, VisObject3D_cl* object);

    // The live auto-rotate entities in the order the per-frame turn walks them.
    static int GetInstanceCount();
    static cAutoRotate* GetInstance(int index);     // null outside the list

    // Editor variables.
    VisVector_cl mAxis{0.0f, 0.0f, 1.0f};         // need not be unit length
    float mSpeed = 30.0f;                         // degrees per second; the editor proposes 100
    int mObjectSpace = 0;                         // axis in the entity's own frame, else the world's

    float mAngle = 0.0f;                          // degrees, grows without bound
    uint32_t mLastVisibleMask = 0;                // the mask last passed down to the children
    VisMatrix3x3_cl mBaseRotation;                // the orientation it was placed or loaded with

private:
    void PassVisibilityDown();
};

// Turns every live auto-rotate entity by the change of the interpolated game time.
void AutoRotate_UpdateAll(float elapsedSeconds);
