#pragma once
#include "Vision/VisVector_cl.h"

// Where this process's flak shells burst: a count and the last point, for the unit trace.
class cFlakBurstLog
{
public:
    static void Add(const VisVector_cl& point);
    static int GetCount();
    static const VisVector_cl& GetLast();
};
