/*
 * Ties two rigid bodies together with a Bullet constraint and keeps that constraint in step with
 * the joint's settings. The anchor, axis, motion and swing setters check their input, store it and
 * call Rebuild, which makes a new constraint from the stored values and the bodies' current poses.
 * SetLocalAnchor instead edits the live constraint and stores nothing, so a later Rebuild replaces
 * its effect unless the caller carries the anchors over, as SetSwingLimit does. Break takes the
 * constraint out of the world and clears the actors; settings are still stored after that, but
 * nothing is built. Points are kept in game units and converted to metres for Bullet.
 */
#include "Physics/vPhysXJoint.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXUnits.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>

namespace
{
using vPhysXUnits::ToMetres;
using vPhysXUnits::ToUnits;

// Bullet's middle rotation axis locks up at a right angle; limits stay clear of it.
constexpr float MAX_SWING = 1.55f;
constexpr float PI = 3.14159265f;

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A world frame at the anchor whose x axis is the joint axis.
btTransform WorldFrame(const btVector3& anchor, const btVector3& axis)
{
    // The axis must be of unit length, as btPlaneSpace1 derives the other two axes from it without
    // normalizing. The matrix constructor takes rows, so each axis is spread over the three rows
    // to form a column. An axis of (1, 0, 0) gives y (0, 1, 0) and z (0, 0, 1), the identity.
    btVector3 y;
    btVector3 z;
    btPlaneSpace1(axis, y, z);
    const btMatrix3x3 basis(axis.x(), y.x(), z.x(), axis.y(), y.y(), z.y(), axis.z(), y.z(), z.z());
    return btTransform(basis, anchor);
}

// `bound` matters to limited motion only. Swings are passed as -s and s, so a negative swing fails
// the order test: -0.5 gives low 0.5 above high -0.5.
bool MotionValid(vPhysXJointMotion motion, float low, float high, float bound)
{
    switch (motion)
    {
    case vPhysXJointMotion::Locked:
    case vPhysXJointMotion::Free: return true;
    case vPhysXJointMotion::Limited:
        return std::isfinite(low) && std::isfinite(high) && low <= high && low >= -bound && high <= bound;
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return false;   // no motion at all
}

struct cLimits
{
    float mLower;
    float mUpper;
};

// Lower above upper is Bullet's free motion; equal limits lock.
cLimits Limits(vPhysXJointMotion motion, float low, float high)
{
    switch (motion)
    {
    case vPhysXJointMotion::Limited: return {low, high};
    case vPhysXJointMotion::Free: return {1.0f, -1.0f};
    case vPhysXJointMotion::Locked: break;
    }
    // Locked, and a value outside the enum, end here with both limits at zero.
    return {0.0f, 0.0f};
}
}

// Keeps the constraint beside the world it was added to, since removal needs both. The world is
// not owned and must outlive a joint that still has a constraint.
struct vPhysXJoint::cConstraint
{
    btDiscreteDynamicsWorld* mWorld = nullptr;
    std::unique_ptr<btTypedConstraint> mBullet;
};

// The world holds a plain pointer to the constraint, so Break must remove it before the member
// frees it.
vPhysXJoint::~vPhysXJoint() { Break(); }

vPhysXActor* vPhysXJoint::GetActor(int side) const { return side == 0 || side == 1 ? mActors[side] : nullptr; }

std::unique_ptr<vPhysXJoint> vPhysXJoint::Create(vPhysXScene* scene, void* world, vPhysXJointKind kind,
                                                 vPhysXActor* first, vPhysXActor* second)
{
    // Two static actors are refused because neither could move to satisfy the joint.
    if (!first || !second || first == second || first->GetScene() != scene || second->GetScene() != scene ||
        (!first->IsDynamic() && !second->IsDynamic()))
        return nullptr;
    std::unique_ptr<vPhysXJoint> joint(new vPhysXJoint());
    joint->mScene = scene;
    joint->mKind = kind;
    joint->mActors[0] = first;
    joint->mActors[1] = second;
    joint->mAnchor = second->GetPosition();
    joint->mConstraint = std::make_unique<cConstraint>();
    // The cast is unchecked: `world` must have been a btDiscreteDynamicsWorld pointer when it
    // became void*.
    joint->mConstraint->mWorld = static_cast<btDiscreteDynamicsWorld*>(world);
    joint->Rebuild();
    return joint;
}

void vPhysXJoint::Break()
{
    // A second call finds no constraint and only clears the actors again, so the destructor may
    // follow an earlier Break.
    if (mConstraint && mConstraint->mBullet)
    {
        mConstraint->mWorld->removeConstraint(mConstraint->mBullet.get());
        mConstraint->mBullet.reset();
    }
    // The first entry being null is what IsBroken tests, so both are cleared together.
    mActors[0] = mActors[1] = nullptr;
}

void vPhysXJoint::Rebuild()
{
    if (IsBroken())
        return;
    btRigidBody& a = *vPhysXActor_GetRigidBody(*mActors[0]);
    btRigidBody& b = *vPhysXActor_GetRigidBody(*mActors[1]);
    const btVector3 anchor = ToMetres(mAnchor);
    const btTransform frame = WorldFrame(anchor, btVector3(mAxis.x, mAxis.y, mAxis.z));
    // The same world frame expressed in each body's space, so the new constraint starts without
    // strain. With unturned bodies at x = 2 m and x = 9 m and the anchor at x = 5 m, the local
    // origins are 3 and -4.
    const btTransform inA = a.getWorldTransform().inverse() * frame;
    const btTransform inB = b.getWorldTransform().inverse() * frame;

    // The assignments below free the old constraint, so the world has to let go of it first.
    if (mConstraint->mBullet)
        mConstraint->mWorld->removeConstraint(mConstraint->mBullet.get());
    switch (mKind)
    {
    case vPhysXJointKind::Spherical:
        if (mSwingLimit > 0.0f)
        {
            auto cone = std::make_unique<btConeTwistConstraint>(a, b, inA, inB);
            // Both swing spans get the same limit, making a round cone; a twist span of pi leaves
            // twisting free. The last three numbers are softness, bias and relaxation.
            cone->setLimit(mSwingLimit, mSwingLimit, SIMD_PI, 0.8f, 0.6f, 1.0f);
            mConstraint->mBullet = std::move(cone);
        }
        else
            mConstraint->mBullet = std::make_unique<btPoint2PointConstraint>(a, b, inA.getOrigin(), inB.getOrigin());
        break;
    case vPhysXJointKind::Fixed:
        mConstraint->mBullet = std::make_unique<btFixedConstraint>(a, b, inA, inB);
        break;
    case vPhysXJointKind::SixDegree:
    {
        auto d6 = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, inA, inB, RO_XYZ);
        btVector3 linearLow;
        btVector3 linearHigh;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Linear motions are locked or free only.
            const bool free = mMotions.mLinear[axis] == vPhysXJointMotion::Free;
            // Free gives 1 and -1, which Bullet reads as free; Limited is treated like Locked and
            // gives 0 and 0.
            const cLimits linear = Limits(free ? vPhysXJointMotion::Free : vPhysXJointMotion::Locked, 0.0f, 0.0f);
            linearLow[axis] = linear.mLower;
            linearHigh[axis] = linear.mUpper;
        }
        d6->setLinearLowerLimit(linearLow);
        d6->setLinearUpperLimit(linearHigh);
        // The order x, y, z of the angular vectors is twist, swing 1, swing 2. Swings are
        // symmetric: an mSwing1 of 0.5 becomes -0.5 to 0.5.
        const cLimits twist = Limits(mMotions.mTwistMotion, mMotions.mTwistLow, mMotions.mTwistHigh);
        const cLimits swing1 = Limits(mMotions.mSwing1Motion, -mMotions.mSwing1, mMotions.mSwing1);
        const cLimits swing2 = Limits(mMotions.mSwing2Motion, -mMotions.mSwing2, mMotions.mSwing2);
        d6->setAngularLowerLimit(btVector3(twist.mLower, swing1.mLower, swing2.mLower));
        d6->setAngularUpperLimit(btVector3(twist.mUpper, swing1.mUpper, swing2.mUpper));
        mConstraint->mBullet = std::move(d6);
        break;
    }
    }
    // The second argument turns off collision between the two linked bodies.
    mConstraint->mWorld->addConstraint(mConstraint->mBullet.get(), true);
    // Sleeping bodies would not respond to the changed constraint until something else woke them.
    a.activate(true);
    b.activate(true);
}

void vPhysXJoint::SetGlobalAnchor(const VisVector_cl& anchor)
{
    if (!IsFinite(anchor))
        return;
    mAnchor = VisVector_cl(anchor.x, anchor.y, anchor.z);
    // Both local anchors are derived anew from this point, replacing those given through
    // SetLocalAnchor.
    Rebuild();
}

void vPhysXJoint::SetGlobalAxis(const VisVector_cl& axis)
{
    if (!IsFinite(axis))
        return;
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Finite components can still overflow when squared: 1e30 gives an infinite length, which the
    // second test rejects. An axis of (0, 3, 4) has length 5 and is stored as (0, 0.6, 0.8).
    if (!(length > 1e-6f) || !std::isfinite(length))
        return;
    mAxis = VisVector_cl(axis.x / length, axis.y / length, axis.z / length);
    Rebuild();
}

VisVector_cl vPhysXJoint::GetAnchorOf(int side) const
{
    // Without a live constraint the last global anchor stands in for either side.
    if (IsBroken() || (side != 0 && side != 1) || !mConstraint->mBullet)
        return mAnchor;
    const btTypedConstraint& bullet = *mConstraint->mBullet;
    const btRigidBody& body = side == 0 ? bullet.getRigidBodyA() : bullet.getRigidBodyB();
    btVector3 local;
    // The casts are unchecked, so these branches must mirror the choice in Rebuild: a spherical
    // joint is a cone twist above a zero swing limit and a point-to-point constraint otherwise.
    if (mKind == vPhysXJointKind::Spherical && mSwingLimit > 0.0f)
    {
        const auto& cone = static_cast<const btConeTwistConstraint&>(bullet);
        local = (side == 0 ? cone.getAFrame() : cone.getBFrame()).getOrigin();
    }
    else if (mKind == vPhysXJointKind::Spherical)
    {
        const auto& ball = static_cast<const btPoint2PointConstraint&>(bullet);
        local = side == 0 ? ball.getPivotInA() : ball.getPivotInB();
    }
    else if (mKind == vPhysXJointKind::Fixed)
    {
        // btFixedConstraint derives from btGeneric6DofSpring2Constraint, so the frame getters are
        // the same.
        const auto& fixed = static_cast<const btGeneric6DofSpring2Constraint&>(bullet);
        local = (side == 0 ? fixed.getFrameOffsetA() : fixed.getFrameOffsetB()).getOrigin();
    }
    else
    {
        const auto& d6 = static_cast<const btGeneric6DofSpring2Constraint&>(bullet);
        local = (side == 0 ? d6.getFrameOffsetA() : d6.getFrameOffsetB()).getOrigin();
    }
    return ToUnits(body.getWorldTransform() * local);
}

bool vPhysXJoint::SetMotions(const vPhysXD6JointDesc& desc)
{
    if (mKind != vPhysXJointKind::SixDegree)
        return false;
    if (!MotionValid(desc.mTwistMotion, desc.mTwistLow, desc.mTwistHigh, PI) ||
        !MotionValid(desc.mSwing1Motion, -desc.mSwing1, desc.mSwing1, MAX_SWING) ||
        !MotionValid(desc.mSwing2Motion, -desc.mSwing2, desc.mSwing2, MAX_SWING))
        return false;
    // A broken joint also stores the motions and returns true, though Rebuild then does nothing.
    mMotions = desc;
    Rebuild();
    return true;
}

bool vPhysXJoint::SetSwingLimit(float radians)
{
    if (mKind != vPhysXJointKind::Spherical || !std::isfinite(radians) || radians < 0.0f || radians > MAX_SWING)
        return false;
    // The local anchors carry over: the new constraint holds where the old one did.
    const VisVector_cl localA = GetLocalAnchor(0);
    const VisVector_cl localB = GetLocalAnchor(1);
    // Set only after both anchors are read, because GetLocalAnchor picks its cast from this value.
    // Going from 0 to 0.5 any earlier would read a point-to-point constraint as a cone twist.
    mSwingLimit = radians;
    Rebuild();
    if (!IsBroken())
    {
        // Rebuild has just put both anchors at the stored global anchor, which may differ from
        // where the joint held. A broken joint skips this, as its anchors were read as zero.
        SetLocalAnchor(0, localA);
        SetLocalAnchor(1, localB);
    }
    return true;
}

VisVector_cl vPhysXJoint::GetLocalAnchor(int side) const
{
    if (IsBroken() || (side != 0 && side != 1) || !mConstraint->mBullet)
        return VisVector_cl(0.0f, 0.0f, 0.0f);
    const btTypedConstraint& bullet = *mConstraint->mBullet;
    btVector3 local;
    if (mKind == vPhysXJointKind::Spherical && mSwingLimit > 0.0f)
    {
        const auto& cone = static_cast<const btConeTwistConstraint&>(bullet);
        local = (side == 0 ? cone.getAFrame() : cone.getBFrame()).getOrigin();
    }
    else if (mKind == vPhysXJointKind::Spherical)
    {
        const auto& ball = static_cast<const btPoint2PointConstraint&>(bullet);
        local = side == 0 ? ball.getPivotInA() : ball.getPivotInB();
    }
    else
    {
        const auto& d6 = static_cast<const btGeneric6DofSpring2Constraint&>(bullet);
        local = (side == 0 ? d6.getFrameOffsetA() : d6.getFrameOffsetB()).getOrigin();
    }
    // Stays in the body's own frame, where GetAnchorOf goes on to apply the body's pose.
    return ToUnits(local);
}

void vPhysXJoint::SetLocalAnchor(int side, const VisVector_cl& anchor)
{
    if (IsBroken() || (side != 0 && side != 1) || !mConstraint->mBullet || !IsFinite(anchor))
        return;
    btTypedConstraint& bullet = *mConstraint->mBullet;
    const btVector3 local = ToMetres(anchor);
    if (mKind == vPhysXJointKind::Spherical && mSwingLimit > 0.0f)
    {
        auto& cone = static_cast<btConeTwistConstraint&>(bullet);
        // setFrames takes both frames at once, so both are copied and only the origin of the
        // chosen side changes; the rotations, and with them the joint axis, stay.
        btTransform frameA = cone.getAFrame();
        btTransform frameB = cone.getBFrame();
        (side == 0 ? frameA : frameB).setOrigin(local);
        cone.setFrames(frameA, frameB);
    }
    else if (mKind == vPhysXJointKind::Spherical)
    {
        auto& ball = static_cast<btPoint2PointConstraint&>(bullet);
        if (side == 0)
            ball.setPivotA(local);
        else
            ball.setPivotB(local);
    }
    else
    {
        auto& d6 = static_cast<btGeneric6DofSpring2Constraint&>(bullet);
        btTransform frameA = d6.getFrameOffsetA();
        btTransform frameB = d6.getFrameOffsetB();
        (side == 0 ? frameA : frameB).setOrigin(local);
        d6.setFrames(frameA, frameB);
    }
    // Wakes both bodies so that the solver can pull them to the new spacing.
    bullet.getRigidBodyA().activate(true);
    bullet.getRigidBodyB().activate(true);
}
