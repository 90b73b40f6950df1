#pragma once

#include <memory>

#include "Vision/VisionApp_cl.h"

class vPhysXScene;

// The physics module the application steps: one scene, stepped with the game step and
// fetched on the main thread. The vPhysX engine plug-in creates and removes it.
class vPhysXModule : public IVisPhysicsModule_cl
{
public:
    vPhysXModule();
    ~vPhysXModule() override;

    // The plug-in's module while the plug-in is initialised, else null.
    static vPhysXModule* GetInstance();
    // Plug-in start and end: the module becomes every engine start's default physics
    // module and is set on the running application when it has none.
    static void Install();
    static void Uninstall();

    vPhysXScene& GetScene() { return *mScene; }

    void Step(float seconds) override;
    void FetchResults() override;
    void PerformRaycast(VisPhysicsRaycastBase_cl* query) override;

private:
    std::unique_ptr<vPhysXScene> mScene;
};
