#pragma once
#include <cstdint>

class VisBaseEntity_cl;

// The class an entity field or an entity-addressed message expects; an entity of any
// other class is treated as none. It also picks the entity's dump form.
enum class eMsgEntityClass : uint8_t
{
    PhysXEntity = 0,  // any entity the network entity table answers for: no further check
    BaseEntity,
    AiUnit,
    MachineGunAI,
    Bullet,
    HeliAI,
    TankAI,
    OilField,
};

// True when the entity is of that class or derives from it (by the engine's type records,
// so a class that is not registered yet matches nothing).
bool MsgEntityIsOfClass(const VisBaseEntity_cl* entity, eMsgEntityClass expected);
