#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cPhysXEntity;

// The camera as the mission's step saw it before the components ran; the mesh streaming
// compares every entity against this one view.
struct cMeshStreamingCamera
{
    float mFarClipSq = 7500.0f * 7500.0f;        // of the main render context
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
    VisVector_cl mDirection{1.0f, 0.0f, 0.0f};   // unit length, where the camera looks
};

// Takes position and viewing direction from the main camera and the far clip from the main
// render context; without a render context the far clip keeps its last value.
void EntityMeshStreaming_CaptureCamera();
const cMeshStreamingCamera& EntityMeshStreaming_GetCamera();

// The model path as a streaming record keeps it: one leading '\' or '/' dropped, unless a
// '\' follows it (a network path). Points into the given text; null gives "".
const char* EntityMeshStreaming_NormalisePath(const char* fileName);

// Gives a physics entity its model once the entity comes within view distance in front of
// the camera, asking the background loader for a model the cache does not hold yet. The
// entity keeps the record's handle; the record removes itself once the model is in.
class cEntityMeshLoader : public tComponentRecord2<cPhysXEntity>
{
public:
    static constexpr int32_t UPDATE_BUDGET = 200;
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::A;
    // Behind the camera is a direction more than about 99 degrees away from the view.
    static constexpr float BEHIND_CAMERA_DOT = -0.15f;

    void OnCreate();
    void Update(float dtSeconds);

    void SetModelPath(const char* path) { mModelPath = path ? path : ""; }
    const VString& GetModelPath() const { return mModelPath; }
    bool IsRequested() const { return mRequested; }
    float GetDistanceSq() const { return mDistanceSq; }

private:
    VString mModelPath;
    bool mRequested = false;   // the background load has been asked for
    float mDistanceSq = 0.0f;
};

// The level load's pass over every pending loader, so what the start camera sees is in.
void EntityMeshLoader_LoadAllPending();

// Squared streaming distance for an entity: the captured far clip, or the entity's own far
// clip when that is set and nearer.
float EntityMeshStreaming_DistanceSq(const cPhysXEntity* entity);

extern template class tComponentManager2<cEntityMeshLoader>;
