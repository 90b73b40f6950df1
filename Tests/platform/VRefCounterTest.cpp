/*
 * Checks the life cycle of a counted object: the count starts at 0, and the release that brings it
 * back to 0 calls a disposal hook, which deletes the object unless overridden. Two helper classes
 * make this visible, one counting destructor runs and one counting disposals.
 */
#include "Vision/VRefCounter.h"

#include <gtest/gtest.h>

namespace
{
class cTrackedObject : public VRefCounter
{
public:
    // The counter belongs to the caller and must outlive the object, since the destructor writes
    // to it.
    explicit cTrackedObject(int* destroyed) : mDestroyed(destroyed) {}
    ~cTrackedObject() override { ++*mDestroyed; }

private:
    int* mDestroyed;
};

// An object that is not on the heap: the last release must not delete it.
class cStaticObject : public VRefCounter
{
public:
    int mDisposals = 0;

protected:
    void DeleteThis() override { ++mDisposals; }
};
} // namespace

TEST(VRefCounter, DeletesAtTheLastRelease)
{
    int destroyed = 0;
    cTrackedObject* object = new cTrackedObject(&destroyed);
    EXPECT_EQ(object->GetRefCount(), 0);
    object->AddRef();
    object->AddRef();
    EXPECT_EQ(object->GetRefCount(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(VRefCounter, ACopyStartsWithItsOwnCount)
{
    cStaticObject original;
    original.AddRef();
    original.AddRef();
    cStaticObject copy(original);
    EXPECT_EQ(copy.GetRefCount(), 0);
    copy.AddRef();
    // Assignment leaves the target's count alone: original stays at 2 and does not take over the 1
    // from copy.
    original = copy;
    EXPECT_EQ(original.GetRefCount(), 2);
    EXPECT_EQ(copy.Release(), 0);
    EXPECT_EQ(copy.mDisposals, 1);
}

TEST(VRefCounter, OverriddenDisposalReplacesDelete)
{
    cStaticObject object;
    object.AddRef();
    EXPECT_EQ(object.Release(), 0);
    EXPECT_EQ(object.mDisposals, 1);
}

TEST(VRefCounter, ReleaseWithoutAReferenceIsIgnored)
{
    cStaticObject object;
    // In a debug build the statement runs in a child process that must die with this message, so
    // the object here is untouched. In a release build it runs in place and must return 0. The
    // checks below hold either way.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(object.Release(), 0), "without a reference");
    EXPECT_EQ(object.mDisposals, 0);
    EXPECT_EQ(object.GetRefCount(), 0);
}
