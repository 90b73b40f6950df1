#pragma once
#include <vector>

#include "Vision/VString.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"

// One shape of a model's physics description or collision model, in model space and
// game units. The model table reads these lists; the game turns them into actor shapes.
struct VModelShape
{
    enum class eKind { Box, Sphere, Capsule, Convex };

    eKind mKind = eKind::Box;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
    VisQuaternion_cl mRotation;                      // identity
    VisVector_cl mHalfExtents{0.0f, 0.0f, 0.0f};     // box
    float mRadius = 0.0f;                            // sphere and capsule
    float mHeight = 0.0f;                            // capsule: straight part, along its z
    std::vector<VisVector_cl> mPoints;               // convex hull
    float mMassShare = 1.0f;
    VString mMaterial;                               // "default" when the list names none
};

// Which list of a model: the physics description or the collision model.
enum VModelShapeList_e : int
{
    VMODEL_SHAPES_PHYSICS = 0,
    VMODEL_SHAPES_COLLISION = 1,
    VMODEL_SHAPES_COUNT = 2,
};
