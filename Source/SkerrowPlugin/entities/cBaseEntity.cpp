#include "entities/cBaseEntity.h"

#include "MyGameManager.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "entities/cBaseEntityClass.h"
#include "mission/cMission.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "net/cNetworkManager.h"

#include "Physics/vPhysXActor.h"

#include <climits>
#include <cmath>
#include <memory>

namespace
{
constexpr int DEFAULT_DIFFICULTY = 2;

int CurrentDifficulty()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? mission->mDifficulty : DEFAULT_DIFFICULTY;
}

bool SameSlot(const cAttachedObjectSlot& slot, const cDamagedEffectDesc& desc)
{
    return slot.mThresholdPercent == desc.thresholdPercent && slot.mEffectId == desc.effectId &&
           slot.mOffset.x == desc.offset.x && slot.mOffset.y == desc.offset.y && slot.mOffset.z == desc.offset.z;
}

// Score values come from settings files; out of the int range they would be undefined.
int TruncatedScore(float value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}
} // namespace

V_IMPLEMENT_DYNCREATE(cBaseEntity, cPhysXEntity, nullptr)

cBaseEntity::cBaseEntity(bool listed) : cPhysXEntity(listed) {}

cBaseEntity::~cBaseEntity() { ClearDamagedEffects(); }

cEntityClass* cBaseEntity::CreateEntityClass(const char* settingsKey)
{
    auto configuration = std::make_unique<cBaseEntityClass>(settingsKey);
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        configuration->Load(*settings);
    return configuration.release();
}

const cBaseEntityClass* cBaseEntity::GetBaseEntityClass() const
{
    return dynamic_cast<const cBaseEntityClass*>(GetEntityClass());
}

void cBaseEntity::ApplyEntityClass()
{
    cPhysXEntity::ApplyEntityClass();
    const cBaseEntityClass* configuration = GetBaseEntityClass();
    if (!configuration)
        return;
    ApplyHitPointsForDifficulty(CurrentDifficulty());
    mArmor = configuration->mArmor;
    mScoreValue = configuration->mScoreValue;
}

void cBaseEntity::ApplyHitPointsForDifficulty(int difficulty)
{
    const cBaseEntityClass* configuration = GetBaseEntityClass();
    if (!configuration)
        return;
    mBaseMaxHP = configuration->GetHP(difficulty);
    mHP = GetMaxHP();
}

void cBaseEntity::ReapplyEntityClass()
{
    cPhysXEntity::ReapplyEntityClass();
    const cBaseEntityClass* configuration = GetBaseEntityClass();
    if (!configuration)
        return;
    const float oldBaseMaxHP = mBaseMaxHP;
    mBaseMaxHP = configuration->GetHP(CurrentDifficulty());
    // Without a previous maximum there is no ratio to keep: start at full health.
    mHP = oldBaseMaxHP > 0.0f ? mBaseMaxHP * mHP / oldBaseMaxHP : GetMaxHP();
    mArmor = configuration->mArmor;
}

void cBaseEntity::OnWinchPickUp()
{
    cPhysXEntity::OnWinchPickUp();
    mCarriedInvulnerableSave = mInvulnerable ? 1 : 0;
    mInvulnerable = true;
}

void cBaseEntity::OnWinchDrop()
{
    cPhysXEntity::OnWinchDrop();
    mInvulnerable = mCarriedInvulnerableSave != 0;
}

void cBaseEntity::OnHit(const cDamageInfo& damage, float delaySeconds)
{
    mLastDamage = damage;
    ApplyDamage(damage.mDamage, damage.mFactor, false, delaySeconds);
}

void cBaseEntity::ApplyDamage(float damage, float factor, bool ignoreArmor, float delaySeconds)
{
    if (mInvulnerable)
        return;
    if (!ignoreArmor)
    {
        damage -= mArmor * (1.0f + mArmorBonusPercent / 100.0f);
        if (damage <= 0.0f)
            return;
    }
    if (mHP <= 0.0f)
        return;
    const float newHP = mHP - damage * factor * mDamageMultiplier;
    SendHP(newHP, newHP <= 0.0f ? delaySeconds : 0.0f);
}

float cBaseEntity::AddHPPercent(int percent)
{
    const float newHP = mHP + static_cast<float>(percent) / 100.0f * GetMaxHP();
    SendHP(newHP, 0.0f);
    return newHP;
}

float cBaseEntity::AddHPPercentAt(int percent, const VisVector_cl& position)
{
    mLastDamage.mHitPosition = position;
    mLastDamage.mWeaponType = WEAPON_ROCKET;
    return AddHPPercent(percent);
}

void cBaseEntity::Destroy() { FinishRemoval(); }

void cBaseEntity::LoadFixModel() {}

void cBaseEntity::PrepareFixAndPartsModels() {}

void cBaseEntity::SetHPPercent(int percent) { SendHP(static_cast<float>(percent) / 100.0f * GetMaxHP(), 0.0f); }

void cBaseEntity::SendHP(float hp, float delaySeconds)
{
    cMsgSetHP* msg = CreateMsgSetHP();
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
    {
        if (msg)
            msg->Release();
        return;
    }
    if (msg)
        msg->mHP = hp;
    if (delaySeconds > 0.0f)
        network->SendDelayed(this, msg, cNetworkManager::TARGET_ALL, delaySeconds);
    else
        network->Send(this, msg, cNetworkManager::TARGET_ALL);
}

bool cBaseEntity::SetLifeState(int state)
{
    mLifeState = state;
    mUseLodBaseName = state == LIFE_DEAD;
    return mUseLodBaseName;
}

void cBaseEntity::StartDying(const cMsgKill&)
{
    SetLifeState(LIFE_DYING);
    mPhysicsDescState = 0;
}

void cBaseEntity::OnKilled()
{
    ClearDamagedEffects();
    SetLifeState(LIFE_DEAD);
    mRemovalFlags |= 2u;  // hidden once the destruction has run
    mPhysicsDescState = 0;
}

void cBaseEntity::ClearDamagedEffects()
{
    for (uint32_t i = 0; i < mDamagedEffectCount; ++i)
        mDamagedEffects[i] = cAttachedObjectSlot();
    mDamagedEffectCount = 0;
}

bool cBaseEntity::PassesBurningTest() const
{
    if (GetNetId() == 0 || !mLastDamage.mAttacker.Get() || mLastDamage.mWeaponType != WEAPON_MACHINE_GUN)
        return false;
    if (!mActor)
        return false;
    const VisVector_cl velocity = mActor->GetLinearVelocity();
    const float speedSq = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
    return speedSq > BURN_SPEED_SQ;
}

void cBaseEntity::DecideKill()
{
    bool burns = false;
    if (PassesBurningTest())
    {
        const cBaseEntityClass* configuration = GetBaseEntityClass();
        const float chance = configuration ? configuration->mBurnChance : 0.0f;
        const float roll = cMersenneTwister::Global().NextFloat();
        burns = chance > 0.0f && chance >= roll;
    }
    cMsgKill* kill = CreateMsgKill();
    cNetworkManager* network = cNetworkManager::Instance();
    if (!kill || !network)
    {
        if (kill)
            kill->Release();
        return;
    }
    kill->mDying = burns ? 1 : 0;
    kill->mBurnTime = burns ? GetBurnTime() : 0.0f;
    network->Send(this, kill, cNetworkManager::TARGET_ALL);
}

void cBaseEntity::AwardKillScore()
{
    // No unit is player-controlled yet, so a resolving attacker is never a local player's.
    if (mLastDamage.mAttacker.Get())
        return;
    if (sAwardScore)
        sAwardScore(TruncatedScore(mScoreValue));
}

void cBaseEntity::UpdateDamagedEffects()
{
    const float maxHP = GetMaxHP();
    // An entity without a maximum has no health to show as damage.
    const float percent = maxHP > 0.0f ? mHP / maxHP * 100.0f : 100.0f;
    if (const cBaseEntityClass* configuration = GetBaseEntityClass())
    {
        const cDamagedEffectTable& table = configuration->mDamagedEffects;
        const uint32_t entries = table.count < static_cast<uint32_t>(cDamagedEffectTable::MAX_EFFECTS)
                                     ? table.count
                                     : static_cast<uint32_t>(cDamagedEffectTable::MAX_EFFECTS);
        for (uint32_t e = 0; e < entries && mDamagedEffectCount < MAX_DAMAGED_EFFECTS; ++e)
        {
            const cDamagedEffectDesc& desc = table.effects[e];
            if (desc.thresholdPercent < percent)
                continue;
            bool shown = false;
            for (uint32_t s = 0; s < mDamagedEffectCount && !shown; ++s)
                shown = SameSlot(mDamagedEffects[s], desc);
            if (shown)
                continue;
            cAttachedObjectSlot& slot = mDamagedEffects[mDamagedEffectCount++];
            slot.mThresholdPercent = desc.thresholdPercent;
            slot.mEffectId = desc.effectId;
            slot.mOffset = VisVector_cl(desc.offset.x, desc.offset.y, desc.offset.z, 1.0f);
        }
    }
    for (uint32_t s = mDamagedEffectCount; s-- > 0;)
    {
        if (mDamagedEffects[s].mThresholdPercent >= percent)
            continue;
        mDamagedEffects[s] = mDamagedEffects[mDamagedEffectCount - 1];
        mDamagedEffects[--mDamagedEffectCount] = cAttachedObjectSlot();
    }
}

void cBaseEntity::HandleSetHPMessage(cMsgSetHP& msg, VisBaseEntity_cl* target)
{
    auto* entity = dynamic_cast<cBaseEntity*>(target);
    // Nothing we send carries a broken value; a peer's packet might.
    if (!entity || !std::isfinite(msg.mHP))
        return;
    const float newHP = msg.mHP;
    if (entity->mHP <= 0.0f && newHP <= 0.0f)
        return;
    entity->mHP = newHP;
    if (newHP > 0.0f)
    {
        entity->UpdateDamagedEffects();
        return;
    }
    // One peer decides how it dies, so every peer shows the same death.
    if (entity->mLifeState == LIFE_ALIVE && (entity->GetNetId() == 0 || msg.mIsLocal))
        entity->DecideKill();
    entity->AwardKillScore();
}

void cBaseEntity::HandleKillMessage(cMsgKill& msg, VisBaseEntity_cl* target)
{
    auto* entity = dynamic_cast<cBaseEntity*>(target);
    const cNetworkManager* network = cNetworkManager::Instance();
    if (!entity || !network || !network->IsGameRunning())
        return;
    if (entity->mLifeState == LIFE_DEAD || (entity->mLifeState == LIFE_DYING && msg.mDying != 0))
        return;
    if (msg.mDying != 0)
        entity->StartDying(msg);
    else
        entity->OnKilled();
}

void BaseEntity_RegisterMessageHandlers()
{
    cMsgSetHP::sHandler = &cBaseEntity::HandleSetHPMessage;
    cMsgKill::sHandler = &cBaseEntity::HandleKillMessage;
}
