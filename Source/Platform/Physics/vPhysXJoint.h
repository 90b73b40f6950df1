#pragma once

#include <memory>

#include "Vision/VisVector_cl.h"

class vPhysXActor;
class vPhysXScene;

enum class vPhysXJointKind
{
    Spherical,   // the anchor points stay together, any turn is free
    Fixed,       // nothing moves against the other actor
    SixDegree,   // each of the six motions locked, limited or free
};

enum class vPhysXJointMotion
{
    Locked,
    Limited,
    Free,
};

// The motions of a six-degree joint in its frame: x is the joint axis (twist turns about
// it), swing 1 turns about the frame's y, swing 2 about its z. Angles in radians; a
// limited swing may open to at most a little under a right angle either way.
struct vPhysXD6JointDesc
{
    vPhysXJointMotion mLinear[3] = {vPhysXJointMotion::Locked, vPhysXJointMotion::Locked, vPhysXJointMotion::Locked};
    vPhysXJointMotion mTwistMotion = vPhysXJointMotion::Locked;
    vPhysXJointMotion mSwing1Motion = vPhysXJointMotion::Locked;
    vPhysXJointMotion mSwing2Motion = vPhysXJointMotion::Locked;
    float mTwistLow = 0.0f;
    float mTwistHigh = 0.0f;
    float mSwing1 = 0.0f;
    float mSwing2 = 0.0f;
};

// A joint between two actors of one scene. The scene owns it (vPhysXScene::CreateJoint,
// ReleaseJoint). The joint starts at the second actor's position along world x; the
// global anchor and axis place it from the actors' poses at the time of the call. Jointed
// actors do not collide with each other. When either actor is released the joint breaks:
// it no longer acts and names no actors, but stays until it is released itself.
class vPhysXJoint
{
public:
    ~vPhysXJoint();
    vPhysXJoint(const vPhysXJoint&) = delete;
    vPhysXJoint& operator=(const vPhysXJoint&) = delete;

    vPhysXJointKind GetKind() const { return mKind; }
    vPhysXScene* GetScene() const { return mScene; }
    // Side 0 or 1; null once the joint is broken or for another side.
    vPhysXActor* GetActor(int side) const;
    bool IsBroken() const { return mActors[0] == nullptr; }

    // Non-finite points and zero or non-finite axes are ignored.
    void SetGlobalAnchor(const VisVector_cl& anchor);
    void SetGlobalAxis(const VisVector_cl& axis);
    VisVector_cl GetGlobalAnchor() const { return mAnchor; }
    VisVector_cl GetGlobalAxis() const { return mAxis; }
    // Where side's anchor point is in the world now (the two drift apart under strain).
    VisVector_cl GetAnchorOf(int side) const;
    // Six-degree joints only; limits out of order or out of range are refused.
    [[nodiscard]] bool SetMotions(const vPhysXD6JointDesc& desc);
    // Spherical joints only: how far (radians) the second actor may swing against the first
    // away from the joint axis, from their turn when the limit is set; twisting about the
    // axis stays free. 0 lifts the limit; negative, non-finite or too wide is refused.
    [[nodiscard]] bool SetSwingLimit(float radians);
    float GetSwingLimit() const { return mSwingLimit; }
    // Where the joint holds on side's actor, in that actor's frame; moving it pulls the
    // actors to the new spacing. The global anchor gave it at first. Non-finite is ignored.
    void SetLocalAnchor(int side, const VisVector_cl& anchor);
    VisVector_cl GetLocalAnchor(int side) const;

    struct cConstraint;   // the Bullet side, defined inside the physics layer only

private:
    friend class vPhysXScene;

    vPhysXJoint() = default;
    // Null for actors that cannot be jointed (null, the same, another scene, both static).
    static std::unique_ptr<vPhysXJoint> Create(vPhysXScene* scene, void* world, vPhysXJointKind kind,
                                               vPhysXActor* first, vPhysXActor* second);
    void Rebuild();
    void Break();
    bool Uses(const vPhysXActor* actor) const { return actor && (mActors[0] == actor || mActors[1] == actor); }

    vPhysXScene* mScene = nullptr;
    vPhysXJointKind mKind = vPhysXJointKind::Spherical;
    vPhysXActor* mActors[2] = {nullptr, nullptr};
    VisVector_cl mAnchor;
    VisVector_cl mAxis{1.0f, 0.0f, 0.0f};
    vPhysXD6JointDesc mMotions;
    float mSwingLimit = 0.0f;
    std::unique_ptr<cConstraint> mConstraint;
};
