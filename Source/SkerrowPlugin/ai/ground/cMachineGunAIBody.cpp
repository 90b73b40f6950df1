/*
 * Gives the infantry unit its collision capsule, its weapon hand, its weapon kind and its choice
 * of kill effect. The capsule size is kept between calls, and a size of zero means it is not known
 * yet; creating the body, loading physics and a change of controller all lead to the same rebuild.
 * The skeleton set-up must find the hand bone before the hand matrix or the weapon placement can
 * follow it. Until then the matrix falls back to the unit's own and the weapon is left where it
 * is.
 */
#include "ai/ground/cMachineGunAI.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/ground/cMachineGunAIClass.h"
#include "ai/ground/BonePose.h"
#include "ai/ground/GroundClassSettings.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cDestructionSettings.h"
#include "entities/cEntityDestruction.h"
#include "net/cNetworkManager.h"
#include "player/cPlayer.h"
#include "weapons/cWeapon.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisSkeleton_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr int TEAM_ONLY_PLAYER_ENEMY = 7;
constexpr int TEAM_ONLY_FRIENDLY_ENEMY = 8;
constexpr float MIN_CAPSULE_HEIGHT = 0.01f;
constexpr float BOARDED_LONG_ENOUGH = 0.5f;
const VisVector_cl DEFAULT_CAPSULE_OFFSET(0.0f, 0.0f, 24.0f, 1.0f);

// Null becomes empty text, so callers may pass a missing name straight in.
std::string Lowered(const char* text)
{
    std::string lowered(text ? text : "");
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

bool IsFiniteVector(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The exact comparison works because an unknown size is written as literal zeros. w is ignored, so
// a size of zero still counts as unknown after its w was set to 1.
bool IsZero(const VisVector_cl& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
} // namespace

cEntityClass* cMachineGunAI::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cMachineGunAIClass>(settingsKey));
}

// The model name wins over the setting: "Soldier_GUN.model" gives 1 even with "Molotov" set. Case
// is ignored in the model name only, so a setting of "molotov" gives 0.
int cMachineGunAI::WeaponKindFromModel(const char* modelFile, const char* weaponSetting)
{
    const std::string model = Lowered(modelFile);
    if (model.find("_gun.") != std::string::npos)
        return 1;
    if (model.find("_baz.") != std::string::npos)
        return 2;
    if (weaponSetting && std::strcmp(weaponSetting, "Molotov") == 0)
        return 3;
    return 0;
}

void cMachineGunAI::UpdateWeaponKind()
{
    const cAiActorClass* actorClass = GetActorClass();
    const int kind = WeaponKindFromModel(GetModelFileName(), actorClass ? actorClass->mWeaponSetting.AsChar() : "");
    // A model that names no weapon leaves the kind to the class's weapons (SetupFsmComponents).
    if (kind != 0)
        SetWeaponKind(kind);
}

// The capsule.

void cMachineGunAI::RebuildCollisionCapsule()
{
    // The side whose values apply: the enemy's when the viewing player's helicopter fights it.
    bool enemy = GetTeam() == TEAM_ENEMY || GetTeam() == TEAM_ONLY_PLAYER_ENEMY || GetTeam() == TEAM_ONLY_FRIENDLY_ENEMY;
    MyGameManager& game = MyGameManager::GlobalManager();
    if (cPlayer* player = game.GetPlayer(0))
        if (const auto* heli = dynamic_cast<const cAiUnit*>(player->GetControlledUnit()))
            enemy = enemy || heli->IsEnemyOf(*this);
    const char* side = enemy ? "Enemy" : "Player";
    // Computed only while unknown. To have it worked out again, zero the size first, as
    // OnControllerChanged does.
    if (IsZero(mCapsuleSize))
    {
        mCapsuleSize = ComputeCollisionCapsuleSize();
        mCapsuleSize.w = 1.0f;
    }
    // Neither settings nor a model give a size: the body keeps its plain box.
    if (IsZero(mCapsuleSize))
        return;
    SetRigidBodyGeometry(cPhysXRigidBody::GEOM_KEEP_OFFSET);
    // The wider of the two horizontal sides sets the radius: a size of (20, 30, 70) gives radius
    // 30 and height 70.
    const float radius = std::max(mCapsuleSize.x, mCapsuleSize.y);
    const float height = mCapsuleSize.z < 0.0f ? MIN_CAPSULE_HEIGHT : mCapsuleSize.z;
    SetBoxSize(VisVector_cl(mCapsuleSize.x, mCapsuleSize.y, mCapsuleSize.z, 0.0f));
    SetCapsule(radius, height);
    VisVector_cl offset = DEFAULT_CAPSULE_OFFSET;
    if (cSettingsDatabase* settings = game.GetSettings())
    {
        // Read into a copy, so a missing vector or one with a NaN or infinite component leaves the
        // default offset in place.
        VisVector_cl read = offset;
        if (settings->GetGroup("InfantryBBoxOffset").GetVector3(side, &read) && IsFiniteVector(read))
            offset = read;
    }
    // The class's offset is added to the side's, it does not replace it: (0, 0, 24) with a class
    // offset of (0, 0, 6) ends at (0, 0, 30).
    if (const auto* own = dynamic_cast<const cMachineGunAIClass*>(GetEntityClass()))
        offset = offset + own->mCollisionOffset;
    SetLocalOffset(VisVector_cl(offset.x, offset.y, offset.z, 0.0f));
}

// The base call goes first, because the rebuild changes the geometry of the body it sets up.
cEntityClass* cMachineGunAI::CreateRigidBody()
{
    cEntityClass* configuration = cAiUnit::CreateRigidBody();
    RebuildCollisionCapsule();
    return configuration;
}

void cMachineGunAI::LoadPhysics()
{
    // A body made before the class was known is a box: it becomes the capsule here.
    if (GetRigidBody() && GetRigidBody()->mCapsuleRadius <= 0.0f)
        RebuildCollisionCapsule();
    cAiUnit::LoadPhysics();
    // The driver places a living soldier; a free body would drift on from every contact with the
    // ground and carry him off his route.
    if (GetActor() && IsAlive())
        SetPhysicsFrozen(true);
}

void cMachineGunAI::OnControllerChanged()
{
    cAiUnit::OnControllerChanged();
    // The size depends on the side, so the old one is dropped. This comes before the check for a
    // body, so that a body made later also starts from a fresh size.
    mCapsuleSize = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    if (!GetRigidBody())
        return;
    RebuildCollisionCapsule();
    // An active unit loads its physics again to take up the new shape; an inactive one gives up
    // its actor, so the old shape does not linger.
    if (IsActive())
        LoadPhysics();
    else
        RemovePhysicsActor();
}

// The hand.

void cMachineGunAI::SetupSkeleton()
{
    if (Vision::IsInEditor())
        return;
    mRightHandBone = -1;
    // Frame numbers are masked to be non-negative, so -1 matches none and the next request
    // computes the matrix with the new bone.
    mHandMatrixFrame = -1;
    VisSkeleton_cl* skeleton = GetMesh() ? GetMesh()->GetSkeleton() : nullptr;
    if (!skeleton)
        return;
    for (int bone = 0; bone < skeleton->GetBoneCount(); ++bone)
        if (Lowered(skeleton->GetBoneName(bone)).find("finger01_r") != std::string::npos)
        {
            mRightHandBone = bone;
            break;
        }
    // A pose that already exists is kept, so running the set-up again does not replace it.
    if (!GetAnimConfig())
    {
        VSmartPtr<VisAnimConfig_cl> config(new VisAnimConfig_cl(skeleton));
        SetAnimConfig(config.GetPtr());
    }
}

void cMachineGunAI::OnModelChanged(bool shown)
{
    if (shown)
        (void)EnsureSkeletalAnimConfig();
}

// The bone index passed in is ignored. The reference is to a member that a later frame overwrites,
// so copy the matrix to keep it.
const VisMatrix4x4_cl& cMachineGunAI::GetCachedWorldMatrix(int)
{
    const cNetworkManager* network = cNetworkManager::Instance();
    const int32_t frame = network ? static_cast<int32_t>(network->GetFrameNumber() & 0x7FFFFFFF) : 0;
    if (mHandMatrixFrame == frame)
        return mHandWorld;
    mHandMatrixFrame = frame;
    mHandWorld = GetWorldMatrix();
    VisMatrix4x4_cl bone;
    // When the bone has no matrix, the unit's world matrix set above stands as the result.
    if (BoneObjectMatrix(GetAnimConfig(), mRightHandBone, bone))
        mHandWorld = mHandWorld * bone;
    return mHandWorld;
}

void cMachineGunAI::UpdateWeaponInHand()
{
    cWeapon* weapon = GetWeapons().GetCurrentPrimaryWeapon();
    // Every visible soldier comes here each frame: no hand pose for a gun that shows nothing.
    if (!weapon || !weapon->IsModelShown() || !weapon->GetModelObject())
        return;
    VisMatrix4x4_cl bone;
    if (!BoneObjectMatrix(GetAnimConfig(), mRightHandBone, bone))
        return;
    // Built from the interpolated position and not from the cached hand matrix, so the two can
    // differ within one frame.
    weapon->PlaceModelInHolder(VisMatrix4x4_cl(GetRotationMatrix(), GetInterpolatedPosition()) * bone);
}

void cMachineGunAI::VisibleFrameTick()
{
    cAiUnit::VisibleFrameTick();
    UpdateWeaponInHand();
}

// Transport queries.

bool cMachineGunAI::IsTransportState5(bool* progressed) const
{
    const cSoldierTransportComponent* record =
        cSoldierTransportComponentManager::Instance().Find(mTransportSlot, this);
    if (!record || record->mState != cSoldierTransportComponent::STATE_BOARDING)
        return false;
    // Strictly more than the limit: a timer of 0.5 gives false, 0.6 gives true. The return value
    // reports only the state, not this progress.
    if (progressed)
        *progressed = record->mBoardingTimer > BOARDED_LONG_ENOUGH;
    return true;
}

bool cMachineGunAI::IsTransportState6() const
{
    // Without a record the state reads -1, which gives false here.
    return GetSoldierTransportState() == cSoldierTransportComponent::STATE_ABOARD;
}

// Death.

const cDestructionSettings* cMachineGunAI::ChooseKillEffect() const
{
    // A null class fails the cast too, so both cases end without a kill effect.
    const auto* configuration = dynamic_cast<const cBaseEntityClass*>(GetEntityClass());
    if (!configuration)
        return nullptr;
    // The choice depends on the destroy mode and the last damage, so both must be recorded before
    // this is called.
    const cDestructionSettings* chosen =
        cEntityDestruction::ChooseBlock(*configuration, GetDestroyMode(), GetLastDamage().mWeaponType);
    // A class without a "Destruction" group has no kill effect to show.
    return chosen && !chosen->mGroupName.IsEmpty() ? chosen : nullptr;
}
