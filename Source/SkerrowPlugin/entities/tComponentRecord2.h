#pragma once
#include <cstdint>

// When the framework updates a heap-stored manager: every fixed step (A), every rendered
// frame (B), or never (its owners read and write the records themselves).
enum class eComponentGroup
{
    A,
    B,
    NONE,
};

// Header of every record of a heap-stored component manager. A component type derives from
// it, hides the hooks it needs (as for tComponentRecord) and overrides the two traits:
// most types are updated every step, every active record each time.
template <class tOwner>
struct tComponentRecord2
{
    using Owner = tOwner;

    static constexpr int32_t UPDATE_BUDGET = -1;    // -1 all active records, n > 0 round robin
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::A;

    Owner* mOwner = nullptr;    // null while the record is free
    int32_t mIndex = -1;        // slot the record occupies, -1 while free
    int32_t mSerial = -1;       // unique for the life of the process, -1 while free

    void OnCreate() {}
    void OnClear() {}
    void Update(float dtSeconds) {}
};
