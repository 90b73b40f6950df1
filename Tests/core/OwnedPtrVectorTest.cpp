/*
 * Checks that the helpers for vectors of pointers delete what the vector owns, or leave it alone
 * when it owns nothing, and give the storage back, using objects that write a letter to a shared
 * log when destroyed.
 */
#include "core/OwnedPtrVector.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class cOwnedBase
{
public:
    virtual ~cOwnedBase() = default;
};

// Records its deletion, through the base class's virtual destructor.
class cOwnedRecorder : public cOwnedBase
{
public:
    // The log is held by reference, so it has to outlive the recorder; declaring it first in each
    // test ensures that.
    cOwnedRecorder(std::string& log, char name) : mLog(log), mName(name) {}
    ~cOwnedRecorder() override { mLog += mName; }

private:
    std::string& mLog;
    char mName;
};
}

TEST(OwnedPtrVector, DeleteAllDeletesEveryElementInOrderAndFreesTheStorage)
{
    std::string log;
    std::vector<std::unique_ptr<cOwnedBase>> owned;
    owned.push_back(std::make_unique<cOwnedRecorder>(log, 'a'));
    owned.push_back(std::make_unique<cOwnedRecorder>(log, 'b'));
    owned.push_back(nullptr);
    owned.push_back(std::make_unique<cOwnedRecorder>(log, 'c'));
    OwnedPtrVector_DeleteAll(owned);
    EXPECT_EQ(log, "abc");
    EXPECT_TRUE(owned.empty());
    EXPECT_EQ(owned.capacity(), 0u);

    owned.push_back(std::make_unique<cOwnedRecorder>(log, 'd'));
    OwnedPtrVector_Destroy(owned);
    EXPECT_EQ(log, "abcd");
    EXPECT_EQ(owned.capacity(), 0u);
}

TEST(OwnedPtrVector, ReleaseStorageLeavesThePointedAtObjectsAlone)
{
    std::string log;
    cOwnedRecorder kept(log, 'k');
    // Ten copies of one stack address: a delete through any of them would add 'k' to the log.
    std::vector<cOwnedBase*> pointers(10, &kept);
    PtrVector_ReleaseStorage(pointers);
    EXPECT_TRUE(pointers.empty());
    EXPECT_EQ(pointers.capacity(), 0u);
    EXPECT_EQ(log, "");
}
