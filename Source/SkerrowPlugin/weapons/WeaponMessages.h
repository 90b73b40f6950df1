#pragma once

class cMsgAddUnitWeaponTarget;
class cMsgBase;
class cMsgEnableWeapon;
class cMsgSetUnitForceFire;
class VisBaseEntity_cl;

// The script's weapon commands reach the named units' weapons. They come from the peer that
// runs the mission script (the host) or from this one; any other sender is ignored.
void OnAddUnitWeaponTarget(cMsgAddUnitWeaponTarget& msg, VisBaseEntity_cl* entity);
void OnSetUnitForceFire(cMsgSetUnitForceFire& msg, VisBaseEntity_cl* entity);
void OnEnableWeapon(cMsgEnableWeapon& msg, VisBaseEntity_cl* entity);
bool IsFromScriptRunner(const cMsgBase& msg);

void Weapons_RegisterMessageHandlers();
