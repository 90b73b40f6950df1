#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXJoint.h"
#include "Vision/VisVector_cl.h"

class VisMatrix3x3_cl;
class VisPhysicsRaycastBase_cl;
class vPhysXDebugRenderable;
class vPhysXOverlapFilter;
struct VisPhysicsHit_cl;

// One shape an overlap query found: the actor and the shape's place in its description.
struct vPhysXShapeOverlap
{
    vPhysXActor* mActor = nullptr;
    int mShape = 0;

    // The entity the actor belongs to; null for level geometry without one.
    VisBaseEntity_cl* GetOwner() const { return mActor ? mActor->GetOwner() : nullptr; }
};

// A physics world over Bullet. Owns its actors. Simulate steps it; FetchResults, on the
// main thread, then tells owners what happened: sleep and wake notices first, then the
// contact reports of the step as engine message VIS_MSG_PHYSX_CONTACT, each marked when its
// pair's touch began in that step.
class vPhysXScene
{
public:
    static constexpr int MAX_PENDING_CONTACTS = 2048;
    // Pairs whose touch is followed from step to step; later ones never begin a touch.
    static constexpr std::size_t MAX_TOUCHING_PAIRS = 4096;
    static constexpr int MAX_RAY_HITS = 64;
    static constexpr int MAX_OVERLAP_SHAPES = 64;

    vPhysXScene();
    ~vPhysXScene();
    vPhysXScene(const vPhysXScene&) = delete;
    vPhysXScene& operator=(const vPhysXScene&) = delete;

    // Null when the description is refused (no shape, bad size, group out of range,
    // a height field on a moving actor, non-finite numbers).
    [[nodiscard]] vPhysXActor* CreateActor(const vPhysXActorDesc& desc);
    // Ignores null and actors of another scene. Safe inside a notice: the actor stops
    // getting notices at once and is freed after delivery.
    void ReleaseActor(vPhysXActor* actor);
    int GetActorCount() const;
    // The actors not yet released, in creation order.
    std::vector<vPhysXActor*> GetActors() const;

    // Null when the two actors cannot be jointed (null, the same actor, another scene's,
    // both static). Releasing an actor breaks its joints; releasing a joint ignores null and
    // anything that is not a joint of this scene, without reading it.
    [[nodiscard]] vPhysXJoint* CreateJoint(vPhysXJointKind kind, vPhysXActor* first, vPhysXActor* second);
    void ReleaseJoint(vPhysXJoint* joint);
    int GetJointCount() const { return static_cast<int>(mJoints.size()); }

    void SetGravity(const VisVector_cl& gravity);
    VisVector_cl GetGravity() const;

    // Every pair of the 32 groups collides until switched off; pairs are unordered.
    // Groups outside 0..31 are ignored.
    void SetGroupCollision(int groupA, int groupB, bool collide);
    bool GetGroupCollision(int groupA, int groupB) const;
    // The whole table at once: bit b of row a set means a and b never meet.
    void SetGroupPairTable(const uint32_t (&ignoredRows)[V_PHYSX_GROUP_COUNT]);

    // Advances the world; non-positive or non-finite time does nothing, and a long hitch
    // is cut to a quarter second so the world does not explode.
    void Simulate(float seconds);
    void FetchResults();
    // Contacts lost because more pairs touched in one step than the queue holds.
    int GetDroppedContactCount() const { return mDroppedContacts; }

    // Calls the query for each hit between its start and end, nearest first.
    void Raycast(VisPhysicsRaycastBase_cl& query);
    // The physics library's own nearest-hit test, without the game's filters: the baseline
    // the game's queries are measured against. False when nothing lies on the ray.
    [[nodiscard]] bool RaycastNearest(const VisVector_cl& start, const VisVector_cl& end, VisPhysicsHit_cl& hit);

    // The nearest body the actor's shapes meet when they set out from where the actor stands moved
    // by `start` and travel on by `motion` (as a kinematic character sweeps its shapes): only a
    // body the actor may touch (the group table and the actor flags), never the actor itself,
    // and only one the filter, if any, wants. The hit's fraction is of the motion. A shape that
    // already overlaps a body meets it at 0 only where the motion presses deeper into it; one
    // that slides along it or leaves it meets nothing. False when nothing is met, for an actor
    // of another scene, a motion of no length and numbers that are none.
    [[nodiscard]] bool SweepActor(const vPhysXActor& actor, const VisVector_cl& start, const VisVector_cl& motion,
                                  const vPhysXOverlapFilter* filter, VisPhysicsHit_cl& hit) const;

    // Every shape, of every kind, touching or inside the box (axes: the columns of the
    // rotation, of length 1) whose actor's group is set in the mask and which the filter, if
    // any, wants; each shape once, at most MAX_OVERLAP_SHAPES of them, the rest dropped.
    // Returns how many were written. A box of negative or non-finite size finds nothing; a
    // flat one gets a little thickness.
    int OverlapOrientedBox(const VisVector_cl& centre, const VisVector_cl& halfExtents, const VisMatrix3x3_cl& axes,
                           uint32_t groupMask, vPhysXShapeOverlap (&shapes)[MAX_OVERLAP_SHAPES],
                           const vPhysXOverlapFilter* filter = nullptr);

    // Every shape within the sphere, as the box query: whose actor's group is set in the mask,
    // each shape once, at most `capacity` of them. A radius that is not above 0 or not finite
    // finds nothing.
    int OverlapSphere(const VisVector_cl& centre, float radius, uint32_t groupMask, vPhysXShapeOverlap* shapes,
                      int capacity);

    // What the physics library's debug drawer draws of the scene into a renderable (emptied
    // first): the bodies' shapes coloured by their sleep state and the joints, or the bodies'
    // bounding boxes and the step's contact points with their normals. The terrain's height
    // field is left out: its triangles alone would fill the renderable. Bodies nearest the viewer
    // come first, so where the scene draws more lines than the renderable holds, the ones left
    // out are the farthest.
    enum class eDebugView
    {
        SHAPES,
        BOUNDS_AND_CONTACTS,
    };
    void CollectDebugLines(eDebugView view, vPhysXDebugRenderable& out, const VisVector_cl& viewer);

private:
    struct cWorld;
    void RefreshAllPairs();
    void CollectContacts();
    void ForgetTouches(const vPhysXActor* actor);
    void SweepReleased();

    std::unique_ptr<cWorld> mWorld;
    std::vector<std::unique_ptr<vPhysXActor>> mActors;
    std::vector<std::unique_ptr<vPhysXJoint>> mJoints;
    uint32_t mIgnoredPairs[V_PHYSX_GROUP_COUNT] = {};
    int mDroppedContacts = 0;
    bool mDelivering = false;
    bool mHasReleased = false;
};
