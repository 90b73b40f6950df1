#pragma once
#include <cstdint>

// Header of every record of a fixed-capacity component manager. A component type derives
// from it and hides the hooks it needs: OnCreate once the owner is set, OnClear when the
// record is removed or reset (release what the payload holds), Update on each manager update.
template <class tOwner>
struct tComponentRecord
{
    using Owner = tOwner;

    Owner* mOwner = nullptr;    // null while the record is free
    int32_t mIndex = -1;        // slot the record occupies, -1 while free

    void OnCreate() {}
    void OnClear() {}
    void Update(float dtSeconds) {}
};
