/*
 * Runs the cars of a train, each a unit of its own, joined to its neighbours by a front and a rear
 * coupling. After loading, OnDeserializationCallback turns the parent and child layout of the
 * scene into couplings, hands the head's rail down the chain and then detaches the cars so that
 * their drivers move them. A killed car leaves the chain and falls freely, and each living car
 * scales its smoke by speed and view distance.
 */
#include "ai/ground/cTrainAI.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/ground/GroundClassSettings.h"
#include "ai/ground/cTrainClass.h"
#include "ai/ground/cTrainDriver.h"
#include "entities/cBaseEntityClass.h"
#include "physics/cEffectSystem.h"

#include "Vision/VArchive.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisSkeleton_cl.h"
#include "Vision/Vision.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisScene_cl.h"

#include <algorithm>
#include <cmath>
#include <memory>

V_IMPLEMENT_SERIAL(cTrainAI, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cTrainAI, cAiUnit, "cTrainAI", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cTrainAI, mReverseAtInit, "mReverseAtInit", "False", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cTrainAI, mPathKey, "A sin neve, amin mozogni fog", "", 0, nullptr)
V_END_VAR_TABLE

cTrainAI::cTrainAI(int team, float range) : cAiUnit(team, range)
{
    SetDriver(std::make_unique<cTrainDriver>(*this));
}

cTrainAI::~cTrainAI()
{
    if (VisParticleEffect_cl* smoke = mSmokeEffect.GetPtr())
        smoke->SetFinished();
}

VisParticleEffect_cl* cTrainAI::GetSmokeEffect() const { return mSmokeEffect.GetPtr(); }

void cTrainAI::SerializeGameState(VArchive& archive)
{
    cAiUnit::SerializeGameState(archive);
    if (archive.IsSaving())
    {
        archive << (mHalt != 0);
        return;
    }
    bool halted = false;
    archive >> halted;
    // After a failed read the present halt state is kept.
    if (!archive.HasError())
        mHalt = halted ? 1 : 0;
}

void cTrainAI::InitFunction()
{
    cAiUnit::InitFunction();
    SetupBones();
}

// Runs again when SetActive restores the mesh, so an existing animation config or smoke effect is
// kept instead of created twice.
void cTrainAI::SetupBones()
{
    if (Vision::IsInEditor())
        return;
    if (VisSkeleton_cl* skeleton = GetMesh() ? GetMesh()->GetSkeleton() : nullptr)
    {
        mBaseBone = skeleton->GetBoneIndexByName("base");
        mTurretBone = skeleton->GetBoneIndexByName("turret");
        if (!GetAnimConfig())
        {
            VSmartPtr<VisAnimConfig_cl> config(new VisAnimConfig_cl(skeleton));
            config->SetHasFinalResult(true);
            SetAnimConfig(config.GetPtr());
        }
    }
    // A dead car gets no smoke.
    if (mSmokeEffect.GetPtr() || !IsAlive())
        return;
    const cBaseEntityClass* baseClass = GetBaseEntityClass();
    if (!baseClass || baseClass->mDustEffectGround[0] == '\0')
        return;
    VisMatrix3x3_cl rotation = GetRotationMatrix();
    const VisVector_cl angles = rotation.GetEulerAngles();
    VisParticleEffect_cl* smoke = cEffectSystem::Get().SpawnParticleEffect(baseClass->mDustEffectGround,
                                                                           GetPosition(), angles, 1.0f);
    if (!smoke)
        return;
    mSmokeEffect = smoke;
    (void)smoke->AttachToParent(this);
}

cEntityClass* cTrainAI::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cTrainClass>(settingsKey));
}

void cTrainAI::Serialize(VArchive& archive)
{
    cAiUnit::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mReverseAtInit) << mPathKey;
        return;
    }
    if (archive.HasError())
        return;
    // Read into locals first, so a broken record changes neither member. The order must match the
    // saving branch.
    int32_t reverseAtInit = 0;
    VString pathKey;
    archive >> reverseAtInit >> pathKey;
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record
    mReverseAtInit = reverseAtInit;
    mPathKey = pathKey;
}

cTrainDriver* cTrainAI::GetTrainDriver() const { return dynamic_cast<cTrainDriver*>(GetDriver()); }

// The next wagon is the one ahead, towards the head of the train.
cTrainAI* cTrainAI::GetNextWagon() const { return dynamic_cast<cTrainAI*>(mFrontCoupling.Get()); }

cTrainAI* cTrainAI::GetRearWagon() const { return dynamic_cast<cTrainAI*>(mRearCoupling.Get()); }

void cTrainAI::BecomePathHead(bool stopAtEnd)
{
    mPathHead = true;
    // A false stopAtEnd leaves an earlier setting in place rather than clearing it.
    if (stopAtEnd)
        mPathWalkerStopAtEndPoint = 1;
}

// Links both cars to each other and copies the rail from the front one, which must therefore have
// its rail already; that is why the chain is built from the head backwards.
void cTrainAI::CoupleBehind(cTrainAI* front)
{
    if (!front || front == this)
        return;
    mPathHead = false;
    mFrontCoupling.Set(front);
    front->mRearCoupling.Set(this);
    mRail = front->mRail;
}

// Cuts only the link to the car ahead, on both sides. Cars behind stay coupled to this one.
void cTrainAI::DetachWagon()
{
    cTrainAI* front = GetNextWagon();
    if (!front)
        return;
    front->mRearCoupling.Clear();
    mFrontCoupling.Clear();
    if (cTrainDriver* driver = GetTrainDriver())
        driver->UpdateLinks();
}

void cTrainAI::ResetDriverOnRail()
{
    if (cDriver* driver = GetDriver())
        driver->Stop(true);
}

void cTrainAI::OnDeserializationCallback()
{
    cAiUnit::OnDeserializationCallback();
    VisVector_cl grounded = GetPosition();
    MyGameManager::GlobalManager().SnapToTerrain(grounded);
    Teleport(grounded);

    VisPath_cl* candidate = dynamic_cast<VisPath_cl*>(GetParent());
    // A path found by its key wins over a parent path; an unknown key falls back to the parent.
    if (!mPathKey.IsEmpty())
        if (VisPath_cl* named = VisScene_cl::Get().SearchPath(mPathKey.AsChar()))
            candidate = named;
    // A car already coupled is not made a head, even if it has a path. Without a path or a
    // coupling, a parent train becomes the car in front.
    if (GetNextWagon() || !candidate)
    {
        auto* parentTrain = dynamic_cast<cTrainAI*>(GetParent());
        if (!GetNextWagon() && parentTrain)
        {
            CoupleBehind(parentTrain);
            ResetDriverOnRail();
        }
    }
    else
    {
        mRail = candidate;
        mPathHead = true;
        ResetDriverOnRail();
    }

    // Train children follow in child order, each behind the one before.
    cTrainAI* previous = this;
    // With children A and B the result is this car, then A, then B, each taking the rail from the
    // one ahead.
    for (int i = 0; i < GetChildCount(); ++i)
    {
        auto* child = dynamic_cast<cTrainAI*>(GetChild(i));
        if (!child || child == this)
            continue;
        child->CoupleBehind(previous);
        child->ResetDriverOnRail();
        previous = child;
    }
    // The cars move on their own from now on: a child taken out shifts the others down.
    while (GetChildCount() > 0)
    {
        auto* child = dynamic_cast<cTrainAI*>(GetChild(0));
        if (!child)
            break;
        child->DetachFromParent();
    }
    // The coupling has replaced the parent link by now; staying attached would let the parent's
    // movement carry the car as well.
    if (dynamic_cast<cTrainAI*>(GetParent()) || dynamic_cast<VisPath_cl*>(GetParent()))
        DetachFromParent();
}

void cTrainAI::SetActive(bool active)
{
    // The state is compared before and after the base call, because that call may not take effect
    // at once.
    const bool wasActive = IsActive();
    cAiUnit::SetActive(active);
    // A delayed activation has not happened yet.
    if (IsActive() == wasActive)
        return;
    if (IsActive())
    {
        if (!GetMesh() && SetMeshFromModelFile())
            SetupBones();
        if (!GetActor())
            LoadPhysics();
        // Puts the physics actor where the entity stands.
        if (GetActor())
            SetPose(GetPosition(), GetRotationMatrix());
    }
    else
    {
        RemovePhysicsActor();
        // The pose belongs to the model: both go.
        SetAnimConfig(nullptr);
        SetMesh(nullptr);
        // The bone indices belong to the skeleton of the removed mesh; SetupBones looks them up
        // again on reactivation.
        mBaseBone = mTurretBone = -1;
    }
    RefreshModelShown();
}

void cTrainAI::OnModelChanged(bool shown)
{
    for (int i = 0; i < GetChildCount(); ++i)
    {
        auto* child = dynamic_cast<VisBaseEntity_cl*>(GetChild(i));
        // Child entities with physics are left out, so only plain attachments follow the model's
        // visibility.
        if (child && !dynamic_cast<cPhysXEntity*>(child))
            child->SetVisibleBitmask(shown ? 0xFFFFFFFFu : 0u);
    }
}

void cTrainAI::OnKilled()
{
    cAiUnit::OnKilled();
    // Both links are cut: this car lets go of the one ahead, then the car behind lets go of this
    // one. The rest of the train is left in two parts.
    DetachWagon();
    if (cTrainAI* rear = GetRearWagon())
        rear->DetachWagon();
    // Off its rail the car falls free, thrown by what killed it.
    SetPhysicsFrozen(false);
    // The launch is applied once, however often the car is reported killed.
    if (!mDeathLaunchDone)
    {
        mDeathLaunchDone = true;
        ApplyDeathLaunch(GetLastDamage().mWeaponType);
    }
}

float cTrainAI::SmokeIntensity(float speed, float speedMax, bool modelShown)
{
    if (!modelShown || !(speedMax > 0.0f) || !std::isfinite(speed))
        return 0.0f;
    // Smoke starts above 5 percent of top speed and is full from 55 percent; a quarter of top
    // speed gives 0.4. Reversing gives none.
    return std::clamp(2.0f * speed / speedMax - 0.1f, 0.0f, 1.0f);
}

void cTrainAI::UpdateSmoke(float cameraDistance)
{
    const cTrainDriver* driver = GetTrainDriver();
    const cAiActorClass* actorClass = GetActorClass();
    if (!driver)
        return;
    mSmokeIntensity =
        SmokeIntensity(driver->GetTrainSpeed(), actorClass ? actorClass->mSpeedMax : 0.0f, GetVisibleBitmask() != 0);
    // Too far away, the smoke pauses although its intensity stays above zero, which is how the far
    // case is told from a car that is simply slow.
    mSmokeRunning = mSmokeIntensity > 0.0f && !(cameraDistance > SMOKE_PAUSE_DISTANCE);

    VisParticleEffect_cl* smoke = mSmokeEffect.GetPtr();
    if (!smoke)
        return;
    const bool far = mSmokeIntensity > 0.0f && !mSmokeRunning;
    smoke->SetIntensity(mSmokeIntensity);
    // Truncation makes 1.0 exactly 255; the extra half does not overflow the byte.
    const auto alpha = static_cast<uint8_t>(far ? 0.0f : mSmokeIntensity * 255.5f);
    for (int group = 0; group < smoke->GetGroupCount(); ++group)
    {
        VColorRef ambient = smoke->GetGroupAmbientColor(group);
        ambient.SetAlpha(alpha);
        smoke->SetGroupAmbientColor(group, ambient);
    }
    if (!mSmokeRunning)
    {
        smoke->SetPause(true);
        // Far away the smoke is left behind; it rejoins the car once the view comes closer.
        if (far)
            smoke->DetachFromParent();
        return;
    }
    smoke->SetPause(false);
    // Smoke left behind is moved to the car before it is attached, so it rejoins at the car's
    // place and not where it was dropped.
    if (smoke->GetParent() != this)
    {
        smoke->SetPosition(GetPosition());
        smoke->SetRotationMatrix(GetRotationMatrix());
        (void)smoke->AttachToParent(this);
    }
}

void cTrainAI::ThinkAlive()
{
    const VisVector_cl view = MyGameManager::GlobalManager().GetViewPosition();
    UpdateSmoke(view.GetDistanceTo(GetPosition()));
}
