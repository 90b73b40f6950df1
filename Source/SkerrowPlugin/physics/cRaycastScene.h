#pragma once

#include "core/tGlobalInstance.h"

class vPhysXScene;

// The separate physics scene for raycasts; one instance at most. The game makes it
// without a scene of its own, so nothing lands in it; a scene given at construction is
// borrowed, not owned.
class cRaycastScene : public tGlobalInstance<cRaycastScene>
{
public:
    explicit cRaycastScene(vPhysXScene* scene = nullptr) : mScene(scene) {}

    // Frees the instance; a second release finds nothing.
    static void Release() { delete Instance(); }

    // Leaving play or loading drops every ray-only actor the level left behind.
    void ReleaseAllActors();

    vPhysXScene* GetScene() const { return mScene; }

private:
    vPhysXScene* mScene = nullptr;
};
