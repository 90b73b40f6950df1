/*
 * Checks the parent and child links between scene objects and the placements that follow from
 * them. An object has a world placement and one relative to its parent: attaching and detaching
 * keep the world one, while moving or turning a parent keeps the relative one and carries all
 * descendants along. Links run both ways and must stay in step, whether they are changed by a new
 * parent, a refused loop or the destruction of either object.
 */
#include "Vision/VisObject3D_cl.h"

#include "platform/ExpectMatrix.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A quarter turn about z: x goes to y.
const VisMatrix3x3_cl QUARTER_TURN_Z(0.0f, -1.0f, 0.0f,
                                     1.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, 1.0f);

void ExpectPosition(const VisObject3D_cl& object, float x, float y, float z)
{
    EXPECT_NEAR(object.GetPosition().x, x, 1e-5f);
    EXPECT_NEAR(object.GetPosition().y, y, 1e-5f);
    EXPECT_NEAR(object.GetPosition().z, z, 1e-5f);
}
}

TEST(VisObject3D_cl, ChildMovesAndTurnsWithItsParent)
{
    VisObject3D_cl parent;
    parent.SetPosition(VisVector_cl(10.0f, 0.0f, 0.0f));
    parent.SetRotationMatrix(QUARTER_TURN_Z);
    VisObject3D_cl child;
    child.SetPosition(VisVector_cl(10.0f, 5.0f, 2.0f));

    ASSERT_TRUE(child.AttachToParent(&parent));
    ExpectPosition(child, 10.0f, 5.0f, 2.0f);            // attaching keeps the world placement
    // (0, 5, 2) from the parent, seen through the parent's quarter turn, is (5, 0, 2).
    EXPECT_NEAR(child.GetLocalPosition().x, 5.0f, 1e-5f);
    EXPECT_NEAR(child.GetLocalPosition().y, 0.0f, 1e-5f);
    EXPECT_NEAR(child.GetLocalPosition().z, 2.0f, 1e-5f);
    EXPECT_EQ(child.GetParent(), &parent);
    ASSERT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(parent.GetChild(0), &child);
    // An index past the last child gives null.
    EXPECT_EQ(parent.GetChild(1), nullptr);

    // Unturning the parent unturns the child: it keeps its rotation relative to the parent.
    parent.SetRotationMatrix(VisMatrix3x3_cl::Identity());
    // The stored offset (5, 0, 2) is no longer turned, so the child stands at (10, 0, 0) + (5, 0,
    // 2).
    ExpectPosition(child, 15.0f, 0.0f, 2.0f);
    ExpectMatrix(child.GetRotationMatrix(), QUARTER_TURN_Z.GetTransposed());

    parent.SetPosition(VisVector_cl(0.0f, 0.0f, 100.0f));
    ExpectPosition(child, 5.0f, 0.0f, 102.0f);

    child.DetachFromParent();
    ExpectPosition(child, 5.0f, 0.0f, 102.0f);
    // Once the link is gone, a move of the former parent must not reach the child.
    parent.SetPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    ExpectPosition(child, 5.0f, 0.0f, 102.0f);
    EXPECT_EQ(parent.GetChildCount(), 0);
}

TEST(VisObject3D_cl, GrandchildrenFollowTheWholeChain)
{
    VisObject3D_cl root, middle, leaf;
    middle.SetPosition(VisVector_cl(1.0f, 0.0f, 0.0f));
    leaf.SetPosition(VisVector_cl(2.0f, 0.0f, 0.0f));
    ASSERT_TRUE(middle.AttachToParent(&root));
    ASSERT_TRUE(leaf.AttachToParent(&middle));

    // The leaf sits 1 along x from the middle, which sits 1 along x from the root, so the turn has
    // to pass through both links to bring the leaf to (0, 2, 0).
    root.SetRotationMatrix(QUARTER_TURN_Z);
    ExpectPosition(middle, 0.0f, 1.0f, 0.0f);
    ExpectPosition(leaf, 0.0f, 2.0f, 0.0f);
    ExpectMatrix(leaf.GetRotationMatrix(), QUARTER_TURN_Z);
}

TEST(VisObject3D_cl, RefusesLinksThatMakeALoop)
{
    VisObject3D_cl root, middle, leaf;
    ASSERT_TRUE(middle.AttachToParent(&root));
    ASSERT_TRUE(leaf.AttachToParent(&middle));

    // The leaf is a grandchild of the root, so the check has to climb the whole chain, not just
    // one link. A refusal leaves the existing links as they were.
    EXPECT_FALSE(root.AttachToParent(&leaf));
    EXPECT_FALSE(root.AttachToParent(&root));
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(root.GetChildCount(), 1);

    // Moving a child to another parent leaves the old one.
    ASSERT_TRUE(leaf.AttachToParent(&root));
    EXPECT_EQ(middle.GetChildCount(), 0);
    EXPECT_EQ(root.GetChildCount(), 2);
    // A null parent means detach and counts as success.
    ASSERT_TRUE(leaf.AttachToParent(nullptr));
    EXPECT_EQ(leaf.GetParent(), nullptr);
    EXPECT_EQ(root.GetChildCount(), 1);
}

TEST(VisObject3D_cl, DestroyingEitherSideUndoesTheLink)
{
    VisObject3D_cl child;
    {
        auto parent = std::make_unique<VisObject3D_cl>();
        parent->SetPosition(VisVector_cl(0.0f, 0.0f, 50.0f));
        child.SetPosition(VisVector_cl(1.0f, 2.0f, 3.0f));
        ASSERT_TRUE(child.AttachToParent(parent.get()));
        // The child was attached 47 below the parent, at 3 against 50, so this move lifts it to
        // 13. It must keep that height when the parent is destroyed, and without a parent its
        // local position equals its world position.
        parent->SetPosition(VisVector_cl(0.0f, 0.0f, 60.0f));
    }
    EXPECT_EQ(child.GetParent(), nullptr);
    ExpectPosition(child, 1.0f, 2.0f, 13.0f);
    EXPECT_NEAR(child.GetLocalPosition().z, 13.0f, 1e-5f);

    // Declared after the child, so it is destroyed first at the end of the test, with the child
    // still attached.
    VisObject3D_cl parent;
    {
        auto shortLived = std::make_unique<VisObject3D_cl>();
        ASSERT_TRUE(shortLived->AttachToParent(&parent));
        ASSERT_TRUE(child.AttachToParent(&parent));
    }
    // The short-lived object was attached first; its removal moves the remaining child down to
    // index 0.
    ASSERT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(parent.GetChild(0), &child);
}
