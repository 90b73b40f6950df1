// The script's direct controls of units and entities: collisions, physics removal, the
// players' units and skin, lights, forced sound emitters, scripted infantry animations,
// motion states, terrain meshes, birth and render model. None of them is replicated.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cBirthPathComponent.h"
#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankDriver.h"
#include "audio/cSoundEntity.h"
#include "core/ScriptFileName.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityDestruction.h"
#include "mission/MissionReplication.h"
#include "player/cPlayer.h"

#include "Vision/VModelTable.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisStaticMeshInstance_cl.h"
#include "Vision/VPrintableText.h"

#include <cmath>

namespace
{
// Compared with GetPlayerMode in SetPlayerUnit2, where it decides whether the second unit has a
// player to go to.
constexpr int COOP_PLAY_MODE = 1;
constexpr int ROLE_ALL = 3;
constexpr int LIGHT_KIND_COUNT = 3;   // lamp, reflector, brake light

const char* Text(const char* text) { return text ? text : ""; }

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// N is the capacity of the name lookup and is picked by each caller. Entities that are not a
// cAiUnit are passed over without a warning, so a script may name a mixed group.
template <int N, class tVisit>
void ForEachNamedUnit(const char* names, const char* label, tVisit visit)
{
    MissionReplication_ForEachNamed<N>(names, label, [&](cBaseEntity& entity) {
        if (auto* unit = dynamic_cast<cAiUnit*>(&entity))
            visit(*unit);
    });
}

template <class tVisit>
void ForEachNamedInfantry(const char* names, const char* label, tVisit visit)
{
    ForEachNamedUnit<64>(names, label, [&](cAiUnit& unit) {
        if (auto* soldier = dynamic_cast<cMachineGunAI*>(&unit))
            visit(*soldier);
    });
}

// The drivers that take a timed motion state: a helicopter flies it at once, a tank keeps
// it; other drivers have none.
void ApplyMotionState(cAiUnit& unit, float duration, float forward, float side, float vertical, float fifth, bool flag)
{
    // The driver may be null: dynamic_cast turns a null pointer into null, so such a unit falls
    // through both branches and nothing happens. The flag reaches only the tank, as the helicopter
    // call has no parameter for it.
    cDriver* driver = unit.GetDriver();
    if (auto* heli = dynamic_cast<cHeliDriver*>(driver))
        heli->SetCurrentMotionState(duration, forward, side, vertical, fifth);
    else if (auto* tank = dynamic_cast<cTankDriver*>(driver))
        tank->SetCurrentMotionState(duration, forward, side, vertical, fifth, flag);
}

// Turns a mesh key back into an actor at the moment of the call, and gives null when no instance
// is found for the key. AddUnitTerrainMesh installs it as the drivers' callback, so its signature
// has to stay in step with cDriver::sTerrainMeshActor.
vPhysXActor* StaticMeshActor(uint32_t meshKey)
{
    const VisStaticMeshInstance_cl* instance = VisStaticMeshInstance_cl::FindByMeshKey(meshKey);
    return instance ? instance->GetActor() : nullptr;
}

// Both terrain mesh commands size their array with this and pass it to the search as the limit, so
// the two must keep using the same value to cover the same instances.
constexpr int MAX_MESH_INSTANCES = 64;
}

void cMission::SetCollisionGroup(const char* names, int group)
{
    // The range is checked once, before the names are looked up, so a bad group leaves every named
    // entity as it was.
    if (group < 0 || group >= COLLISION_GROUP_COUNT)
    {
        VisError_cl::Get().Warning("SetCollisionGroup %s: group %d is not one of 0 to %d; nothing changes",
                                   VPrintableText(names).c_str(), group, COLLISION_GROUP_COUNT - 1);
        return;
    }
    MissionReplication_ForEachNamed<64>(names, "SetCollisionGroup",
                                        [&](cBaseEntity& entity) { entity.SetCollisionGroup(group, true); });
}

void cMission::TurnCollisionOn(const char* names, int on)
{
    // The switch is an int: any value other than 0 turns collision on, negative ones included.
    ForEachNamedUnit<64>(names, "TurnCollisionOn", [&](cAiUnit& unit) {
        if (on)
            unit.EnableCollision();
        else
            unit.DisableCollision(false);
    });
}

void cMission::SetUnitCanRemovePhysx(const char* names, bool allowed)
{
    MissionReplication_ForEachNamed<256>(names, "SetUnitCanRemovePhysx",
                                         [&](cBaseEntity& entity) { entity.SetCanRemovePhysics(allowed); });
}

void cMission::SetDestroyDirection(const char* names, const VisVector_cl& direction)
{
    // One NaN or infinite component rejects the whole vector. Its length is not looked at, so a
    // zero or unnormalised direction is passed on as it is.
    if (!IsFinite(direction))
    {
        VisError_cl::Get().Warning("SetDestroyDirection %s: the direction is not a number; nothing changes",
                                   VPrintableText(names).c_str());
        return;
    }
    MissionReplication_ForEachNamed<64>(names, "SetDestroyDirection", [&](cBaseEntity& entity) {
        cEntityDestruction::SetDestroyDirection(entity, direction);
    });
}

void cMission::UnmountUnit(const char* names)
{
    // Kept as the game has it: the names are looked up and nothing follows.
    MissionReplication_ForEachNamed<128>(names, "UnmountUnit", [](cBaseEntity&) {});
}

// Shares out at most four named units between two players by object key. With the keys "A" and
// "B", the unit "B" goes to player 1 in co-op and is freed in other modes, while "A" goes to
// player 0. Dead units and entities that are not a cAiUnit are skipped.
void cMission::SetPlayerUnit2(const char* names, const char* firstKey, const char* secondKey)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const bool coop = game.GetPlayerMode() == COOP_PLAY_MODE;
    cBaseEntity* found[4] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames4(Text(names), found, count, "SetPlayerUnit2");
    for (int i = 0; i < count; ++i)
    {
        auto* unit = dynamic_cast<cAiUnit*>(found[i]);
        if (!unit || !unit->IsAlive())
            continue;
        const VString key(unit->GetObjectKey());
        // The first key wins when both keys are equal, and a unit matching neither key also counts
        // as first. Only a unit that carries the second key alone can therefore be freed or go to
        // player 1.
        const bool second = key != Text(firstKey) && key == Text(secondKey);
        if (!second)
        {
            // A missing player leaves the unit without a controller. When several units fall to
            // the same player, each is set in turn and the last one found is set last.
            if (cPlayer* player = game.GetPlayer(0))
                player->SetControlledUnit(unit, ROLE_ALL);
        }
        else if (!coop)
            unit->Free();
        else if (cPlayer* player = game.GetPlayer(1))
            player->SetControlledUnit(unit, ROLE_ALL);
    }
}

void cMission::SetPlayerSkin(const char* names)
{
    // Read once before the loop, so all entities named in one call get the same skin.
    const int skin = MyGameManager::GlobalManager().GetSelectedSkin();
    MissionReplication_ForEachNamed<4>(names, "SetPlayerSkin",
                                       [&](cBaseEntity& entity) { MyGameManager::ApplyModelSkin(&entity, skin); });
}

int cMission::GetModelIndex() const { return MyGameManager::GlobalManager().GetPlayerHeliModelIndex(); }

void cMission::SetLightForEntity(const char* names, int lightKind, bool on)
{
    if (lightKind < 0 || lightKind >= LIGHT_KIND_COUNT)
    {
        VisError_cl::Get().Warning("SetLightForEntity %s: light type %d is not one of 0 to %d; nothing changes",
                                   VPrintableText(names).c_str(), lightKind, LIGHT_KIND_COUNT - 1);
        return;
    }
    MissionReplication_ForEachNamed<64>(names, "SetLightForEntity",
                                        [&](cBaseEntity& entity) { entity.SetLightKindVisible(lightKind, on); });
}

void cMission::SetAllLightsForEntity(const char* names, bool on)
{
    MissionReplication_ForEachNamed<256>(names, "SetAllLightsForEntity",
                                         [&](cBaseEntity& entity) { entity.SetAllLightsVisible(on); });
}

void cMission::EnableForcePlaySoundEntity(const char* objectKey)
{
    // The lookup goes by object key, not by a script name list as in most commands here, and the
    // visitor takes sound entities only.
    MissionReplication_ForEachOfKey<cSoundEntity>(objectKey, [](cSoundEntity& sound) {
        sound.SetActive(true);
        sound.SetForcePlay(true);
        sound.SetActive(true);
    });
}

void cMission::DisableForcePlaySoundEntity(const char* objectKey)
{
    // The force flag is dropped before the entity is switched off, so it is not deactivated while
    // still marked as forced. The sound instance itself is stopped last.
    MissionReplication_ForEachOfKey<cSoundEntity>(objectKey, [](cSoundEntity& sound) {
        sound.SetForcePlay(false);
        sound.SetActive(false);
        sound.GetInstance().Stop();
    });
}

void cMission::AddAnimationForInfantry(const char* names, int animState, float duration, float speed)
{
    // Only the two floats are checked here; animState goes to the soldier unchecked, and so do
    // negative durations and speeds.
    if (!std::isfinite(duration) || !std::isfinite(speed))
    {
        VisError_cl::Get().Warning("AddAnimationForInfantry %s: duration or speed is not a number; nothing is added",
                                   VPrintableText(names).c_str());
        return;
    }
    ForEachNamedInfantry(names, "AddAnimationForInfantry",
                         [&](cMachineGunAI& soldier) { soldier.AddAnimation(animState, duration, speed); });
}

void cMission::StartAnimationForInfantry(const char* names, bool loop)
{
    ForEachNamedInfantry(names, "StartAnimationForInfantry", [&](cMachineGunAI& soldier) { soldier.StartAnimation(loop); });
}

void cMission::SetUnitCurrentMotionState(const char* names, float duration, float forward, float side, float vertical,
                                         float fifth, bool flag)
{
    ForEachNamedUnit<64>(names, "SetUnitCurrentMotionState", [&](cAiUnit& unit) {
        ApplyMotionState(unit, duration, forward, side, vertical, fifth, flag);
    });
}

void cMission::SetPlayerCurrentMotionState(float duration, float forward, float side, float vertical, float fifth)
{
    // There may be no driving player, and its controlled unit may be null or no cAiUnit; in each
    // case the command does nothing. The player version takes no flag and always passes false.
    cPlayer* player = GetDrivingPlayer();
    if (auto* unit = player ? dynamic_cast<cAiUnit*>(player->GetControlledUnit()) : nullptr)
        ApplyMotionState(*unit, duration, forward, side, vertical, fifth, false);
}

void cMission::SetUnitCurrentMotionStateToMove(const char* names, const VisVector_cl& target, float seconds, bool flag)
{
    // Written as a negated "greater than" so that zero, negative and NaN times are all refused.
    // The time is a divisor further down, so zero must not get through.
    if (!(std::isfinite(seconds) && seconds > 0.0f) || !IsFinite(target))
    {
        VisError_cl::Get().Warning("SetUnitCurrentMotionStateToMove %s: the time must be a positive number and the "
                                   "target a place; nothing changes",
                                   VPrintableText(names).c_str());
        return;
    }
    ForEachNamedUnit<64>(names, "SetUnitCurrentMotionStateToMove", [&](cAiUnit& unit) {
        // The unit has to face the target first, because the motion built below has forward and
        // vertical input but no side input. Without the turn it would move along its old heading.
        unit.FacePoint(target);
        const VisVector_cl position = unit.GetPosition();
        // Only the ground distance counts as forward travel; height is handled apart. From (0, 0,
        // 10) to (300, 400, 60) the distance is 500 and the height 50.
        const float distance = std::hypot(target.x - position.x, target.y - position.y);
        const float height = target.z - position.z;
        if (auto* heli = dynamic_cast<cHeliDriver*>(unit.GetDriver()))
        {
            // A class that cannot move along an axis gets no input on it.
            const VisVector_cl& limits = heli->GetClassMaxVelocity();
            // The input is the share of top speed that covers the distance in the given time: 500
            // at a limit of 50 over 20 seconds gives 500 / 50 / 20 = 0.5. Nothing caps it here, so
            // 5 seconds would give 2.
            const float forward = limits.x > 0.0f ? distance / limits.x / seconds : 0.0f;
            // The sign of the height carries over: a target 50 lower, with a limit of 10 over 20
            // seconds, gives -0.25.
            const float vertical = limits.z > 0.0f ? height / limits.z / seconds : 0.0f;
            ApplyMotionState(unit, seconds, forward, 0.0f, vertical, 0.0f, flag);
            return;
        }
        const cAiActorClass* actorClass = unit.GetActorClass();
        // Without an actor class, or with a top speed of 0, the forward input becomes 0 instead of
        // a division by zero. The motion state is still applied for the full time, and the height
        // difference is ignored on this path.
        const float maxSpeed = actorClass ? actorClass->mSpeedMax : 0.0f;
        const float forward = maxSpeed > 0.0f ? distance / maxSpeed / seconds : 0.0f;
        ApplyMotionState(unit, seconds, forward, 0.0f, 0.0f, 0.0f, flag);
    });
}

void cMission::AddUnitTerrainMesh(const char* names, const char* meshName, bool keepGround)
{
    VisStaticMeshInstance_cl* meshes[MAX_MESH_INSTANCES] = {};
    // The instances are collected once and then given to every named unit. If the mesh name finds
    // none, meshCount is 0 and the drivers are left as they were.
    const int meshCount = VisStaticMeshInstance_cl::SearchByKey(Text(meshName), meshes, MAX_MESH_INSTANCES);
    // The drivers' ground probe finds the meshes' actors through the engine's mesh list.
    if (!cDriver::sTerrainMeshActor)
        cDriver::sTerrainMeshActor = &StaticMeshActor;
    ForEachNamedUnit<64>(names, "AddUnitTerrainMesh", [&](cAiUnit& unit) {
        cDriver* driver = unit.GetDriver();
        // A unit without a driver has nothing to hold the meshes and is skipped. The others
        // receive mesh keys, not instance pointers, and StaticMeshActor can resolve a key again
        // later.
        if (!driver)
            return;
        for (int i = 0; i < meshCount; ++i)
            driver->AddTerrainMesh(meshes[i]->GetMeshKey(), keepGround ? 1 : 0);
    });
}

void cMission::RemoveUnitTerrainMesh(const char* names, const char* meshName)
{
    VisStaticMeshInstance_cl* meshes[MAX_MESH_INSTANCES] = {};
    // This searches by name again, so the keys removed are those of the instances that carry the
    // name now, not a stored record of what was added.
    const int meshCount = VisStaticMeshInstance_cl::SearchByKey(Text(meshName), meshes, MAX_MESH_INSTANCES);
    ForEachNamedUnit<64>(names, "RemoveUnitTerrainMesh", [&](cAiUnit& unit) {
        cDriver* driver = unit.GetDriver();
        if (!driver)
            return;
        for (int i = 0; i < meshCount; ++i)
            driver->RemoveTerrainMesh(meshes[i]->GetMeshKey());
    });
}

void cMission::ForceBirth(const char* names)
{
    ForEachNamedUnit<64>(names, "ForceBirth", [](cAiUnit& unit) {
        // Only a unit that is both alive and active can be forced, and it also needs a birth path
        // component; the rest are passed over silently.
        if (!unit.IsAlive() || !unit.IsActive())
            return;
        if (cBirthPathComponent* birth = unit.GetBirthPathComponent())
            birth->Force();
    });
}

void cMission::SetRenderModel(const char* names, const char* modelFile)
{
    if (!ScriptFileName_Check(Text(modelFile), "SetRenderModel"))
        return;
    // The model is loaded before any entity is touched, so a file that cannot be loaded leaves all
    // of them with the model they have.
    if (!VModelTable::Global().LoadDynamicMesh(modelFile))
    {
        VisError_cl::Get().Warning("SetRenderModel %s: no model %s; nothing changes", VPrintableText(names).c_str(),
                                   VPrintableText(modelFile).c_str());
        return;
    }
    MissionReplication_ForEachNamed<64>(names, "SetRenderModel",
                                        [&](cBaseEntity& entity) { (void)entity.SetRenderModel(modelFile); });
}
