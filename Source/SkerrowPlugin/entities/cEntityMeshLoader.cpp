/*
 * Streams models in for entities as the camera comes near. The capture stores one shared view,
 * from which OnCreate takes the record's distance and Update the camera's place and direction, so
 * it has to run before them or they work with an older view. Each Update either waits, asks the
 * mesh manager for the model, or finishes and removes its own record by index and serial.
 */
#include "entities/cEntityMeshLoader.h"

#include "core/DebugLog.h"
#include "entities/cPhysXEntity.h"
#include "render/cMeshManager.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"

#include <cmath>

template class tComponentManager2<cEntityMeshLoader>;

namespace
{
cMeshStreamingCamera gCamera;
}

void EntityMeshStreaming_CaptureCamera()
{
    gCamera.mPosition = Vision::GetMainCameraPosition();
    // The camera looks along the first column of its rotation.
    VisVector_cl direction = Vision::GetMainCameraRotation().GetColumn(0);
    direction.w = 0.0f;
    const float lengthSq = direction.GetLengthSquared();
    // A zero or non-finite direction keeps the previous one, so the stored direction stays unit
    // length, as the angle test in Update needs.
    if (lengthSq > 0.0f && std::isfinite(lengthSq))
        gCamera.mDirection = direction * (1.0f / std::sqrt(lengthSq));
    const VisRenderContext_cl* context = VisRenderContext_cl::GetCurrentContext();
    if (context && std::isfinite(context->GetFarClip()))
        gCamera.mFarClipSq = context->GetFarClip() * context->GetFarClip();
}

const cMeshStreamingCamera& EntityMeshStreaming_GetCamera() { return gCamera; }

const char* EntityMeshStreaming_NormalisePath(const char* fileName)
{
    if (!fileName)
        return "";
    // "\Models\a" becomes "Models\a", while "\\server\a" stays whole. Reading the second character
    // is fine for a one-character text: it is the terminating zero.
    if ((fileName[0] == '\\' || fileName[0] == '/') && fileName[1] != '\\')
        return fileName + 1;
    return fileName;
}

float EntityMeshStreaming_DistanceSq(const cPhysXEntity* entity)
{
    float distanceSq = gCamera.mFarClipSq;
    const float ownFarClip = entity ? entity->GetFarClipDistance() : 0.0f;
    if (ownFarClip > 0.0f && ownFarClip * ownFarClip < distanceSq)
        distanceSq = ownFarClip * ownFarClip;
    return distanceSq;
}

// Taken once, so a far clip captured later does not change the reach of a record that exists
// already.
void cEntityMeshLoader::OnCreate() { mDistanceSq = EntityMeshStreaming_DistanceSq(mOwner); }

void cEntityMeshLoader::Update(float)
{
    // The entity's calls below may remove or move this record: only these copies are safe after them.
    tComponentManager2<cEntityMeshLoader>& manager = tComponentManager2<cEntityMeshLoader>::Instance();
    const int32_t index = mIndex;
    const int32_t serial = mSerial;
    cPhysXEntity* entity = mOwner;
    if (!entity || mModelPath.IsEmpty())
    {
        manager.Remove(index, serial, true);   // nothing to load
        return;
    }
    if (entity->GetMesh())
    {
        entity->OnModelStreamedIn();
        manager.Remove(index, serial, true);
        return;
    }

    const VisVector_cl toEntity = entity->GetTrackedPosition() - gCamera.mPosition;
    const float distanceSq = toEntity.GetLengthSquared();
    // Written as a negated test so that a distance that is not a number also waits.
    if (!(distanceSq <= mDistanceSq))
        return;
    // The quotient is the cosine of the angle to the view: 10 units away with a dot product of -2
    // gives -0.2, below -0.15, so the entity waits. At distance zero there is no angle and nothing
    // to divide by.
    if (distanceSq > 0.0f && toEntity.Dot(gCamera.mDirection) / std::sqrt(distanceSq) < BEHIND_CAMERA_DOT)
        return;

    VDynamicMesh* mesh = nullptr;
    // True with a null mesh means known to be missing; false means not in the cache yet, so the
    // record stays and asks again at its next update.
    if (cMeshManager::Get().FindMesh(mModelPath.AsChar(), mesh))
    {
        if (!mesh)
        {
            // The cache remembers the file as missing: waiting on it would never end.
            DebugLog("Entity %s: model %s is missing, it stays without one", entity->GetObjectKey(),
                     mModelPath.AsChar());
            manager.Remove(index, serial, true);
            return;
        }
        entity->SetMesh(mesh);
        entity->ApplyClassSkin();
        entity->UpdateCachedBounds(true);
        entity->OnModelStreamedIn();
        manager.Remove(index, serial, true);
        return;
    }
    if (!mRequested)
    {
        // Set before the call, so the load is requested once per record and nothing in the record
        // is written afterwards.
        mRequested = true;
        cMeshManager::Get().PreloadModelResources(mModelPath.AsChar(), entity->GetHandle());
    }
}

void EntityMeshLoader_LoadAllPending() { tComponentManager2<cEntityMeshLoader>::Instance().UpdateAll(0.0f); }
