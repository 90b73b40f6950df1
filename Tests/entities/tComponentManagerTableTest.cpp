/*
 * Tests the fixed-size tables that list component managers and pass Update and Reset on to them in
 * the order of registration. A manager type that just logs these calls stands at the end of the
 * chain, so the two logs show who was driven, in what order and with which step. Local tables
 * cover the limits, duplicates and the joint registration in registry and list. The last test uses
 * the global tables, where what is registered stays for the rest of the process.
 */
#include "entities/tComponentManagerTable.h"

#include "entities/cComponentManagerBase.h"
#include "entities/tComponentManager.h"

#include "core/cWarningCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct cTableOwner
{
};

struct cTableRecord : tComponentRecord<cTableOwner>
{
};

std::vector<std::string> gUpdated;     // "name dt" per manager update, in call order
std::vector<std::string> gReset;

// Records nothing; notes when the tables drive it.
class cNotingManager final : public tComponentManager<cTableRecord, cTableOwner, 32>
{
public:
    explicit cNotingManager(const std::string& name) : tComponentManager(name.c_str()) {}
    // std::to_string writes six decimals, so a step of 0.05 is logged as "0.050000". The expected
    // strings depend on that form.
    void Update(float dtSeconds) override { gUpdated.push_back(std::string(GetName()) + " " + std::to_string(dtSeconds)); }
    void Reset() override { gReset.push_back(GetName()); }
};

using cTable64 = tComponentManagerTable<cComponentManagerBase, 64>;
using cTable2 = tComponentManagerTable<cComponentManagerBase, 2>;

// Each manager is allocated on its own, so its address stays the same while the vector grows and
// when it is handed to the caller.
std::vector<std::unique_ptr<cNotingManager>> MakeManagers(int count)
{
    std::vector<std::unique_ptr<cNotingManager>> managers;
    for (int i = 0; i < count; ++i)
        managers.push_back(std::make_unique<cNotingManager>("M" + std::to_string(i)));
    return managers;
}
}

TEST(tComponentManagerTable, RefusesTheManagerPastItsSixtyFourth)
{
    cWarningCounter warnings;
    cTable64 table("frame list");
    // Two more than the table holds, to see that a second refusal is also reported. The table
    // warns at each refusal, unlike a full manager, which does so once.
    auto managers = MakeManagers(66);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(table.Add(*managers[i])) << i;
    EXPECT_EQ(warnings.GetCount(), 0);
    EXPECT_FALSE(table.Add(*managers[64]));
    EXPECT_FALSE(table.Add(*managers[65]));
    EXPECT_EQ(table.GetCount(), 64);
    EXPECT_FALSE(table.Contains(*managers[64]));
    ASSERT_EQ(warnings.GetCount(), 2);
    EXPECT_EQ(warnings.GetTexts()[0], "Component manager \"M64\" not added to the frame list: table full");

    gUpdated.clear();
    table.UpdateAll(0.05f);
    ASSERT_EQ(gUpdated.size(), 64u);
    // The last call belongs to M63: neither refused manager was driven.
    EXPECT_EQ(gUpdated.back(), "M63 0.050000");
}

TEST(tComponentManagerTable, ListsAManagerOnce)
{
    cWarningCounter warnings;
    cTable64 table("registry");
    auto managers = MakeManagers(1);
    EXPECT_TRUE(table.Add(*managers[0]));
    // A second entry would have the manager updated twice per pass. It is refused with a warning
    // and the count stays at 1.
    EXPECT_FALSE(table.Add(*managers[0]));
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(warnings.GetCount(), 1);
}

// Construction order must not matter: the tables run in the order managers were registered.
TEST(tComponentManagerTable, UpdatesAndResetsInRegistrationOrder)
{
    auto managers = MakeManagers(3);
    cTable64 table("frame list");
    ASSERT_TRUE(table.Add(*managers[2]));
    ASSERT_TRUE(table.Add(*managers[0]));
    ASSERT_TRUE(table.Add(*managers[1]));
    gUpdated.clear();
    gReset.clear();
    table.UpdateAll(0.5f);
    table.ResetAll();
    EXPECT_EQ(gUpdated, (std::vector<std::string>{"M2 0.500000", "M0 0.500000", "M1 0.500000"}));
    EXPECT_EQ(gReset, (std::vector<std::string>{"M2", "M0", "M1"}));
}

TEST(tComponentManagerTable, RegistryAndListTakeAManagerTogetherOrNotAtAll)
{
    cWarningCounter warnings;
    auto managers = MakeManagers(4);
    cTable2 registry("registry");
    cTable2 list("render list");

    ASSERT_TRUE(AddToRegistryAndList(registry, &list, *managers[0]));
    ASSERT_TRUE(list.Add(*managers[1]));            // the list fills first
    // The registry still has one free place, but the list holds M0 and M1 and is full. M2 must
    // then be missing from both, or it would be reset without being updated.
    EXPECT_FALSE(AddToRegistryAndList(registry, &list, *managers[2]));
    EXPECT_EQ(registry.GetCount(), 1);
    EXPECT_FALSE(registry.Contains(*managers[2]));

    // The reverse case: the registry is full and the list empty, and the list must stay empty.
    cTable2 fullRegistry("registry");
    cTable2 emptyList("frame list");
    ASSERT_TRUE(fullRegistry.Add(*managers[0]));
    ASSERT_TRUE(fullRegistry.Add(*managers[1]));
    EXPECT_FALSE(AddToRegistryAndList(fullRegistry, &emptyList, *managers[2]));
    EXPECT_EQ(emptyList.GetCount(), 0);

    cTable2 onlyRegistry("registry");
    // A plain nullptr gives the compiler no list size to deduce, so the template arguments are
    // spelled out. The extra parentheses keep their commas from splitting the macro's argument.
    EXPECT_TRUE((AddToRegistryAndList<cComponentManagerBase, 2, 2>(onlyRegistry, nullptr, *managers[3])));
    EXPECT_EQ(onlyRegistry.GetCount(), 1);
    // One warning for each of the two refused pairs; leaving out the list is allowed and gives
    // none.
    EXPECT_EQ(warnings.GetCount(), 2);
}

// The global tables: a manager goes into the registry and exactly one list.
TEST(ComponentManagers, RegisteredManagersRunWithTheirList)
{
    // Static, because the global tables go on referring to both managers after the test. The
    // static flag makes the registration happen once even if the test body runs again.
    static cNotingManager stepped("GlobalStepped");
    static cNotingManager framed("GlobalFramed");
    static const bool registered = ComponentManagers_Register(stepped, eComponentList::FRAME) &&
                                   ComponentManagers_Register(framed, eComponentList::RENDER);
    ASSERT_TRUE(registered);
    {
        cWarningCounter warnings;
        // Already in the registry, so a second list is refused too; otherwise both updates would
        // drive this manager.
        EXPECT_FALSE(ComponentManagers_Register(stepped, eComponentList::RENDER));
        EXPECT_EQ(warnings.GetCount(), 1);
    }
    EXPECT_FALSE(ComponentManagers_GetRenderList().Contains(stepped));
    EXPECT_TRUE(ComponentManagers_GetRegistry().Contains(framed));

    gUpdated.clear();
    ComponentManagers_UpdateFrameList();
    EXPECT_EQ(gUpdated, std::vector<std::string>{"GlobalStepped 0.050000"});
    gUpdated.clear();
    ComponentManagers_UpdateRenderList(0.016f);
    EXPECT_EQ(gUpdated, std::vector<std::string>{"GlobalFramed 0.016000"});
    gReset.clear();
    ComponentManagers_ResetAll();
    // The reset goes through the registry and so reaches the managers of both lists.
    EXPECT_EQ(gReset, (std::vector<std::string>{"GlobalStepped", "GlobalFramed"}));
}
