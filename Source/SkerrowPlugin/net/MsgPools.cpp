/*
 * Defines the storage behind the network messages: one pool line a type, then a table with the
 * address of each pool, handed out as a read-only span. The number in a pool line is that pool's
 * own capacity, so a burst of one type cannot use up the slots of another; HeliSync has 1024,
 * RefuelStart 4. The place of a line carries meaning, since pool lines and table entries both
 * follow the type ids. A new type needs its include, its pool line and its table entry, the last
 * two at the same place in their lists, and a matching MSG_POOL_COUNT.
 */
#include "net/MsgPools.h"

#include "net/cMsgField.h"
#include "net/tAllocator.h"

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

// Every message type's pool, factory, Release and handler slot, in type-id order: statics of
// one file are built in the order written and destroyed in reverse, so the pools come up
// 1 to 120 at plug-in load and go 120 to 1 at unload.
VALDRAKE_MSG_POOL(LaserBullet, 128)
VALDRAKE_MSG_POOL(BulletRemove, 256)
VALDRAKE_MSG_POOL(CreateBullet, 128)
VALDRAKE_MSG_POOL(Kill, 1024)
VALDRAKE_MSG_POOL(SetHP, 1024)
VALDRAKE_MSG_POOL(SplitBullet, 24)
VALDRAKE_MSG_POOL(RefuelStart, 4)
VALDRAKE_MSG_POOL(RefuelAttach, 4)
VALDRAKE_MSG_POOL(RefuelDetach, 4)
VALDRAKE_MSG_POOL(RefuelEnd, 4)
VALDRAKE_MSG_POOL(RefuelForceDetach, 4)
VALDRAKE_MSG_POOL(EnterVehicleStartSoldier, 16)
VALDRAKE_MSG_POOL(EnterVehicleStartVehicle, 16)
VALDRAKE_MSG_POOL(EnterVehicleEnteringVehicle, 16)
VALDRAKE_MSG_POOL(EnterVehicleKilledSoldier, 64)
VALDRAKE_MSG_POOL(RemoteCall, 128)
VALDRAKE_MSG_POOL(LeaveVehicleStartVehicle, 16)
VALDRAKE_MSG_POOL(LeaveVehicleStartSoldier, 16)
VALDRAKE_MSG_POOL(HeliSync, 1024)
VALDRAKE_MSG_POOL(StartLevelLoading, 16)
VALDRAKE_MSG_POOL(LevelLoadingReady, 16)
VALDRAKE_MSG_POOL(StartGame, 16)
VALDRAKE_MSG_POOL(DamageOverTime, 128)
VALDRAKE_MSG_POOL(UnregisterEntityID, 256)
VALDRAKE_MSG_POOL(SetUnitRunsOnAll, 256)
VALDRAKE_MSG_POOL(DriverPathChanged, 756)
VALDRAKE_MSG_POOL(DriverParamsChanged, 256)
VALDRAKE_MSG_POOL(Subtitle, 256)
VALDRAKE_MSG_POOL(PrimaryObjective, 64)
VALDRAKE_MSG_POOL(PrimaryObjective_Friendly, 64)
VALDRAKE_MSG_POOL(PrimaryObjective_Neutral, 64)
VALDRAKE_MSG_POOL(RegisterObjective, 64)
VALDRAKE_MSG_POOL(SetObjectiveParent, 16)
VALDRAKE_MSG_POOL(SetObjectiveState, 64)
VALDRAKE_MSG_POOL(CancelAllObjectives, 32)
VALDRAKE_MSG_POOL(SetUnitMarker, 64)
VALDRAKE_MSG_POOL(EnableUnitControlFire, 64)
VALDRAKE_MSG_POOL(DisableUnitControl, 64)
VALDRAKE_MSG_POOL(ActivateUnit, 128)
VALDRAKE_MSG_POOL(DeactivateUnit, 128)
VALDRAKE_MSG_POOL(SetUnitArea, 256)
VALDRAKE_MSG_POOL(SetBehaviourParameter, 64)
VALDRAKE_MSG_POOL(SetPlayerUnit, 8)
VALDRAKE_MSG_POOL(SetUnitActionMode, 8)
VALDRAKE_MSG_POOL(AddUnitWeaponTarget, 64)
VALDRAKE_MSG_POOL(SetInvulnerable, 64)
VALDRAKE_MSG_POOL(SetAutoFireEnabled, 64)
VALDRAKE_MSG_POOL(SetUnitTeam, 64)
VALDRAKE_MSG_POOL(DropItemToArea, 64)
VALDRAKE_MSG_POOL(SetBirthVehiclePositionTolerance, 64)
VALDRAKE_MSG_POOL(StartAnimationSequence, 64)
VALDRAKE_MSG_POOL(DeactivateAnimationSequence, 64)
VALDRAKE_MSG_POOL(ClearPrimaryObjective, 64)
VALDRAKE_MSG_POOL(SetHealth, 64)
VALDRAKE_MSG_POOL(SetUnitForceFire, 64)
VALDRAKE_MSG_POOL(StartAirPlaneOnPath, 128)
VALDRAKE_MSG_POOL(SetEntityKey, 64)
VALDRAKE_MSG_POOL(PlayAV, 64)
VALDRAKE_MSG_POOL(ShowUnitHealthBar, 64)
VALDRAKE_MSG_POOL(Hint, 64)
VALDRAKE_MSG_POOL(HealthIndicator, 64)
VALDRAKE_MSG_POOL(SetMaxSpeed, 64)
VALDRAKE_MSG_POOL(TeleportUnit, 64)
VALDRAKE_MSG_POOL(RadioMessage, 64)
VALDRAKE_MSG_POOL(SetUnitLook, 64)
VALDRAKE_MSG_POOL(SetFireOnPath, 64)
VALDRAKE_MSG_POOL(StringTableCheck, 16)
VALDRAKE_MSG_POOL(StartTransporter, 16)
VALDRAKE_MSG_POOL(SetTarget, 128)
VALDRAKE_MSG_POOL(SetMissionSuccessful, 16)
VALDRAKE_MSG_POOL(SetMissionFailed, 16)
VALDRAKE_MSG_POOL(SetSelfKillRadius, 64)
VALDRAKE_MSG_POOL(SetChainExplosion, 64)
VALDRAKE_MSG_POOL(SetPlayerActionArea, 8)
VALDRAKE_MSG_POOL(SetHeliFlyState, 16)
VALDRAKE_MSG_POOL(BulletSync, 512)
VALDRAKE_MSG_POOL(SetUnitServerPeer, 32)
VALDRAKE_MSG_POOL(ChangeNetEntityID, 128)
VALDRAKE_MSG_POOL(ChangeHP, 64)
VALDRAKE_MSG_POOL(SetUnitBehaviour, 64)
VALDRAKE_MSG_POOL(EnableWeapon, 64)
VALDRAKE_MSG_POOL(SetWeaponAim, 864)
VALDRAKE_MSG_POOL(SelectActWeapon, 256)
VALDRAKE_MSG_POOL(LandingEvent, 64)
VALDRAKE_MSG_POOL(PlayerRocketHitEvent, 8)
VALDRAKE_MSG_POOL(AddUnitToFormation, 32)
VALDRAKE_MSG_POOL(RemoveUnitFromFormation, 32)
VALDRAKE_MSG_POOL(ChangeAreaOnEnter, 32)
VALDRAKE_MSG_POOL(TankSync, 256)
VALDRAKE_MSG_POOL(ChangeAirplaneSpeed, 32)
VALDRAKE_MSG_POOL(PlatformMessage, 64)
VALDRAKE_MSG_POOL(PlayerNetworkInfo, 64)
VALDRAKE_MSG_POOL(AllPlayerNetworkInfoFromHost, 64)
VALDRAKE_MSG_POOL(MultiGameSettings, 64)
VALDRAKE_MSG_POOL(PilotSettingsChanged, 64)
VALDRAKE_MSG_POOL(GunnerSettingsChanged, 64)
VALDRAKE_MSG_POOL(PeerReady, 64)
VALDRAKE_MSG_POOL(AddUnitEvent, 256)
VALDRAKE_MSG_POOL(CancelDropItemToArea, 64)
VALDRAKE_MSG_POOL(ChangeUnitHP, 512)
VALDRAKE_MSG_POOL(HeliTransportCompleted, 16)
VALDRAKE_MSG_POOL(AllSoldiersInTransporter, 16)
VALDRAKE_MSG_POOL(EnteredVehicle, 16)
VALDRAKE_MSG_POOL(LeavedVehicle, 16)
VALDRAKE_MSG_POOL(UnitCollisionEvent, 128)
VALDRAKE_MSG_POOL(StartHeliMoveOnPath, 64)
VALDRAKE_MSG_POOL(StartHeliMoveOnPathNew, 64)
VALDRAKE_MSG_POOL(EndHeliMoveOnPath, 64)
VALDRAKE_MSG_POOL(SetFlirColor, 64)
VALDRAKE_MSG_POOL(SetHitBlink, 64)
VALDRAKE_MSG_POOL(SetHeliTransportState, 128)
VALDRAKE_MSG_POOL(SetSoldierTransportState, 128)
VALDRAKE_MSG_POOL(RespawnUnit, 128)
VALDRAKE_MSG_POOL(OilHitByBullet, 128)
VALDRAKE_MSG_POOL(FSMControlledSoldier, 1024)
VALDRAKE_MSG_POOL(FSMControlledCivil, 512)
VALDRAKE_MSG_POOL(AddUnitTerrainObject, 64)
VALDRAKE_MSG_POOL(RemoveUnitTerrainObject, 64)
VALDRAKE_MSG_POOL(ResetFSMTimer, 16)
VALDRAKE_MSG_POOL(StopCutscene, 16)

namespace
{
// Entry n - 1 belongs to type id n, as ids start at 1 and the array at 0: cMsgStartLevelLoading
// has id 20 and sits at index 19, cMsgStopCutscene has id 120 and sits at index 119. The order is
// kept by hand and must match the pool lines above; inserting an entry in the middle shifts the
// index of those after it. The array holds addresses only and owns nothing. Its elements point to
// const, so a reader can ask a pool for its name and capacity but cannot call Free, which is not
// const.
const cAllocatorBase* const POOLS[] = {
    &sAllocator_cMsgLaserBullet,
    &sAllocator_cMsgBulletRemove,
    &sAllocator_cMsgCreateBullet,
    &sAllocator_cMsgKill,
    &sAllocator_cMsgSetHP,
    &sAllocator_cMsgSplitBullet,
    &sAllocator_cMsgRefuelStart,
    &sAllocator_cMsgRefuelAttach,
    &sAllocator_cMsgRefuelDetach,
    &sAllocator_cMsgRefuelEnd,
    &sAllocator_cMsgRefuelForceDetach,
    &sAllocator_cMsgEnterVehicleStartSoldier,
    &sAllocator_cMsgEnterVehicleStartVehicle,
    &sAllocator_cMsgEnterVehicleEnteringVehicle,
    &sAllocator_cMsgEnterVehicleKilledSoldier,
    &sAllocator_cMsgRemoteCall,
    &sAllocator_cMsgLeaveVehicleStartVehicle,
    &sAllocator_cMsgLeaveVehicleStartSoldier,
    &sAllocator_cMsgHeliSync,
    &sAllocator_cMsgStartLevelLoading,
    &sAllocator_cMsgLevelLoadingReady,
    &sAllocator_cMsgStartGame,
    &sAllocator_cMsgDamageOverTime,
    &sAllocator_cMsgUnregisterEntityID,
    &sAllocator_cMsgSetUnitRunsOnAll,
    &sAllocator_cMsgDriverPathChanged,
    &sAllocator_cMsgDriverParamsChanged,
    &sAllocator_cMsgSubtitle,
    &sAllocator_cMsgPrimaryObjective,
    &sAllocator_cMsgPrimaryObjective_Friendly,
    &sAllocator_cMsgPrimaryObjective_Neutral,
    &sAllocator_cMsgRegisterObjective,
    &sAllocator_cMsgSetObjectiveParent,
    &sAllocator_cMsgSetObjectiveState,
    &sAllocator_cMsgCancelAllObjectives,
    &sAllocator_cMsgSetUnitMarker,
    &sAllocator_cMsgEnableUnitControlFire,
    &sAllocator_cMsgDisableUnitControl,
    &sAllocator_cMsgActivateUnit,
    &sAllocator_cMsgDeactivateUnit,
    &sAllocator_cMsgSetUnitArea,
    &sAllocator_cMsgSetBehaviourParameter,
    &sAllocator_cMsgSetPlayerUnit,
    &sAllocator_cMsgSetUnitActionMode,
    &sAllocator_cMsgAddUnitWeaponTarget,
    &sAllocator_cMsgSetInvulnerable,
    &sAllocator_cMsgSetAutoFireEnabled,
    &sAllocator_cMsgSetUnitTeam,
    &sAllocator_cMsgDropItemToArea,
    &sAllocator_cMsgSetBirthVehiclePositionTolerance,
    &sAllocator_cMsgStartAnimationSequence,
    &sAllocator_cMsgDeactivateAnimationSequence,
    &sAllocator_cMsgClearPrimaryObjective,
    &sAllocator_cMsgSetHealth,
    &sAllocator_cMsgSetUnitForceFire,
    &sAllocator_cMsgStartAirPlaneOnPath,
    &sAllocator_cMsgSetEntityKey,
    &sAllocator_cMsgPlayAV,
    &sAllocator_cMsgShowUnitHealthBar,
    &sAllocator_cMsgHint,
    &sAllocator_cMsgHealthIndicator,
    &sAllocator_cMsgSetMaxSpeed,
    &sAllocator_cMsgTeleportUnit,
    &sAllocator_cMsgRadioMessage,
    &sAllocator_cMsgSetUnitLook,
    &sAllocator_cMsgSetFireOnPath,
    &sAllocator_cMsgStringTableCheck,
    &sAllocator_cMsgStartTransporter,
    &sAllocator_cMsgSetTarget,
    &sAllocator_cMsgSetMissionSuccessful,
    &sAllocator_cMsgSetMissionFailed,
    &sAllocator_cMsgSetSelfKillRadius,
    &sAllocator_cMsgSetChainExplosion,
    &sAllocator_cMsgSetPlayerActionArea,
    &sAllocator_cMsgSetHeliFlyState,
    &sAllocator_cMsgBulletSync,
    &sAllocator_cMsgSetUnitServerPeer,
    &sAllocator_cMsgChangeNetEntityID,
    &sAllocator_cMsgChangeHP,
    &sAllocator_cMsgSetUnitBehaviour,
    &sAllocator_cMsgEnableWeapon,
    &sAllocator_cMsgSetWeaponAim,
    &sAllocator_cMsgSelectActWeapon,
    &sAllocator_cMsgLandingEvent,
    &sAllocator_cMsgPlayerRocketHitEvent,
    &sAllocator_cMsgAddUnitToFormation,
    &sAllocator_cMsgRemoveUnitFromFormation,
    &sAllocator_cMsgChangeAreaOnEnter,
    &sAllocator_cMsgTankSync,
    &sAllocator_cMsgChangeAirplaneSpeed,
    &sAllocator_cMsgPlatformMessage,
    &sAllocator_cMsgPlayerNetworkInfo,
    &sAllocator_cMsgAllPlayerNetworkInfoFromHost,
    &sAllocator_cMsgMultiGameSettings,
    &sAllocator_cMsgPilotSettingsChanged,
    &sAllocator_cMsgGunnerSettingsChanged,
    &sAllocator_cMsgPeerReady,
    &sAllocator_cMsgAddUnitEvent,
    &sAllocator_cMsgCancelDropItemToArea,
    &sAllocator_cMsgChangeUnitHP,
    &sAllocator_cMsgHeliTransportCompleted,
    &sAllocator_cMsgAllSoldiersInTransporter,
    &sAllocator_cMsgEnteredVehicle,
    &sAllocator_cMsgLeavedVehicle,
    &sAllocator_cMsgUnitCollisionEvent,
    &sAllocator_cMsgStartHeliMoveOnPath,
    &sAllocator_cMsgStartHeliMoveOnPathNew,
    &sAllocator_cMsgEndHeliMoveOnPath,
    &sAllocator_cMsgSetFlirColor,
    &sAllocator_cMsgSetHitBlink,
    &sAllocator_cMsgSetHeliTransportState,
    &sAllocator_cMsgSetSoldierTransportState,
    &sAllocator_cMsgRespawnUnit,
    &sAllocator_cMsgOilHitByBullet,
    &sAllocator_cMsgFSMControlledSoldier,
    &sAllocator_cMsgFSMControlledCivil,
    &sAllocator_cMsgAddUnitTerrainObject,
    &sAllocator_cMsgRemoveUnitTerrainObject,
    &sAllocator_cMsgResetFSMTimer,
    &sAllocator_cMsgStopCutscene,
};

// Stops the build when a type is added to or taken from the table without MSG_POOL_COUNT
// following, or the other way round; with the 120 entries above the constant has to be 120. Only
// the number is compared: two swapped entries, or one listed twice in place of another, still
// pass, so the order has to be checked by eye against the ids in the message headers.
static_assert(std::size(POOLS) == MSG_POOL_COUNT);
}

// Returns a view of the static table, without copying it, so the caller frees nothing and may keep
// the span while the plug-in is loaded. The pools behind the pointers are statics with
// destructors: code that runs after their teardown at unload must not call through them. To find
// the pool of a type id, subtract 1 first; id 0 has no entry.
std::span<const cAllocatorBase* const> MsgPools_GetAll() { return POOLS; }
