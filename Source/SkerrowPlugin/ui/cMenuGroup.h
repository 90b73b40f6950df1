#pragma once

#include "ui/cMenuObject.h"

// Groups children under one transform and colour; draws nothing itself.
class cMenuGroup : public cMenuObject
{
    V_DECLARE_DYNCREATE(cMenuGroup)
};
