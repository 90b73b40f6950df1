/*
 * Numbers zones from 1 upwards; the atomic counter keeps numbers distinct across threads.
 */
#include "Vision/VisVisibilityZone_cl.h"

#include <atomic>

namespace
{
std::atomic<int> gZonesMade{0};
}

VisVisibilityZone_cl::VisVisibilityZone_cl()
    : mNumber(++gZonesMade)
{
}
