/*
 * Hangs a refuel tube model on a helicopter whose class names one. CreateRefuelTube builds the
 * entity at the class offset, attaches it and keeps the pointer. GetRefuelTube gives that pointer
 * out only while the scene still lists the entity.
 */
#include "ai/heli/cHeliAI.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliClass.h"
#include "mission/cMission.h"

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

VisBaseEntity_cl* cHeliAI::GetRefuelTube() const
{
    // The scene may have freed it with the level.
    return mRefuelTube && Vision::Game().IsListed(mRefuelTube) ? mRefuelTube : nullptr;
}

void cHeliAI::CreateRefuelTube()
{
    const cHeliClass* heliClass = GetHeliClass();
    // A tube still listed ends the call, so repeated calls leave one tube; one the scene has
    // dropped is built anew.
    if (!heliClass || heliClass->mRefuelTubeModelFileName.IsEmpty() || GetRefuelTube())
        return;
    const VisVector_cl& scale = GetScaling();
    const VisVector_cl& offset = heliClass->mRefuelTubeLocalGfxOffset;
    const VisMatrix3x3_cl& rotation = GetRotationMatrix();
    // Scaled per axis before the turn: offset (0, 0, -2) at scale 1.5 becomes (0, 0, -3) in the
    // helicopter's own axes.
    VisVector_cl position = rotation * VisVector_cl(offset.x * scale.x, offset.y * scale.y, offset.z * scale.z) +
                            GetPosition();
    position.w = 1.0f;
    VisBaseEntity_cl* probe = Vision::Game().CreateEntity("VisBaseEntity_cl", position);
    if (!probe)
        return;
    if (const cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->ApplyFarClip(probe);
    probe->SetModelFileName(heliClass->mRefuelTubeModelFileName.AsChar());
    probe->SetRotationMatrix(rotation);
    probe->SetScaling(scale);
    if (!probe->AttachToParent(this))
    {
        // Unattached, the tube would stay behind as the helicopter flies off.
        probe->Free();
        return;
    }
    probe->SetVisibleBitmask(IsActive() ? 0xFFFFFFFFu : 0u);
    mRefuelTube = probe;
}
