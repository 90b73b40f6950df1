#pragma once

#include "core/tGlobalInstance.h"

// The in-game overlay as the game flow sees it before the HUD exists: one object
// per loaded scene, none between scenes.
class cGuiOverlay : public tGlobalInstance<cGuiOverlay>
{
public:
    void Destroy() {}
    void Draw() {}
    void StepUpdate() {}
};
