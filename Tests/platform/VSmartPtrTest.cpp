/*
 * Checks the ownership rules of a smart pointer whose count lives in the object itself: copies
 * share the count, moves hand over the reference, and the last pointer to let go deletes the
 * object. The tests read the count through GetRefCount and notice deletion through an int that the
 * tracked object's destructor raises. That int is declared before the pointers in each test, so it
 * outlives the objects that write to it.
 */
#include "Vision/VSmartPtr.h"

#include "Vision/VRefCounter.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
class cTrackedObject : public VRefCounter
{
public:
    explicit cTrackedObject(int* destroyed) : mDestroyed(destroyed) {}
    ~cTrackedObject() override { ++*mDestroyed; }
    int mValue = 7;

private:
    int* mDestroyed;
};

class cDerivedObject : public cTrackedObject
{
public:
    using cTrackedObject::cTrackedObject;
};
} // namespace

TEST(VSmartPtr, HoldsOneReferenceAndReleasesItWhenGone)
{
    int destroyed = 0;
    cTrackedObject* object = new cTrackedObject(&destroyed);
    {
        VSmartPtr<cTrackedObject> first(object);
        EXPECT_EQ(object->GetRefCount(), 1);
        {
            VSmartPtr<cTrackedObject> second = first;
            EXPECT_EQ(object->GetRefCount(), 2);
            EXPECT_EQ(second->mValue, 7);
            EXPECT_TRUE(second == first);
        }
        EXPECT_EQ(object->GetRefCount(), 1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(VSmartPtr, MovesWithoutTouchingTheCount)
{
    int destroyed = 0;
    VSmartPtr<cTrackedObject> source(new cTrackedObject(&destroyed));
    // Kept raw because the move leaves source null; it reads the count without adding a reference.
    cTrackedObject* object = source.GetPtr();
    VSmartPtr<cTrackedObject> target(std::move(source));
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_FALSE(source);
    EXPECT_TRUE(target);

    VSmartPtr<cTrackedObject> other(new cTrackedObject(&destroyed));
    other = std::move(target);  // the object `other` held goes
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(other.GetPtr(), object);
    EXPECT_EQ(object->GetRefCount(), 1);
    other.Reset();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(other == nullptr);
}

TEST(VSmartPtr, ReassigningTheSameObjectKeepsItAlive)
{
    int destroyed = 0;
    VSmartPtr<cTrackedObject> only(new cTrackedObject(&destroyed));
    // The count is 1 here, so releasing the old pointer before adding the new reference would
    // delete the object being assigned.
    only = only.GetPtr();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(only->GetRefCount(), 1);
    only = only;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(only->GetRefCount(), 1);
    only = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(VSmartPtr, ConvertsFromAPointerToADerivedClass)
{
    int destroyed = 0;
    VSmartPtr<cDerivedObject> derived(new cDerivedObject(&destroyed));
    VSmartPtr<cTrackedObject> base(derived);
    EXPECT_EQ(base->GetRefCount(), 2);
    derived = nullptr;
    EXPECT_EQ(destroyed, 0);
    // Releases through the base type; the virtual destructor lets the derived object go correctly.
    base = nullptr;
    EXPECT_EQ(destroyed, 1);
}
