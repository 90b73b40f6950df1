/*
 * Maps the numeric type id of a network message to its name, to whether its header carries an
 * entity's network id, and to the function that creates the message object. The three tables are
 * constant and separate, tied together only by the id: names are indexed by id, factories by id -
 * 1, and the network id types are a plain list of ids. Creation runs from CreateMsgById through
 * Create and HasFactory to a factory slot, and an id that cannot be served gives null. The order
 * of entries is therefore part of the protocol, and peers must agree on it.
 */
#include "net/cMsgTypeTable.h"

#include <iterator>

#include "msggen/msGenLaserBullet.h"
#include "msggen/msGenBulletRemove.h"
#include "msggen/msGenCreateBullet.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "msggen/msGenSplitBullet.h"
#include "msggen/msGenRefuelStart.h"
#include "msggen/msGenRefuelAttach.h"
#include "msggen/msGenRefuelDetach.h"
#include "msggen/msGenRefuelEnd.h"
#include "msggen/msGenRefuelForceDetach.h"
#include "msggen/msGenEnterVehicleStartSoldier.h"
#include "msggen/msGenEnterVehicleStartVehicle.h"
#include "msggen/msGenEnterVehicleEnteringVehicle.h"
#include "msggen/msGenEnterVehicleKilledSoldier.h"
#include "msggen/msGenRemoteCall.h"
#include "msggen/msGenLeaveVehicleStartVehicle.h"
#include "msggen/msGenLeaveVehicleStartSoldier.h"
#include "msggen/msGenHeliSync.h"
#include "msggen/msGenStartLevelLoading.h"
#include "msggen/msGenLevelLoadingReady.h"
#include "msggen/msGenStartGame.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenUnregisterEntityID.h"
#include "msggen/msGenSetUnitRunsOnAll.h"
#include "msggen/msGenDriverPathChanged.h"
#include "msggen/msGenDriverParamsChanged.h"
#include "msggen/msGenSubtitle.h"
#include "msggen/msGenPrimaryObjective.h"
#include "msggen/msGenPrimaryObjective_Friendly.h"
#include "msggen/msGenPrimaryObjective_Neutral.h"
#include "msggen/msGenRegisterObjective.h"
#include "msggen/msGenSetObjectiveParent.h"
#include "msggen/msGenSetObjectiveState.h"
#include "msggen/msGenCancelAllObjectives.h"
#include "msggen/msGenSetUnitMarker.h"
#include "msggen/msGenEnableUnitControlFire.h"
#include "msggen/msGenDisableUnitControl.h"
#include "msggen/msGenActivateUnit.h"
#include "msggen/msGenDeactivateUnit.h"
#include "msggen/msGenSetUnitArea.h"
#include "msggen/msGenSetBehaviourParameter.h"
#include "msggen/msGenSetPlayerUnit.h"
#include "msggen/msGenSetUnitActionMode.h"
#include "msggen/msGenAddUnitWeaponTarget.h"
#include "msggen/msGenSetInvulnerable.h"
#include "msggen/msGenSetAutoFireEnabled.h"
#include "msggen/msGenSetUnitTeam.h"
#include "msggen/msGenDropItemToArea.h"
#include "msggen/msGenSetBirthVehiclePositionTolerance.h"
#include "msggen/msGenStartAnimationSequence.h"
#include "msggen/msGenDeactivateAnimationSequence.h"
#include "msggen/msGenClearPrimaryObjective.h"
#include "msggen/msGenSetHealth.h"
#include "msggen/msGenSetUnitForceFire.h"
#include "msggen/msGenStartAirPlaneOnPath.h"
#include "msggen/msGenSetEntityKey.h"
#include "msggen/msGenPlayAV.h"
#include "msggen/msGenShowUnitHealthBar.h"
#include "msggen/msGenHint.h"
#include "msggen/msGenHealthIndicator.h"
#include "msggen/msGenSetMaxSpeed.h"
#include "msggen/msGenTeleportUnit.h"
#include "msggen/msGenRadioMessage.h"
#include "msggen/msGenSetUnitLook.h"
#include "msggen/msGenSetFireOnPath.h"
#include "msggen/msGenStringTableCheck.h"
#include "msggen/msGenStartTransporter.h"
#include "msggen/msGenSetTarget.h"
#include "msggen/msGenSetMissionSuccessful.h"
#include "msggen/msGenSetMissionFailed.h"
#include "msggen/msGenSetSelfKillRadius.h"
#include "msggen/msGenSetChainExplosion.h"
#include "msggen/msGenSetPlayerActionArea.h"
#include "msggen/msGenSetHeliFlyState.h"
#include "msggen/msGenBulletSync.h"
#include "msggen/msGenSetUnitServerPeer.h"
#include "msggen/msGenChangeNetEntityID.h"
#include "msggen/msGenChangeHP.h"
#include "msggen/msGenSetUnitBehaviour.h"
#include "msggen/msGenEnableWeapon.h"
#include "msggen/msGenSetWeaponAim.h"
#include "msggen/msGenSelectActWeapon.h"
#include "msggen/msGenLandingEvent.h"
#include "msggen/msGenPlayerRocketHitEvent.h"
#include "msggen/msGenAddUnitToFormation.h"
#include "msggen/msGenRemoveUnitFromFormation.h"
#include "msggen/msGenChangeAreaOnEnter.h"
#include "msggen/msGenTankSync.h"
#include "msggen/msGenChangeAirplaneSpeed.h"
#include "msggen/msGenPlatformMessage.h"
#include "msggen/msGenPlayerNetworkInfo.h"
#include "msggen/msGenAllPlayerNetworkInfoFromHost.h"
#include "msggen/msGenMultiGameSettings.h"
#include "msggen/msGenPilotSettingsChanged.h"
#include "msggen/msGenGunnerSettingsChanged.h"
#include "msggen/msGenPeerReady.h"
#include "msggen/msGenAddUnitEvent.h"
#include "msggen/msGenCancelDropItemToArea.h"
#include "msggen/msGenChangeUnitHP.h"
#include "msggen/msGenHeliTransportCompleted.h"
#include "msggen/msGenAllSoldiersInTransporter.h"
#include "msggen/msGenEnteredVehicle.h"
#include "msggen/msGenLeavedVehicle.h"
#include "msggen/msGenUnitCollisionEvent.h"
#include "msggen/msGenStartHeliMoveOnPath.h"
#include "msggen/msGenStartHeliMoveOnPathNew.h"
#include "msggen/msGenEndHeliMoveOnPath.h"
#include "msggen/msGenSetFlirColor.h"
#include "msggen/msGenSetHitBlink.h"
#include "msggen/msGenSetHeliTransportState.h"
#include "msggen/msGenSetSoldierTransportState.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenOilHitByBullet.h"
#include "msggen/msGenFSMControlledSoldier.h"
#include "msggen/msGenFSMControlledCivil.h"
#include "msggen/msGenAddUnitTerrainObject.h"
#include "msggen/msGenRemoveUnitTerrainObject.h"
#include "msggen/msGenResetFSMTimer.h"
#include "msggen/msGenStopCutscene.h"

namespace
{
// Indexed directly by type id. Slot 0 is no message type: it holds the text GetName returns for
// ids outside the range, and it shifts the real names so that id 1 lands on mt_LaserBullet and id
// 120 on mt_StopCutscene. A new type belongs at the end, since an entry inserted in the middle
// would move every later name away from its id.
const char* const TYPE_NAMES[] = {
    "invalid",
    "mt_LaserBullet",
    "mt_BulletRemove",
    "mt_CreateBullet",
    "mt_Kill",
    "mt_SetHP",
    "mt_SplitBullet",
    "mt_RefuelStart",
    "mt_RefuelAttach",
    "mt_RefuelDetach",
    "mt_RefuelEnd",
    "mt_RefuelForceDetach",
    "mt_EnterVehicleStartSoldier",
    "mt_EnterVehicleStartVehicle",
    "mt_EnterVehicleEnteringVehicle",
    "mt_EnterVehicleKilledSoldier",
    "mt_RemoteCall",
    "mt_LeaveVehicleStartVehicle",
    "mt_LeaveVehicleStartSoldier",
    "mt_HeliSync",
    "mt_StartLevelLoading",
    "mt_LevelLoadingReady",
    "mt_StartGame",
    "mt_DamageOverTime",
    "mt_UnregisterEntityID",
    "mt_SetUnitRunsOnAll",
    "mt_DriverPathChanged",
    "mt_DriverParamsChanged",
    "mt_Subtitle",
    "mt_PrimaryObjective",
    "mt_PrimaryObjective_Friendly",
    "mt_PrimaryObjective_Neutral",
    "mt_RegisterObjective",
    "mt_SetObjectiveParent",
    "mt_SetObjectiveState",
    "mt_CancelAllObjectives",
    "mt_SetUnitMarker",
    "mt_EnableUnitControlFire",
    "mt_DisableUnitControl",
    "mt_ActivateUnit",
    "mt_DeactivateUnit",
    "mt_SetUnitArea",
    "mt_SetBehaviourParameter",
    "mt_SetPlayerUnit",
    "mt_SetUnitActionMode",
    "mt_AddUnitWeaponTarget",
    "mt_SetInvulnerable",
    "mt_SetAutoFireEnabled",
    "mt_SetUnitTeam",
    "mt_DropItemToArea",
    "mt_SetBirthVehiclePositionTolerance",
    "mt_StartAnimationSequence",
    "mt_DeactivateAnimationSequence",
    "mt_ClearPrimaryObjective",
    "mt_SetHealth",
    "mt_SetUnitForceFire",
    "mt_StartAirPlaneOnPath",
    "mt_SetEntityKey",
    "mt_PlayAV",
    "mt_ShowUnitHealthBar",
    "mt_Hint",
    "mt_HealthIndicator",
    "mt_SetMaxSpeed",
    "mt_TeleportUnit",
    "mt_RadioMessage",
    "mt_SetUnitLook",
    "mt_SetFireOnPath",
    "mt_StringTableCheck",
    "mt_StartTransporter",
    "mt_SetTarget",
    "mt_SetMissionSuccessful",
    "mt_SetMissionFailed",
    "mt_SetSelfKillRadius",
    "mt_SetChainExplosion",
    "mt_SetPlayerActionArea",
    "mt_SetHeliFlyState",
    "mt_BulletSync",
    "mt_SetUnitServerPeer",
    "mt_ChangeNetEntityID",
    "mt_ChangeHP",
    "mt_SetUnitBehaviour",
    "mt_EnableWeapon",
    "mt_SetWeaponAim",
    "mt_SelectActWeapon",
    "mt_LandingEvent",
    "mt_PlayerRocketHitEvent",
    "mt_AddUnitToFormation",
    "mt_RemoveUnitFromFormation",
    "mt_ChangeAreaOnEnter",
    "mt_TankSync",
    "mt_ChangeAirplaneSpeed",
    "mt_PlatformMessage",
    "mt_PlayerNetworkInfo",
    "mt_AllPlayerNetworkInfoFromHost",
    "mt_MultiGameSettings",
    "mt_PilotSettingsChanged",
    "mt_GunnerSettingsChanged",
    "mt_PeerReady",
    "mt_AddUnitEvent",
    "mt_CancelDropItemToArea",
    "mt_ChangeUnitHP",
    "mt_HeliTransportCompleted",
    "mt_AllSoldiersInTransporter",
    "mt_EnteredVehicle",
    "mt_LeavedVehicle",
    "mt_UnitCollisionEvent",
    "mt_StartHeliMoveOnPath",
    "mt_StartHeliMoveOnPathNew",
    "mt_EndHeliMoveOnPath",
    "mt_SetFlirColor",
    "mt_SetHitBlink",
    "mt_SetHeliTransportState",
    "mt_SetSoldierTransportState",
    "mt_RespawnUnit",
    "mt_OilHitByBullet",
    "mt_FSMControlledSoldier",
    "mt_FSMControlledCivil",
    "mt_AddUnitTerrainObject",
    "mt_RemoveUnitTerrainObject",
    "mt_ResetFSMTimer",
    "mt_StopCutscene",
};
// One more than LAST_TYPE_ID because of the extra slot 0. The check counts entries and knows
// nothing of their order: two swapped names still compile and would label each other's messages.
// When a type is added, LAST_TYPE_ID, this table and FACTORIES have to change together, or one of
// the size checks stops the build.
static_assert(std::size(TYPE_NAMES) == cMsgTypeTable::LAST_TYPE_ID + 1);

// The header of these types carries the network id of the entity they concern.
constexpr int32_t NET_ID_TYPES[] = {1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 17, 18, 19, 23, 25, 26, 27, 75, 76, 78,
                                   82, 83, 84, 89, 100, 101, 102, 103, 104, 111, 112, 113, 114, 115, 116};
// A guard against dropping or adding an id by accident. It ties the list to a fixed number and not
// to LAST_TYPE_ID, because only some types belong here. A new type that concerns one entity needs
// its id in the list and this number raised; if it is left out of the list, nothing fails at
// compile time and CarriesNetId simply answers false for it.
static_assert(std::size(NET_ID_TYPES) == 35);

using tFactory = cMsgBase* (*)();

// Gives every factory the one signature that tFactory needs. A pointer to a function returning a
// derived message pointer does not convert to a pointer to a function returning cMsgBase*, even
// though the returned pointers themselves convert. Each instantiation calls its own factory, fixed
// at compile time, and converts the result on return. That conversion needs the complete message
// class, so the header of each type must be included above; a forward declaration would not be
// enough.
template <auto Factory>
cMsgBase* AsBase()
{
    return Factory();
}

// By id - 1. A null slot is a type whose factory is not linked in.
const tFactory FACTORIES[] = {
    &AsBase<&CreateMsgLaserBullet>,  // 1
    &AsBase<&CreateMsgBulletRemove>,  // 2
    &AsBase<&CreateMsgCreateBullet>,  // 3
    &AsBase<&CreateMsgKill>,  // 4
    &AsBase<&CreateMsgSetHP>,  // 5
    &AsBase<&CreateMsgSplitBullet>,  // 6
    &AsBase<&CreateMsgRefuelStart>,  // 7
    &AsBase<&CreateMsgRefuelAttach>,  // 8
    &AsBase<&CreateMsgRefuelDetach>,  // 9
    &AsBase<&CreateMsgRefuelEnd>,  // 10
    &AsBase<&CreateMsgRefuelForceDetach>,  // 11
    &AsBase<&CreateMsgEnterVehicleStartSoldier>,  // 12
    &AsBase<&CreateMsgEnterVehicleStartVehicle>,  // 13
    &AsBase<&CreateMsgEnterVehicleEnteringVehicle>,  // 14
    &AsBase<&CreateMsgEnterVehicleKilledSoldier>,  // 15
    &AsBase<&CreateMsgRemoteCall>,  // 16
    &AsBase<&CreateMsgLeaveVehicleStartVehicle>,  // 17
    &AsBase<&CreateMsgLeaveVehicleStartSoldier>,  // 18
    &AsBase<&CreateMsgHeliSync>,  // 19
    &AsBase<&CreateMsgStartLevelLoading>,  // 20
    &AsBase<&CreateMsgLevelLoadingReady>,  // 21
    &AsBase<&CreateMsgStartGame>,  // 22
    &AsBase<&CreateMsgDamageOverTime>,  // 23
    &AsBase<&CreateMsgUnregisterEntityID>,  // 24
    &AsBase<&CreateMsgSetUnitRunsOnAll>,  // 25
    &AsBase<&CreateMsgDriverPathChanged>,  // 26
    &AsBase<&CreateMsgDriverParamsChanged>,  // 27
    &AsBase<&CreateMsgSubtitle>,  // 28
    &AsBase<&CreateMsgPrimaryObjective>,  // 29
    &AsBase<&CreateMsgPrimaryObjective_Friendly>,  // 30
    &AsBase<&CreateMsgPrimaryObjective_Neutral>,  // 31
    &AsBase<&CreateMsgRegisterObjective>,  // 32
    &AsBase<&CreateMsgSetObjectiveParent>,  // 33
    &AsBase<&CreateMsgSetObjectiveState>,  // 34
    &AsBase<&CreateMsgCancelAllObjectives>,  // 35
    &AsBase<&CreateMsgSetUnitMarker>,  // 36
    &AsBase<&CreateMsgEnableUnitControlFire>,  // 37
    &AsBase<&CreateMsgDisableUnitControl>,  // 38
    &AsBase<&CreateMsgActivateUnit>,  // 39
    &AsBase<&CreateMsgDeactivateUnit>,  // 40
    &AsBase<&CreateMsgSetUnitArea>,  // 41
    &AsBase<&CreateMsgSetBehaviourParameter>,  // 42
    &AsBase<&CreateMsgSetPlayerUnit>,  // 43
    &AsBase<&CreateMsgSetUnitActionMode>,  // 44
    &AsBase<&CreateMsgAddUnitWeaponTarget>,  // 45
    &AsBase<&CreateMsgSetInvulnerable>,  // 46
    &AsBase<&CreateMsgSetAutoFireEnabled>,  // 47
    &AsBase<&CreateMsgSetUnitTeam>,  // 48
    &AsBase<&CreateMsgDropItemToArea>,  // 49
    &AsBase<&CreateMsgSetBirthVehiclePositionTolerance>,  // 50
    &AsBase<&CreateMsgStartAnimationSequence>,  // 51
    &AsBase<&CreateMsgDeactivateAnimationSequence>,  // 52
    &AsBase<&CreateMsgClearPrimaryObjective>,  // 53
    &AsBase<&CreateMsgSetHealth>,  // 54
    &AsBase<&CreateMsgSetUnitForceFire>,  // 55
    &AsBase<&CreateMsgStartAirPlaneOnPath>,  // 56
    &AsBase<&CreateMsgSetEntityKey>,  // 57
    &AsBase<&CreateMsgPlayAV>,  // 58
    &AsBase<&CreateMsgShowUnitHealthBar>,  // 59
    &AsBase<&CreateMsgHint>,  // 60
    &AsBase<&CreateMsgHealthIndicator>,  // 61
    &AsBase<&CreateMsgSetMaxSpeed>,  // 62
    &AsBase<&CreateMsgTeleportUnit>,  // 63
    &AsBase<&CreateMsgRadioMessage>,  // 64
    &AsBase<&CreateMsgSetUnitLook>,  // 65
    &AsBase<&CreateMsgSetFireOnPath>,  // 66
    &AsBase<&CreateMsgStringTableCheck>,  // 67
    &AsBase<&CreateMsgStartTransporter>,  // 68
    &AsBase<&CreateMsgSetTarget>,  // 69
    &AsBase<&CreateMsgSetMissionSuccessful>,  // 70
    &AsBase<&CreateMsgSetMissionFailed>,  // 71
    &AsBase<&CreateMsgSetSelfKillRadius>,  // 72
    &AsBase<&CreateMsgSetChainExplosion>,  // 73
    &AsBase<&CreateMsgSetPlayerActionArea>,  // 74
    &AsBase<&CreateMsgSetHeliFlyState>,  // 75
    &AsBase<&CreateMsgBulletSync>,  // 76
    &AsBase<&CreateMsgSetUnitServerPeer>,  // 77
    &AsBase<&CreateMsgChangeNetEntityID>,  // 78
    &AsBase<&CreateMsgChangeHP>,  // 79
    &AsBase<&CreateMsgSetUnitBehaviour>,  // 80
    &AsBase<&CreateMsgEnableWeapon>,  // 81
    &AsBase<&CreateMsgSetWeaponAim>,  // 82
    &AsBase<&CreateMsgSelectActWeapon>,  // 83
    &AsBase<&CreateMsgLandingEvent>,  // 84
    &AsBase<&CreateMsgPlayerRocketHitEvent>,  // 85
    &AsBase<&CreateMsgAddUnitToFormation>,  // 86
    &AsBase<&CreateMsgRemoveUnitFromFormation>,  // 87
    &AsBase<&CreateMsgChangeAreaOnEnter>,  // 88
    &AsBase<&CreateMsgTankSync>,  // 89
    &AsBase<&CreateMsgChangeAirplaneSpeed>,  // 90
    &AsBase<&CreateMsgPlatformMessage>,  // 91
    &AsBase<&CreateMsgPlayerNetworkInfo>,  // 92
    &AsBase<&CreateMsgAllPlayerNetworkInfoFromHost>,  // 93
    &AsBase<&CreateMsgMultiGameSettings>,  // 94
    &AsBase<&CreateMsgPilotSettingsChanged>,  // 95
    &AsBase<&CreateMsgGunnerSettingsChanged>,  // 96
    &AsBase<&CreateMsgPeerReady>,  // 97
    &AsBase<&CreateMsgAddUnitEvent>,  // 98
    &AsBase<&CreateMsgCancelDropItemToArea>,  // 99
    &AsBase<&CreateMsgChangeUnitHP>,  // 100
    &AsBase<&CreateMsgHeliTransportCompleted>,  // 101
    &AsBase<&CreateMsgAllSoldiersInTransporter>,  // 102
    &AsBase<&CreateMsgEnteredVehicle>,  // 103
    &AsBase<&CreateMsgLeavedVehicle>,  // 104
    &AsBase<&CreateMsgUnitCollisionEvent>,  // 105
    &AsBase<&CreateMsgStartHeliMoveOnPath>,  // 106
    &AsBase<&CreateMsgStartHeliMoveOnPathNew>,  // 107
    &AsBase<&CreateMsgEndHeliMoveOnPath>,  // 108
    &AsBase<&CreateMsgSetFlirColor>,  // 109
    &AsBase<&CreateMsgSetHitBlink>,  // 110
    &AsBase<&CreateMsgSetHeliTransportState>,  // 111
    &AsBase<&CreateMsgSetSoldierTransportState>,  // 112
    &AsBase<&CreateMsgRespawnUnit>,  // 113
    &AsBase<&CreateMsgOilHitByBullet>,  // 114
    &AsBase<&CreateMsgFSMControlledSoldier>,  // 115
    &AsBase<&CreateMsgFSMControlledCivil>,  // 116
    &AsBase<&CreateMsgAddUnitTerrainObject>,  // 117
    &AsBase<&CreateMsgRemoveUnitTerrainObject>,  // 118
    &AsBase<&CreateMsgResetFSMTimer>,  // 119
    &AsBase<&CreateMsgStopCutscene>,  // 120
};
// There is no slot 0 here, so the count equals LAST_TYPE_ID where TYPE_NAMES has one more. As with
// the names, only the length is checked. Swapping two rows would compile and make an id create the
// wrong message class, whose fields would then be read from bytes laid out for another. The
// address of an AsBase instance is never null, so a type without a factory has to be entered as
// nullptr, which also keeps the rows after it in place.
static_assert(std::size(FACTORIES) == cMsgTypeTable::LAST_TYPE_ID);
} // namespace

// Takes a signed 32-bit id, wider than the uint8_t used for creation, so that negative or
// oversized numbers can be passed and still get a printable answer. The result is never null and
// points to a string literal, so it stays valid for the whole run and must not be freed.
const char* cMsgTypeTable::GetName(int32_t typeId)
{
    // The range test has to come before the index, as TYPE_NAMES has no bounds check of its own.
    // This relies on IsValidId accepting nothing above LAST_TYPE_ID and nothing below 0.
    return IsValidId(typeId) ? TYPE_NAMES[typeId] : TYPE_NAMES[0];
}

// Tells whoever handles a message header whether a network id belongs in it. Sender and receiver
// must get the same answer for a type, or every field after the header would be read from the
// wrong position.
bool cMsgTypeTable::CarriesNetId(int32_t typeId)
{
    // A linear search over 35 entries, which does not depend on the list being sorted. No range
    // check is needed because the id is only compared and never used as an index: 104 is found and
    // gives true, while 105, 0 or -1 run through the whole list and give false.
    for (int32_t id : NET_ID_TYPES)
        if (id == typeId)
            return true;
    return false;
}

// Lets a caller find out whether an id can be created without building an object. Create uses the
// same test, so the two cannot disagree.
bool cMsgTypeTable::HasFactory(uint8_t typeId)
{
    // The order of the two conditions matters. Id 0 would index slot -1, so IsValidId has to
    // reject it before the table is touched. The null comparison then covers a valid id whose slot
    // is deliberately empty.
    return IsValidId(typeId) && FACTORIES[typeId - 1] != nullptr;
}

// Makes a new message object for an id, typically one just read from a packet. Callers must test
// the result before using it, because an unknown id is reported by null alone, with no error flag
// or log entry. The parameter is a uint8_t, so a wider number has to be range-checked before the
// call: 257 would arrive as 1 and create a laser bullet message.
cMsgBase* cMsgTypeTable::Create(uint8_t typeId)
{
    if (!HasFactory(typeId))
        return nullptr;
    // Ids start at 1 and slots at 0, hence the subtraction: id 1 calls slot 0 and id 120 calls
    // slot 119, the last one. HasFactory has already excluded an empty slot, so the call through
    // the pointer is valid.
    return FACTORIES[typeId - 1]();
}

// The same creation as a free function, for callers that need only a declaration of it and not the
// table class. It adds no checks of its own, so the null result for an id without a factory
// applies here too.
cMsgBase* CreateMsgById(uint8_t typeId)
{
    return cMsgTypeTable::Create(typeId);
}
