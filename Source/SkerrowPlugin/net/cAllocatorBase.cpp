/*
 * Holds the exhaustion hook shared by the pools and the one function through which they report to
 * it.
 */
#include "net/cAllocatorBase.h"

// A constant initialiser, so the hook is already null before the pools' constructors run.
void (*cAllocatorBase::sExhaustedHook)(const char*, const char*, int, const char*) = nullptr;

void cAllocatorBase::ReportExhausted(const char* poolName, const char* file, int line)
{
    // The hook only observes: it returns nothing, so it cannot supply a slot.
    if (sExhaustedHook)
        sExhaustedHook(poolName, file, line, "out of memory");
}
