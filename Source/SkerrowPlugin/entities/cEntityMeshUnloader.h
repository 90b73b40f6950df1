#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include "Vision/VString.h"

#include <cstdint>

class cPhysXEntity;

// Takes the model away from a static base entity once it is 5 percent beyond the view
// distance, and hands the entity back to a loader record, so the model returns when the
// camera does. The entity keeps the record's handle.
class cEntityMeshUnloader : public tComponentRecord2<cPhysXEntity>
{
public:
    static constexpr int32_t UPDATE_BUDGET = 300;
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::A;
    // 1.05 squared: the gap keeps an entity on the edge from loading and unloading in turn.
    static constexpr float UNLOAD_MARGIN_SQ = 1.1025f;

    void OnCreate();
    void Update(float dtSeconds);

    void SetModelPath(const char* path) { mModelPath = path ? path : ""; }
    const VString& GetModelPath() const { return mModelPath; }
    float GetDistanceSq() const { return mDistanceSq; }

private:
    VString mModelPath;
    float mDistanceSq = 0.0f;
};

extern template class tComponentManager2<cEntityMeshUnloader>;
