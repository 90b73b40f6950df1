// Each message type's factory hands out messages from its own pool, named after the type, until
// the pool's capacity is out; the capacities are the ones the types are sized for.
#include "net/cMsgBase.h"
#include "net/cMsgTypeTable.h"
#include "net/tAllocator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// How many messages of the type the factory hands out before it answers null; all go back.
uint32_t HandOutAll(int32_t id, const cAllocatorBase** pool)
{
    std::vector<cMsgBase*> taken;
    for (int i = 0; i < 4096; ++i)
    {
        cMsgBase* msg = cMsgTypeTable::Create(static_cast<uint8_t>(id));
        if (!msg)
            break;
        taken.push_back(msg);
    }
    if (!taken.empty())
        if (const auto* record = dynamic_cast<const cAllocated*>(taken.front()))
            *pool = record->mPool;
    for (cMsgBase* msg : taken)
        msg->Release();
    return static_cast<uint32_t>(taken.size());
}
}

TEST(MsgPools, EachTypesFactoryHandsOutItsOwnPoolsCapacityAndNoMore)
{
    std::map<uint32_t, int> capacities;
    std::map<const cAllocatorBase*, int32_t> owners;
    uint32_t kill = 0, pathChanged = 0;
    for (int32_t id = cMsgTypeTable::FIRST_TYPE_ID; id <= cMsgTypeTable::LAST_TYPE_ID; ++id)
    {
        SCOPED_TRACE(id);
        const cAllocatorBase* pool = nullptr;
        const uint32_t handedOut = HandOutAll(id, &pool);
        ASSERT_NE(pool, nullptr);
        EXPECT_TRUE(owners.emplace(pool, id).second) << "a pool of its own";
        const std::string typeName = cMsgTypeTable::GetName(id);
        ASSERT_EQ(typeName.rfind("mt_", 0), 0u);
        EXPECT_EQ(std::string(pool->GetName()), "Allocator_cMsg" + typeName.substr(3));
        EXPECT_EQ(pool->GetCapacity(), handedOut);
        ++capacities[handedOut];
        kill = typeName == "mt_Kill" ? handedOut : kill;
        pathChanged = typeName == "mt_DriverPathChanged" ? handedOut : pathChanged;

        cMsgBase* again = cMsgTypeTable::Create(static_cast<uint8_t>(id));
        ASSERT_NE(again, nullptr) << "every message went back";
        again->Release();
    }
    const std::map<uint32_t, int> expected = {{4, 5},   {8, 4},   {16, 20}, {24, 1},  {32, 6},  {64, 52},
                                              {128, 14}, {256, 9}, {512, 3}, {756, 1}, {864, 1}, {1024, 4}};
    EXPECT_EQ(capacities, expected);
    EXPECT_EQ(kill, 1024u);
    EXPECT_EQ(pathChanged, 756u);
}
