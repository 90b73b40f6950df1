#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Physics/vPhysXCollisionMesh.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

class VisBaseEntity_cl;
class btCollisionShape;
class btRigidBody;
class vPhysXScene;
class vPhysXSleepNotify;

// Body flags, the values the game raises and clears on its actors.
constexpr uint32_t V_PHYSX_BF_DISABLE_GRAVITY = 1;
constexpr uint32_t V_PHYSX_BF_FROZEN_POS_X = 2;
constexpr uint32_t V_PHYSX_BF_FROZEN_POS_Y = 4;
constexpr uint32_t V_PHYSX_BF_FROZEN_POS_Z = 8;
constexpr uint32_t V_PHYSX_BF_FROZEN_ROT_X = 16;
constexpr uint32_t V_PHYSX_BF_FROZEN_ROT_Y = 32;
constexpr uint32_t V_PHYSX_BF_FROZEN_ROT_Z = 64;
constexpr uint32_t V_PHYSX_BF_FROZEN = 126;
constexpr uint32_t V_PHYSX_BF_KINEMATIC = 128;

// Actor flags.
constexpr uint32_t V_PHYSX_AF_DISABLE_COLLISION = 1;  // passes through everything, no contacts
constexpr uint32_t V_PHYSX_AF_DISABLE_RESPONSE = 2;   // contacts reported, no push

constexpr int V_PHYSX_GROUP_COUNT = 32;
constexpr bool IsPhysXCollisionGroup(int group) { return group >= 0 && group < V_PHYSX_GROUP_COUNT; }

// A dynamic actor with V_PHYSX_BF_KINEMATIC is moved by the game and pushes dynamic
// actors aside without being pushed itself.
enum class vPhysXActorType
{
    Static,     // never moves: level geometry, terrain
    Dynamic,
};

// One shape of an actor, in the actor's frame, in game units (centimetres). Point and
// height lists are copied when the actor is built, so the caller's buffers may go away; a
// collision mesh is shared, and the actor keeps a reference to it.
struct vPhysXShapeDesc
{
    enum class eKind { Box, Sphere, Capsule, Convex, HeightField, Mesh };

    eKind mKind = eKind::Box;
    VisVector_cl mLocalPosition = VisVector_cl(0.0f, 0.0f, 0.0f);
    VisMatrix3x3_cl mLocalRotation;        // identity; ignored for height fields
    // Share of the actor's mass, weighed against the other shapes' shares; only the ratio
    // counts. It shapes how the actor turns, not where its centre of mass lies.
    float mMassShare = 1.0f;
    VisVector_cl mHalfExtents = VisVector_cl(50.0f, 50.0f, 50.0f);  // box
    float mRadius = 50.0f;                 // sphere and capsule
    float mHeight = 100.0f;                // capsule: length of the straight part, along z
    std::vector<VisVector_cl> mPoints;     // convex hull points
    // Height field: mRows along y, mColumns along x, row-major heights, cells of mSpacing;
    // the grid's corner (row 0, column 0) sits at the local position.
    int mRows = 0;
    int mColumns = 0;
    float mSpacing = 100.0f;
    std::vector<float> mHeights;
    // Mesh: a static actor collides with its triangles, a moving one with its pieces' hulls, each
    // at the scale per axis (no factor zero).
    VSmartPtr<vPhysXCollisionMesh> mMesh;
    VisVector_cl mScale = VisVector_cl(1.0f, 1.0f, 1.0f);
};

struct vPhysXActorDesc
{
    vPhysXActorType mType = vPhysXActorType::Dynamic;
    std::vector<vPhysXShapeDesc> mShapes;
    float mMass = 1.0f;                    // dynamic actors only
    VisVector_cl mPosition = VisVector_cl(0.0f, 0.0f, 0.0f);
    VisMatrix3x3_cl mRotation;
    int mCollisionGroup = 0;
    uint32_t mBodyFlags = 0;
    uint32_t mActorFlags = 0;
    VisBaseEntity_cl* mOwner = nullptr;    // gets the contact reports; not owned
    vPhysXSleepNotify* mSleepNotify = nullptr;  // not owned
};

// A rigid body in a physics scene. The scene owns it (vPhysXScene::CreateActor and
// ReleaseActor); the Bullet body behind it never leaves the physics layer.
class vPhysXActor
{
public:
    ~vPhysXActor();
    vPhysXActor(const vPhysXActor&) = delete;
    vPhysXActor& operator=(const vPhysXActor&) = delete;

    vPhysXActorType GetType() const { return mType; }
    bool IsDynamic() const { return mType == vPhysXActorType::Dynamic; }
    bool IsKinematic() const { return IsDynamic() && (mBodyFlags & V_PHYSX_BF_KINEMATIC) != 0; }
    vPhysXScene* GetScene() const { return mScene; }

    VisBaseEntity_cl* GetOwner() const { return mOwner; }
    void SetOwner(VisBaseEntity_cl* owner) { mOwner = owner; }
    vPhysXSleepNotify* GetSleepNotify() const { return mSleepNotify; }
    void SetSleepNotify(vPhysXSleepNotify* notify) { mSleepNotify = notify; }

    VisVector_cl GetPosition() const;
    VisMatrix3x3_cl GetRotation() const;
    void SetPosition(const VisVector_cl& position);   // teleport; wakes the actor
    void SetRotation(const VisMatrix3x3_cl& rotation, bool wake = true);
    // Kinematic move: the actor arrives at the target over the next step, sweeping what
    // lies in its way. Ignored unless the actor is kinematic.
    void MoveGlobalPosition(const VisVector_cl& target);

    VisVector_cl GetLinearVelocity() const;
    VisVector_cl GetAngularVelocity() const;
    void SetLinearVelocity(const VisVector_cl& velocity);   // dynamic, not kinematic
    void SetAngularVelocity(const VisVector_cl& velocity);
    void AddForce(const VisVector_cl& force);               // applied over the next step
    // A force at a world point: pushes and turns. Wakes the actor.
    void AddForceAtPosition(const VisVector_cl& force, const VisVector_cl& point);
    // Torque in the world frame (force x lever arm, game units), applied over the next step.
    void AddTorque(const VisVector_cl& torque);
    // An angular impulse given in the actor's own frame; changes the spin at once.
    void AddLocalAngularImpulse(const VisVector_cl& impulse);
    // A velocity change spread over the sub-steps of the next step, as a force would act:
    // once the step is done the velocity has changed by it. Wakes the actor. Dynamic, not
    // kinematic, finite only.
    void AddSmoothVelocityChange(const VisVector_cl& change);
    // Velocity of the body's material at a world point (spin included).
    VisVector_cl GetPointVelocity(const VisVector_cl& point) const;
    // Damping as a rate per second (0: none); negative or non-finite values are ignored.
    void SetLinearDamping(float rate);
    void SetAngularDamping(float rate);
    float GetLinearDamping() const { return mLinearDamping; }
    float GetAngularDamping() const { return mAngularDamping; }
    VisVector_cl GetCenterOfMassPosition() const;
    float GetMass() const;
    // Recomputes the mass properties from the shapes for the given total mass.
    void UpdateMassFromShapes(float totalMass);

    uint32_t GetBodyFlags() const { return mBodyFlags; }
    void RaiseBodyFlag(uint32_t flags);
    void ClearBodyFlag(uint32_t flags);
    uint32_t GetActorFlags() const { return mActorFlags; }
    void RaiseActorFlag(uint32_t flags);
    void ClearActorFlag(uint32_t flags);

    int GetCollisionGroup() const { return mCollisionGroup; }
    // Groups outside 0..31 are refused.
    [[nodiscard]] bool SetCollisionGroup(int group);
    // Bit g set: the actor may touch actors of group g. Both actors of a pair must allow
    // each other, on top of the scene's group pair table. All groups by default.
    uint32_t GetCollisionBitmask() const { return mCollisionBitmask; }
    void SetCollisionBitmask(uint32_t mask);

    // Every hit of the segment with every shape of this actor, whatever the collision groups,
    // nearest first, appended to the list; how many were appended. Nothing for a segment
    // that is no number or of no length.
    int RaycastShapes(const VisVector_cl& start, const VisVector_cl& end, std::vector<VisPhysicsHit_cl>& hits) const;

    bool IsSleeping() const;
    // Wakes the actor and keeps it awake for at least the given time once it comes to rest.
    void WakeUp(float wakeSeconds = 0.4f);
    void PutToSleep();

    struct cBody;   // the Bullet side, defined inside the physics layer only

private:
    friend class vPhysXScene;
    friend btRigidBody* vPhysXActor_GetRigidBody(const vPhysXActor& actor);
    // The shape the body meets another that physics does not move with, in the physics layer.
    friend const btCollisionShape* vPhysXActor_GetStillShape(const vPhysXActor& actor);

    // Builds the Bullet body for the scene's world (passed opaque); null on a bad desc.
    static std::unique_ptr<vPhysXActor> Create(vPhysXScene* scene, void* world, const vPhysXActorDesc& desc);
    vPhysXActor() = default;
    void ApplyBodyFlags();
    void ApplyActorFlags();
    // Puts the body back into the world so cached pairs are filtered again.
    void RefreshInWorld();
    void RemoveFromWorld();
    // Kinematic move over sub-steps: fraction 1 arrives at the target.
    void AdvanceKinematicMove(float fraction);
    void FinishKinematicMove();
    // Applies the share of a pending smooth velocity change; the last share clears it.
    void AdvanceSmoothVelocity(float share, bool last);

    vPhysXScene* mScene = nullptr;
    vPhysXActorType mType = vPhysXActorType::Dynamic;
    std::unique_ptr<cBody> mBody;
    VisBaseEntity_cl* mOwner = nullptr;
    vPhysXSleepNotify* mSleepNotify = nullptr;
    uint32_t mBodyFlags = 0;
    uint32_t mActorFlags = 0;
    int mCollisionGroup = 0;
    uint32_t mCollisionBitmask = 0xFFFFFFFFu;
    float mMass = 0.0f;
    float mLinearDamping = 0.0f;
    float mAngularDamping = 0.0f;
    bool mWasSleeping = false;       // as last told to the sleep notice
    bool mReleased = false;          // released while notices were being delivered
};
