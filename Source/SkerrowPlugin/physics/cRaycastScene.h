#pragma once

#include "core/tGlobalInstance.h"

// The separate physics scene for raycasts; one instance at most.
class cRaycastScene : public tGlobalInstance<cRaycastScene>
{
public:
    // Frees the instance; a second release finds nothing.
    static void Release() { delete Instance(); }
};
