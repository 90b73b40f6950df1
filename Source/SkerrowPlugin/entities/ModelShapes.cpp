/*
 * Turns a model's collision shapes, or one whole collision mesh, into physics shape descriptions
 * with the entity's scaling applied. Both builders empty the output first and refuse an unusable
 * scaling, so a false result leaves an empty list. Positions, hull points and the mesh scale keep
 * the scaling's sign, so mirroring survives there, while box, sphere and capsule sizes use
 * absolute factors.
 */
#include "entities/ModelShapes.h"

#include <cmath>

namespace
{
VisVector_cl Scaled(const VisVector_cl& v, const VisVector_cl& scaling)
{
    return VisVector_cl(v.x * scaling.x, v.y * scaling.y, v.z * scaling.z);
}

bool IsIdentity(const VisQuaternion_cl& rotation)
{
    // For a unit quaternion, zero x, y and z leave w at 1 or -1, and both mean no rotation.
    return rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f;
}

// A factor of zero flattens the body away; one that is no number makes none.
bool IsUsableScaling(const VisVector_cl& scaling)
{
    const float sx = std::fabs(scaling.x);
    const float sy = std::fabs(scaling.y);
    const float sz = std::fabs(scaling.z);
    // One infinite or NaN factor makes the whole sum non-finite; with absolute values, opposite
    // infinities cannot hide as anything else.
    return std::isfinite(sx + sy + sz) && sx > 0.0f && sy > 0.0f && sz > 0.0f;
}
}

bool ModelShapes_BuildMesh(vPhysXCollisionMesh& mesh, const VisVector_cl& scaling, std::vector<vPhysXShapeDesc>& out)
{
    out.clear();
    if (!IsUsableScaling(scaling))
        return false;
    vPhysXShapeDesc& desc = out.emplace_back();
    desc.mKind = vPhysXShapeDesc::eKind::Mesh;
    // Only the address is kept, so the mesh must outlive the description.
    desc.mMesh = &mesh;
    desc.mScale = VisVector_cl(scaling.x, scaling.y, scaling.z);
    return true;
}

bool ModelShapes_Build(const std::vector<VModelShape>& shapes, const VisVector_cl& scaling,
                       std::vector<vPhysXShapeDesc>& out)
{
    out.clear();
    if (!IsUsableScaling(scaling) || shapes.empty())
        return false;
    const float sx = std::fabs(scaling.x);
    const float sy = std::fabs(scaling.y);
    const float sz = std::fabs(scaling.z);
    // Spheres and capsules have no separate size per axis, so they take the average: scaling (2,
    // 1, 3) gives 2, and a radius of 0.5 becomes 1.
    const float mean = (sx + sy + sz) / 3.0f;
    const bool uniform = sx == sy && sy == sz;
    for (const VModelShape& shape : shapes)
    {
        vPhysXShapeDesc& desc = out.emplace_back();
        desc.mMassShare = shape.mMassShare;
        desc.mLocalPosition = Scaled(shape.mPosition, scaling);
        desc.mLocalRotation = shape.mRotation.GetMatrix();
        switch (shape.mKind)
        {
        case VModelShape::eKind::Box:
            desc.mKind = vPhysXShapeDesc::eKind::Box;
            // Per-axis factors fit only while the box's axes match the model's, or all factors are
            // equal. With scaling (2, 1, 3), half extents (1, 2, 3) become (2, 2, 9) unrotated,
            // but (2, 4, 6) by the mean when rotated, which is an approximation.
            desc.mHalfExtents = uniform || IsIdentity(shape.mRotation)
                                    ? VisVector_cl(shape.mHalfExtents.x * sx, shape.mHalfExtents.y * sy,
                                                   shape.mHalfExtents.z * sz)
                                    : shape.mHalfExtents * mean;
            break;
        case VModelShape::eKind::Sphere:
            desc.mKind = vPhysXShapeDesc::eKind::Sphere;
            desc.mRadius = shape.mRadius * mean;
            break;
        case VModelShape::eKind::Capsule:
            desc.mKind = vPhysXShapeDesc::eKind::Capsule;
            desc.mRadius = shape.mRadius * mean;
            desc.mHeight = shape.mHeight * mean;
            break;
        case VModelShape::eKind::Convex:
            // The hull's points go into the actor's frame whole, so any scaling stays exact.
            desc.mKind = vPhysXShapeDesc::eKind::Convex;
            // The points below already carry the shape's position and rotation; keeping the
            // position here as well would apply it twice.
            desc.mLocalPosition = VisVector_cl(0.0f, 0.0f, 0.0f);
            desc.mLocalRotation = VisMatrix3x3_cl();
            desc.mPoints.reserve(shape.mPoints.size());
            // Each point is rotated, then moved, then scaled. Scaling comes last because its
            // factors belong to the model's axes, not the shape's.
            for (const VisVector_cl& point : shape.mPoints)
                desc.mPoints.push_back(Scaled(shape.mRotation.Transform(point) + shape.mPosition, scaling));
            break;
        }
    }
    return true;
}
