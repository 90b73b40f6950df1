#pragma once
#include <cstdint>

#include "entities/cEntityHandle.h"

class cBaseEntity;

// The game-wide lists of base entities, by handle, in the order entities joined them;
// main thread only. Each holds as many handles as the entity table has slots and refuses
// more (false) rather than growing.

// Every constructed base entity.
[[nodiscard]] bool BaseEntityList_Add(const cEntityHandle& handle);
void BaseEntityList_Remove(const cEntityHandle& handle);
int BaseEntityList_GetCount();
// The entity of that row; null when its handle no longer resolves or the row is outside.
cBaseEntity* BaseEntityList_Get(int row);

// Entities whose HUD marker the HUD draws.
[[nodiscard]] bool HudMarkerList_Add(const cEntityHandle& handle);   // true when listed already
void HudMarkerList_Remove(const cEntityHandle& handle);
bool HudMarkerList_Contains(const cEntityHandle& handle);
int HudMarkerList_GetCount();
cEntityHandle HudMarkerList_GetHandle(int row);   // empty outside

// Entities the thermal view colours.
[[nodiscard]] bool FlirColorEntities_Add(const cEntityHandle& handle);   // true when listed already
void FlirColorEntities_Remove(const cEntityHandle& handle);
bool FlirColorEntities_Contains(const cEntityHandle& handle);
int FlirColorEntities_GetCount();
cEntityHandle FlirColorEntities_GetHandle(int row);   // empty outside

// Empties the three lists when the menus take over from a level; their storage is fixed.
void BaseEntityLists_Clear();

// One fixed step of timed invulnerability: every entity of the thermal-view list whose
// invulnerability time runs out is vulnerable again and leaves the list, unless its
// thermal-view colour or blink still keeps it there.
void TimedInvulnerability_Step(float stepSeconds);
