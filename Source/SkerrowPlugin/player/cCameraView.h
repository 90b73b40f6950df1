#pragma once
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

// What the game cameras share when they place the view: the orientation between two steps'
// angles (yaw, pitch, roll) blended along the shorter arc, the field of view widened for
// screens wider than 16:9, and the renderer's field of view of a player's view.
VisMatrix3x3_cl CameraView_BlendRotation(const VisVector_cl& fromAngles, const VisVector_cl& toAngles, float t);
// The horizontal field of view that keeps a 1280 x 720 view's vertical one on the current
// screen; a non-finite or non-positive one stays as it is.
float CameraView_WidenFov(float fovDegrees);
// The same for a screen of that size.
float CameraView_WidenFovFor(float fovDegrees, float width, float height);
// The view of that player index (0 for a camera without owner) takes the horizontal field of
// view, the vertical one derived.
void CameraView_SetFov(int playerIndex, float fovDegrees);
// The look-at rotation from one point to another with the world's up axis.
VisMatrix3x3_cl CameraView_LookAt(const VisVector_cl& from, const VisVector_cl& to);
