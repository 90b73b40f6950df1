// The message pools form one table in type-id order: each type's factory hands out messages
// from the table's entry at its id, and the capacities are the ones the types are sized for.
#include "net/MsgPools.h"
#include "net/cMsgBase.h"
#include "net/cMsgTypeTable.h"
#include "net/tAllocator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(MsgPools, TheTableHoldsEveryTypesPoolAtItsIdWithItsCapacity)
{
    const auto pools = MsgPools_GetAll();
    ASSERT_EQ(pools.size(), static_cast<size_t>(cMsgTypeTable::LAST_TYPE_ID));
    std::map<uint32_t, int> capacities;
    for (int32_t id = cMsgTypeTable::FIRST_TYPE_ID; id <= cMsgTypeTable::LAST_TYPE_ID; ++id)
    {
        SCOPED_TRACE(id);
        const cAllocatorBase* pool = pools[static_cast<size_t>(id - 1)];
        ASSERT_NE(pool, nullptr);
        const std::string typeName = cMsgTypeTable::GetName(id);
        ASSERT_EQ(typeName.rfind("mt_", 0), 0u);
        EXPECT_EQ(std::string(pool->GetName()), "Allocator_cMsg" + typeName.substr(3));
        ++capacities[pool->GetCapacity()];

        cMsgBase* msg = cMsgTypeTable::Create(static_cast<uint8_t>(id));
        ASSERT_NE(msg, nullptr);
        const auto* record = dynamic_cast<const cAllocated*>(msg);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mPool, pool) << "the factory takes from the table's pool";
        msg->Release();
    }
    const std::map<uint32_t, int> expected = {{4, 5},   {8, 4},   {16, 20}, {24, 1},  {32, 6},  {64, 52},
                                              {128, 14}, {256, 9}, {512, 3}, {756, 1}, {864, 1}, {1024, 4}};
    EXPECT_EQ(capacities, expected);
    EXPECT_EQ(pools[3]->GetCapacity(), 1024u) << "Kill";
    EXPECT_EQ(pools[25]->GetCapacity(), 756u) << "DriverPathChanged";
}
