#include "ai/units/AiUnitsRegistration.h"

#include "core/ConsoleActions.h"
#include "MyGameManager.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/behaviours/cPanicComponent.h"
#include "ai/heli/HeliMessages.h"
#include "ai/ground/InfantryMessages.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cOilField.h"
#include "ai/behaviours/RoamingBehaviours.h"
#include "ai/behaviours/PathBehaviours.h"
#include "ai/heli/BossAndHeliBehaviours.h"
#include "ai/behaviours/BehaviourEvents.h"
#include "ai/behaviours/FightingBehaviours.h"
#include "physics/cBlastReactions.h"
#include "weapons/cBulletClass.h"
#include "weapons/cWeapon.h"
#include "msggen/msGenCreateBullet.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenDriverParamsChanged.h"
#include "msggen/msGenDriverPathChanged.h"
#include "ai/nav/cDriver.h"
#include "msggen/msGenEnterVehicleEnteringVehicle.h"
#include "msggen/msGenEnterVehicleStartVehicle.h"
#include "msggen/msGenLeaveVehicleStartVehicle.h"
#include "msggen/msGenLaserBullet.h"
#include "msggen/msGenSelectActWeapon.h"
#include "msggen/msGenSetWeaponAim.h"
#include "net/cNetEntityTable.h"

#include <cmath>

namespace
{
// Shots, aims and driver values come from the peer that simulates the unit: the owner of
// the id the message names it by. Anything else is a peer speaking for a unit it does not run.
cAiUnit* UnitOfItsSimulator(const cMsgBase& msg, VisBaseEntity_cl* entity)
{
    auto* unit = dynamic_cast<cAiUnit*>(entity);
    if (!unit || msg.mIsLocal || NetIdOwnerPeer(msg.mNetId) == msg.mSenderPeer)
        return unit;
    return nullptr;
}

// A shot or an aim of a weapon may also come from the peer whose player sits in its seat.
cAiUnit* UnitOfItsShooter(const cMsgBase& msg, VisBaseEntity_cl* entity, bool primary, int group)
{
    if (cAiUnit* unit = UnitOfItsSimulator(msg, entity))
        return unit;
    auto* unit = dynamic_cast<cAiUnit*>(entity);
    return unit && unit->IsWeaponSeatPeer(primary, group, msg.mSenderPeer) ? unit : nullptr;
}

// The unit checks the rest (the weapon place, the values).
void OnLaserBullet(cMsgLaserBullet& msg, VisBaseEntity_cl* entity)
{
    if (cAiUnit* unit = UnitOfItsShooter(msg, entity, msg.mPrimaryWeapon, msg.mGroupIndex))
        unit->OnMsgLaserBullet(msg);
}

void OnCreateBullet(cMsgCreateBullet& msg, VisBaseEntity_cl* entity)
{
    if (cAiUnit* unit = UnitOfItsShooter(msg, entity, msg.mPrimaryWeapon, msg.mGroupIndex))
    {
        unit->OnMsgCreateBullet(msg);
        return;
    }
    // Only the sender handed the id out; another peer's message must not free one of ours.
    if (cNetEntityTable* table = cNetEntityTable::Instance(); table && msg.mIsLocal)
        table->FreeId(msg.mBulletID);
}

uint32_t gDroppedDriverMessages = 0;

bool IsFinite3(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void OnDriverParamsChanged(cMsgDriverParamsChanged& msg, VisBaseEntity_cl* entity)
{
    if ((msg.mParamFlags & cMsgDriverParamsChanged::PARAM_ACT_MAX_SPEED) &&
        !(std::isfinite(msg.mActMaxSpeed) && msg.mActMaxSpeed >= 0.0f))
    {
        ++gDroppedDriverMessages;
        return;
    }
    if (cAiUnit* unit = UnitOfItsSimulator(msg, entity))
        unit->OnMsgDriverParamsChanged(msg);
}

// Nothing sends it; a peer that does must own the unit and name only real places.
void OnDriverPathChanged(cMsgDriverPathChanged& msg, VisBaseEntity_cl* entity)
{
    bool finite = IsFinite3(msg.mUnitPosition) && msg.mPathPointCount <= cMsgDriverPathChanged::MAX_PATH_POINTS;
    for (uint32_t i = 0; finite && i < msg.mPathPointCount; ++i)
        finite = IsFinite3(msg.mPathPoints[i].mPosition) &&
                 (!(msg.mPathPoints[i].mFlags & cMsgRoutePoint::HAS_FACING) || IsFinite3(msg.mPathPoints[i].mFacing));
    if (!finite)
    {
        ++gDroppedDriverMessages;
        return;
    }
    cAiUnit* unit = UnitOfItsSimulator(msg, entity);
    if (!unit || unit->RunsOnAllPeers())
        return;
    if (cDriver* driver = unit->GetDriver())
        driver->ApplyPathMessage(msg);
}

void OnSetWeaponAim(cMsgSetWeaponAim& msg, VisBaseEntity_cl* entity)
{
    if (cAiUnit* unit = UnitOfItsShooter(msg, entity, msg.mPrimaryWeapon, msg.mGroupIndex))
        unit->OnMsgSetWeaponAim(msg);
}

// A burn and a respawn come from the peer that runs the unit, or from this one.
void OnDamageOverTime(cMsgDamageOverTime& msg, VisBaseEntity_cl* entity)
{
    if (cAiUnit* unit = UnitOfItsSimulator(msg, entity))
        unit->OnMsgDamageOverTime(msg);
}

void OnRespawnUnit(cMsgRespawnUnit& msg, VisBaseEntity_cl* entity)
{
    if (cAiUnit* unit = UnitOfItsSimulator(msg, entity))
        unit->OnMsgRespawnUnit(msg);
}

// Soldiers getting on or off: the vehicle's behaviour waits. Only the vehicle's owner, or
// this peer, holds it back.
void OnEnterVehicleStartVehicle(cMsgEnterVehicleStartVehicle& msg, VisBaseEntity_cl* entity)
{
    if (cAiUnit* unit = UnitOfItsSimulator(msg, entity))
        unit->PauseStateMachine();
}

void OnLeaveVehicleStartVehicle(cMsgLeaveVehicleStartVehicle& msg, VisBaseEntity_cl* entity)
{
    if (cAiUnit* unit = UnitOfItsSimulator(msg, entity))
        unit->PauseStateMachine();
}

// A seat that is no number would put the soldier nowhere; such a message is dropped whole.
void OnEnterVehicleEnteringVehicle(cMsgEnterVehicleEnteringVehicle& msg, VisBaseEntity_cl* entity)
{
    const VisVector_cl& seat = msg.mRidePos;
    if (!std::isfinite(seat.x) || !std::isfinite(seat.y) || !std::isfinite(seat.z))
        return;
    if (cAiUnit* unit = UnitOfItsSimulator(msg, entity))
        unit->AttachAsTurretGunner(msg);
}

// Nothing sends it; one that arrives changes nothing.
void OnSelectActWeapon(cMsgSelectActWeapon&, VisBaseEntity_cl*) {}

void SetInfiniteAmmo(cAiUnit& unit, bool on) { unit.GetWeapons().SetInfiniteAmmo(on); }
void ApplyActionMode(cAiUnit& unit) { unit.ApplyActionMode(); }

// The console's "unit": the first local player takes over the unit of that name.
void SetPlayerUnit(const char* objectKey)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cMission* mission = game.GetMission();
    auto* unit = dynamic_cast<cAiUnit*>(mission ? mission->FindEntity(objectKey) : nullptr);
    cPlayer* player = game.GetPlayer(0);
    if (unit && player)
        player->SetControlledUnit(unit);
}
}

void NoticeCloseImpact(cAiUnit& unit, const VisVector_cl& blastPosition) { unit.OnCloseImpact(blastPosition); }

void AddBlastPanicSource(cAiUnit& attacker, const VisVector_cl& position, float range)
{
    (void)cPanicComponentManager::Instance().AddPanicSource(&attacker, position, range);
}

float PanicRangeOf(const cWeapon& weapon)
{
    const cBulletClass* bulletClass = CreateBulletClass(weapon.GetBulletClassName());
    return bulletClass ? bulletClass->mPanicRange : 0.0f;
}

uint32_t AiUnits_DroppedDriverMessages() { return gDroppedDriverMessages; }
// A blast's push starts at once and lasts its time (mode 0: the push of a blast).
void AddBlastImpulse(cAiUnit& unit, const VisVector_cl& force, float seconds) { unit.AddImpulse(force, seconds, false); }

void AiUnits_Register()
{
    cMsgLaserBullet::sHandler = &OnLaserBullet;
    cMsgCreateBullet::sHandler = &OnCreateBullet;
    cMsgDriverParamsChanged::sHandler = &OnDriverParamsChanged;
    cMsgDriverPathChanged::sHandler = &OnDriverPathChanged;
    cMsgSetWeaponAim::sHandler = &OnSetWeaponAim;
    cMsgSelectActWeapon::sHandler = &OnSelectActWeapon;
    cMsgDamageOverTime::sHandler = &OnDamageOverTime;
    cMsgRespawnUnit::sHandler = &OnRespawnUnit;
    cMsgEnterVehicleStartVehicle::sHandler = &OnEnterVehicleStartVehicle;
    cMsgEnterVehicleEnteringVehicle::sHandler = &OnEnterVehicleEnteringVehicle;
    cMsgLeaveVehicleStartVehicle::sHandler = &OnLeaveVehicleStartVehicle;
    cConsoleServices& services = ConsoleActions_Services();
    services.SetInfiniteAmmo = &SetInfiniteAmmo;
    services.ApplyActionMode = &ApplyActionMode;
    services.SetPlayerUnit = &SetPlayerUnit;
    services.ChangeHeliConfig = &HeliAI_ChangeConfigByKey;
    // Blasts reach the units' own reactions.
    cBlastReactions::sAddImpulse = &AddBlastImpulse;
    cBlastReactions::sCloseImpact = &NoticeCloseImpact;
    cBlastReactions::sAddPanicSource = &AddBlastPanicSource;
    cBlastReactions::sPanicRangeOf = &PanicRangeOf;
    RoamingBehaviours_Register();
    BehaviourEvents_Register();
    FightingBehaviours_Register();
    PathBehaviours_Register();
    BossAndHeliBehaviours_Register();
    InfantryMessages_Register();
    HeliMessages_Register();
    cTankAI::RegisterMessages();
    cOilField::RegisterMessageHandlers();
}
