#pragma once
#include <cstdint>

class cMsgBase;

// The common face of the message pools, so a message can be given back without knowing
// its pool's capacity. One pool per message type, static for the plug-in's lifetime.
class cAllocatorBase
{
public:
    virtual ~cAllocatorBase() = default;

    // Takes a message back. False, with nothing changed, for a pointer this pool did not
    // hand out or one already given back.
    [[nodiscard]] virtual bool Free(cMsgBase* msg) = 0;
    virtual const char* GetName() const = 0;
    virtual uint32_t GetCapacity() const = 0;

    // Called when a pool is exhausted; unset, the exhaustion is silent (the null from the
    // factory is the only sign). Tests and debug builds may watch it.
    static void (*sExhaustedHook)(const char* poolName, const char* file, int line, const char* what);

protected:
    static void ReportExhausted(const char* poolName, const char* file, int line);
};
