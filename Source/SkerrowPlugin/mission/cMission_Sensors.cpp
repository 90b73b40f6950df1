// The script's commands on what a unit senses and touches: searchlight watches, collision
// handling with other entities, and entities hung on bones.
#include "mission/cMission.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitCollisionComponent.h"
#include "ai/units/cUnitWeapons.h"
#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"
#include "entities/cRefTargetEntity.h"
#include "mission/ScriptNameLookup.h"
#include "player/cPlayer.h"
#include "weapons/cWeapon.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Turns null into an empty string, so string comparisons, callees and %s formatting further down
// always get a readable pointer.
const char* Text(const char* text) { return text ? text : ""; }

// Resolves the names into room for 64 entities and hands over only those that are cAiUnit. Null
// slots and other entity types fail the cast and are passed over silently. Null names are looked
// up as an empty string.
template <class tVisit>
void ForEachNamedUnit64(const char* names, const char* label, tVisit visit)
{
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, label);
    for (int i = 0; i < count; ++i)
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
            visit(*unit);
}

// Every weapon of the unit that carries a searchlight.
template <class tVisit>
void ForEachSearchlight(cAiUnit& unit, tVisit visit)
{
    // The true set is walked in full before the false one, and empty weapon slots are skipped.
    for (bool primary : {true, false})
        for (const cWeaponGroup& group : unit.GetWeapons().GetSet(primary).mGroups)
            for (const auto& weapon : group.mWeapons)
                if (weapon && weapon->HasSearchlight())
                    visit(*weapon);
}

// Returns handles rather than pointers, in lookup order. Empty slots are dropped, so the list can
// be shorter than the count. There is room for 128 entities here, against 64 in the other lookups.
std::vector<cEntityHandle> HandlesOf(const char* names, const char* label)
{
    cBaseEntity* found[128] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames128(Text(names), found, count, label);
    std::vector<cEntityHandle> handles;
    for (int i = 0; i < count; ++i)
        if (found[i])
            handles.push_back(found[i]->GetHandle());
    return handles;
}

// One NaN or infinite component rejects the whole vector; w is not looked at.
bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The owners a bone command names: what the names resolve to, and (all of them, or only
// when those are none) every reference target whose key is the whole text.
std::vector<cRefTargetEntity*> BoneOwners(const char* names, const char* label, bool keyHoldersToo)
{
    std::vector<cRefTargetEntity*> owners;
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, label);
    for (int i = 0; i < count; ++i)
        if (found[i])
            owners.push_back(found[i]);
    // The key search walks all game entities, so without keyHoldersToo it runs only when the
    // lookup gave nothing. Null or empty names skip it, which keeps entities with an empty key
    // from matching.
    if ((owners.empty() || keyHoldersToo) && names && names[0] != '\0')
    {
        VisGame_cl& game = Vision::Game();
        for (int i = 0; i < game.GetEntityCount(); ++i)
        {
            auto* entity = dynamic_cast<cRefTargetEntity*>(game.GetEntity(i));
            // The comparison is exact and case-sensitive, and the text is not split: a text that
            // lists two names matches only a key spelled exactly like the whole list.
            if (entity && !entity->IsRemoved() && entity->GetObjectKey() && std::strcmp(entity->GetObjectKey(), names) == 0)
                owners.push_back(entity);
        }
    }
    return owners;
}

// Hangs the object on the owner's bone: a physics entity as a body, a game entity or
// counted object as an effect. False when the owner refuses it.
bool HangOnBone(cRefTargetEntity& owner, VisObject3D_cl& object, const char* bone, const VisMatrix4x4_cl& offset,
                bool relativeToBindPose)
{
    // The physics test has to come first, because a cPhysXEntity is also a VisObject3D_cl and
    // would otherwise be hung as an effect.
    if (auto* body = dynamic_cast<cPhysXEntity*>(&object))
        return owner.AttachToBone(body, bone, offset, relativeToBindPose) != nullptr;
    return owner.AttachEffectToBone(&object, bone, offset, relativeToBindPose) != nullptr;
}
}

// ---- Searchlights

void cMission::CheckReflector(const char* unitNames, const char* targetNames, float seconds, float radius)
{
    if (!std::isfinite(seconds) || !std::isfinite(radius))
        return;
    ForEachNamedUnit64(unitNames, "CheckReflector", [&](cAiUnit& unit) {
        // Each searchlight of each named unit gets the same targets, time and radius; the target
        // names are passed on as text, unresolved.
        ForEachSearchlight(unit, [&](cWeapon& weapon) { weapon.CheckReflector(Text(targetNames), seconds, radius); });
    });
}

// Takes no names: it acts on the unit the driving player controls, and does nothing if nobody
// drives or the controlled object is not a cAiUnit.
void cMission::UncheckReflector()
{
    const cPlayer* driving = GetDrivingPlayer();
    auto* unit = driving ? dynamic_cast<cAiUnit*>(driving->GetControlledUnit()) : nullptr;
    if (unit)
        ForEachSearchlight(*unit, [](cWeapon& weapon) { weapon.UncheckReflector(); });
}

// ---- Collisions with other entities

void cMission::EnableEntityCollisions(const char* unitNames, float strength, const char* excludedNames,
                                      const char* includedNames)
{
    if (!std::isfinite(strength))
        return;
    // The flags test the text, not what it resolves to. Null and "" both mean no list was given,
    // while a name that matches nothing still reaches the setter with an empty list.
    const bool excluding = excludedNames && excludedNames[0] != '\0';
    const bool including = includedNames && includedNames[0] != '\0';
    // Both lists are resolved once, before the unit loop, so all units receive the same handles.
    const std::vector<cEntityHandle> excluded = excluding ? HandlesOf(excludedNames, "EnableEntityCollisions") : std::vector<cEntityHandle>();
    const std::vector<cEntityHandle> included = including ? HandlesOf(includedNames, "EnableEntityCollisions") : std::vector<cEntityHandle>();
    ForEachNamedUnit64(unitNames, "EnableEntityCollisions", [&](cAiUnit& unit) {
        // Enabling overwrites earlier settings: the margin returns to the default and the last
        // flag to false. The component is fetched only after this call, and a unit that still has
        // none gets no lists.
        unit.SetCollisionDamage(true, strength, cUnitCollisionComponent::DEFAULT_SIZE_MARGIN, false);
        cUnitCollisionComponent* record = unit.GetCollisionComponent();
        if (!record)
            return;
        // An empty list leaves the record's list as it was.
        if (excluding)
            record->SetExcluded(excluded);
        if (including)
            record->SetIncluded(included);
    });
}

void cMission::DisableEntityCollisions(const char* unitNames)
{
    ForEachNamedUnit64(unitNames, "DisableEntityCollisions", [](cAiUnit& unit) {
        // The current factor, margin and vehicle flag are read back and passed in again, so only
        // the on/off state changes.
        unit.SetCollisionDamage(false, unit.GetCollisionDamageFactor(), unit.GetCollisionSizeMargin(),
                                unit.GetCollisionSparesVehicles());
    });
}

// ---- Bones

void cMission::AttachEntityToBone(const char* ownerNames, VisBaseEntity_cl* entity, const char* bone,
                                  const VisVector_cl& position, const VisVector_cl& rotation)
{
    if (!entity || !IsFinite(position) || !IsFinite(rotation))
        return;
    VisQuaternion_cl turn;
    turn.SetEuler(rotation.x, rotation.y, rotation.z);
    VisMatrix4x4_cl offset;
    // The offset is built from the arguments alone; where the entity stands in the world plays no
    // part.
    offset.SetRotation(turn.GetMatrix());
    offset.SetTranslation(VisVector_cl(position.x, position.y, position.z, 1.0f));
    // An entity named as its own owner is skipped without a warning. With several owners, the same
    // entity is offered to each in turn, and a refusal by one does not stop the rest.
    for (cRefTargetEntity* owner : BoneOwners(ownerNames, "AttachEntityToBone", false))
        if (owner != entity && !HangOnBone(*owner, *entity, Text(bone), offset, false))
            VisError_cl::Get().Warning("AttachEntityToBone: %s cannot hold %s",
                                       VPrintableText(Text(owner->GetObjectKey())).c_str(),
                                       VPrintableText(Text(entity->GetObjectKey())).c_str());
}

// Moves what hangs on each owner over to one of its bones in two passes: first the scene children,
// then the entities in its attached list.
void cMission::AttachAllChildrenToBone(const char* ownerNames, const char* bone)
{
    for (cRefTargetEntity* owner : BoneOwners(ownerNames, "AttachAllChildrenToBone", true))
    {
        VisMatrix4x4_cl toOwner;
        // An owner whose world matrix has no inverse is skipped whole, since no relative placement
        // can be worked out.
        if (!owner->GetWorldMatrix().GetInverse(toOwner))
            continue;
        // The children keep their place in the world and follow the bone from now on.
        for (int index = 0; index < owner->GetChildCount();)
        {
            auto* child = dynamic_cast<VisBaseEntity_cl*>(owner->GetChild(index));
            // Multiplying by the inverse gives the child's placement relative to the owner: with
            // no rotation, an owner at x = 10 and a child at x = 13 give an offset of 3.
            if (!child || !HangOnBone(*owner, *child, Text(bone), toOwner * child->GetWorldMatrix(), true))
            {
                // The index moves on only past a child that stays, because detaching one shifts
                // the rest down. With A, B, C and B refused: A leaves from 0, B is now at 0 and is
                // passed, C leaves from 1, and the loop ends with one child left.
                ++index;
                continue;
            }
            // Detaching waits until the bone has accepted the child, so a refused child keeps its
            // parent.
            child->DetachFromParent();
            // A body now carried by the bone gives up its physics actor, so the simulation does
            // not place it as well.
            if (auto* body = dynamic_cast<cPhysXEntity*>(child); body && body->GetActor())
                body->RemovePhysicsActor();
        }
        if (const std::vector<cEntityHandle>* attached = owner->GetAttachedChildren())
        {
            // Works on a copy, because hanging a rider can alter the owner's own list during the
            // walk. Handles that no longer resolve are skipped.
            const std::vector<cEntityHandle> riders = *attached;
            for (const cEntityHandle& handle : riders)
                if (cRefTargetEntity* rider = handle.Get(); rider && rider != owner)
                    (void)HangOnBone(*owner, *rider, Text(bone), toOwner * rider->GetWorldMatrix(), true);
        }
    }
}
