#pragma once
#include <cstdint>

class cMsgBase;

// The 120 message types by id: their names ("mt_" + name), whether their header carries
// the entity's network id, and creation by the id a packet names.
class cMsgTypeTable
{
public:
    static constexpr int32_t FIRST_TYPE_ID = 1;
    static constexpr int32_t LAST_TYPE_ID = 120;

    static bool IsValidId(int32_t typeId) { return typeId >= FIRST_TYPE_ID && typeId <= LAST_TYPE_ID; }
    // "invalid" for 0 and for any id outside 1..120.
    static const char* GetName(int32_t typeId);
    // True for the 35 entity-addressed types.
    static bool CarriesNetId(int32_t typeId);
    // A message of that type from its pool; null for an unknown id or an exhausted pool.
    [[nodiscard]] static cMsgBase* Create(uint8_t typeId);
    // False for an id whose factory is not linked in.
    static bool HasFactory(uint8_t typeId);
};

// What the packet readers call: cMsgTypeTable::Create.
[[nodiscard]] cMsgBase* CreateMsgById(uint8_t typeId);
