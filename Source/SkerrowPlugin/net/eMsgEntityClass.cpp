/*
 * Tests an entity's class by turning the expected value into a class name, finding the engine's
 * type record for that name and asking the entity about it.
 */
#include "net/eMsgEntityClass.h"

#include "Vision/VType.h"
#include "Vision/VisBaseEntity_cl.h"

namespace
{
// These names are lookup keys and must match the registered ones, or the lookup finds no type.
const char* ClassNameOf(eMsgEntityClass entityClass)
{
    switch (entityClass)
    {
    case eMsgEntityClass::PhysXEntity: return "cPhysXEntity";
    case eMsgEntityClass::BaseEntity: return "cBaseEntity";
    case eMsgEntityClass::AiUnit: return "cAiUnit";
    case eMsgEntityClass::MachineGunAI: return "cMachineGunAI";
    case eMsgEntityClass::Bullet: return "cBullet";
    case eMsgEntityClass::HeliAI: return "cHeliAI";
    case eMsgEntityClass::TankAI: return "cTankAI";
    case eMsgEntityClass::OilField: return "cOilField";
    }
    return nullptr;
}
} // namespace

bool MsgEntityIsOfClass(const VisBaseEntity_cl* entity, eMsgEntityClass expected)
{
    if (!entity)
        return false;
    // The network entity table answers only for physics entities, so that form needs
    // no test of its own.
    if (expected == eMsgEntityClass::PhysXEntity)
        return true;
    // Looked up on each call, so a class registered later starts to match.
    const VType* type = VType::FindType(ClassNameOf(expected));
    return type && entity->IsOfType(type);
}
