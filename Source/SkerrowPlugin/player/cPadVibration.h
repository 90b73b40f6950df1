#pragma once

#include "core/tGlobalInstance.h"

// Pad vibration as the game flow sees it before pads exist: one global object
// outside the editor, updated once a step.
class cPadVibration : public tGlobalInstance<cPadVibration>
{
public:
    void Update() {}
};
