// One-off blasts of the script, and fires that travel along paths, burning the local
// players' units they pass.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "core/ScriptFileName.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityHandle.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenSetFireOnPath.h"
#include "net/cNetworkManager.h"
#include "physics/MaxForceMul.h"
#include "physics/cEffectSystem.h"
#include "player/cPlayer.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float STEP_SECONDS = 0.05f;
constexpr float MIN_BLAST_RADIUS = 1.0f;
constexpr float MIN_BLAST_DISTANCE = 0.001f;
constexpr float BLAST_LIFT = 0.01f;
constexpr float BLAST_FALLOFF_SCALE = 1.1f;
// A fire spawns at most this many points a step; a shorter interval loses the rest of the
// step's time rather than stalling the step.
constexpr int MAX_FIRE_SPAWNS_PER_STEP = 64;

const char* Text(const char* text) { return text ? text : ""; }

cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

// The values of a fire that can run: a spawn interval above 0 and numbers everywhere.
bool IsRunnableFire(float speed, float spawnInterval, float hitDamage, float hitRadius, const char* effect,
                    size_t effectLength, const char* where)
{
    if (!std::isfinite(spawnInterval) || !(spawnInterval > 0.0f))
    {
        VisError_cl::Get().Warning("%s: a spawn interval of %g is refused (it must be above 0)", where, spawnInterval);
        return false;
    }
    if (!std::isfinite(speed) || !std::isfinite(hitDamage) || !std::isfinite(hitRadius))
    {
        VisError_cl::Get().Warning("%s: a value is not a number; no fire", where);
        return false;
    }
    // No effect is a fire that only burns.
    return effectLength == 0 || ScriptFileName_Check(effect, effectLength, where);
}

vPhysXScene* PhysicsScene()
{
    auto* module = dynamic_cast<vPhysXModule*>(MyGameManager::GlobalManager().GetPhysicsModule());
    return module ? &module->GetScene() : nullptr;
}

VisVector_cl BlastCentre(const char* name)
{
    cBaseEntity* found[1] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames(name, found, count, 1, "DoBlast");
    if (count > 0 && found[0])
        return found[0]->GetPosition();
    if (name[0] != '\0')
    {
        VisGame_cl& game = Vision::Game();
        for (int i = 0; i < game.GetEntityCount(); ++i)
        {
            VisBaseEntity_cl* entity = game.GetEntity(i);
            const char* key = entity ? entity->GetObjectKey() : nullptr;
            if (key && std::strcmp(key, name) == 0)
                return entity->GetPosition();
        }
    }
    return VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
}

float Length(const VisVector_cl& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Yaw, pitch and roll of a frame along the direction, upright where it can be.
VisVector_cl OrientationAlong(const VisVector_cl& direction)
{
    const float length = Length(direction);
    if (!(length > 0.0f) || !std::isfinite(length))
        return VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    const VisVector_cl forward(direction.x / length, direction.y / length, direction.z / length, 0.0f);
    VisVector_cl side(-forward.y, forward.x, 0.0f, 0.0f);   // up x forward
    const float sideLength = Length(side);
    side = sideLength > 1e-6f ? VisVector_cl(side.x / sideLength, side.y / sideLength, 0.0f, 0.0f)
                              : VisVector_cl(0.0f, 1.0f, 0.0f, 0.0f);
    const VisVector_cl up(forward.y * side.z - forward.z * side.y, forward.z * side.x - forward.x * side.z,
                          forward.x * side.y - forward.y * side.x, 0.0f);
    VisMatrix3x3_cl frame;
    frame.SetColumn(0, forward);
    frame.SetColumn(1, side);
    frame.SetColumn(2, up);
    return VisMath_cl::MatrixToEuler(frame);
}
}

void cMission::DoBlast(const char* name, float radius, float impulse, float damage, float exponent)
{
    if (!std::isfinite(radius) || !(radius > MIN_BLAST_RADIUS))
        return;
    if (!std::isfinite(impulse) || !std::isfinite(damage) || !std::isfinite(exponent))
    {
        VisError_cl::Get().Warning("DoBlast %s: a value is not a number; no blast", VPrintableText(name).c_str());
        return;
    }
    vPhysXScene* scene = PhysicsScene();
    if (!scene)
        return;
    const VisVector_cl centre = BlastCentre(Text(name));
    vPhysXShapeOverlap shapes[MAX_BLAST_SHAPES];
    const int count = scene->OverlapSphere(centre, radius, 0xFFFFFFFFu, shapes, MAX_BLAST_SHAPES);
    // Damage can destroy entities and their bodies: the shapes are held by their entities'
    // handles before anything is hurt.
    cEntityHandle hit[MAX_BLAST_SHAPES];
    for (int i = 0; i < count; ++i)
        hit[i].Set(dynamic_cast<cPhysXEntity*>(shapes[i].GetOwner()));
    for (int i = 0; i < count; ++i)
    {
        auto* entity = dynamic_cast<cPhysXEntity*>(hit[i].Get());
        if (!entity)
            continue;
        const VisVector_cl offset = entity->GetPosition() - centre;
        const float d = Length(offset);
        const float reach = std::max(d - entity->GetRadius(), 0.0f);
        if (!std::isfinite(d) || reach >= radius || d < MIN_BLAST_DISTANCE)
            continue;
        const VisVector_cl direction(offset.x / d, offset.y / d, offset.z / d + BLAST_LIFT, 0.0f);
        const float falloff = std::min((radius - reach) * BLAST_FALLOFF_SCALE / radius, 1.0f);
        if (auto* base = dynamic_cast<cBaseEntity*>(entity))
            base->ApplyDamage(damage, falloff, false, 0.0f);
        vPhysXActor* actor = entity->GetActor();
        if (entity->GetPhysicsType() == cPhysXEntity::PHYSICS_STATIC || !actor || !actor->IsDynamic())
            continue;
        const float mass = actor->GetMass();
        // A body without mass takes no push.
        if (!(mass > 0.0f) || !std::isfinite(mass))
            continue;
        float force = std::pow(falloff, exponent) * impulse;
        const float limit = gMaxForceMul * falloff;
        if (force / mass > limit)
            force = limit * mass;
        const VisVector_cl push(direction.x * force, direction.y * force, direction.z * force, 0.0f);
        if (std::isfinite(push.x) && std::isfinite(push.y) && std::isfinite(push.z))
            actor->AddForceAtPosition(push, centre);
    }
}

void cMission::SetFireOnPath(const char* path, float speed, float spawnInterval, const char* effect, float hitDamage,
                             float hitRadius)
{
    if (!IsRunnableFire(speed, spawnInterval, hitDamage, hitRadius, Text(effect), std::strlen(Text(effect)),
                        "SetFireOnPath"))
        return;
    cMsgSetFireOnPath local;
    const auto fill = [&](cMsgSetFireOnPath& m) {
        m.mPathObjectKey = Text(path);
        m.mSpeed = speed;
        m.mSpawnTime = spawnInterval;
        m.mEffectFileName = Text(effect);
        m.mHitDamage = hitDamage;
        m.mHitRadius = hitRadius;
    };
    cNetworkManager* network = cNetworkManager::Instance();
    if (network && network->GetPlayerCount() > 1)
    {
        if (cMsgSetFireOnPath* msg = CreateMsgSetFireOnPath())
        {
            fill(*msg);
            network->Send(nullptr, msg, cNetworkManager::TARGET_OTHERS);
        }
        else
            VisError_cl::Get().Warning("SetFireOnPath: no message left to send; the fire runs on this peer only");
    }
    fill(local);
    local.mIsLocal = true;
    OnMsgSetFireOnPath(local);
}

void cMission::OnMsgSetFireOnPath(const cMsgSetFireOnPath& msg)
{
    if (!IsRunnableFire(msg.mSpeed, msg.mSpawnTime, msg.mHitDamage, msg.mHitRadius, msg.mEffectFileName.AsChar(),
                        static_cast<size_t>(msg.mEffectFileName.GetLength()), "SetFireOnPath message"))
        return;
    if (msg.mPathObjectKey.IsEmpty())
        return;
    VisScene_cl& scene = VisScene_cl::Get();
    for (int i = 0; i < scene.GetPathCount(); ++i)
    {
        VisPath_cl* path = scene.GetPath(i);
        if (!path || std::strcmp(path->GetObjectKey(), msg.mPathObjectKey.AsChar()) != 0)
            continue;
        if (mFireOnPathCount >= MAX_FIRE_ON_PATH)
        {
            VisError_cl::Get().Warning("SetFireOnPath %s: all %d fires of the level are taken; this one is refused",
                                       VPrintableText(msg.mPathObjectKey.AsChar()).c_str(), MAX_FIRE_ON_PATH);
            return;
        }
        float length = path->GetLen();
        if (length < 0.0f)
            length = path->CalcLen();
        cFireOnPath& fire = mFireOnPath[mFireOnPathCount++];
        fire = cFireOnPath();
        fire.mPath = path;
        fire.mRate = length > 0.0f ? msg.mSpeed / length : msg.mSpeed;
        fire.mSpawnInterval = msg.mSpawnTime;
        fire.mEffectName = msg.mEffectFileName;
        fire.mHitDamage = msg.mHitDamage;
        fire.mHitRadius = msg.mHitRadius;
    }
}

void cMission::StepFireOnPath()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int index = 0; index < mFireOnPathCount; ++index)
    {
        cFireOnPath& fire = mFireOnPath[index];
        fire.mTime += STEP_SECONDS;
        for (int spawns = 0; fire.mPath && fire.mSpawnInterval <= fire.mTime; ++spawns)
        {
            if (spawns >= MAX_FIRE_SPAWNS_PER_STEP)
            {
                fire.mTime = 0.0f;
                break;
            }
            fire.mTime -= fire.mSpawnInterval;
            VisVector_cl position(0.0f, 0.0f, 0.0f, 1.0f);
            VisVector_cl tangent(0.0f, 0.0f, 0.0f, 0.0f);
            if (!fire.mPath->EvalPointSmooth(fire.mParam, position, &tangent))
            {
                fire.mPath = nullptr;
                break;
            }
            if (!fire.mEffectName.IsEmpty())
                (void)cEffectSystem::Get().SpawnParticleEffect(fire.mEffectName.AsChar(), position,
                                                               OrientationAlong(tangent), 1.0f);
            // Both local players may fly one unit: it burns once.
            const cBaseEntity* burnt = nullptr;
            for (int slot = 0; slot < 2; ++slot)
            {
                const cPlayer* player = game.GetPlayer(slot);
                auto* unit = player ? dynamic_cast<cBaseEntity*>(player->GetControlledUnit()) : nullptr;
                if (!unit || unit == burnt || !unit->IsAlive() || Length(unit->GetPosition() - position) > fire.mHitRadius)
                    continue;
                burnt = unit;
                unit->SendSetHPMessage(unit->GetHPToChange() -
                                       unit->GetMaxHP() * fire.mHitDamage * fire.mSpawnInterval * 0.01f);
            }
            fire.mParam += fire.mRate * fire.mSpawnInterval;
            if (fire.mParam > 1.0f)
                fire.mPath = nullptr;
        }
    }
}

void cMission::ClearFireOnPath()
{
    for (cFireOnPath& fire : mFireOnPath)
        fire = cFireOnPath();
    mFireOnPathCount = 0;
}

// Fires come from the host's script (or this peer's own).
void cMission::RegisterFireOnPathHandler()
{
    cMsgSetFireOnPath::sHandler = [](cMsgSetFireOnPath& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, true))
            mission->OnMsgSetFireOnPath(msg);
    };
}
