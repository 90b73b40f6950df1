#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cPhysXEntity;

// An entity whose pose its simulated body decides: the render object follows the body.
struct cCopyPhysicsToRender : tComponentRecord<cPhysXEntity>
{
    // Every coordinate of a body the world keeps lies within this distance of the origin.
    static constexpr float WORLD_LIMIT = 350000.0f;

    // The copy for one record, run by the pass (the manager's frame-list update is empty).
    void Update(float dtSeconds);
};

class cCopyPhysicsToRenderManager final : public tComponentManager<cCopyPhysicsToRender, cPhysXEntity, 8192>
{
public:
    cCopyPhysicsToRenderManager() : tComponentManager("CopyPhysicsToRender") {}
    void Update(float) override {}
    // Every active record once, after the physics results of the step are in.
    void CopyAll();

    static cCopyPhysicsToRenderManager& Instance();
};

cComponentManagerBase* CopyPhysicsToRender_GetManager();
// The mission's step and the ragdoll test state run this once a step.
void CopyPhysicsToRender_StepPass();
