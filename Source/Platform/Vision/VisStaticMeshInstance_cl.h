#pragma once

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <vector>

class vPhysXActor;

// One drawn part of a placed static mesh: it is drawn only between its near and its far
// clip distance from the camera (0 and 0: always).
class VisStaticSubmeshInstance_cl
{
public:
    // Ignored unless 0 <= near <= far, both finite.
    void SetClipSettings(float nearClip, float farClip);
    float GetNearClip() const { return mNearClip; }
    float GetFarClip() const { return mFarClip; }
    // Whether a point at this distance from the camera is drawn.
    bool IsDrawnAt(float distance) const;

private:
    float mNearClip = 0.0f;
    float mFarClip = 0.0f;
};

// A static mesh placed in the world (a building shell, rocks, a bridge) with its submesh
// instances: found by its object key, known to the game by its mesh key (never 0), colliding
// through its static actor (may be null). It lists itself while it lives; the engine's
// static-mesh search walks that list.
class VisStaticMeshInstance_cl
{
public:
    static constexpr int MAX_SUBMESHES = 64;

    // The submesh count is cut to 1..MAX_SUBMESHES.
    VisStaticMeshInstance_cl(const char* objectKey, const char* modelName, const VisVector_cl& position,
                             int submeshCount, vPhysXActor* actor = nullptr);
    // A one-part mesh without a model name, at the origin.
    VisStaticMeshInstance_cl(const char* objectKey, vPhysXActor* actor);
    ~VisStaticMeshInstance_cl();
    VisStaticMeshInstance_cl(const VisStaticMeshInstance_cl&) = delete;
    VisStaticMeshInstance_cl& operator=(const VisStaticMeshInstance_cl&) = delete;

    const char* GetObjectKey() const { return mObjectKey.AsChar(); }
    const char* GetModelName() const { return mModelName.AsChar(); }
    const VisVector_cl& GetPosition() const { return mPosition; }
    uint32_t GetMeshKey() const { return mMeshKey; }
    vPhysXActor* GetActor() const { return mActor; }
    int GetSubmeshInstanceCount() const { return static_cast<int>(mSubmeshes.size()); }
    VisStaticSubmeshInstance_cl* GetSubmeshInstance(int index);   // null outside
    const VisStaticSubmeshInstance_cl* GetSubmeshInstance(int index) const;

    static int GetCount();
    static VisStaticMeshInstance_cl* GetAt(int index);   // null outside the list
    // The instances whose object key is the whole name (ASCII case ignored), up to capacity;
    // the number written. An empty name finds nothing.
    static int SearchByKey(const char* objectKey, VisStaticMeshInstance_cl** found, int capacity);
    // Null for a key no living instance has.
    static VisStaticMeshInstance_cl* FindByMeshKey(uint32_t meshKey);

private:
    VString mObjectKey;
    VString mModelName;
    VisVector_cl mPosition;
    std::vector<VisStaticSubmeshInstance_cl> mSubmeshes;
    uint32_t mMeshKey;
    vPhysXActor* mActor;
};
