/*
 * Turns an actor description into one Bullet rigid body and keeps the two in step. Create builds
 * the shapes, mass and inertia, puts the body in the world and then applies the flags;
 * RemoveFromWorld or the destructor takes it out again. The flag words, mass and damping rates
 * held by the actor are the source, and ApplyBodyFlags and ApplyActorFlags write them into Bullet
 * after a change. Kinematic moves and smooth velocity changes are only recorded when asked for,
 * and take effect through Advance calls made around the sub-steps. Lengths cross between game
 * units and metres at this boundary.
 */
#include "Physics/vPhysXActor.h"

#include "Physics/vPhysXUnits.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Bounds that keep a bad level file from asking Bullet for absurd shapes.
constexpr int MAX_HEIGHT_FIELD_SIDE = 4097;
constexpr size_t MAX_CONVEX_POINTS = 4096;
// Longest wake WakeUp grants; a longer request is cut to this.
constexpr float MAX_WAKE_SECONDS = 3600.0f;

using vPhysXUnits::ToMetres;
using vPhysXUnits::ToUnits;
using vPhysXUnits::ToBulletDirection;
using vPhysXUnits::FromBulletDirection;
using vPhysXUnits::METRES_PER_UNIT;

// Both sides index by row, then column, so the elements are copied in order without a transpose.
btMatrix3x3 ToBullet(const VisMatrix3x3_cl& m)
{
    return btMatrix3x3(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2));
}

VisMatrix3x3_cl FromBullet(const btMatrix3x3& m)
{
    return VisMatrix3x3_cl(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// NaN and infinity fail as well as zero and negatives, so a size that passes can go straight to a
// Bullet shape.
bool IsPositive(float value) { return std::isfinite(value) && value > 0.0f; }
}

// Members are destroyed in reverse order of declaration, so the rigid body goes first, then its
// motion state, then the shapes, and last the height data and meshes those shapes read. Keep that
// order when adding a member.
struct vPhysXActor::cBody
{
    // Borrowed: the world must outlive the body's stay in it.
    btDiscreteDynamicsWorld* mWorld = nullptr;
    std::vector<VSmartPtr<vPhysXCollisionMesh>> mMeshes;      // outlive the shapes made of them
    std::vector<std::unique_ptr<btCollisionShape>> mMeshParts;
    // A moving body of mesh hulls meets bodies that physics does not move, while it is kinematic
    // too, as this box round its shapes (the box, then the compound placing it).
    std::unique_ptr<btBoxShape> mStandInBox;
    std::unique_ptr<btCompoundShape> mStandIn;
    std::vector<std::unique_ptr<btCollisionShape>> mShapes;   // children before the compound
    std::vector<std::vector<float>> mHeightData;              // height fields read these in place
    btCollisionShape* mRootShape = nullptr;
    // One entry per described shape, as in mMassShares. When a compound is built it is appended to
    // mShapes, which then holds one entry more than these two.
    std::vector<btTransform> mChildPlacements;                // of mShapes, in the actor's frame
    std::vector<float> mMassShares;                           // of mShapes, summing to 1
    std::unique_ptr<btDefaultMotionState> mMotionState;
    std::unique_ptr<btRigidBody> mRigidBody;
    // Guards against removing the body twice, and lets RefreshInWorld leave a removed body alone.
    bool mInWorld = false;
    bool mMovePending = false;
    bool mSmoothPending = false;
    // Total still to be handed out, in metres per second; several requests add up here until the
    // last share is applied.
    btVector3 mSmoothVelocity{0.0f, 0.0f, 0.0f};
    btVector3 mMoveStart;
    btVector3 mMoveTarget;
};

namespace
{
bool IsFiniteRotation(const VisMatrix3x3_cl& m)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (!std::isfinite(m(row, column)))
                return false;
    return true;
}

// Each shape carries its share of the mass about its own centre, moved to the actor's
// origin by the parallel-axis rule. Bullet keeps only the diagonal: the principal axes of
// a lopsided compound are taken to be the actor's own.
btVector3 LocalInertia(const vPhysXActor::cBody& body, float mass)
{
    // A lone shape that is itself the root sits at the actor's origin without rotation, so
    // Bullet's own figure needs no shifting.
    if (body.mShapes.size() == 1 && body.mRootShape == body.mShapes[0].get())
    {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        body.mRootShape->calculateLocalInertia(mass, inertia);
        return inertia;
    }
    btMatrix3x3 total(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Counts placements rather than mShapes, whose last entry may be the compound itself.
    for (size_t i = 0; i < body.mChildPlacements.size(); ++i)
    {
        const float childMass = mass * body.mMassShares[i];
        btVector3 own(0.0f, 0.0f, 0.0f);
        body.mShapes[i]->calculateLocalInertia(childMass, own);
        const btMatrix3x3& r = body.mChildPlacements[i].getBasis();
        // Turns the shape's diagonal inertia into the actor's axes: scaled multiplies the columns
        // of r, which makes the product R * diag(own) * R^T.
        const btMatrix3x3 rotated = r.scaled(own) * r.transpose();
        const btVector3& d = body.mChildPlacements[i].getOrigin();
        const float d2 = d.length2();
        // The parallel-axis term for unit mass. A 2 kg child one metre out along x has d = (1, 0,
        // 0), so after the multiplication by childMass it adds 0, 2 and 2 to the diagonal.
        const btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                                -d.y() * d.x(), d2 - d.y() * d.y(), -d.y() * d.z(),
                                -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
        for (int row = 0; row < 3; ++row)
            total[row] += rotated[row] + shift[row] * childMass;
    }
    return btVector3(total[0][0], total[1][1], total[2][2]);
}

// Makes one Bullet shape, which the caller then owns, and sets the offset at which to place it.
// Null means the description is refused; entries already added to the body's vectors then go when
// Create drops the whole body.
btCollisionShape* BuildShape(const vPhysXShapeDesc& shape, vPhysXActorType type, vPhysXActor::cBody& body,
                             btVector3& offset)
{
    offset = ToMetres(shape.mLocalPosition);
    switch (shape.mKind)
    {
    case vPhysXShapeDesc::eKind::Mesh:
        if (!shape.mMesh)
            return nullptr;
        body.mMeshes.push_back(shape.mMesh);
        return shape.mMesh->MakeActorShape(type == vPhysXActorType::Dynamic, shape.mScale, body.mMeshParts);
    case vPhysXShapeDesc::eKind::Box:
        if (!IsPositive(shape.mHalfExtents.x) || !IsPositive(shape.mHalfExtents.y) || !IsPositive(shape.mHalfExtents.z))
            return nullptr;
        return new btBoxShape(ToMetres(shape.mHalfExtents));
    case vPhysXShapeDesc::eKind::Sphere:
        return IsPositive(shape.mRadius) ? new btSphereShape(ToMetres(shape.mRadius)) : nullptr;
    case vPhysXShapeDesc::eKind::Capsule:
        if (!IsPositive(shape.mRadius) || !std::isfinite(shape.mHeight) || shape.mHeight < 0.0f)
            return nullptr;
        // Bullet's capsule height runs between the centres of the two end spheres, so radius 30
        // and height 100 stand 160 units tall. Zero height is accepted and gives a sphere.
        return new btCapsuleShapeZ(ToMetres(shape.mRadius), ToMetres(shape.mHeight));
    case vPhysXShapeDesc::eKind::Convex:
    {
        // Fewer than four points cannot enclose a volume.
        if (shape.mPoints.size() < 4 || shape.mPoints.size() > MAX_CONVEX_POINTS)
            return nullptr;
        auto* hull = new btConvexHullShape();
        for (const VisVector_cl& point : shape.mPoints)
        {
            if (!IsFinite(point))
            {
                delete hull;
                return nullptr;
            }
            // The false puts off the bounds update, which would otherwise run for every point;
            // recalcLocalAabb below must then do it once.
            hull->addPoint(ToMetres(point), false);
        }
        hull->recalcLocalAabb();
        return hull;
    }
    // Bullet reads the heights through a bare pointer with no length, so their count has to match
    // rows times columns exactly. With at least two of each, the first height read below exists.
    case vPhysXShapeDesc::eKind::HeightField:
    {
        // Bullet's height field is concave: it may only stand still.
        if (type != vPhysXActorType::Static || shape.mRows < 2 || shape.mColumns < 2 ||
            shape.mRows > MAX_HEIGHT_FIELD_SIDE || shape.mColumns > MAX_HEIGHT_FIELD_SIDE ||
            !IsPositive(shape.mSpacing) || shape.mHeights.size() != size_t(shape.mRows) * size_t(shape.mColumns))
            return nullptr;
        float lowest = shape.mHeights[0];
        float highest = shape.mHeights[0];
        for (float height : shape.mHeights)
        {
            if (!std::isfinite(height))
                return nullptr;
            lowest = std::min(lowest, height);
            highest = std::max(highest, height);
        }
        // Bullet keeps a pointer into this copy. If mHeightData grows for a later shape, the inner
        // vectors are moved and their buffers stay where they are, so the pointer holds.
        std::vector<float>& metres = body.mHeightData.emplace_back(shape.mHeights);
        for (float& height : metres)
            height = ToMetres(height);
        lowest = ToMetres(lowest);
        highest = ToMetres(highest);
        const float spacing = ToMetres(shape.mSpacing);
        // Columns run along x and rows along y, with z (axis 2) up. The height scale is 1 because
        // the data is already in metres.
        auto* field = new btHeightfieldTerrainShape(shape.mColumns, shape.mRows, metres.data(),
                                                    1.0f, lowest, highest, 2, PHY_FLOAT, false);
        // The grid starts with one metre between samples, so only x and y are stretched. For 3
        // columns and 5 rows one metre apart, with heights from 0 to 2, the offset below grows by
        // (1, 2, 1).
        field->setLocalScaling(btVector3(spacing, spacing, 1.0f));
        // Bullet centres the grid on its bounds; the desc puts its first corner at the offset.
        offset += btVector3(0.5f * float(shape.mColumns - 1) * spacing,
                            0.5f * float(shape.mRows - 1) * spacing, 0.5f * (lowest + highest));
        return field;
    }
    }
    return nullptr;
}
}

// Returns null for a description it refuses, before anything has entered the world. The world
// argument must point to a btDiscreteDynamicsWorld, since the cast from void* checks nothing.
std::unique_ptr<vPhysXActor> vPhysXActor::Create(vPhysXScene* scene, void* world, const vPhysXActorDesc& desc)
{
    if (desc.mShapes.empty() || !IsFinite(desc.mPosition) || !IsPhysXCollisionGroup(desc.mCollisionGroup))
        return nullptr;
    if (desc.mType == vPhysXActorType::Dynamic && !IsPositive(desc.mMass))
        return nullptr;

    auto body = std::make_unique<cBody>();
    body->mWorld = static_cast<btDiscreteDynamicsWorld*>(world);
    float shareSum = 0.0f;
    for (const vPhysXShapeDesc& shapeDesc : desc.mShapes)
    {
        btVector3 offset;
        btCollisionShape* shape = BuildShape(shapeDesc, desc.mType, *body, offset);
        const bool placed = IsFinite(shapeDesc.mLocalPosition) && IsFiniteRotation(shapeDesc.mLocalRotation);
        // The shape is not yet in mShapes, so it is deleted by hand here, which does nothing for
        // null. Shapes accepted earlier are freed with the body.
        if (!shape || !placed || !IsPositive(shapeDesc.mMassShare))
        {
            delete shape;
            std::fprintf(stderr, "Physics: refused actor shape of kind %d (bad size, placement or data)\n",
                         int(shapeDesc.mKind));
            return nullptr;
        }
        body->mShapes.emplace_back(shape);
        // A height field keeps its grid along the actor's axes: its local rotation is not used,
        // though it must still be finite.
        const btMatrix3x3 basis = shapeDesc.mKind == vPhysXShapeDesc::eKind::HeightField
                                      ? btMatrix3x3::getIdentity()
                                      : ToBullet(shapeDesc.mLocalRotation);
        body->mChildPlacements.emplace_back(basis, offset);
        body->mMassShares.push_back(shapeDesc.mMassShare);
        shareSum += shapeDesc.mMassShare;
    }
    // Shares are relative: 1 and 3 become 0.25 and 0.75. Each was checked to be above zero, so the
    // sum is too.
    for (float& share : body->mMassShares)
        share /= shareSum;
    const btTransform& first = body->mChildPlacements[0];
    // Bullet places a root shape at the body's origin, so a single shape can be the root only
    // without any placement of its own; otherwise even one shape needs a compound to carry its
    // offset.
    if (body->mShapes.size() == 1 && first.getOrigin().isZero() && first.getBasis() == btMatrix3x3::getIdentity())
        body->mRootShape = body->mShapes[0].get();
    else
    {
        auto* compound = new btCompoundShape(false, int(body->mShapes.size()));
        for (size_t i = 0; i < body->mShapes.size(); ++i)
            compound->addChildShape(body->mChildPlacements[i], body->mShapes[i].get());
        // Appended after the placements are complete, so the indices of the children still match.
        // The compound only points to its children; mShapes owns them all.
        body->mShapes.emplace_back(compound);
        body->mRootShape = compound;
    }

    const bool dynamic = desc.mType == vPhysXActorType::Dynamic;
    if (dynamic && !body->mMeshes.empty())
    {
        btVector3 low;
        btVector3 high;
        body->mRootShape->getAabb(btTransform::getIdentity(), low, high);
        // The hulls' bounds reach a margin past the drawing; a stand-in that large would sink into
        // the ground the body stands on, and every step would reckon that depth.
        const btVector3 margin(CONVEX_DISTANCE_MARGIN, CONVEX_DISTANCE_MARGIN, CONVEX_DISTANCE_MARGIN);
        // Bounds 1.08 m across have a half of 0.54 and give 0.5 once the 0.04 margin is off. A
        // body only 0.1 m thick would be left with 0.01, so the next line raises it to 0.04,
        // because a btBoxShape takes its margin out of the half extents.
        btVector3 half = (high - low) * 0.5f - margin;
        half.setMax(margin);
        body->mStandInBox = std::make_unique<btBoxShape>(half);
        body->mStandIn = std::make_unique<btCompoundShape>(false, 1);
        // A box is centred on its own origin, so the compound moves it to the middle of the
        // bounds, which need not be the actor's origin.
        body->mStandIn->addChildShape(btTransform(btMatrix3x3::getIdentity(), (low + high) * 0.5f),
                                      body->mStandInBox.get());
    }
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (dynamic)
        inertia = LocalInertia(*body, desc.mMass);
    btTransform start(ToBullet(desc.mRotation), ToMetres(desc.mPosition));
    body->mMotionState = std::make_unique<btDefaultMotionState>(start);
    // Zero mass is how Bullet knows a body that forces do not move.
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? desc.mMass : 0.0f, body->mMotionState.get(),
                                                  body->mRootShape, inertia);
    body->mRigidBody = std::make_unique<btRigidBody>(info);

    std::unique_ptr<vPhysXActor> actor(new vPhysXActor());
    actor->mScene = scene;
    actor->mType = desc.mType;
    actor->mOwner = desc.mOwner;
    actor->mSleepNotify = desc.mSleepNotify;
    actor->mBodyFlags = desc.mBodyFlags;
    actor->mActorFlags = desc.mActorFlags;
    actor->mCollisionGroup = desc.mCollisionGroup;
    actor->mMass = dynamic ? desc.mMass : 0.0f;
    // Leads from a Bullet body back to its actor. The actor stays at one heap address while its
    // unique_ptr is passed on, so the pointer holds for the actor's life.
    body->mRigidBody->setUserPointer(actor.get());
    actor->mBody = std::move(body);
    // Must precede addRigidBody, which reads the static flag to sort the body. ApplyBodyFlags
    // follows the insertion because addRigidBody may set gravity itself, and the actor's flags
    // must have the last word.
    actor->ApplyActorFlags();
    actor->mBody->mWorld->addRigidBody(actor->mBody->mRigidBody.get());
    actor->mBody->mInWorld = true;
    actor->ApplyBodyFlags();
    return actor;
}

// Runs before mBody is freed; otherwise the world would keep a pointer to a dead body.
vPhysXActor::~vPhysXActor()
{
    RemoveFromWorld();
}

// May be called repeatedly: the body object survives, so the getters still work, and the later
// destructor call finds nothing to do.
void vPhysXActor::RemoveFromWorld()
{
    if (mBody && mBody->mInWorld)
    {
        mBody->mWorld->removeRigidBody(mBody->mRigidBody.get());
        mBody->mInWorld = false;
    }
}

// Taking the body out and putting it back drops its cached collision pairs, so they are found and
// filtered anew after a change of group, mask or flags.
void vPhysXActor::RefreshInWorld()
{
    if (!mBody->mInWorld)
        return;
    btRigidBody* rigid = mBody->mRigidBody.get();
    // Saved because a refresh should neither wake a sleeping body nor put one to sleep. It is
    // restored by force, since the plain setter is ignored in some states.
    const int state = rigid->getActivationState();
    mBody->mWorld->removeRigidBody(rigid);
    mBody->mWorld->addRigidBody(rigid);
    rigid->forceActivationState(state);
    ApplyBodyFlags();
}

// Reads the simulated transform, not the motion state, which Bullet may fill with an interpolated
// one.
VisVector_cl vPhysXActor::GetPosition() const
{
    return ToUnits(mBody->mRigidBody->getWorldTransform().getOrigin());
}

VisMatrix3x3_cl vPhysXActor::GetRotation() const
{
    return FromBullet(mBody->mRigidBody->getWorldTransform().getBasis());
}

// A teleport that leaves the velocity alone. All three transforms are written: Bullet reads a
// kinematic body's place from the motion state and derives its speed from the interpolation
// transform, so a stale one would undo the jump or turn it into a burst of speed.
void vPhysXActor::SetPosition(const VisVector_cl& position)
{
    if (!IsFinite(position))
        return;
    btRigidBody* rigid = mBody->mRigidBody.get();
    btTransform transform = rigid->getWorldTransform();
    transform.setOrigin(ToMetres(position));
    rigid->setWorldTransform(transform);
    rigid->setInterpolationWorldTransform(transform);
    mBody->mMotionState->setWorldTransform(transform);
    // A move still under way would pull the actor back onto its old path.
    mBody->mMovePending = false;
    if (IsDynamic())
        rigid->activate(true);
}

// Unlike SetPosition it leaves a pending move running, as AdvanceKinematicMove changes only the
// origin and keeps the rotation set here. With wake false a sleeping body turns without waking.
void vPhysXActor::SetRotation(const VisMatrix3x3_cl& rotation, bool wake)
{
    btRigidBody* rigid = mBody->mRigidBody.get();
    btTransform transform = rigid->getWorldTransform();
    transform.setBasis(ToBullet(rotation));
    rigid->setWorldTransform(transform);
    rigid->setInterpolationWorldTransform(transform);
    mBody->mMotionState->setWorldTransform(transform);
    if (wake && IsDynamic())
        rigid->activate(true);
}

// Only records the path; AdvanceKinematicMove walks it. A second call before the move ends starts
// again from where the body is now.
void vPhysXActor::MoveGlobalPosition(const VisVector_cl& target)
{
    if (!IsKinematic() || !IsFinite(target))
        return;
    mBody->mMoveStart = mBody->mRigidBody->getWorldTransform().getOrigin();
    mBody->mMoveTarget = ToMetres(target);
    mBody->mMovePending = true;
}

void vPhysXActor::AdvanceKinematicMove(float fraction)
{
    if (!mBody->mMovePending)
        return;
    // Bullet derives the kinematic velocity from the motion state's change over each
    // sub-step, so what the actor sweeps is pushed with the right speed.
    btTransform transform = mBody->mRigidBody->getWorldTransform();
    // The fraction counts from the start of the move, not from the previous sub-step: for a 2 m
    // move, 0.25, 0.5, 0.75 and 1 place the actor at 0.5, 1, 1.5 and 2 m.
    transform.setOrigin(mBody->mMoveStart.lerp(mBody->mMoveTarget, fraction));
    mBody->mMotionState->setWorldTransform(transform);
}

// Moves nothing itself, so the actor is at its target only if the last fraction was 1.
void vPhysXActor::FinishKinematicMove()
{
    mBody->mMovePending = false;
}

VisVector_cl vPhysXActor::GetLinearVelocity() const
{
    return ToUnits(mBody->mRigidBody->getLinearVelocity());
}

VisVector_cl vPhysXActor::GetAngularVelocity() const
{
    // Angular rates contain no length, so they take the direction conversion rather than the one
    // to units.
    return FromBulletDirection(mBody->mRigidBody->getAngularVelocity());
}

void vPhysXActor::SetLinearVelocity(const VisVector_cl& velocity)
{
    if (!IsDynamic() || IsKinematic() || !IsFinite(velocity))
        return;
    // The linear factor is 0 on frozen axes, so no speed can be set along them.
    mBody->mRigidBody->setLinearVelocity(ToMetres(velocity) * mBody->mRigidBody->getLinearFactor());
    // Bullet does not move a sleeping body, so without this the new velocity would wait until
    // something else woke it.
    mBody->mRigidBody->activate(true);
}

void vPhysXActor::SetAngularVelocity(const VisVector_cl& velocity)
{
    if (!IsDynamic() || IsKinematic() || !IsFinite(velocity))
        return;
    mBody->mRigidBody->setAngularVelocity(ToBulletDirection(velocity) * mBody->mRigidBody->getAngularFactor());
    mBody->mRigidBody->activate(true);
}

// Bullet adds forces up and clears them after stepping, so a lasting push has to be repeated.
void vPhysXActor::AddForce(const VisVector_cl& force)
{
    if (!IsDynamic() || IsKinematic() || !IsFinite(force))
        return;
    mBody->mRigidBody->applyCentralForce(ToMetres(force));
    mBody->mRigidBody->activate(true);
}

void vPhysXActor::AddForceAtPosition(const VisVector_cl& force, const VisVector_cl& point)
{
    if (!IsDynamic() || IsKinematic() || !IsFinite(force) || !IsFinite(point))
        return;
    btRigidBody& body = *mBody->mRigidBody;
    // Bullet wants the lever arm from the centre of mass, in world axes, while the point comes as
    // a world position.
    body.applyForce(ToMetres(force), ToMetres(point) - body.getCenterOfMassPosition());
    body.activate(true);
}

// Torque holds length twice, so it is scaled twice: 10000 in centimetre units becomes 100 and then
// 1 newton metre.
void vPhysXActor::AddTorque(const VisVector_cl& torque)
{
    if (!IsDynamic() || IsKinematic() || !IsFinite(torque))
        return;
    // Force and lever arm both cross from centimetres.
    mBody->mRigidBody->applyTorque(ToMetres(torque) * METRES_PER_UNIT);
    mBody->mRigidBody->activate(true);
}

void vPhysXActor::AddLocalAngularImpulse(const VisVector_cl& impulse)
{
    if (!IsDynamic() || IsKinematic() || !IsFinite(impulse))
        return;
    btRigidBody& body = *mBody->mRigidBody;
    // The impulse is given in the actor's own axes and Bullet takes world axes, so the body's
    // rotation is applied first. It changes the spin at once, not over the step.
    const btVector3 world = body.getWorldTransform().getBasis() * (ToMetres(impulse) * METRES_PER_UNIT);
    body.applyTorqueImpulse(world);
    body.activate(true);
}

// Queues a velocity change to be spread over sub-steps by AdvanceSmoothVelocity instead of applied
// in one jerk.
void vPhysXActor::AddSmoothVelocityChange(const VisVector_cl& change)
{
    if (!IsDynamic() || IsKinematic() || !IsFinite(change))
        return;
    mBody->mSmoothVelocity += ToMetres(change);
    mBody->mSmoothPending = true;
    mBody->mRigidBody->activate(true);
}

// Adds one share of the queued change. The total stays whole until the last call, so the shares
// must sum to 1: a change of 4 m/s in four shares of 0.25 adds 1 m/s each time. If the body has
// become kinematic meanwhile, nothing is added, and the last call still discards the rest.
void vPhysXActor::AdvanceSmoothVelocity(float share, bool last)
{
    if (!mBody->mSmoothPending)
        return;
    btRigidBody& body = *mBody->mRigidBody;
    if (IsDynamic() && !IsKinematic())
        body.setLinearVelocity(body.getLinearVelocity() + mBody->mSmoothVelocity * share * body.getLinearFactor());
    if (last)
    {
        mBody->mSmoothVelocity.setZero();
        mBody->mSmoothPending = false;
    }
}

btRigidBody* vPhysXActor_GetRigidBody(const vPhysXActor& actor) { return actor.mBody->mRigidBody.get(); }

const btCollisionShape* vPhysXActor_GetStillShape(const vPhysXActor& actor)
{
    const btRigidBody& rigid = *actor.mBody->mRigidBody;
    return rigid.isKinematicObject() && actor.mBody->mStandIn ? actor.mBody->mStandIn.get()
                                                                : rigid.getCollisionShape();
}

// Linear velocity plus the spin's part at that world point; a point that is not finite gives zero.
VisVector_cl vPhysXActor::GetPointVelocity(const VisVector_cl& point) const
{
    if (!IsFinite(point))
        return VisVector_cl(0.0f, 0.0f, 0.0f);
    const btRigidBody& body = *mBody->mRigidBody;
    return ToUnits(body.getVelocityInLocalPoint(ToMetres(point) - body.getCenterOfMassPosition()));
}

namespace
{
// A rate per second as the share of speed Bullet takes away each second.
btScalar DampingShare(float rate) { return static_cast<btScalar>(1.0 - std::exp(-static_cast<double>(rate))); }
}

// Rate 1 becomes a share of 1 - e^-1, about 0.63, and Bullet then leaves e^-t of the speed after t
// seconds, whatever the step length.
void vPhysXActor::SetLinearDamping(float rate)
{
    if (!IsDynamic() || !std::isfinite(rate) || rate < 0.0f)
        return;
    mLinearDamping = rate;
    // Bullet sets both dampings in one call, so the stored angular rate is passed along to keep
    // it.
    mBody->mRigidBody->setDamping(DampingShare(mLinearDamping), DampingShare(mAngularDamping));
}

void vPhysXActor::SetAngularDamping(float rate)
{
    if (!IsDynamic() || !std::isfinite(rate) || rate < 0.0f)
        return;
    mAngularDamping = rate;
    mBody->mRigidBody->setDamping(DampingShare(mLinearDamping), DampingShare(mAngularDamping));
}

// Equals GetPosition, because the motion state is made without a centre-of-mass offset: Bullet
// takes the actor's origin as the centre.
VisVector_cl vPhysXActor::GetCenterOfMassPosition() const
{
    return ToUnits(mBody->mRigidBody->getCenterOfMassPosition());
}

// Taken from the actor, as Bullet holds zero mass for a body while it is kinematic.
float vPhysXActor::GetMass() const
{
    return mMass;
}

// The shapes' shares stay as they are and only the total changes. On a kinematic body the new mass
// is stored and takes effect when it becomes dynamic again.
void vPhysXActor::UpdateMassFromShapes(float totalMass)
{
    if (!IsDynamic() || !IsPositive(totalMass))
        return;
    mMass = totalMass;
    ApplyBodyFlags();
}

void vPhysXActor::RaiseBodyFlag(uint32_t flags)
{
    mBodyFlags |= flags;
    ApplyBodyFlags();
}

void vPhysXActor::ClearBodyFlag(uint32_t flags)
{
    mBodyFlags &= ~flags;
    ApplyBodyFlags();
}

// Writes the whole body state anew from mBodyFlags and mMass, so it can be repeated after any
// change. Static actors have none of this state and are left alone.
void vPhysXActor::ApplyBodyFlags()
{
    if (!IsDynamic())
        return;
    btRigidBody* rigid = mBody->mRigidBody.get();
    const bool kinematic = IsKinematic();
    // Must be read before the flags below change, since both the pair cleanup and the wake-up
    // depend on the switch itself.
    const bool wasKinematic = rigid->isKinematicObject();
    // The pairs' tests were made for the shapes the body met others with; a stand-in comes or goes.
    if (kinematic != wasKinematic && mBody->mStandIn && mBody->mInWorld)
        mBody->mWorld->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(rigid->getBroadphaseHandle(),
                                                                                       mBody->mWorld->getDispatcher());
    if (kinematic)
    {
        rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        rigid->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        rigid->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        // Bullet skips the kinematic update of a sleeping body, so a kinematic one is kept from
        // ever falling asleep.
        rigid->forceActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        const btVector3 inertia = LocalInertia(*mBody, mMass);
        rigid->setCollisionFlags(rigid->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // A mass above zero also clears the static flag that Bullet set when the kinematic branch
        // gave it zero mass.
        rigid->setMassProps(mMass, inertia);
        // Only the switch back to dynamic wakes the body; other flag changes let it sleep on. The
        // state is forced because Bullet ignores a plain change away from DISABLE_DEACTIVATION,
        // and activate then restarts the rest timer.
        if (wasKinematic)
        {
            mBody->mMovePending = false;
            rigid->forceActivationState(ACTIVE_TAG);
            rigid->activate(true);
        }
    }
    // setMassProps changes only the inertia in the body's own axes; this carries it over to the
    // world-space tensor used for torques.
    rigid->updateInertiaTensor();

    if (mBodyFlags & V_PHYSX_BF_DISABLE_GRAVITY)
    {
        // Both lines are needed: the flag stops the world from handing out its gravity again, and
        // the zero removes what the body already has.
        rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    else
    {
        rigid->setFlags(rigid->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid->setGravity(mBody->mWorld->getGravity());
    }

    auto axisFactor = [this](uint32_t flag) { return (mBodyFlags & flag) ? 0.0f : 1.0f; };
    const btVector3 linear(axisFactor(V_PHYSX_BF_FROZEN_POS_X), axisFactor(V_PHYSX_BF_FROZEN_POS_Y),
                           axisFactor(V_PHYSX_BF_FROZEN_POS_Z));
    const btVector3 angular(axisFactor(V_PHYSX_BF_FROZEN_ROT_X), axisFactor(V_PHYSX_BF_FROZEN_ROT_Y),
                            axisFactor(V_PHYSX_BF_FROZEN_ROT_Z));
    rigid->setLinearFactor(linear);
    rigid->setAngularFactor(angular);
    // The factors act on later forces and impulses only, so speed already present on a newly
    // frozen axis is removed here: (3, 0, 5) with z frozen becomes (3, 0, 0).
    rigid->setLinearVelocity(rigid->getLinearVelocity() * linear);
    rigid->setAngularVelocity(rigid->getAngularVelocity() * angular);
}

void vPhysXActor::SetCollisionBitmask(uint32_t mask)
{
    // An unchanged mask skips the refresh, which would throw away the body's contacts for nothing.
    if (mask == mCollisionBitmask)
        return;
    mCollisionBitmask = mask;
    RefreshInWorld();
}

void vPhysXActor::RaiseActorFlag(uint32_t flags)
{
    mActorFlags |= flags;
    // The flags must be on the body before the refresh, because adding it to the world reads them.
    ApplyActorFlags();
    RefreshInWorld();
}

void vPhysXActor::ClearActorFlag(uint32_t flags)
{
    mActorFlags &= ~flags;
    ApplyActorFlags();
    RefreshInWorld();
}

void vPhysXActor::ApplyActorFlags()
{
    btRigidBody* rigid = mBody->mRigidBody.get();
    // Starts from the current flags so that the kinematic bit set by ApplyBodyFlags survives.
    int flags = rigid->getCollisionFlags();
    if (mActorFlags & V_PHYSX_AF_DISABLE_RESPONSE)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (mType == vPhysXActorType::Static)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    rigid->setCollisionFlags(flags);
}

// An unknown group is refused and the old one kept; setting the current group again succeeds
// without a refresh.
bool vPhysXActor::SetCollisionGroup(int group)
{
    if (!IsPhysXCollisionGroup(group))
        return false;
    if (group != mCollisionGroup)
    {
        mCollisionGroup = group;
        RefreshInWorld();
    }
    return true;
}

// Static actors never count as sleeping, and kinematic ones report awake because their
// deactivation is disabled.
bool vPhysXActor::IsSleeping() const
{
    return IsDynamic() && !mBody->mRigidBody->isActive();
}

void vPhysXActor::WakeUp(float wakeSeconds)
{
    if (!IsDynamic())
        return;
    btRigidBody* rigid = mBody->mRigidBody.get();
    // Comes first because activate sets the rest timer to zero and would wipe out the value set
    // below. With the timer limit at 2 seconds, a wake of 0.4 starts it at 1.6 and a wake of 5 at
    // -3. A time that is not finite just leaves it at zero.
    rigid->activate(true);
    // Bullet lets a body sleep once it has rested gDeactivationTime; starting the count
    // that far along (below zero for a wake longer than that) keeps it awake for the wake
    // time only.
    if (std::isfinite(wakeSeconds))
        rigid->setDeactivationTime(gDeactivationTime - std::clamp(wakeSeconds, 0.0f, MAX_WAKE_SECONDS));
}

void vPhysXActor::PutToSleep()
{
    if (!IsDynamic() || IsKinematic())
        return;
    btRigidBody* rigid = mBody->mRigidBody.get();
    // Speed left in place would carry the body on when it next wakes.
    rigid->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigid->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigid->setActivationState(ISLAND_SLEEPING);
}

// Tests the ray against this actor alone, without the world, so collision groups and masks play no
// part. Hits are appended to the caller's list and the number added is returned; a ray without
// length or with a bad end adds none.
int vPhysXActor::RaycastShapes(const VisVector_cl& start, const VisVector_cl& end,
                               std::vector<VisPhysicsHit_cl>& hits) const
{
    if (!mBody || !mBody->mRigidBody || !mBody->mRootShape || !IsFinite(start) || !IsFinite(end))
        return 0;
    const btVector3 from = ToMetres(start);
    const btVector3 to = ToMetres(end);
    if (from.distance2(to) <= 0.0f)
        return 0;
    btTransform fromTransform;
    fromTransform.setIdentity();
    fromTransform.setOrigin(from);
    btTransform toTransform;
    toTransform.setIdentity();
    toTransform.setOrigin(to);
    btCollisionWorld::AllHitsRayResultCallback all(from, to);
    btCollisionWorld::rayTestSingle(fromTransform, toTransform, mBody->mRigidBody.get(), mBody->mRootShape,
                                    mBody->mRigidBody->getWorldTransform(), all);
    // Marks where the new hits begin, so entries the caller already had are neither sorted nor
    // counted.
    const size_t first = hits.size();
    for (int i = 0; i < all.m_hitFractions.size(); ++i)
    {
        VisPhysicsHit_cl hit;
        hit.fHitFraction = all.m_hitFractions[i];
        hit.vImpactPoint = ToUnits(all.m_hitPointWorld[i]);
        hit.vImpactNormal = FromBulletDirection(all.m_hitNormalWorld[i]);
        hit.eHitType = IsDynamic() ? VIS_PHYSX_HIT_DYNAMIC
                                   : (mOwner ? VIS_PHYSX_HIT_STATIC_OBJECT : VIS_PHYSX_HIT_STATIC_GEOMETRY);
        hit.pHitObject = mOwner;
        hit.pActor = const_cast<vPhysXActor*>(this);
        hits.push_back(hit);
    }
    // Bullet reports hits in the order it tests the shapes, not by distance; hits at equal
    // distance keep that order.
    std::stable_sort(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end(),
                     [](const VisPhysicsHit_cl& a, const VisPhysicsHit_cl& b) { return a.fHitFraction < b.fHitFraction; });
    return static_cast<int>(hits.size() - first);
}
