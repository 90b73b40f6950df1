/*
 * Runs a helicopter's winch rope: a chain of small physics bodies jointed below the helicopter and
 * drawn as one rope model. A state machine pays the chain out or draws it in one joint at a time,
 * with mSegmentIndex and mFraction holding the current length. While the rope is down, a pickup
 * near the hook is fixed to it, then either dropped or collected once the rope is home. Fixed
 * steps move the chain and sample its bodies; the frame pass blends the last two samples into bone
 * poses and serves automatic requests. Toggle and SetDeployed create the rope when it is missing.
 */
#include "ai/heli/cHeliWinch.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "audio/cSoundTemplate.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cMission.h"
#include "physics/cEffectSystem.h"
#include "physics/cRaycastResults.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXJoint.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <vector>

namespace
{
// Seconds per fixed step. The hover timer and the sway timer count by it, so their callers must
// run once per step, 20 times a second.
constexpr float DT = 0.05f;
constexpr const char* ROPE_MODEL = "data/weapon/rope.Model";
constexpr const char* MARKER_TEXTURE = "data\\gui\\winch_marker.tga";
constexpr const char* INFANTRY_WINCH_MODEL = "data\\level\\asset\\units\\infantry_pose_torbel_winch.Model";
constexpr uint32_t ALL_BUT_VIEW_2 = ~2u;
constexpr uint32_t NO_COLLISION = 1;   // actor flag
constexpr uint32_t NO_GRAVITY = 1;     // body flag
constexpr int PLAYER_LOAD_GROUP = 6;
constexpr uint32_t MARKER_RAY_MASK = 0x20600u;
constexpr int PT_VEHICLE_TIME = 5;
constexpr int PT_BOMB = 6;

VisVector_cl Point(float x, float y, float z) { return VisVector_cl(x, y, z, 1.0f); }

// What hangs on the winch is the helicopter's carried object: one use while it hangs, let go
// with the load.
void HangLoad(cHeliAI& heli, cRefTargetEntity* load)
{
    cRefTargetEntity* hanging = heli.GetWinchedEntity();
    // The load that already hangs is not carried a second time, which keeps its use at one.
    if (hanging == load)
        return;
    // Released before the pointer is overwritten, while the helicopter still knows which load it
    // was.
    if (hanging)
        heli.ReleaseCarriedEntity(hanging);
    heli.SetWinchedEntity(load);
    if (load)
        heli.CarryEntity(load, load);
}

vPhysXScene* Scene()
{
    vPhysXModule* module = vPhysXModule::GetInstance();
    return module ? &module->GetScene() : nullptr;
}

// The ropes out in the level, for the once-a-frame pose pass.
std::vector<cHeliWinch*>& Ropes()
{
    static std::vector<cHeliWinch*> ropes;
    return ropes;
}

// Prefers the physics actor, since the rope segments have their copying to the render side taken
// off and move only as bodies.
VisVector_cl BodyPosition(const cPhysXEntity& entity)
{
    VisVector_cl position = entity.GetActor() ? entity.GetActor()->GetPosition() : entity.GetPosition();
    position.w = 1.0f;
    return position;
}

VisMatrix3x3_cl BodyRotation(const cPhysXEntity& entity)
{
    return entity.GetActor() ? entity.GetActor()->GetRotation() : entity.GetRotationMatrix();
}

// The point 10 units down the hook's own axis, so it swings with the hook. An upright hook at
// height 500 gives 490. Pickups are measured from here and loads are hung here.
VisVector_cl BelowHook(const cPhysXEntity& hook)
{
    VisVector_cl point = BodyPosition(hook) - BodyRotation(hook) * Point(0.0f, 0.0f, 10.0f);
    point.w = 1.0f;
    return point;
}

// Takes the pointer by reference and clears it, so a second call does nothing. A joint that has no
// scene is only forgotten.
void ReleaseJoint(vPhysXJoint*& joint)
{
    if (joint)
        if (vPhysXScene* scene = joint->GetScene())
            scene->ReleaseJoint(joint);
    joint = nullptr;
}
}

// Reads the settings anew on each call, so a change takes hold at the next frame or toggle. A
// missing or non-finite number leaves the default of the struct in place.
cAutoWinchSettings HeliWinch_GetAutoWinchSettings()
{
    cAutoWinchSettings values;
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings)
        return values;
    const cSettingsGroup& group = settings->GetGroup("AutoWinch");
    (void)group.GetBool("Enabled", &values.mEnabled);
    (void)group.GetBool("ChangeCamera", &values.mChangeCamera);
    float value = 0.0f;
    if (group.GetFloat("DetectRange", &value) && std::isfinite(value))
        values.mDetectRange = value;
    if (group.GetFloat("DetectAlt", &value) && std::isfinite(value))
        values.mDetectAlt = value;
    if (group.GetFloat("DetectSpeed", &value) && std::isfinite(value))
        values.mDetectSpeed = value;
    return values;
}

// Besides posing the ropes, this is where automatic winching changes their state, through
// UpdatePose and Toggle.
void HeliWinch_FramePass(float renderFactor, float frameSeconds)
{
    // A toggle may take a rope out of the list: walk a copy.
    const std::vector<cHeliWinch*> ropes = Ropes();
    for (cHeliWinch* winch : ropes)
        winch->UpdatePose(renderFactor, frameSeconds);
}

cHeliWinch::cHeliWinch(cHeliAI& heli) : mHeli(&heli)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings)
        return;
    const cSettingsGroup& global = settings->GetGroup("Global");
    float value = 0.0f;
    // The box holds a horizontal radius in x and the lowest and highest height from the point
    // under the hook in y and z. A negative radius is refused because ScanPickups squares it: -50
    // would act as 50.
    if (global.GetFloat("WinchPickupMaxH", &value) && std::isfinite(value) && value >= 0.0f)
        mPickupBox.x = value;
    if (global.GetFloat("WinchPickupMinZ", &value) && std::isfinite(value))
        mPickupBox.y = value;
    if (global.GetFloat("WinchPickupMaxZ", &value) && std::isfinite(value))
        mPickupBox.z = value;
}

// The scene may be gone with the level: the helicopter takes its rope down while it still
// stands (death, deactivation); here the winch only leaves the frame pass.
cHeliWinch::~cHeliWinch() { std::erase(Ropes(), this); }

// The types that Drop lets go. Other loads stay on the hook until the rope is home and are then
// collected.
bool cHeliWinch::IsDroppable(int pickupType)
{
    return pickupType == 4 || pickupType == 5 || pickupType == 6 || pickupType == 8;
}

// Index 0 is the helicopter itself, so the first segment is joined to it by the same loop as the
// rest. Index 4 is the hook. A segment that no longer exists comes back as null, which callers
// must expect.
cPhysXEntity* cHeliWinch::GetSegment(int index) const
{
    if (index == 0)
        return mHeli;
    if (index < 1 || index >= SEGMENTS)
        return nullptr;
    return dynamic_cast<cPhysXEntity*>(mSegments[index].Get());
}

void cHeliWinch::ShowRope(bool shown)
{
    if (mRopeEntity)
        mRopeEntity->SetVisibleBitmask(shown ? ALL_BUT_VIEW_2 : 0u);
}

// A free segment collides and falls; a stowed one does neither. Index 0 is refused, or the
// helicopter would lose its own collision and gravity.
void cHeliWinch::SetSegmentFree(int index, bool free)
{
    cPhysXEntity* segment = GetSegment(index);
    if (!segment || index == 0)
        return;
    if (free)
    {
        segment->ClearActorFlag(NO_COLLISION);
        segment->ClearBodyFlag(NO_GRAVITY);
    }
    else
    {
        segment->RaiseActorFlag(NO_COLLISION);
        segment->RaiseBodyFlag(NO_GRAVITY);
    }
}

// Stacks the segments at the helicopter's position, each joined to the one above, with no length
// paid out yet. An existing rope is kept, so a winch enters the frame list only once.
void cHeliWinch::CreateRope()
{
    if (mRopeEntity)
        return;
    mState = cHeliAI::WINCH_RETRACTED;
    const VisVector_cl top = mHeli->GetPhysicsPosition();
    const VisMatrix3x3_cl rotation = mHeli->GetRotationMatrix();
    mRopeEntity = Vision::Game().CreateEntity("VisBaseEntity_cl", top);
    if (!mRopeEntity)
        return;
    mRopeEntity->SetModelFileName(ROPE_MODEL);
    mRopeEntity->SetRotationMatrix(rotation);
    if (const cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->ApplyFarClip(mRopeEntity);
    vPhysXScene* scene = Scene();
    for (int k = 1; k < SEGMENTS; ++k)
    {
        auto* segment = dynamic_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cPhysXEntity", top));
        // The chain ends here if a segment cannot be made. There is then no hook, which the
        // methods that use it test for.
        if (!segment)
            break;
        (void)segment->CreateRigidBody();
        segment->SetBoxSize(VisVector_cl(10.0f, 10.0f, 10.0f, 0.0f));
        segment->LoadPhysics();
        segment->CopyPhysicsToRenderLink().Remove();
        segment->RemoveUnderWaterLink().Remove();
        segment->RemoveCopyTransformToVision();
        segment->SetMass(1.0f);
        segment->RaiseActorFlag(NO_COLLISION);
        segment->RaiseBodyFlag(NO_GRAVITY);
        segment->SetCollisionGroup(ROPE_COLLISION_GROUP, true);
        // Stored before the next round, where GetSegment(k - 1) looks this segment up as the upper
        // end of the next joint.
        mSegments[k].Set(segment);
        const cPhysXEntity* previous = GetSegment(k - 1);
        vPhysXActor* first = previous ? previous->GetActor() : nullptr;
        if (!scene || !first || !segment->GetActor())
            continue;
        vPhysXJoint* joint = scene->CreateJoint(vPhysXJointKind::Spherical, first, segment->GetActor());
        if (!joint)
            continue;
        joint->SetGlobalAxis(VisVector_cl(0.0f, 0.0f, 1.0f));
        joint->SetGlobalAnchor(top);
        (void)joint->SetSwingLimit(SWING_LIMIT);
        mJoints[k] = joint;
    }
    FindBones();
    // The next pose takes a fresh sample instead of blending from where an earlier rope hung.
    mSegmentsSampled = false;
    mSegmentIndex = 4;
    mFraction = 0.0f;
    mHoverTimer = 0.0f;
    HangLoad(*mHeli, nullptr);
    mHookJoint = nullptr;
    ShowRope(false);
    Ropes().push_back(this);
    // With automatic winching and a pending request this call already starts the lowering. The
    // rope entity is set by now, so the nested Toggle does not create another.
    UpdatePose(1.0f, 0.0f);
}

// Takes the rope down at once. A hanging load is let go where it is, not collected.
void cHeliWinch::RemoveRope()
{
    if (!mRopeEntity)
        return;
    std::erase(Ropes(), this);
    mState = cHeliAI::WINCH_RETRACTED;
    mRopeEntity->Free();
    mRopeEntity = nullptr;
    // The hook joint goes before the segments, while the hook body it holds still exists.
    ReleaseHookJoint();
    for (int k = 1; k < SEGMENTS; ++k)
    {
        ReleaseJoint(mJoints[k]);
        if (cPhysXEntity* segment = GetSegment(k))
        {
            segment->RemovePhysicsActor();
            segment->Free();
        }
        mSegments[k] = cEntityHandle{};
    }
    mSegmentIndex = 4;
    mFraction = 0.0f;
    mHoverTimer = 0.0f;
    HangLoad(*mHeli, nullptr);
    mMarkerAlpha = 0.0f;
    mMarkerLight = nullptr;
}

void cHeliWinch::ReleaseHookJoint() { ReleaseJoint(mHookJoint); }

void cHeliWinch::CountDownRequest()
{
    if (mRequestCounter > 0)
        --mRequestCounter;
}

// Looks for the first pickup in an upright cylinder around the point under the hook and attaches
// it. Runs only while the rope is fully down and empty.
void cHeliWinch::ScanPickups()
{
    const cPhysXEntity* hook = GetSegment(4);
    if (!hook || !hook->GetActor())
        return;
    const VisVector_cl h = BelowHook(*hook);
    const float radiusSquared = mPickupBox.x * mPickupBox.x;
    // The list may change under an attach: walk a copy.
    const std::vector<cEntityHandle> list = cPhysXEntity::GetPickupList();
    for (const cEntityHandle& handle : list)
    {
        auto* object = dynamic_cast<cPhysXEntity*>(handle.Get());
        // A load on another hook stays there.
        if (!object || object == mHeli || object->GetVisibleBitmask() == 0 || !object->GetActor() ||
            object->IsWinched())
            continue;
        const VisVector_cl e = BodyPosition(*object);
        const float dx = e.x - h.x;
        const float dy = e.y - h.y;
        const float dz = e.z - h.z;
        // The height limits are relative: with limits of -30 and 10 and the point at 490, objects
        // from 460 to 500 qualify.
        if (dx * dx + dy * dy > radiusSquared || dz < mPickupBox.y || dz > mPickupBox.z)
            continue;
        // This type must be hovered over for a while; other types are taken on the first step in
        // reach.
        if (object->GetPickupType() == PT_VEHICLE_TIME)
        {
            mHoverTimer += DT;
            // Sixty steps of rounding must not make a sixty-first.
            if (mHoverTimer >= VEHICLE_HOVER_SECONDS - 1e-4f)
                Attach(object);
        }
        else
            Attach(object);
        // The first object in reach ends the scan, so one step attaches at most one load.
        return;
    }
    // Reached only when nothing was in reach: leaving the object starts the hover time over.
    mHoverTimer = 0.0f;
}

// One fixed step of the rope. Lowering pays out joint 4, the hook's, first and joint 1 last;
// raising draws in joint 1 first. At index 3 and fraction 0.4 joint 4 is at full length, joint 3
// at 0.4 of it, and joints 2 and 1 are still at zero.
void cHeliWinch::Update()
{
    if (!mRopeEntity)
        return;
    const bool moving = mState == cHeliAI::WINCH_LOWERING || mState == cHeliAI::WINCH_RAISING;
    // Uses the fraction reached by the previous step; this step's growth follows below. Index 0
    // (all out) and 5 (all in) have no joint to move.
    if (moving && mSegmentIndex >= 1 && mSegmentIndex <= 4 && mJoints[mSegmentIndex])
        mJoints[mSegmentIndex]->SetLocalAnchor(1, VisVector_cl(0.0f, 0.0f, SEGMENT_LENGTH * mFraction));

    if (mHeli->GetWinchedEntity())
        mHoverTimer = 0.0f;
    else if (mState == cHeliAI::WINCH_LOWERED)
        ScanPickups();

    if (mState == cHeliAI::WINCH_LOWERING && mSegmentIndex > 0)
    {
        mFraction += GROW_PER_STEP;
        if (mFraction > 1.0f)
        {
            // The finished joint ends at its full length, not at its last step short of it.
            if (mSegmentIndex <= 4 && mJoints[mSegmentIndex])
                mJoints[mSegmentIndex]->SetLocalAnchor(1, VisVector_cl(0.0f, 0.0f, SEGMENT_LENGTH));
            // The overshoot is carried into the next joint so the speed stays even: 1.02 leaves
            // 0.02.
            mFraction -= 1.0f;
            --mSegmentIndex;
            if (mSegmentIndex < 1)
            {
                mFraction = 0.0f;
                mState = cHeliAI::WINCH_LOWERED;
            }
            else if (mSegmentIndex <= 4)
                SetSegmentFree(mSegmentIndex, true);
        }
    }
    else if (mState == cHeliAI::WINCH_RAISING && mSegmentIndex <= 4)
    {
        // From fully lowered (index 0, fraction 0) the first step drops below zero and moves
        // straight on to joint 1 with a fraction just under 1.
        mFraction -= GROW_PER_STEP;
        if (mFraction < 0.0f)
        {
            if (mSegmentIndex >= 1 && mJoints[mSegmentIndex])
                mJoints[mSegmentIndex]->SetLocalAnchor(1, VisVector_cl(0.0f, 0.0f, 0.0f));
            mFraction += 1.0f;
            ++mSegmentIndex;
            if (mSegmentIndex >= 1 && mSegmentIndex <= 4)
                SetSegmentFree(mSegmentIndex, false);
        }
        if (mSegmentIndex >= 5)
        {
            // Index 5 with fraction 1 is the stowed position. The next lowering passes 1 on its
            // first step and goes on to joint 4 without a pause.
            mFraction = 1.0f;
            FinishRetracting();
        }
    }
}

// Ends a raise, whether wound in step by step or stowed at once by SetDeployed. A load still fixed
// to the hook counts as brought in.
void cHeliWinch::FinishRetracting()
{
    mState = cHeliAI::WINCH_RETRACTED;
    ShowRope(false);
    mMarkerAlpha = 0.0f;
    mMarkerLight = nullptr;
    auto* object = dynamic_cast<cPhysXEntity*>(mHeli->GetWinchedEntity());
    if (object && mHookJoint)
    {
        ReleaseHookJoint();
        // The helicopter lets go of the load before Collect frees it, so it keeps no pointer to a
        // freed entity.
        HangLoad(*mHeli, nullptr);
        Collect(*object);
    }
}

// Takes a load for good. The entity is freed at the end, so the caller must not use the reference
// afterwards.
void cHeliWinch::Collect(cPhysXEntity& object)
{
    ++mCollectedCount;
    ++mPickupSoundCount;
    cSoundTemplate sound;
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        sound.SetEventName(settings->GetGroup("Sound").GetString("WinchPickup"));
    sound.SetPosition(mHeli->GetPosition());
    sound.Play();
    // The item takes effect while it still says what it is.
    mHeli->OnItemCollected(&object);
    object.RemovePhysicsActor();
    object.SetPickupType(0);
    object.Free();
}

// Reverses the winch. A change in mid-travel keeps index and fraction, so the rope turns back from
// its present length.
void cHeliWinch::Toggle()
{
    if (!(mHeli->GetHeliFlags() & cHeliAI::FLAG_WINCH_ENABLED))
        return;
    if (!mRopeEntity)
        CreateRope();
    if (!mRopeEntity)
        return;
    // CreateRope above may already have begun the lowering for a request. The state check then
    // returns here, so the switch does not reverse it.
    if (HeliWinch_GetAutoWinchSettings().mEnabled)
    {
        // Only toward the state the requests ask for.
        if (mRequestCounter < 1)
        {
            // With no request left, a droppable load keeps the rope down, since raising would
            // first drop it. Other loads are raised and collected.
            const auto* object = dynamic_cast<const cPhysXEntity*>(mHeli->GetWinchedEntity());
            if ((object && IsDroppable(object->GetPickupType())) || mState == cHeliAI::WINCH_RETRACTED ||
                mState == cHeliAI::WINCH_RAISING)
                return;
        }
        else if (mState == cHeliAI::WINCH_LOWERED || mState == cHeliAI::WINCH_LOWERING)
            return;
    }
    switch (mState)
    {
    case cHeliAI::WINCH_RETRACTED:
        mState = cHeliAI::WINCH_LOWERING;
        ShowRope(true);
        break;
    case cHeliAI::WINCH_LOWERED:
        // Lets go of a droppable load only; anything else rides up with the rope.
        Drop();
        mState = cHeliAI::WINCH_RAISING;
        break;
    case cHeliAI::WINCH_LOWERING:
        mState = cHeliAI::WINCH_RAISING;
        break;
    default:
        mState = cHeliAI::WINCH_LOWERING;
        break;
    }
}

// Puts the rope fully out or fully in at once, without the steps of Update and without asking for
// FLAG_WINCH_ENABLED.
void cHeliWinch::SetDeployed(bool deployed)
{
    if (!mRopeEntity)
        CreateRope();
    if (!mRopeEntity)
        return;
    mFraction = 0.0f;
    const VisVector_cl top = mHeli->GetPhysicsPosition();
    for (int k = 1; k < SEGMENTS; ++k)
    {
        cPhysXEntity* segment = GetSegment(k);
        if (!segment || !segment->GetActor())
            continue;
        SetSegmentFree(k, deployed);
        if (mJoints[k])
            mJoints[k]->SetLocalAnchor(1, VisVector_cl(0.0f, 0.0f, deployed ? SEGMENT_LENGTH : 0.0f));
        // Segment k hangs k lengths below the helicopter, matching the joint anchors just set: the
        // hook, segment 4, ends four lengths down. Stowed segments return to the top.
        segment->Teleport(Point(top.x, top.y, top.z - (deployed ? SEGMENT_LENGTH * static_cast<float>(k) : 0.0f)));
    }
    if (deployed)
    {
        // Index 0 with fraction 0 is what Update leaves after a full lowering, so a later raise
        // starts from the right joint.
        mSegmentIndex = 0;
        mState = cHeliAI::WINCH_LOWERED;
        ShowRope(true);
        return;
    }
    mSegmentIndex = 5;
    FinishRetracting();
    // FinishRetracting releases the joint only together with a load it collects. This clears one
    // whose load is already gone.
    ReleaseHookJoint();
}

// Starts with a load already on the hook. A null entity leaves the rope out and empty.
void cHeliWinch::AttachToWinch(cPhysXEntity* entity)
{
    if (entity && !mHeli->IsControlledByLocalPlayer())
    {
        mHeli->SetCollisionGroup(ROPE_COLLISION_GROUP);
        entity->SetCollisionGroup(ROPE_COLLISION_GROUP);
    }
    SetDeployed(true);
    Attach(entity);
}

// Moves the entity under the hook, fixes it there and makes it the helicopter's carried object.
// The entity is placed and turned first, because a fixed joint holds the relative pose the two
// bodies have when it is made.
void cHeliWinch::Attach(cPhysXEntity* entity)
{
    if (!entity || entity->GetVisibleBitmask() == 0)
        return;
    entity->SetVisibleBitmask(entity->GetVisibleBitmask() & ~2u);
    cPhysXEntity* hook = GetSegment(4);
    if (!hook || !hook->GetActor())
        return;
    const VisMatrix3x3_cl hookRotation = BodyRotation(*hook);
    // The joint needs a body on both sides, so an entity without one gets it now.
    if (!entity->GetActor())
        entity->LoadPhysics();
    entity->SetPhysicsFrozen(false);
    const VisVector_cl at = BelowHook(*hook);
    entity->Teleport(at);
    entity->TeleportRotation(hookRotation);
    // Kept before the mass is cut to 1, so that Drop can give it back.
    mSavedMass = entity->GetMass();
    // Tells Drop to turn gravity on again when the load is let go.
    mHeli->SetHeliFlag(cHeliAI::FLAG_WINCH_RESTORE_GRAVITY, true);
    entity->SetMass(1.0f);
    if (mHeli->IsControlledByLocalPlayer())
        entity->SetCollisionGroup(PLAYER_LOAD_GROUP);
    else
        entity->RaiseBodyFlag(NO_GRAVITY);
    HangLoad(*mHeli, entity);
    entity->OnWinchPickUp();

    vPhysXScene* scene = Scene();
    // mHookJoint can hold one joint only, so the old one must go before it is overwritten.
    ReleaseHookJoint();
    if (!scene || !entity->GetActor())
        return;
    VisVector_cl anchor = at;
    // A soldier is gripped 10 units up his own axis, not at his origin, and the hook is moved to
    // that grip. With an upright hook at 500 he stands at 490 and the grip is at 500 again.
    if (auto* soldier = dynamic_cast<cMachineGunAI*>(entity))
    {
        soldier->SetModelFileName(INFANTRY_WINCH_MODEL);
        anchor = BodyPosition(*soldier) + BodyRotation(*soldier) * Point(0.0f, 0.0f, 10.0f);
        anchor.w = 1.0f;
        hook->Teleport(anchor);
    }
    mHookJoint = scene->CreateJoint(vPhysXJointKind::Fixed, hook->GetActor(), entity->GetActor());
    if (mHookJoint)
        mHookJoint->SetGlobalAnchor(anchor);
    // The request is met. The next UpdatePose wants the rope up, which Toggle grants unless the
    // load is droppable.
    if (HeliWinch_GetAutoWinchSettings().mEnabled)
        mRequestCounter = 0;
}

// Lets a droppable load fall and gives back its mass. Without a rope, a hook joint or a load of a
// droppable type nothing happens.
void cHeliWinch::Drop()
{
    if (!mRopeEntity)
        return;
    auto* object = dynamic_cast<cPhysXEntity*>(mHeli->GetWinchedEntity());
    if (!object || !mHookJoint || !IsDroppable(object->GetPickupType()))
        return;
    ReleaseHookJoint();
    object->SetMass(mSavedMass);
    if (mHeli->GetHeliFlags() & cHeliAI::FLAG_WINCH_RESTORE_GRAVITY)
        object->ClearBodyFlag(NO_GRAVITY);
    else
        object->RaiseBodyFlag(NO_GRAVITY);
    // Called while the object still has its pickup type, which the next line clears.
    object->OnWinchDrop();
    object->SetPickupType(0);
    // The helicopter's use is given up last, after the final access to the object.
    HangLoad(*mHeli, nullptr);
}

// Asks for the rope to come down. It is ignored while something hangs, so a load in tow is not
// disturbed.
void cHeliWinch::RequestAutoWinch()
{
    if (mHeli->GetWinchedEntity())
        return;
    // CountDownRequest takes off one per call, so a request that is not renewed lapses after 11
    // calls. Set before Toggle, which refuses to lower without it in automatic mode.
    mRequestCounter = 11;
    if (mState != cHeliAI::WINCH_LOWERED && mState != cHeliAI::WINCH_LOWERING)
        Toggle();
}

// Called once per drawn frame. It runs the automatic toggle first, so a rope that starts out now
// is also posed in this frame.
void cHeliWinch::UpdatePose(float renderFactor, float frameSeconds)
{
    if (!mRopeEntity)
        return;
    if (HeliWinch_GetAutoWinchSettings().mEnabled)
    {
        const bool wantDown = mRequestCounter > 0;
        const bool isDown = mState == cHeliAI::WINCH_LOWERED || mState == cHeliAI::WINCH_LOWERING;
        if (wantDown != isDown)
            Toggle();
    }
    if (mState == cHeliAI::WINCH_RETRACTED)
    {
        mMarkerAlpha = 0.0f;
        mMarkerLight = nullptr;
        return;
    }
    const VisVector_cl previous = mHeli->GetPreviousTrackedPosition();
    const VisVector_cl current = mHeli->GetTrackedPosition();
    // The helicopter moves in fixed steps but is drawn between them: a factor of 0.25 puts the
    // rope a quarter of the way from the previous position to the current one.
    const VisVector_cl top = Point(previous.x + (current.x - previous.x) * renderFactor,
                                   previous.y + (current.y - previous.y) * renderFactor,
                                   previous.z + (current.z - previous.z) * renderFactor);
    mRopeEntity->SetPosition(top);
    mRopeEntity->SetRotationMatrix(mHeli->GetRotationMatrix());
    PoseBones(renderFactor);
    mMarkerLight = nullptr;
    if (!mHeli->IsControlledByLocalPlayer())
        return;

    // The marker: a pulsing spot on the ground below, fading with height and rope length.
    float ground = top.z - 1000.0f;
    cRaycastClosestResult ray(MARKER_RAY_MASK, nullptr);
    ray.vRayStart = top;
    ray.vRayEnd = Point(top.x, top.y, top.z - 1000.0f);
    PerformRaycast(nullptr, ray);
    if (ray.mHit && ray.mClosest.pHitObject != mHeli)
        ground = ray.mClosest.vImpactPoint.z;
    // Without a ground hit the distance stays at 1000, which the height fade below turns into an
    // invisible marker. The lower bound of 1 keeps the cone angle below 180 degrees.
    const float d = std::max(1.0f, top.z - ground);
    // Full strength up to 300 above the ground, nothing from 400: a height of 350 gives 0.5.
    const float e = std::clamp((400.0f - d) * 0.01f, 0.0f, 1.0f);
    // The share of the rope that is out. Index 2 with fraction 0.5 means two and a half of four
    // joints: 1 - 0.25 * 1.5 = 0.625.
    const float f = std::clamp(1.0f - 0.25f * (static_cast<float>(mSegmentIndex) - mFraction), 0.0f, 1.0f);
    // Folds the phase, 0 to 2, into a rise and fall between 0 and 1: 1.5 gives 0.5. The pulse
    // below then never drops under 0.2.
    const float p = mMarkerPhase > 1.0f ? 2.0f - mMarkerPhase : mMarkerPhase;
    const float g = std::clamp(0.8f * p + 0.2f, 0.0f, 1.0f);
    mMarkerAlpha = 255.0f * g * e * f;
    VColorRef colour(255, 255, 255, static_cast<uint8_t>(std::clamp(mMarkerAlpha, 0.0f, 255.0f)));
    // The full cone angle in degrees for a spot of radius 140 on the ground, so its size stays the
    // same at any height. A height of 140 gives 90 degrees.
    mMarkerLight = CreateProjectedLight(top, 0.0f, MARKER_TEXTURE, 2.0f * std::atan2(140.0f, d) * 57.29578f,
                                        1000.0f, colour, false);
    // The phase gains 3 a second and wraps at 2, which makes one pulse last two thirds of a
    // second.
    if (std::isfinite(frameSeconds) && frameSeconds > 0.0f)
        mMarkerPhase = std::fmod(mMarkerPhase + 3.0f * frameSeconds, 2.0f);
}

// "joint1" to "joint9" of the rope's skeleton; a model without them leaves them unknown (-1).
void cHeliWinch::FindBones()
{
    std::fill(std::begin(mBones), std::end(mBones), -1);
    VDynamicMesh* mesh = mRopeEntity ? VModelTable::Global().LoadDynamicMesh(ROPE_MODEL) : nullptr;
    VisSkeleton_cl* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (!skeleton)
        return;
    for (int k = 0; k < BONES; ++k)
    {
        char name[16];
        // A cut name would be another bone's: it finds none.
        const int length = std::snprintf(name, sizeof(name), "joint%d", k + 1);
        mBones[k] = length < static_cast<int>(sizeof(name)) ? skeleton->GetBoneIndexByName(name) : -1;
    }
    // PoseBones writes into the final result of this config; without one the rope model would keep
    // its rest pose.
    if (!mRopeEntity->GetAnimConfig())
    {
        VSmartPtr<VisAnimConfig_cl> config(new VisAnimConfig_cl(skeleton));
        config->SetHasFinalResult(true);
        mRopeEntity->SetAnimConfig(config.GetPtr());
    }
}

// A point on the smooth curve from p1 (t = 0) to p2 (t = 1), bent by the outer two. The weights
// add up to 1: at t = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625.
VisVector_cl cHeliWinch::CatmullRom(const VisVector_cl& p0, const VisVector_cl& p1, const VisVector_cl& p2,
                                    const VisVector_cl& p3, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float w0 = 0.5f * (-t3 + 2.0f * t2 - t);
    const float w1 = 0.5f * (3.0f * t3 - 5.0f * t2 + 2.0f);
    const float w2 = 0.5f * (-3.0f * t3 + 4.0f * t2 + t);
    const float w3 = 0.5f * (t3 - t2);
    return Point(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y,
                 w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z);
}

// Moves the last sample to slot 0 and stores the present one in slot 1, the pair PoseBones blends.
// It must run once per step; a second run in the same step would make both slots equal.
void cHeliWinch::SampleSegments()
{
    for (int k = 0; k < SEGMENTS; ++k)
    {
        VisVector_cl position = mSegmentPositions[1][k];
        VisMatrix3x3_cl rotation = mSegmentRotations[1][k];
        if (k == 0)
        {
            position = mHeli->GetPhysicsPosition();
            rotation = mHeli->GetRotationMatrix();
        }
        else if (const cPhysXEntity* segment = GetSegment(k))
        {
            position = BodyPosition(*segment);
            rotation = BodyRotation(*segment);
        }
        else
        {
            // A segment gone hangs where the one above it is.
            position = mSegmentPositions[1][k - 1];
            // The entry above was already renewed in this pass, as the loop runs downward from the
            // helicopter.
            rotation = mSegmentRotations[1][k - 1];
        }
        position.w = 1.0f;
        // The first sample fills both slots, so there is no blend from unset positions.
        mSegmentPositions[0][k] = mSegmentsSampled ? mSegmentPositions[1][k] : position;
        mSegmentRotations[0][k] = mSegmentsSampled ? mSegmentRotations[1][k] : rotation;
        mSegmentPositions[1][k] = position;
        mSegmentRotations[1][k] = rotation;
    }
    mSegmentsSampled = true;
}

namespace
{
// Blends two rotations by share and brings the result back to unit length; a share of 0.5 lies
// midway.
VisQuaternion_cl Halfway(const VisQuaternion_cl& a, const VisQuaternion_cl& b, float share)
{
    // q and -q are the same rotation. Turning b's sign on a negative dot product takes the shorter
    // way round.
    const float sign = a.Dot(b) < 0.0f ? -1.0f : 1.0f;
    VisQuaternion_cl q(a.x + (sign * b.x - a.x) * share, a.y + (sign * b.y - a.y) * share,
                       a.z + (sign * b.z - a.z) * share, a.w + (sign * b.w - a.w) * share);
    (void)q.Normalize();
    return q;
}

VisQuaternion_cl RotationOf(const VisMatrix3x3_cl& matrix)
{
    VisQuaternion_cl q;
    q.SetMatrix(matrix);
    return q;
}
}  // namespace

// Between two steps the segments and the helicopter stand where the render factor puts them;
// each bone follows the smooth curve through the segments, in the helicopter's frame.
void cHeliWinch::PoseBones(float renderFactor)
{
    // Covers a pose asked for before the first step, as CreateRope does when a request is pending.
    if (!mSegmentsSampled)
        SampleSegments();
    // Kept within 0 to 1 so the rope is not drawn beyond its two samples; a non-finite factor
    // shows the latest one.
    const float f = std::isfinite(renderFactor) ? std::clamp(renderFactor, 0.0f, 1.0f) : 1.0f;
    VisVector_cl at[SEGMENTS];
    VisQuaternion_cl turn[SEGMENTS];
    for (int k = 0; k < SEGMENTS; ++k)
    {
        const VisVector_cl& a = mSegmentPositions[0][k];
        const VisVector_cl& b = mSegmentPositions[1][k];
        at[k] = Point(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
        turn[k] = Halfway(RotationOf(mSegmentRotations[0][k]), RotationOf(mSegmentRotations[1][k]), f);
    }
    // The rope entity stands at the helicopter with its rotation, so undoing that rotation gives
    // bone values in the entity's own space.
    const VisQuaternion_cl heliInverse = turn[0].GetInverse();
    VisMatrix3x3_cl quarterAboutY;
    quarterAboutY.SetEuler(0.0f, 90.0f, 0.0f);
    const VisQuaternion_cl quarter = RotationOf(quarterAboutY);
    VisAnimConfig_cl* config = mRopeEntity ? mRopeEntity->GetAnimConfig() : nullptr;
    VisAnimFinalSkeletalResult_cl* final = config ? config->GetFinalResult() : nullptr;
    for (int k = 0; k < BONES; ++k)
    {
        // Two bones share a segment: bones 4 and 5 both start from segment 2. Neighbours past
        // either end of the chain repeat the end segment.
        const int s = k / 2;
        auto segment = [](int index) { return std::clamp(index, 0, SEGMENTS - 1); };
        const float t = 0.05f * static_cast<float>(k);
        const VisVector_cl point = CatmullRom(at[segment(s - 1)], at[s], at[segment(s + 1)], at[segment(s + 2)], t);
        VisVector_cl local = heliInverse.Transform(point - at[0]);
        local.w = 1.0f;
        mBoneTranslations[k] = local;
        mBoneRotations[k] = heliInverse * Halfway(turn[s], turn[segment(s + 1)], 0.5f) * quarter;
        if (final && mBones[k] >= 0)
        {
            (void)final->SetCustomBoneTranslation(mBones[k], mBoneTranslations[k], VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
            (void)final->SetCustomBoneRotation(mBones[k], mBoneRotations[k], VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
        }
    }
}

// Steers the hook with a sideways force toward a spot under the helicopter. It also takes the
// step's sample, and does so before the hook test, so the drawn rope follows even when no force is
// applied.
void cHeliWinch::ApplySway()
{
    SampleSegments();
    cPhysXEntity* hook = GetSegment(4);
    if (!hook || !hook->GetActor())
        return;
    const VisVector_cl hookVelocity = hook->GetActor()->GetLinearVelocity();
    const VisVector_cl hookAt = BodyPosition(*hook);
    // Where the hook will be in half a second at its present speed. Height is left out, so the
    // force only acts sideways.
    const VisVector_cl a = Point(hookAt.x + 0.5f * hookVelocity.x, hookAt.y + 0.5f * hookVelocity.y, 0.0f);
    const auto* object = dynamic_cast<const cPhysXEntity*>(mHeli->GetWinchedEntity());
    const float mass = object ? object->GetMass() : 5.0f;
    // How far the helicopter's own motion leads the target, by load mass: 0.3 up to 5, 0.8 from
    // 60, and in between a straight line, so 32.5 gives 0.55. An empty hook counts as 5.
    const float k = mass <= 5.0f ? 0.3f : mass >= 60.0f ? 0.8f : 0.3f + (mass - 5.0f) / 110.0f;
    const VisVector_cl heliVelocity = mHeli->GetVelocity();
    const VisVector_cl heliAt = mHeli->GetPhysicsPosition();
    const VisVector_cl b = Point(heliAt.x + heliVelocity.x * 0.5f * k, heliAt.y + heliVelocity.y * 0.5f * k, 0.0f);
    mSwayTimer -= DT;
    if (mSwayTimer < 0.0f)
    {
        mSwayTimer = 0.35f;
        // A new random slack radius, in which the hook swings without being pulled, so the sway
        // does not settle into a fixed pattern.
        mSwayRadius = cMersenneTwister::Global().NextFloatRange(1.0f, 3.0f);
    }
    const float speed = std::sqrt(heliVelocity.x * heliVelocity.x + heliVelocity.y * heliVelocity.y +
                                  heliVelocity.z * heliVelocity.z);
    // Added on each step until the next draw, so a fast flight lets the hook trail further: a
    // speed of 40 widens the radius by 1 per step.
    if (std::isfinite(speed))
        mSwayRadius += 0.025f * speed;
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::hypot(dx, dy);
    // Written as a negated comparison so that a length that is not a number also ends here.
    if (!(length > mSwayRadius) || !std::isfinite(length))
        return;
    const float m = object ? 20.0f * object->GetMass() : 20.0f;
    // The force grows with the distance beyond the slack and with the load's mass. Length 10,
    // radius 4 and mass 1 give 6 * 20 = 120 toward the target.
    const float scale = (length - mSwayRadius) / length * m;
    hook->GetActor()->AddForce(VisVector_cl(dx * scale, dy * scale, 0.0f));
}

// Falls back to the helicopter's position while there is no rope or no hook.
VisVector_cl cHeliWinch::GetHookPosition() const
{
    const cPhysXEntity* hook = mRopeEntity ? GetSegment(4) : nullptr;
    return hook ? BodyPosition(*hook) : mHeli->GetPhysicsPosition();
}
