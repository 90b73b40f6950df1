#pragma once
#include <compare>
#include <cstdint>
#include <type_traits>
#include <vector>

class cRefTargetEntity;

// A reference to a game entity that may outlive it: slot index plus the slot's serial.
// Resolve it at every use; it resolves to null once the entity is gone, even after the
// slot has been given to another entity. (-1, -1) refers to nothing.
class cEntityHandle
{
public:
    cEntityHandle() = default;
    explicit cEntityHandle(const cRefTargetEntity* entity) { Set(entity); }
    cEntityHandle(int32_t index, int32_t serial) : mIndex(index), mSerial(serial) {}

    // The entity's own handle; the empty handle for null.
    cEntityHandle& Set(const cRefTargetEntity* entity);
    void Clear() { *this = cEntityHandle(); }

    cRefTargetEntity* Get() const;
    // True when the handle resolves to the entity; for null, when it resolves to nothing.
    bool RefersTo(const cRefTargetEntity* entity) const { return Get() == entity; }
    bool IsEmpty() const { return mIndex == -1 && mSerial == -1; }

    int32_t GetIndex() const { return mIndex; }
    int32_t GetSerial() const { return mSerial; }

    // Ordered by (index, serial), never by what the handle resolves to: a key stays in
    // place when its entity dies, and every peer sorts the same way.
    friend bool operator==(const cEntityHandle&, const cEntityHandle&) = default;
    friend std::strong_ordering operator<=>(const cEntityHandle&, const cEntityHandle&) = default;

private:
    int32_t mIndex = -1;
    int32_t mSerial = -1;
};

static_assert(sizeof(cEntityHandle) == 8, "handles travel in messages as two 32-bit words");
static_assert(std::is_trivially_copyable_v<cEntityHandle>, "handles are copied raw");

// Removes the first element equal to the entity's handle; order is kept.
void EntityHandleVector_Remove(std::vector<cEntityHandle>& handles, const cRefTargetEntity* entity);
