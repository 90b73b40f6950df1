/*
 * Checks that the wallmark manager refuses bad input, stops at a fixed capacity and reuses marks
 * that were removed. Marks belong to the manager and are handed out as plain pointers, so callers
 * only give them back through RemoveWallmark or RemoveAll.
 */
#include "Vision/VWallmarkManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

TEST(VWallmarkManager, RefusesWhatItCannotDrawAndEveryMarkPastItsCapacity)
{
    auto manager = std::make_unique<VWallmarkManager>();
    VSmartPtr<VTextureObject> texture(new VTextureObject("blade.dds", true));
    const VisMatrix3x3_cl turn;
    const VColorRef white(255, 255, 255, 255);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(manager->CreateWallmark(nullptr, 2, VisVector_cl(), turn, white, -1.0f, 0.0f), nullptr);
    EXPECT_EQ(manager->CreateWallmark(texture.GetPtr(), 2, VisVector_cl(nan, 0.0f, 0.0f), turn, white, -1.0f, 0.0f),
              nullptr);
    VisMatrix3x3_cl broken;
    // One bad element out of nine is enough for a refusal, and the live count must stay at 0.
    broken(1, 2) = nan;
    EXPECT_EQ(manager->CreateWallmark(texture.GetPtr(), 2, VisVector_cl(), broken, white, -1.0f, 0.0f), nullptr);
    EXPECT_EQ(manager->GetLiveCount(), 0);

    std::vector<VProjectedWallmark*> marks;
    // Fills every place, so that the next call can fail only for lack of room.
    for (int i = 0; i < VWallmarkManager::CAPACITY; ++i)
        marks.push_back(manager->CreateWallmark(texture.GetPtr(), 2, VisVector_cl(), turn, white, -1.0f, 0.0f));
    EXPECT_EQ(manager->GetLiveCount(), VWallmarkManager::CAPACITY);
    EXPECT_EQ(manager->CreateWallmark(texture.GetPtr(), 2, VisVector_cl(), turn, white, -1.0f, 0.0f), nullptr);

    // Removing twice, or a mark of another manager, changes nothing.
    manager->RemoveWallmark(marks[7]);
    manager->RemoveWallmark(marks[7]);
    VProjectedWallmark foreign;
    manager->RemoveWallmark(&foreign);
    // Three removals were asked for but just one mark was live and its own, so the count drops by
    // one.
    EXPECT_EQ(manager->GetLiveCount(), VWallmarkManager::CAPACITY - 1);
    VProjectedWallmark* again = manager->CreateWallmark(texture.GetPtr(), 3, VisVector_cl(1, 2, 3), turn, white, 5.0f, 1.0f);
    // With all other places taken, the freed mark is the only one the manager can return.
    EXPECT_EQ(again, marks[7]) << "the freed mark is reused";
    EXPECT_EQ(again->GetKind(), 3);
    EXPECT_EQ(again->GetGroupFlags(), VProjectedWallmark::DEFAULT_GROUP_FLAGS) << "a reused mark starts afresh";
    manager->RemoveAll();
    EXPECT_EQ(manager->GetLiveCount(), 0);
    // After RemoveAll even the first index has no mark, and asking for it gives null.
    EXPECT_EQ(manager->GetLive(0), nullptr);
}
