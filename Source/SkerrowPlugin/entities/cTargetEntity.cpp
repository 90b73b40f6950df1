/*
 * Runs a target that breaks after one or two hits from accepted weapons instead of by losing hit
 * points. The state goes from waiting through burning to broken and dead; a second weapon of None
 * skips burning. OnHit makes the moves up to broken, and ThinkFunction makes the last one by
 * sending a message with zero hit points once the break effects have died down. The break reads
 * positions that the first stage stored. Choices from an archive and from scene variables pass
 * through the same checking step.
 */
#include "entities/cTargetEntity.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cVornHelper.h"
#include "msggen/msGenSetHP.h"
#include "net/cNetworkManager.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VArchive.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr const char* FIRST_WEAPONS = "MachineGun,Rocket,Grenade,Flak,Spray,Mortar,ALL";
// None stands after ALL because OnHit takes a second type up to WEAPON_ALL as a real second stage
// and a higher one as no second stage.
constexpr const char* SECOND_WEAPONS = "MachineGun,Rocket,Grenade,Flak,Spray,Mortar,ALL,None";
constexpr const char* BURN_EFFECTS = "CocaBurn1,CocaBurn2";
constexpr const char* KILL_DESCRIPTION = "Csak ilyen tipusu tolteny tudja megolni";
constexpr float MAX_EFFECT_HEAD_START_SECONDS = 3.0f;

// Effect choice 0 burns with effect 62, 1 with 63; anything else keeps the id it had.
void MapBurnEffect(int choice, int& effectId)
{
    if (choice == 0)
        effectId = cEffectInstance::EFFECT_FIELD_FIRE_1;
    else if (choice == 1)
        effectId = cEffectInstance::EFFECT_FIELD_FIRE_2;
}

// Uniform in [-1, 1] from the C library's generator, whatever its range.
float SignedCRandom() { return static_cast<float>(std::rand()) * 2.0f / static_cast<float>(RAND_MAX) - 1.0f; }

// ALL accepts any weapon; otherwise the two types must be equal.
bool Accepts(int validType, int weaponType)
{
    return validType == cTargetEntity::WEAPON_ALL || weaponType == validType;
}
} // namespace

V_IMPLEMENT_SERIAL(cTargetEntity, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cTargetEntity, cBaseEntity, "cTargetEntity", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_ENUM(cTargetEntity, mValidBulletType1, KILL_DESCRIPTION, "ALL", FIRST_WEAPONS, 0, nullptr)
    V_DEFINE_VAR_ENUM(cTargetEntity, mEffectAfterFirstHit, "Az effekt tipusa az elso talalat utan", "CocaBurn1",
                      BURN_EFFECTS, 0, nullptr)
    V_DEFINE_VAR_ENUM(cTargetEntity, mValidBulletType2, KILL_DESCRIPTION, "ALL", SECOND_WEAPONS, 0, nullptr)
    V_DEFINE_VAR_ENUM(cTargetEntity, mEffectAfterSecondHit, "Az effekt tipusa a masodik talalat utan", "CocaBurn1",
                      BURN_EFFECTS, 0, nullptr)
V_END_VAR_TABLE

cTargetEntity::cTargetEntity() : cBaseEntity(false)
{
    for (VisVector_cl& position : mEffectPositions)
        position = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
}

cTargetEntity::~cTargetEntity() { ReleaseEffects(); }

// Gives null for an index outside the filled part of the array, negative ones included.
cEffectInstance* cTargetEntity::GetEffect(int index) const
{
    return index >= 0 && index < mEffectCount ? mEffects[index].GetPtr() : nullptr;
}

void cTargetEntity::ReleaseEffects()
{
    for (VSmartPtr<cEffectInstance>& effect : mEffects)
        effect = nullptr;
    // The counts go to 0 with the references, so GetEffect finds no index valid afterwards.
    mEffectCount = 0;
    mPositionCount = 0;
}

void cTargetEntity::Serialize(VArchive& archive)
{
    cBaseEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        // The order is both weapons, then both effects. Reading and ApplyLoadedTargetFields rely
        // on it by index, so a change here has to be made there too.
        archive.WriteU32(static_cast<uint32_t>(mValidBulletType1));
        archive.WriteU32(static_cast<uint32_t>(mValidBulletType2));
        archive.WriteU32(static_cast<uint32_t>(mEffectAfterFirstHit));
        archive.WriteU32(static_cast<uint32_t>(mEffectAfterSecondHit));
        return;
    }
    if (archive.HasError())
        return;
    // Collected first and applied together, so a record that ends early changes none of the four
    // choices.
    uint32_t values[4] = {};
    for (uint32_t& value : values)
        if (!archive.ReadU32(value))
            return;  // the loader drops the entity with the broken record
    ApplyLoadedTargetFields(values);
}

void cTargetEntity::OnSceneVariablesApplied()
{
    // The level's choices, taken before the parents' load steps run, as a record holds them.
    uint32_t values[4] = {static_cast<uint32_t>(mValidBulletType1), static_cast<uint32_t>(mValidBulletType2),
                          static_cast<uint32_t>(mEffectAfterFirstHit), static_cast<uint32_t>(mEffectAfterSecondHit)};
    cBaseEntity::OnSceneVariablesApplied();
    ApplyLoadedTargetFields(values);
}

void cTargetEntity::ApplyLoadedTargetFields(uint32_t (&values)[4])
{
    // A weapon outside the editor's list could never be matched: the target would be unkillable.
    const uint32_t limits[2] = {static_cast<uint32_t>(WEAPON_ALL), static_cast<uint32_t>(WEAPON_NONE)};
    for (int i = 0; i < 2; ++i)
    {
        // The values are unsigned, so a negative choice is caught as well: -1 arrives as
        // 4294967295, lies above the limit and becomes ALL.
        if (values[i] > limits[i])
        {
            DebugLog("Target %s: valid weapon type %u is not one of ours, ALL used", GetObjectKey(), values[i]);
            values[i] = WEAPON_ALL;
        }
    }
    mValidBulletType1 = static_cast<int>(values[0]);
    mValidBulletType2 = static_cast<int>(values[1]);
    // Choices other than 0 and 1 become -1, for which MapBurnEffect leaves the effect id alone. A
    // stored 5 therefore burns with the id the target already had.
    mEffectAfterFirstHit = values[2] <= 1u ? static_cast<int>(values[2]) : -1;
    mEffectAfterSecondHit = values[3] <= 1u ? static_cast<int>(values[3]) : -1;
    MapBurnEffect(mEffectAfterFirstHit, mFirstStageEffectId);
    MapBurnEffect(mEffectAfterSecondHit, mSecondStageEffectId);
    // The level's invulnerable flag is read after the class made the target invulnerable;
    // an unhit target must stay so, or any blast would take its single point.
    if (mState == STATE_WAITING)
        SetInvulnerable(true);
}

void cTargetEntity::ApplyEntityClass()
{
    cBaseEntity::ApplyEntityClass();
    auto* configuration = dynamic_cast<cBaseEntityClass*>(GetEntityClass());
    if (!configuration)
        return;
    // Targets count hits, not hit points; every target of the key shares the single point.
    configuration->mHP.SetAll(1.0f);
    // The target's own values are set along with the class, so both agree on a single point.
    mBaseMaxHP = 1.0f;
    mHP = 1.0f;
    SetInvulnerable(true);
}

// Hits from other weapons change nothing. With Rocket first and ALL second, a grenade is ignored,
// a rocket sets the target burning, and the next hit of any type breaks it.
void cTargetEntity::OnHit(const cDamageInfo& damage, float)
{
    if (mState == STATE_WAITING)
    {
        if (!Accepts(mValidBulletType1, damage.mWeaponType))
            return;
        // Protection lasts until the first accepted hit; the zero hit points sent later are meant
        // for a target that can die.
        SetInvulnerable(false);
        if (mEffectCount == 0)
            SpawnFirstStage();
        // A real second type makes the target wait for another hit; None breaks it with this one.
        if (mValidBulletType2 <= WEAPON_ALL)
        {
            mState = STATE_BURNING;
            return;
        }
        Break();
        return;
    }
    if (mState == STATE_BURNING && Accepts(mValidBulletType2, damage.mWeaponType))
        Break();
}

void cTargetEntity::SpawnFirstStage()
{
    VisVector_cl boxMin = mModelBoxMin;
    VisVector_cl boxMax = mModelBoxMax;
    if (VDynamicMesh* mesh = GetMesh())
        mesh->GetBoundingBox(boxMin, boxMax);
    // Half sizes, because the random factors run from -1 to 1 around the target's position. A box
    // 200 by 100 gives 100 and 50, so factors 0.5 and -1 put a fire at the local offset (50, -50).
    float halfX = (boxMax.x - boxMin.x) * 0.5f;
    float halfY = (boxMax.y - boxMin.y) * 0.5f;
    // Without a box the fires stand on the target itself.
    if (!std::isfinite(halfX) || !std::isfinite(halfY) || halfX < 0.0f || halfY < 0.0f)
        halfX = halfY = 0.0f;

    const VisVector_cl& origin = GetPosition();
    for (int i = 0; i < MAX_EFFECTS && mPositionCount < MAX_POSITIONS; ++i)
    {
        const float u = SignedCRandom();
        const float v = SignedCRandom();
        // The offset has w 0, so it is turned as a direction and the position is added separately.
        // Height is then set back to the target's own, which keeps the fires level on a tilted
        // target.
        VisVector_cl position = GetRotationMatrix() * VisVector_cl(halfX * u, halfY * v, 0.0f, 0.0f) + origin;
        position.z = origin.z;
        position.w = 1.0f;
        mEffectPositions[mPositionCount++] = position;
        VSmartPtr<cEffectInstance> effect =
            cEffectInstance::Spawn(mFirstStageEffectId, position, VisVector_cl(0.0f, -90.0f, 0.0f), 1.0f);
        if (!effect || mEffectCount >= MAX_EFFECTS)
            continue;
        mEffects[mEffectCount++] = effect;
        // A random head start keeps the fires from burning in step: a draw of 0.5 skips the first
        // 1.5 seconds.
        effect->Advance(cMersenneTwister::Global().NextFloat() * MAX_EFFECT_HEAD_START_SECONDS);
    }
}

void cTargetEntity::Break()
{
    for (int i = 0; i < mEffectCount; ++i)
    {
        if (mEffects[i])
        {
            // The fire is told to finish before its reference is replaced by the second-stage
            // effect, which is the one ThinkFunction then waits for.
            mEffects[i]->Finish();
            mEffects[i]->SetKeepAliveWhenVisible(false);
        }
        mEffects[i] = cEffectInstance::Spawn(mSecondStageEffectId, mEffectPositions[i],
                                             VisVector_cl(0.0f, 0.0f, 0.0f), 1.0f);
    }
    // Only hidden, not removed: the target has to keep thinking until it has sent its death.
    SetVisibleBitmask(0);
    mState = STATE_BROKEN;
}

void cTargetEntity::ThinkFunction()
{
    if (mState != STATE_BROKEN)
        return;
    // One effect still active puts the death off to a later step. Empty entries are skipped, so a
    // target without effects does not wait at all.
    for (int i = 0; i < mEffectCount; ++i)
        if (mEffects[i] && mEffects[i]->GetActivity() > 0.0f)
            return;
    cNetworkManager* network = cNetworkManager::Instance();
    cMsgSetHP* msg = CreateMsgSetHP();
    if (!network || !msg)
    {
        // Tried again next step: the mission must still see the kill.
        if (msg)
            msg->Release();
        return;
    }
    msg->mHP = 0.0f;
    network->Send(this, msg, cNetworkManager::TARGET_ALL);
    // Set only after the send, so a failed attempt is repeated and a successful one is not.
    mState = STATE_DEAD;
}

void cTargetEntity::EditorThinkFunction()
{
    if (cVornHelper::AllowsDebugDraw())
        DrawDebugText();
    // A target without a mesh gets the editor model, so that it can be seen in the level.
    if (!GetMesh())
    {
        cPhysXEntity::SetModelFile(EDITOR_MODEL);
        (void)SetMeshFromModelFile();
    }
}

cEntityClass* cTargetEntity::CreateRigidBody()
{
    cEntityClass* configuration = cBaseEntity::CreateRigidBody();
    // Set after the base call, so the static type and this group replace what the base chose.
    SetPhysicsType(PHYSICS_STATIC);
    SetCollisionGroup(COLLISION_GROUP, true);
    return configuration;
}

void cTargetEntity::SetActive(bool active)
{
    cBaseEntity::SetActive(active);
    if (active)
    {
        // The mesh comes back before the physics is loaded. Deactivation drops both, so each
        // activation has to restore them from the model file.
        if (!GetMesh())
            (void)SetMeshFromModelFile();
        LoadPhysics();
        return;
    }
    SetActors(nullptr, nullptr);
    SetMesh(nullptr);
}
