#pragma once
#include "Vision/VString.h"

#include <cstdint>

class vPhysXActor;

// A static mesh placed in the world: found by its object key, known to the game by its mesh
// key (never 0), colliding through its static actor (may be null). It lists itself while it
// lives; the engine's static-mesh search walks that list.
class VisStaticMeshInstance_cl
{
public:
    VisStaticMeshInstance_cl(const char* objectKey, vPhysXActor* actor);
    ~VisStaticMeshInstance_cl();
    VisStaticMeshInstance_cl(const VisStaticMeshInstance_cl&) = delete;
    VisStaticMeshInstance_cl& operator=(const VisStaticMeshInstance_cl&) = delete;

    const char* GetObjectKey() const { return mObjectKey.AsChar(); }
    uint32_t GetMeshKey() const { return mMeshKey; }
    vPhysXActor* GetActor() const { return mActor; }

    static int GetCount();
    static VisStaticMeshInstance_cl* GetAt(int index);   // null outside the list
    // The instances whose object key is the whole name (ASCII case ignored), up to capacity;
    // the number written. An empty name finds nothing.
    static int SearchByKey(const char* objectKey, VisStaticMeshInstance_cl** found, int capacity);
    // Null for a key no living instance has.
    static VisStaticMeshInstance_cl* FindByMeshKey(uint32_t meshKey);

private:
    VString mObjectKey;
    uint32_t mMeshKey;
    vPhysXActor* mActor;
};
