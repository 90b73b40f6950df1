#include "Physics/vPhysXScene.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Physics/vPhysXCollisionMesh.h"
#include "Physics/vPhysXContactReport.h"
#include "Physics/vPhysXDebugRenderable.h"
#include "Physics/vPhysXOverlapFilter.h"
#include "Physics/vPhysXSleepNotify.h"
#include "Vision/VisBaseEntity_cl.h"

#include "Physics/vPhysXUnits.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// Bullet stacks and rests badly at the game's 20 Hz step; three sub-steps keep boxes
// quiet enough to fall asleep.
constexpr float MAX_SUBSTEP_SECONDS = 1.0f / 60.0f;
constexpr float MAX_STEP_SECONDS = 0.25f;
constexpr float TOUCH_DISTANCE = 0.001f;
// How long every body of an island must stay under Bullet's sleeping speeds before the island
// sleeps. Bullet's own two seconds almost never pass in a heap of hundreds of boxes, where one
// box tips over somewhere every second or two and keeps the whole heap awake and solved.
constexpr float SLEEP_AFTER_QUIET_SECONDS = 0.4f;
// A tenth of a millimetre: less than this in its last step and a body's pose is taken as still.
constexpr float MAX_SLEEPING_STEP_METRES = 1e-4f;
// Bullet fills its contact and pair-algorithm pools at start-up, every page touched: its 4,096
// of each held 4.4 MB resident for the few dozen contacts a level has at once. Past the pool
// Bullet takes from the heap, so a crowded battle still gets every contact.
constexpr int CONTACT_MANIFOLD_POOL = 1024;
constexpr int PAIR_ALGORITHM_POOL = 1024;

btDefaultCollisionConstructionInfo CollisionPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = CONTACT_MANIFOLD_POOL;
    info.m_defaultMaxCollisionAlgorithmPoolSize = PAIR_ALGORITHM_POOL;
    return info;
}

vPhysXActor* ActorOf(const btCollisionObject* object)
{
    return object ? static_cast<vPhysXActor*>(object->getUserPointer()) : nullptr;
}

using vPhysXUnits::FromBulletDirection;
using vPhysXUnits::ToMetres;
using vPhysXUnits::ToUnits;

// The game's gravity, 981 units (centimetres) per second squared, downwards.
const VisVector_cl DEFAULT_GRAVITY(0.0f, 0.0f, -981.0f);

// Whether two actors may touch at all, by the group table and the actor flags.
bool MayTouch(const vPhysXActor& a, const vPhysXActor& b, const uint32_t* ignoredRows)
{
    if ((a.GetActorFlags() | b.GetActorFlags()) & V_PHYSX_AF_DISABLE_COLLISION)
        return false;
    if (!a.IsDynamic() && !b.IsDynamic())
        return false;
    if ((a.GetCollisionBitmask() & (1u << b.GetCollisionGroup())) == 0 ||
        (b.GetCollisionBitmask() & (1u << a.GetCollisionGroup())) == 0)
        return false;
    return (ignoredRows[a.GetCollisionGroup()] & (1u << b.GetCollisionGroup())) == 0;
}

int HitTypeOf(const vPhysXActor* actor)
{
    if (!actor)
        return VIS_PHYSX_HIT_STATIC_GEOMETRY;
    if (actor->GetCollisionGroup() == VIS_PHYSX_INACTIVE_GROUP)
        return VIS_PHYSX_HIT_INACTIVE;
    if (actor->IsDynamic())
        return VIS_PHYSX_HIT_DYNAMIC;
    return actor->GetOwner() ? VIS_PHYSX_HIT_STATIC_OBJECT : VIS_PHYSX_HIT_STATIC_GEOMETRY;
}

class cGroupPairFilter : public btOverlapFilterCallback
{
public:
    explicit cGroupPairFilter(const uint32_t* ignoredRows) : mIgnoredRows(ignoredRows) {}

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const vPhysXActor* a = ActorOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const vPhysXActor* b = ActorOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        return a && b && MayTouch(*a, *b, mIgnoredRows);
    }

private:
    const uint32_t* mIgnoredRows;
};

// Gathers a ray's hits into a fixed buffer, so a cast allocates nothing.
class cRayHitCollector : public btCollisionWorld::RayResultCallback
{
public:
    cRayHitCollector(uint32_t groupMask, const vPhysXActor* skipped, VisPhysicsHit_cl* hits, const btVector3& from,
                     const btVector3& to)
        : mGroupMask(groupMask), mSkipped(skipped), mHits(hits), mFrom(from), mTo(to)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const vPhysXActor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return actor && actor != mSkipped && (mGroupMask & (1u << actor->GetCollisionGroup())) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        if (mCount >= vPhysXScene::MAX_RAY_HITS)
            return m_closestHitFraction;
        vPhysXActor* actor = ActorOf(result.m_collisionObject);
        VisPhysicsHit_cl& hit = mHits[mCount++];
        hit = VisPhysicsHit_cl();
        hit.fHitFraction = result.m_hitFraction;
        hit.vImpactPoint = ToUnits(mFrom.lerp(mTo, result.m_hitFraction));
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        hit.vImpactNormal = FromBulletDirection(normal);
        hit.pActor = actor;
        hit.pHitObject = actor ? actor->GetOwner() : nullptr;
        hit.eHitType = HitTypeOf(actor);
        m_collisionObject = result.m_collisionObject;
        return m_closestHitFraction;   // stays 1: every hit along the ray is wanted
    }

    int mCount = 0;

private:
    uint32_t mGroupMask;
    const vPhysXActor* mSkipped;
    VisPhysicsHit_cl* mHits;
    btVector3 mFrom;
    btVector3 mTo;
};

// Keeps the nearest body a moving actor's shapes meet: only bodies the actor may touch, never
// the actor itself, and only those the filter, if any, wants.
class cSweepCollector : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    cSweepCollector(const vPhysXActor& mover, const uint32_t* ignoredRows, const vPhysXOverlapFilter* filter)
        : ClosestConvexResultCallback(btVector3(0.0f, 0.0f, 0.0f), btVector3(0.0f, 0.0f, 0.0f)),
          mMover(mover), mIgnoredRows(ignoredRows), mFilter(filter)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const vPhysXActor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return actor && actor != &mMover && MayTouch(mMover, *actor, mIgnoredRows) &&
               (!mFilter || mFilter->IsWanted(*actor));
    }

private:
    const vPhysXActor& mMover;
    const uint32_t* mIgnoredRows;
    const vPhysXOverlapFilter* mFilter;
};

// Collects the distinct shapes a query object touches; Finish writes them to the buffer in the
// order their actors joined the scene (the search tree's order moves whenever a body is added
// anywhere), the latest arrivals left out when the buffer is short.
class cOverlapCollector : public btCollisionWorld::ContactResultCallback
{
public:
    cOverlapCollector(const btCollisionObject* query, uint32_t groupMask, vPhysXShapeOverlap* shapes,
                      int capacity = vPhysXScene::MAX_OVERLAP_SHAPES, const vPhysXOverlapFilter* filter = nullptr)
        : mQuery(query), mGroupMask(groupMask), mShapes(shapes), mCapacity(capacity), mFilter(filter)
    {
    }

    // Asked about each body whose bounds meet the query's, before the exact test.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const vPhysXActor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return actor && (mGroupMask & (1u << actor->GetCollisionGroup())) != 0 &&
               (!mFilter || mFilter->IsWanted(*actor));
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override
    {
        const btCollisionObjectWrapper* other = wrap0->getCollisionObject() == mQuery ? wrap1 : wrap0;
        vPhysXActor* actor = ActorOf(other->getCollisionObject());
        if (!actor || point.getDistance() > 0.0f)
            return 0.0f;
        const int shape = ShapeIndexOf(other);
        for (const cFound& found : mFound)
            if (found.mActor == actor && found.mShape == shape)
                return 0.0f;
        mFound.push_back({other->getCollisionObject()->getUserIndex3(), actor, shape});
        return 0.0f;
    }

    int Finish()
    {
        std::sort(mFound.begin(), mFound.end(), [](const cFound& a, const cFound& b) {
            return a.mJoined != b.mJoined ? a.mJoined < b.mJoined : a.mShape < b.mShape;
        });
        mCount = std::min(static_cast<int>(mFound.size()), mCapacity);
        for (int i = 0; i < mCount; ++i)
        {
            mShapes[i].mActor = mFound[static_cast<size_t>(i)].mActor;
            mShapes[i].mShape = mFound[static_cast<size_t>(i)].mShape;
        }
        return mCount;
    }

    int mCount = 0;

private:
    // A compound's child wrapper sits right under the actor's own; anything deeper (triangles
    // of a height field, a moving mesh's hulls) still belongs to that child. A mesh alone is the
    // actor's only shape, whichever of its hulls was touched.
    static int ShapeIndexOf(const btCollisionObjectWrapper* wrap)
    {
        const btCollisionObjectWrapper* below = nullptr;
        while (wrap->m_parent)
        {
            below = wrap;
            wrap = wrap->m_parent;
        }
        const btCollisionShape& root = *wrap->getCollisionShape();
        if (!below || !root.isCompound() || vPhysXCollisionMesh::IsPieceCompound(root))
            return 0;
        return below->m_index < 0 ? 0 : below->m_index;
    }

    struct cFound
    {
        int mJoined;
        vPhysXActor* mActor;
        int mShape;
    };

    const btCollisionObject* mQuery;
    uint32_t mGroupMask;
    vPhysXShapeOverlap* mShapes;
    int mCapacity;
    const vPhysXOverlapFilter* mFilter;
    std::vector<cFound> mFound;
};

// Only a kinematic body can have a stand-in: a static one keeps its shape without asking.
const btCollisionShape* StillShapeOf(const btCollisionObject* object)
{
    const vPhysXActor* actor = object->isKinematicObject() ? ActorOf(object) : nullptr;
    return actor ? vPhysXActor_GetStillShape(*actor) : object->getCollisionShape();
}

// Two bodies that physics moves neither of only tell each other that they touch (a tank running
// over a soldier): a kinematic body of mesh hulls meets those by the box round its shapes, as
// cheaply as a box, and keeps its hulls for rays, queries and the bodies that it pushes. A pair's
// test is made for the shapes it first meets with; a body turning kinematic or back drops its
// pairs' tests, so the next one is made afresh.
void StandInNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    auto* first = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* second = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!dispatcher.needsCollision(first, second))
        return;
    const bool still = first->isStaticOrKinematicObject() && second->isStaticOrKinematicObject();
    const btCollisionShape* firstShape = still ? StillShapeOf(first) : first->getCollisionShape();
    const btCollisionShape* secondShape = still ? StillShapeOf(second) : second->getCollisionShape();
    btCollisionObjectWrapper firstWrap(nullptr, firstShape, first, first->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper secondWrap(nullptr, secondShape, second, second->getWorldTransform(), -1, -1);
    if (!pair.m_algorithm)
        pair.m_algorithm = dispatcher.findAlgorithm(&firstWrap, &secondWrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm)
        return;
    btManifoldResult result(&firstWrap, &secondWrap);
    pair.m_algorithm->processCollision(&firstWrap, &secondWrap, info, &result);
}

constexpr float MIN_QUERY_HALF_EXTENT = 0.5f;   // units: a flat model still finds what it lies on

bool IsFiniteVector(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Two actors in touch, the lower address first, so a pair is the same whichever body Bullet
// names first.
struct cTouchingPair
{
    const vPhysXActor* mFirst = nullptr;
    const vPhysXActor* mSecond = nullptr;

    static cTouchingPair Of(const vPhysXActor* a, const vPhysXActor* b)
    {
        return std::less<const vPhysXActor*>()(a, b) ? cTouchingPair{a, b} : cTouchingPair{b, a};
    }
    bool Names(const vPhysXActor* actor) const { return mFirst == actor || mSecond == actor; }
    bool operator<(const cTouchingPair& other) const
    {
        std::less<const vPhysXActor*> less;
        if (mFirst != other.mFirst)
            return less(mFirst, other.mFirst);
        return less(mSecond, other.mSecond);
    }
    bool operator==(const cTouchingPair& other) const = default;
};
}

struct vPhysXScene::cWorld
{
    explicit cWorld(const uint32_t* ignoredRows)
        : mConfiguration(CollisionPools()),
          mDispatcher(&mConfiguration),
          mWorld(&mDispatcher, &mBroadphase, &mSolver, &mConfiguration),
          mFilter(ignoredRows)
    {
        mWorld.getPairCache()->setOverlapFilterCallback(&mFilter);
        mDispatcher.setNearCallback(&StandInNearCallback);
        mWorld.setGravity(ToMetres(DEFAULT_GRAVITY));
        mContacts.resize(MAX_PENDING_CONTACTS);
        mTouching.reserve(MAX_TOUCHING_PAIRS);
        mTouchingNow.reserve(MAX_TOUCHING_PAIRS);
    }

    btDefaultCollisionConfiguration mConfiguration;
    btCollisionDispatcher mDispatcher;
    btDbvtBroadphase mBroadphase;
    btSequentialImpulseConstraintSolver mSolver;
    btDiscreteDynamicsWorld mWorld;
    cGroupPairFilter mFilter;
    std::vector<vPhysXContactReport> mContacts;   // sized once; mContactCount are live
    int mContactCount = 0;
    // The pairs touching after the last step and after this one, each sorted; sized once. A
    // pair missing from the last step's list begins its touch.
    std::vector<cTouchingPair> mTouching;
    std::vector<cTouchingPair> mTouchingNow;
    std::vector<btTransform> mPosesBefore;   // each actor's pose as the step began, reused
    VisPhysicsHit_cl mRayHits[MAX_RAY_HITS];
    int mLastJoined = 0;   // the actors' arrival numbers, kept on their bodies for the overlap order
    std::vector<std::pair<btScalar, int>> mDebugOrder;   // the bodies by distance from the viewer
};

vPhysXScene::vPhysXScene() : mWorld(std::make_unique<cWorld>(mIgnoredPairs))
{
    gDeactivationTime = SLEEP_AFTER_QUIET_SECONDS;   // Bullet's one setting for every world
}

vPhysXScene::~vPhysXScene()
{
    mJoints.clear();   // constraints leave the world before their bodies
    mActors.clear();   // bodies leave the world before it goes
}

vPhysXActor* vPhysXScene::CreateActor(const vPhysXActorDesc& desc)
{
    std::unique_ptr<vPhysXActor> actor = vPhysXActor::Create(this, &mWorld->mWorld, desc);
    if (!actor)
        return nullptr;
    actor->mWasSleeping = actor->IsSleeping();
    mActors.push_back(std::move(actor));
    if (mWorld->mLastJoined == std::numeric_limits<int>::max())
    {
        // Numbered afresh in the same order rather than wrapping.
        mWorld->mLastJoined = 0;
        for (const std::unique_ptr<vPhysXActor>& joined : mActors)
            vPhysXActor_GetRigidBody(*joined)->setUserIndex3(++mWorld->mLastJoined);
    }
    else
        vPhysXActor_GetRigidBody(*mActors.back())->setUserIndex3(++mWorld->mLastJoined);
    return mActors.back().get();
}

void vPhysXScene::ReleaseActor(vPhysXActor* actor)
{
    if (!actor || actor->mScene != this || actor->mReleased)
        return;
    auto found = std::find_if(mActors.begin(), mActors.end(),
                              [actor](const std::unique_ptr<vPhysXActor>& held) { return held.get() == actor; });
    if (found == mActors.end())
        return;
    for (const std::unique_ptr<vPhysXJoint>& joint : mJoints)
        if (joint->Uses(actor))
            joint->Break();
    if (mDelivering)
    {
        actor->RemoveFromWorld();
        actor->mReleased = true;
        actor->mOwner = nullptr;
        actor->mSleepNotify = nullptr;
        mHasReleased = true;
        return;
    }
    // Reports of the step still name the actor; they must not reach anyone through it.
    for (int i = 0; i < mWorld->mContactCount; ++i)
        for (vPhysXContactReport::cPartner& partner : mWorld->mContacts[i].mPartners)
            if (partner.mActor == actor)
                partner.mActor = nullptr;
    ForgetTouches(actor);
    mActors.erase(found);
}

vPhysXJoint* vPhysXScene::CreateJoint(vPhysXJointKind kind, vPhysXActor* first, vPhysXActor* second)
{
    if ((first && first->mReleased) || (second && second->mReleased))
        return nullptr;
    std::unique_ptr<vPhysXJoint> joint = vPhysXJoint::Create(this, &mWorld->mWorld, kind, first, second);
    if (!joint)
        return nullptr;
    mJoints.push_back(std::move(joint));
    return mJoints.back().get();
}

void vPhysXScene::ReleaseJoint(vPhysXJoint* joint)
{
    // Matched by address only: a joint of a scene that is gone is never read.
    std::erase_if(mJoints, [joint](const std::unique_ptr<vPhysXJoint>& held) { return held.get() == joint; });
}

int vPhysXScene::GetActorCount() const
{
    int count = 0;
    for (const std::unique_ptr<vPhysXActor>& actor : mActors)
        count += actor->mReleased ? 0 : 1;
    return count;
}

std::vector<vPhysXActor*> vPhysXScene::GetActors() const
{
    std::vector<vPhysXActor*> actors;
    actors.reserve(mActors.size());
    for (const std::unique_ptr<vPhysXActor>& actor : mActors)
        if (!actor->mReleased)
            actors.push_back(actor.get());
    return actors;
}

void vPhysXScene::SetGravity(const VisVector_cl& gravity)
{
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z))
        return;
    mWorld->mWorld.setGravity(ToMetres(gravity));
    for (const std::unique_ptr<vPhysXActor>& actor : mActors)
        actor->ApplyBodyFlags();
}

VisVector_cl vPhysXScene::GetGravity() const
{
    return ToUnits(mWorld->mWorld.getGravity());
}

void vPhysXScene::SetGroupCollision(int groupA, int groupB, bool collide)
{
    if (!IsPhysXCollisionGroup(groupA) || !IsPhysXCollisionGroup(groupB))
        return;
    if (collide)
    {
        mIgnoredPairs[groupA] &= ~(1u << groupB);
        mIgnoredPairs[groupB] &= ~(1u << groupA);
    }
    else
    {
        mIgnoredPairs[groupA] |= 1u << groupB;
        mIgnoredPairs[groupB] |= 1u << groupA;
    }
    RefreshAllPairs();
}

bool vPhysXScene::GetGroupCollision(int groupA, int groupB) const
{
    if (!IsPhysXCollisionGroup(groupA) || !IsPhysXCollisionGroup(groupB))
        return false;
    return (mIgnoredPairs[groupA] & (1u << groupB)) == 0;
}

void vPhysXScene::SetGroupPairTable(const uint32_t (&ignoredRows)[V_PHYSX_GROUP_COUNT])
{
    // A pair named in either row is off: the table is read as unordered pairs.
    for (int a = 0; a < V_PHYSX_GROUP_COUNT; ++a)
        mIgnoredPairs[a] = 0;
    for (int a = 0; a < V_PHYSX_GROUP_COUNT; ++a)
        for (int b = 0; b < V_PHYSX_GROUP_COUNT; ++b)
            if (ignoredRows[a] & (1u << b))
            {
                mIgnoredPairs[a] |= 1u << b;
                mIgnoredPairs[b] |= 1u << a;
            }
    RefreshAllPairs();
}

void vPhysXScene::RefreshAllPairs()
{
    for (const std::unique_ptr<vPhysXActor>& actor : mActors)
        actor->RefreshInWorld();
}

void vPhysXScene::Simulate(float seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0f)
        return;
    seconds = std::min(seconds, MAX_STEP_SECONDS);
    const int substeps = std::max(1, int(std::ceil(seconds / MAX_SUBSTEP_SECONDS - 1e-4f)));
    const float substepSeconds = seconds / float(substeps);
    // Bullet pushes a body out of the ground by moving it without giving it speed, so a body
    // still being pushed counts as quiet and may fall asleep the very step it moved: whoever
    // copies only awake bodies would keep the pose of the step before. Such a body stays
    // awake one step more and sleeps once it lies still.
    std::vector<btTransform>& before = mWorld->mPosesBefore;
    before.resize(mActors.size());
    for (size_t a = 0; a < mActors.size(); ++a)
        if (mActors[a]->IsDynamic())
            before[a] = vPhysXActor_GetRigidBody(*mActors[a])->getWorldTransform();
    for (int i = 0; i < substeps; ++i)
    {
        const float fraction = float(i + 1) / float(substeps);
        const bool last = i + 1 == substeps;
        for (const std::unique_ptr<vPhysXActor>& actor : mActors)
        {
            actor->AdvanceKinematicMove(fraction);
            actor->AdvanceSmoothVelocity(1.0f / float(substeps), last);
        }
        mWorld->mWorld.stepSimulation(substepSeconds, 0, substepSeconds);
    }
    for (const std::unique_ptr<vPhysXActor>& actor : mActors)
        actor->FinishKinematicMove();
    for (size_t a = 0; a < mActors.size() && a < before.size(); ++a)
    {
        vPhysXActor& actor = *mActors[a];
        if (!actor.IsDynamic() || actor.mWasSleeping || !actor.IsSleeping())
            continue;
        btRigidBody* rigid = vPhysXActor_GetRigidBody(actor);
        if ((rigid->getWorldTransform().getOrigin() - before[a].getOrigin()).length() > MAX_SLEEPING_STEP_METRES)
            rigid->forceActivationState(ACTIVE_TAG);
    }
    CollectContacts();
}

void vPhysXScene::CollectContacts()
{
    mWorld->mContactCount = 0;
    std::vector<cTouchingPair>& touchingNow = mWorld->mTouchingNow;
    touchingNow.clear();
    btCollisionDispatcher& dispatcher = mWorld->mDispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        vPhysXActor* a = ActorOf(manifold->getBody0());
        vPhysXActor* b = ActorOf(manifold->getBody1());
        if (!a || !b || (!a->GetOwner() && !b->GetOwner()))
            continue;
        int deepest = -1;
        float impulse = 0.0f;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            impulse += point.getAppliedImpulse();
            if (point.getDistance() <= TOUCH_DISTANCE &&
                (deepest < 0 || point.getDistance() < manifold->getContactPoint(deepest).getDistance()))
                deepest = p;
        }
        if (deepest < 0)
            continue;
        const cTouchingPair pair = cTouchingPair::Of(a, b);
        // A pair past the list's end counts as touching on: no new contact rather than one every step.
        bool begins = false;
        if (touchingNow.size() < MAX_TOUCHING_PAIRS)
        {
            touchingNow.push_back(pair);
            begins = !std::binary_search(mWorld->mTouching.begin(), mWorld->mTouching.end(), pair);
        }
        // Pairs at rest on both sides say nothing new; they still touch.
        if (!manifold->getBody0()->isActive() && !manifold->getBody1()->isActive())
            continue;
        if (mWorld->mContactCount >= MAX_PENDING_CONTACTS)
        {
            ++mDroppedContacts;
            continue;
        }
        const btManifoldPoint& point = manifold->getContactPoint(deepest);
        vPhysXContactReport& report = mWorld->mContacts[mWorld->mContactCount++];
        report = vPhysXContactReport();
        report.mPartners[0].mActor = a;
        report.mPartners[1].mActor = b;
        report.mPoint = ToUnits(point.getPositionWorldOnB());
        report.mNormal = FromBulletDirection(point.m_normalWorldOnB);
        report.mImpulse = vPhysXUnits::ToUnits(impulse);
        report.mTouchBegins = begins;
    }
    std::sort(touchingNow.begin(), touchingNow.end());
    mWorld->mTouching.swap(touchingNow);
}

void vPhysXScene::ForgetTouches(const vPhysXActor* actor)
{
    // An actor made later at the same address must begin its touches afresh.
    std::erase_if(mWorld->mTouching, [actor](const cTouchingPair& pair) { return pair.Names(actor); });
}

void vPhysXScene::FetchResults()
{
    mDelivering = true;
    // Indices, not iterators: a notice may create actors.
    for (size_t i = 0; i < mActors.size(); ++i)
    {
        vPhysXActor* actor = mActors[i].get();
        if (actor->mReleased || !actor->IsDynamic())
            continue;
        const bool sleeping = actor->IsSleeping();
        if (sleeping == actor->mWasSleeping)
            continue;
        actor->mWasSleeping = sleeping;
        if (vPhysXSleepNotify* notify = actor->mSleepNotify)
        {
            if (sleeping)
                notify->OnSleep();
            else
                notify->OnWake();
        }
    }
    for (int i = 0; i < mWorld->mContactCount; ++i)
    {
        vPhysXContactReport& report = mWorld->mContacts[i];
        for (const vPhysXContactReport::cPartner& partner : report.mPartners)
        {
            vPhysXActor* actor = partner.mActor;
            if (actor && !actor->mReleased && actor->mOwner)
                actor->mOwner->MessageFunction(VIS_MSG_PHYSX_CONTACT, reinterpret_cast<intptr_t>(&report), 0);
        }
    }
    mWorld->mContactCount = 0;
    mDelivering = false;
    SweepReleased();
}

void vPhysXScene::SweepReleased()
{
    if (!mHasReleased)
        return;
    mHasReleased = false;
    for (const std::unique_ptr<vPhysXActor>& actor : mActors)
        if (actor->mReleased)
            ForgetTouches(actor.get());
    std::erase_if(mActors, [](const std::unique_ptr<vPhysXActor>& actor) { return actor->mReleased; });
}

void vPhysXScene::Raycast(VisPhysicsRaycastBase_cl& query)
{
    const VisVector_cl& start = query.vRayStart;
    const VisVector_cl& end = query.vRayEnd;
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(start.z) || !std::isfinite(end.x) ||
        !std::isfinite(end.y) || !std::isfinite(end.z))
        return;
    const btVector3 from = ToMetres(start);
    const btVector3 to = ToMetres(end);
    if (from.distance2(to) <= 0.0f)
        return;
    cRayHitCollector collector(query.iCollisionBitmask, query.pSkippedActor, mWorld->mRayHits, from, to);
    mWorld->mWorld.rayTest(from, to, collector);
    VisPhysicsHit_cl* hits = mWorld->mRayHits;
    std::stable_sort(hits, hits + collector.mCount,
                     [](const VisPhysicsHit_cl& a, const VisPhysicsHit_cl& b) { return a.fHitFraction < b.fHitFraction; });
    for (int i = 0; i < collector.mCount; ++i)
        if (!query.onHit(hits[i]))
            break;
}

bool vPhysXScene::RaycastNearest(const VisVector_cl& start, const VisVector_cl& end, VisPhysicsHit_cl& hit)
{
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(start.z) || !std::isfinite(end.x) ||
        !std::isfinite(end.y) || !std::isfinite(end.z))
        return false;
    const btVector3 from = ToMetres(start);
    const btVector3 to = ToMetres(end);
    if (from.distance2(to) <= 0.0f)
        return false;
    btCollisionWorld::ClosestRayResultCallback nearest(from, to);
    mWorld->mWorld.rayTest(from, to, nearest);
    if (!nearest.hasHit())
        return false;
    hit = VisPhysicsHit_cl();
    hit.fHitFraction = nearest.m_closestHitFraction;
    hit.vImpactPoint = ToUnits(nearest.m_hitPointWorld);
    hit.vImpactNormal = FromBulletDirection(nearest.m_hitNormalWorld);
    hit.pActor = ActorOf(nearest.m_collisionObject);
    hit.pHitObject = hit.pActor ? hit.pActor->GetOwner() : nullptr;
    return true;
}

bool vPhysXScene::SweepActor(const vPhysXActor& actor, const VisVector_cl& start, const VisVector_cl& motion,
                             const vPhysXOverlapFilter* filter, VisPhysicsHit_cl& hit) const
{
    if (actor.mScene != this || !IsFiniteVector(start) || !IsFiniteVector(motion))
        return false;
    const btVector3 shift = ToMetres(start);
    const btVector3 move = ToMetres(motion);
    if (move.length2() <= 0.0f)
        return false;
    const btRigidBody& body = *vPhysXActor_GetRigidBody(actor);
    const btCollisionShape* root = body.getCollisionShape();
    const btTransform& place = body.getWorldTransform();
    cSweepCollector collector(actor, mIgnoredPairs, filter);
    // Each shape on its own: the physics library sweeps convex shapes only, and a compound's
    // children are what the body's contacts are made of.
    const auto sweep = [&](const btCollisionShape* shape, const btTransform& local) {
        if (!shape->isConvex())
            return;
        btTransform from = place * local;
        from.setOrigin(from.getOrigin() + shift);
        btTransform to = from;
        to.setOrigin(from.getOrigin() + move);
        mWorld->mWorld.convexSweepTest(static_cast<const btConvexShape*>(shape), from, to, collector);
    };
    if (root->isCompound())
    {
        const auto* compound = static_cast<const btCompoundShape*>(root);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            sweep(compound->getChildShape(i), compound->getChildTransform(i));
    }
    else
        sweep(root, btTransform::getIdentity());
    if (!collector.hasHit())
        return false;
    vPhysXActor* met = ActorOf(collector.m_hitCollisionObject);
    hit = VisPhysicsHit_cl();
    hit.fHitFraction = collector.m_closestHitFraction;
    hit.vImpactPoint = ToUnits(collector.m_hitPointWorld);
    hit.vImpactNormal = FromBulletDirection(collector.m_hitNormalWorld);
    hit.pActor = met;
    hit.pHitObject = met ? met->GetOwner() : nullptr;
    hit.eHitType = HitTypeOf(met);
    return true;
}

int vPhysXScene::OverlapOrientedBox(const VisVector_cl& centre, const VisVector_cl& halfExtents,
                                   const VisMatrix3x3_cl& axes, uint32_t groupMask,
                                   vPhysXShapeOverlap (&shapes)[MAX_OVERLAP_SHAPES],
                                   const vPhysXOverlapFilter* filter)
{
    if (!IsFiniteVector(centre) || !IsFiniteVector(halfExtents) || halfExtents.x < 0.0f || halfExtents.y < 0.0f ||
        halfExtents.z < 0.0f)
        return 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (!std::isfinite(axes(row, column)))
                return 0;
    const VisVector_cl size(std::max(halfExtents.x, MIN_QUERY_HALF_EXTENT), std::max(halfExtents.y, MIN_QUERY_HALF_EXTENT),
                            std::max(halfExtents.z, MIN_QUERY_HALF_EXTENT));
    btBoxShape box(ToMetres(size));
    btCollisionObject query;
    query.setCollisionShape(&box);
    const btMatrix3x3 basis(axes(0, 0), axes(0, 1), axes(0, 2), axes(1, 0), axes(1, 1), axes(1, 2), axes(2, 0),
                            axes(2, 1), axes(2, 2));
    query.setWorldTransform(btTransform(basis, ToMetres(centre)));
    cOverlapCollector collector(&query, groupMask, shapes, MAX_OVERLAP_SHAPES, filter);
    mWorld->mWorld.contactTest(&query, collector);
    return collector.Finish();
}

int vPhysXScene::OverlapSphere(const VisVector_cl& centre, float radius, uint32_t groupMask, vPhysXShapeOverlap* shapes,
                               int capacity)
{
    if (!shapes || capacity <= 0 || !IsFiniteVector(centre) || !std::isfinite(radius) || !(radius > 0.0f))
        return 0;
    btSphereShape sphere(ToMetres(radius));
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToMetres(centre)));
    cOverlapCollector collector(&query, groupMask, shapes, capacity);
    mWorld->mWorld.contactTest(&query, collector);
    return collector.Finish();
}

namespace
{
// The physics library's debug drawer, writing its lines in game units.
class cDebugLineSink : public btIDebugDraw
{
public:
    explicit cDebugLineSink(vPhysXDebugRenderable& out) : mOut(out) {}

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override
    {
        (void)mOut.Add(ToUnits(from), ToUnits(to), ToColor(color));
    }
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar, int,
                          const btVector3& color) override
    {
        drawLine(point, point + normal * CONTACT_NORMAL_METRES, color);
    }
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mMode = mode; }
    int getDebugMode() const override { return mMode; }

private:
    static constexpr btScalar CONTACT_NORMAL_METRES = 0.25f;
    vPhysXDebugRenderable& mOut;
    int mMode = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;

    static VColorRef ToColor(const btVector3& color)
    {
        auto byte = [](btScalar v) { return static_cast<uint8_t>(std::clamp(v, btScalar(0), btScalar(1)) * 255.0f); };
        return VColorRef(byte(color.x()), byte(color.y()), byte(color.z()));
    }
};
}

void vPhysXScene::CollectDebugLines(eDebugView view, vPhysXDebugRenderable& out, const VisVector_cl& viewer)
{
    out.Clear();
    btDiscreteDynamicsWorld& world = mWorld->mWorld;
    cDebugLineSink sink(out);
    world.setDebugDrawer(&sink);
    const btIDebugDraw::DefaultColors colors = sink.getDefaultColors();
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    const btVector3 eye = IsFiniteVector(viewer) ? ToMetres(viewer) : btVector3(0.0f, 0.0f, 0.0f);
    std::vector<std::pair<btScalar, int>>& order = mWorld->mDebugOrder;
    order.clear();
    for (int i = 0; i < objects.size(); ++i)
    {
        btVector3 low;
        btVector3 high;
        objects[i]->getCollisionShape()->getAabb(objects[i]->getWorldTransform(), low, high);
        // The distance to the body's bounds: a building the viewer stands beside is near.
        const btVector3 outside = (low - eye).absolute() + (eye - high).absolute() - (high - low);
        order.emplace_back((outside * 0.5f).length2(), i);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [distance, index] : order)
    {
        const btCollisionObject* object = objects[index];
        if (object->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE)
            continue;
        if (view == eDebugView::BOUNDS_AND_CONTACTS)
        {
            btVector3 low;
            btVector3 high;
            object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
            sink.drawAabb(low, high, colors.m_aabb);
            continue;
        }
        btVector3 color = colors.m_activeObject;
        switch (object->getActivationState())
        {
        case ISLAND_SLEEPING: color = colors.m_deactivatedObject; break;
        case WANTS_DEACTIVATION: color = colors.m_wantsDeactivationObject; break;
        case DISABLE_DEACTIVATION: color = colors.m_disabledDeactivationObject; break;
        case DISABLE_SIMULATION: color = colors.m_disabledSimulationObject; break;
        default: break;
        }
        world.debugDrawObject(object->getWorldTransform(), object->getCollisionShape(), color);
    }
    if (view == eDebugView::SHAPES)
    {
        for (int i = 0; i < world.getNumConstraints(); ++i)
            world.debugDrawConstraint(world.getConstraint(i));
    }
    else
    {
        btDispatcher& dispatcher = mWorld->mDispatcher;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
        {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            for (int c = 0; c < manifold->getNumContacts(); ++c)
            {
                const btManifoldPoint& point = manifold->getContactPoint(c);
                sink.drawContactPoint(point.getPositionWorldOnB(), point.m_normalWorldOnB, point.getDistance(),
                                      point.getLifeTime(), colors.m_contactPoint);
            }
        }
    }
    world.setDebugDrawer(nullptr);
}
