#pragma once

#include "core/tGlobalInstance.h"

// The global unit registry as the game flow sees it before units exist: it only
// exists from the game manager's start to its quit.
class cUnitRegistry : public tGlobalInstance<cUnitRegistry>
{
};
