#pragma once

class cRefTargetEntity;

// Switches the mission sets on the local players' control, kept beside the players: whether a
// unit takes its player's steering (a cutscene holds it back), and whether a local player may
// change camera (the script's EnablePlayerCameraChange). Everything is on until switched off;
// a level's end switches everything on again.
void PlayerControl_SetUnitInputEnabled(const cRefTargetEntity* unit, bool enabled);
bool PlayerControl_IsUnitInputEnabled(const cRefTargetEntity* unit);
void PlayerControl_SetCameraChangeAllowed(int playerIndex, bool allowed);
bool PlayerControl_IsCameraChangeAllowed(int playerIndex);
void PlayerControl_Reset();
