// Module "game": the mission's unit state and lifecycle, movement and vehicle, placement,
// visibility and sensor methods.
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"
#include "script/ScriptEntityReference.h"

#include "Vision/VisVector_cl.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// A call owns no C++ object: the arguments arrive checked and converted.
namespace
{
// The handlers in this file share one shape. The mission is mSelf, slot 0, so the script's first
// argument sits in slot 1, and the array read for a slot has to suit the letter at that position
// in the wrapper's kind string. The return value is the number of results left on the Lua stack, 0
// for a plain command. Keep locals with destructors out of these bodies: an error raised by a Lua
// built as C leaves by longjmp and skips them.
int Call_SetBehaviourParameter(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetBehaviourParameter(a.mText[1], a.mText[2], a.mText[3]);
    return 0;
}
int Call_ResetUnitBehaviour(lua_State*, const cScriptCallArgs& a) { a.mSelf->ResetUnitBehaviour(a.mText[1]); return 0; }
// A getter pushes its result and returns 1. With 0 returned the script would get nothing, even
// though the number was pushed.
int Call_GetStateMachine(lua_State* state, const cScriptCallArgs& a)
{
    lua_pushnumber(state, a.mSelf->GetStateMachine(a.mText[1]));
    return 1;
}
int Call_ResetFSMTimer(lua_State*, const cScriptCallArgs& a) { a.mSelf->ResetFSMTimer(a.mText[1]); return 0; }
int Call_SetInvulnerable(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetInvulnerable(a.mText[1], a.mInt[2]); return 0; }
int Call_SetEntityKey(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetEntityKey(a.mText[1], a.mText[2]); return 0; }
int Call_SetUnitTeam(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetUnitTeam(a.mText[1], a.mInt[2]); return 0; }
int Call_SetRespawnCount(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetRespawnCount(a.mText[1], a.mInt[2]); return 0; }
int Call_SetOriginalHP(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetOriginalHP(a.mText[1], a.mFloat[2]); return 0; }
int Call_GetRelativeHealth(lua_State* state, const cScriptCallArgs& a)
{
    // The flag is true when left out. mCount includes the mission, so a call with only a name has
    // mCount 2, 2 < 3 holds and the || stops before slot 2 is read. With the flag given mCount is
    // 3 and mBool[2] decides.
    lua_pushnumber(state, a.mSelf->GetRelativeHealth(a.mText[1], a.mCount < 3 || a.mBool[2]));
    return 1;
}
int Call_IsAnyUnitInArea(lua_State* state, const cScriptCallArgs& a)
{
    // The same rule one slot later: two texts fill slots 1 and 2, so the flag counts only once
    // mCount reaches 4.
    lua_pushboolean(state, a.mSelf->IsAnyUnitInArea(a.mText[1], a.mText[2], a.mCount < 4 || a.mBool[3]));
    return 1;
}
int Call_ChangeAreaOnEnter(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->ChangeAreaOnEnter(a.mText[1], a.mText[2], a.mInt[3]);
    return 0;
}
int Call_UnchangeAreaOnEnter(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->UnchangeAreaOnEnter(a.mText[1], a.mText[2]);
    return 0;
}
int Call_SetBirthVehiclePositionTolerance(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetBirthVehiclePositionTolerance(a.mText[1], a.mFloat[2]);
    return 0;
}
int Call_SetUnitServerPeer(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetUnitServerPeer(a.mText[1], a.mInt[2]); return 0; }
int Call_SetUnitCanReceiveImpulse(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetUnitCanReceiveImpulse(a.mText[1], a.mBool[2]);
    return 0;
}
int Call_SetEntityRunOnAllPeers(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetEntityRunOnAllPeers(a.mText[1], a.mBool[2]);
    return 0;
}
int Call_RemoveUnits(lua_State*, const cScriptCallArgs& a) { a.mSelf->RemoveUnits(a.mText[1]); return 0; }
int Call_Destroy(lua_State*, const cScriptCallArgs& a) { a.mSelf->Destroy(a.mText[1], a.mInt[2]); return 0; }

int Call_EnterVehicle(lua_State*, const cScriptCallArgs& a) { a.mSelf->EnterVehicle(a.mText[1], a.mText[2]); return 0; }
int Call_LeaveVehicle(lua_State*, const cScriptCallArgs& a) { a.mSelf->LeaveVehicle(a.mText[1], a.mText[2]); return 0; }
int Call_StartTransporter(lua_State*, const cScriptCallArgs& a)
{
    // The full form has seven letters, so the last float, slot 6, is there only when mCount
    // reaches 7; with 6 the mission gets 0.0f. That fallback must stay equal to the "0.0" in this
    // method's SCRIPT_MODULE_FORMS line.
    a.mSelf->StartTransporter(a.mText[1], a.mText[2], a.mText[3], a.mInt[4], a.mFloat[5],
                              a.mCount >= 7 ? a.mFloat[6] : 0.0f);
    return 0;
}
int Call_StartAirPlaneOnPath(lua_State*, const cScriptCallArgs& a)
{
    // All eight slots are required, so mCount is not consulted. The five floats share one kind
    // letter, so a swapped pair would compile and pass the kind check; only the order here keeps
    // them right.
    a.mSelf->StartAirPlaneOnPath(a.mText[1], a.mText[2], a.mFloat[3], a.mFloat[4], a.mFloat[5], a.mFloat[6],
                                 a.mFloat[7], a.mBool[8]);
    return 0;
}
int Call_HideAirPlaneOnPath(lua_State*, const cScriptCallArgs& a) { a.mSelf->HideAirPlaneOnPath(a.mText[1]); return 0; }
int Call_ChangeAirPlaneSway(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->ChangeAirPlaneSway(a.mText[1], a.mText[2]);
    return 0;
}
// Airplane is spelled unlike AirPlane in the neighbours. The macros turn this identifier into the
// script name, so evening out the case would rename the method for scripts.
int Call_ChangeAirplaneSpeed(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->ChangeAirplaneSpeed(a.mText[1], a.mFloat[2], a.mFloat[3]);
    return 0;
}
int Call_SetAirPlanePathSpeedMul(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetAirPlanePathSpeedMul(a.mText[1], a.mInt[2], a.mFloat[3]);
    return 0;
}
int Call_AddUnitTerrainObject(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->AddUnitTerrainObject(a.mText[1], a.mText[2], a.mCount < 4 || a.mBool[3]);
    return 0;
}
int Call_RemoveUnitTerrainObject(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->RemoveUnitTerrainObject(a.mText[1], a.mText[2]);
    return 0;
}
int Call_DetachWagon(lua_State*, const cScriptCallArgs& a) { a.mSelf->DetachWagon(a.mText[1]); return 0; }
int Call_AddPlayerTankMovementArea(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->AddPlayerTankMovementArea(a.mText[1]);
    return 0;
}
int Call_SetAIDriveOnTank(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetAIDriveOnTank(a.mText[1], a.mBool[2]); return 0; }

int Call_FindEntity(lua_State* state, const cScriptCallArgs& a)
{
    // The push has to leave exactly one value to match the 1 returned. The result of
    // FindScriptEntity is handed on untested, so a name with no match is left for the push to deal
    // with.
    ScriptEntityReference_Push(state, a.mSelf->FindScriptEntity(a.mText[1]));
    return 1;
}
int Call_ParentEntityTo(lua_State*, const cScriptCallArgs& a) { a.mSelf->ParentEntityTo(a.mText[1], a.mText[2]); return 0; }
int Call_DetachEntity(lua_State*, const cScriptCallArgs& a) { a.mSelf->DetachEntity(a.mText[1]); return 0; }
int Call_SetEntityVisible(lua_State*, const cScriptCallArgs& a)
{
    // Only the second flag is optional, and its default does not follow the first: a name and
    // false arrive with mCount 3 and go on as false, true.
    a.mSelf->SetEntityVisible(a.mText[1], a.mBool[2], a.mCount < 4 || a.mBool[3]);
    return 0;
}
int Call_InitRadarDetect(lua_State*, const cScriptCallArgs& a) { a.mSelf->InitRadarDetect(a.mFloat[1], a.mFloat[2]); return 0; }
int Call_DeInitRadarDetect(lua_State*, const cScriptCallArgs& a) { a.mSelf->DeInitRadarDetect(); return 0; }
int Call_AddUnitToRadarDetect(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->AddUnitToRadarDetect(a.mText[1], a.mFloat[2], a.mFloat[3]);
    return 0;
}
int Call_RemoveUnitFromRadarDetect(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->RemoveUnitFromRadarDetect(a.mText[1]);
    return 0;
}
int Call_StopBuildingAlarm(lua_State*, const cScriptCallArgs& a) { a.mSelf->StopBuildingAlarm(a.mText[1]); return 0; }

int Call_CheckReflector(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->CheckReflector(a.mText[1], a.mText[2], a.mFloat[3], a.mFloat[4]);
    return 0;
}
int Call_UncheckReflector(lua_State*, const cScriptCallArgs& a) { a.mSelf->UncheckReflector(); return 0; }
int Call_EnableEntityCollisions(lua_State*, const cScriptCallArgs& a)
{
    // The two texts fall back in turn: mCount 3 gives "" for both, 4 passes slot 3 and "" for the
    // other, 5 passes both. They go by position, so a script that wants only the last one must
    // still fill slot 3.
    a.mSelf->EnableEntityCollisions(a.mText[1], a.mFloat[2], a.mCount >= 4 ? a.mText[3] : "",
                                    a.mCount >= 5 ? a.mText[4] : "");
    return 0;
}
int Call_DisableEntityCollisions(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->DisableEntityCollisions(a.mText[1]);
    return 0;
}
int Call_AttachAllChildrenToBone(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->AttachAllChildrenToBone(a.mText[1], a.mText[2]);
    return 0;
}
int Call_SetUnitTargetReachThreshold(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetUnitTargetReachThreshold(a.mText[1], a.mFloat[2]);
    return 0;
}

// A reference that names no live entity (or nil) attaches nothing.
int Call_AttachEntityToBone(lua_State*, const cScriptCallArgs& a)
{
    // Slot 2 comes from mEntity, while the other handlers in this file name their entities by
    // text. Slots 4 and 5 are vectors of the same kind, so this line alone keeps their order.
    a.mSelf->AttachEntityToBone(a.mText[1], a.mEntity[2], a.mText[3], a.mVector[4], a.mVector[5]);
    return 0;
}

// Builds the Lua function for one method: #Name gives the checker the name as text, and ## joins
// it to Wrap_ and Call_. A name without a Call_ handler fails to compile, but the kind string is
// plain text, so the compiler does not compare its letters with the slots the handler reads.
#define COMMAND_WRAP(Name, Kinds) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }

COMMAND_WRAP(SetBehaviourParameter, "Msss")
COMMAND_WRAP(ResetUnitBehaviour, "Ms")
COMMAND_WRAP(GetStateMachine, "Ms")
COMMAND_WRAP(ResetFSMTimer, "Ms")
COMMAND_WRAP(SetInvulnerable, "Msi")
COMMAND_WRAP(SetEntityKey, "Mss")
COMMAND_WRAP(SetUnitTeam, "Msa")
COMMAND_WRAP(SetRespawnCount, "Msi")
COMMAND_WRAP(SetOriginalHP, "Msf")
SCRIPT_MODULE_FORMS(GetRelativeHealth, "Msb", "true")
SCRIPT_MODULE_FORMS(IsAnyUnitInArea, "Mssb", "true")
COMMAND_WRAP(ChangeAreaOnEnter, "Mssr")
COMMAND_WRAP(UnchangeAreaOnEnter, "Mss")
COMMAND_WRAP(SetBirthVehiclePositionTolerance, "Msf")
COMMAND_WRAP(SetUnitServerPeer, "Msi")
COMMAND_WRAP(SetUnitCanReceiveImpulse, "Msb")
COMMAND_WRAP(SetEntityRunOnAllPeers, "Msb")
COMMAND_WRAP(RemoveUnits, "Ms")
COMMAND_WRAP(Destroy, "Msd")
COMMAND_WRAP(EnterVehicle, "Mss")
COMMAND_WRAP(LeaveVehicle, "Mss")
SCRIPT_MODULE_FORMS(StartTransporter, "MsssTff", "0.0")
COMMAND_WRAP(StartAirPlaneOnPath, "Mssfffffb")
COMMAND_WRAP(HideAirPlaneOnPath, "Ms")
COMMAND_WRAP(ChangeAirPlaneSway, "Mss")
COMMAND_WRAP(ChangeAirplaneSpeed, "Msff")
COMMAND_WRAP(SetAirPlanePathSpeedMul, "MsIF")
SCRIPT_MODULE_FORMS(AddUnitTerrainObject, "MssB", "true")
COMMAND_WRAP(RemoveUnitTerrainObject, "Mss")
COMMAND_WRAP(DetachWagon, "Ms")
COMMAND_WRAP(AddPlayerTankMovementArea, "Ms")
COMMAND_WRAP(SetAIDriveOnTank, "Msb")
COMMAND_WRAP(FindEntity, "Ms")
COMMAND_WRAP(ParentEntityTo, "Mss")
COMMAND_WRAP(DetachEntity, "Ms")
SCRIPT_MODULE_FORMS(SetEntityVisible, "Msbb", "true")
COMMAND_WRAP(InitRadarDetect, "Mff")
COMMAND_WRAP(DeInitRadarDetect, "M")
COMMAND_WRAP(AddUnitToRadarDetect, "Msff")
COMMAND_WRAP(RemoveUnitFromRadarDetect, "Ms")
COMMAND_WRAP(StopBuildingAlarm, "Ms")

COMMAND_WRAP(CheckReflector, "Mssff")
COMMAND_WRAP(UncheckReflector, "M")
COMMAND_WRAP(DisableEntityCollisions, "Ms")
COMMAND_WRAP(AttachAllChildrenToBone, "Mss")
COMMAND_WRAP(SetUnitTargetReachThreshold, "Msf")

#undef COMMAND_WRAP

// Without lists, with the excluded list, with both.
SCRIPT_MODULE_FORMS(EnableEntityCollisions, "Msfss", "\"\" \"\"")

int Wrap_AttachEntityToBone(lua_State* state)
{
    // The same call COMMAND_WRAP would produce, spelled out because the macro is already undefined
    // at this point.
    return ScriptModule_CallChecked(state, "AttachEntityToBone", "MsOsVV", &Call_AttachEntityToBone);
}

// One token gives both the script name and the wrapper, so the two cannot drift apart. A wrapper
// without a row compiles but is not registered for scripts.
#define COMMAND_ROW(Name) {#Name, Wrap_##Name},
// luaL_register walks the rows until it meets a null name, so the {nullptr, nullptr} row must stay
// last: rows after it would be ignored, and without it the walk would run past the array.
const luaL_Reg COMMAND_METHODS[] = {
    COMMAND_ROW(SetBehaviourParameter) COMMAND_ROW(ResetUnitBehaviour) COMMAND_ROW(GetStateMachine)
    COMMAND_ROW(ResetFSMTimer) COMMAND_ROW(SetInvulnerable) COMMAND_ROW(SetEntityKey) COMMAND_ROW(SetUnitTeam)
    COMMAND_ROW(SetRespawnCount) COMMAND_ROW(SetOriginalHP) COMMAND_ROW(GetRelativeHealth)
    COMMAND_ROW(IsAnyUnitInArea) COMMAND_ROW(ChangeAreaOnEnter) COMMAND_ROW(UnchangeAreaOnEnter)
    COMMAND_ROW(SetBirthVehiclePositionTolerance) COMMAND_ROW(SetUnitServerPeer) COMMAND_ROW(SetUnitCanReceiveImpulse)
    COMMAND_ROW(SetEntityRunOnAllPeers) COMMAND_ROW(RemoveUnits) COMMAND_ROW(Destroy) COMMAND_ROW(EnterVehicle) COMMAND_ROW(LeaveVehicle)
    COMMAND_ROW(StartTransporter) COMMAND_ROW(StartAirPlaneOnPath) COMMAND_ROW(HideAirPlaneOnPath)
    COMMAND_ROW(ChangeAirPlaneSway) COMMAND_ROW(ChangeAirplaneSpeed) COMMAND_ROW(SetAirPlanePathSpeedMul)
    COMMAND_ROW(AddUnitTerrainObject) COMMAND_ROW(RemoveUnitTerrainObject) COMMAND_ROW(DetachWagon)
    COMMAND_ROW(AddPlayerTankMovementArea) COMMAND_ROW(SetAIDriveOnTank) COMMAND_ROW(FindEntity)
    COMMAND_ROW(ParentEntityTo) COMMAND_ROW(DetachEntity) COMMAND_ROW(SetEntityVisible) COMMAND_ROW(InitRadarDetect)
    COMMAND_ROW(DeInitRadarDetect) COMMAND_ROW(AddUnitToRadarDetect) COMMAND_ROW(RemoveUnitFromRadarDetect)
    COMMAND_ROW(StopBuildingAlarm) COMMAND_ROW(CheckReflector) COMMAND_ROW(UncheckReflector)
    COMMAND_ROW(EnableEntityCollisions) COMMAND_ROW(DisableEntityCollisions) COMMAND_ROW(AttachEntityToBone)
    COMMAND_ROW(AttachAllChildrenToBone) COMMAND_ROW(SetUnitTargetReachThreshold)
    {nullptr, nullptr},
};
#undef COMMAND_ROW
}

// With a null library name luaL_register creates no table. It sets the functions as fields of the
// table on top of the Lua stack and leaves that table there, so the caller must have pushed the
// method table first. A field that already has one of these names is overwritten.
void ScriptModule_AddUnitCommandMethods(lua_State* state) { luaL_register(state, nullptr, COMMAND_METHODS); }
