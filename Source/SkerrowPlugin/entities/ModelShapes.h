#pragma once
#include <vector>

#include "Physics/vPhysXActor.h"
#include "Vision/VModelShape.h"

// Turns a model's shape list into actor shapes for an entity's scaling. Uniform scaling is
// exact; under uneven scaling hulls stay exact, while boxes turned off the model's axes,
// spheres and capsules take the mean of the scale factors. False when the scaled list would
// not make an actor (a zero or non-finite factor).
[[nodiscard]] bool ModelShapes_Build(const std::vector<VModelShape>& shapes, const VisVector_cl& scaling,
                                     std::vector<vPhysXShapeDesc>& out);
// The one actor shape of a collision mesh for an entity's scaling, exact under any scaling,
// mirrored axes included. False for a zero or non-finite factor.
[[nodiscard]] bool ModelShapes_BuildMesh(vPhysXCollisionMesh& mesh, const VisVector_cl& scaling,
                                         std::vector<vPhysXShapeDesc>& out);
