/*
 * Tests how cAutoRotate turns an entity and passes its visibility on. Turn adds speed times
 * seconds to mAngle, in degrees, and builds the rotation from that total, the axis and, in object
 * space, the placed orientation. Living instances stand in one shared list, which
 * AutoRotate_UpdateAll walks to turn them and to hand a changed visible mask down to what is
 * attached. The list case therefore counts from the number found at its start, and the editor case
 * clears the global timer and editor state when done.
 */
#include "entities/cAutoRotate.h"

#include "Vision/IVTimer.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VSmartPtr.h"
#include "Vision/Vision.h"
#include "Vision/VolumetricCone_cl.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
void ExpectRows(const VisMatrix3x3_cl& m, const VisMatrix3x3_cl& expected)
{
    // The tolerance is needed because the sine and cosine of a quarter turn do not come out as
    // exactly 1 and 0 in float.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(m(row, column), expected(row, column), 1e-5f) << "row " << row << " column " << column;
}
}

TEST(cAutoRotate, TurnsRightHandedAboutTheAxisByTheAngleReached)
{
    struct cCase
    {
        const char* mWhat;
        VisVector_cl mAxis;
        float mSpeed;
        float mSeconds;
        VisMatrix3x3_cl mExpected;
    };
    // The columns of an expected matrix are where x, y and z end up: a quarter turn about z sends
    // x to (0, 1, 0) and y to (-1, 0, 0). The second case reaches the same 90 degrees as 45 * 2,
    // and its axis of length 5 must not scale the result.
    const cCase cases[] = {
        {"up axis, 90 degrees", VisVector_cl(0, 0, 1), 90.0f, 1.0f, VisMatrix3x3_cl(0, -1, 0, 1, 0, 0, 0, 0, 1)},
        {"axis not unit length", VisVector_cl(0, 0, 5), 45.0f, 2.0f, VisMatrix3x3_cl(0, -1, 0, 1, 0, 0, 0, 0, 1)},
        {"x axis, 90 degrees", VisVector_cl(1, 0, 0), 90.0f, 1.0f, VisMatrix3x3_cl(1, 0, 0, 0, 0, -1, 0, 1, 0)},
        {"negative speed turns back", VisVector_cl(0, 0, 1), -90.0f, 1.0f,
         VisMatrix3x3_cl(0, 1, 0, -1, 0, 0, 0, 0, 1)},
        {"zero axis does not turn", VisVector_cl(0, 0, 0), 90.0f, 1.0f, VisMatrix3x3_cl()},
        {"speed 0 stays put", VisVector_cl(0, 0, 1), 0.0f, 10.0f, VisMatrix3x3_cl()},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        auto entity = std::make_unique<cAutoRotate>();
        entity->mAxis = c.mAxis;
        entity->mSpeed = c.mSpeed;
        entity->Turn(c.mSeconds);
        ExpectRows(entity->GetRotationMatrix(), c.mExpected);
    }
}

TEST(cAutoRotate, RebuildsFromTheGrowingAngleEachFrame)
{
    auto entity = std::make_unique<cAutoRotate>();
    entity->mSpeed = 30.0f;
    // Six frames of 0.5 seconds at 30 degrees per second make 90. The axis is not set, so the
    // result also fixes z as the default.
    for (int frame = 0; frame < 6; ++frame)
        entity->Turn(0.5f);
    EXPECT_FLOAT_EQ(entity->mAngle, 90.0f);
    ExpectRows(entity->GetRotationMatrix(), VisMatrix3x3_cl(0, -1, 0, 1, 0, 0, 0, 0, 1));
}

TEST(cAutoRotate, WorldSpaceDropsThePlacedOrientationObjectSpaceKeepsIt)
{
    // Placed tipped over: own x along the world x, own y up, own z pointing down the y axis.
    const VisMatrix3x3_cl placed(1, 0, 0, 0, 0, -1, 0, 1, 0);
    auto world = std::make_unique<cAutoRotate>();
    world->SetRotationMatrix(placed);
    world->InitFunction();
    // At speed 0 the angle stays 0, so an orientation left after the turn could only be the placed
    // one.
    world->mSpeed = 0.0f;
    world->Turn(1.0f);
    ExpectRows(world->GetRotationMatrix(), VisMatrix3x3_cl());

    // The expected matrix is placed times the quarter turn: own x goes to (0, 0, 1), where own y
    // pointed, own y to (-1, 0, 0), and own z stays (0, -1, 0).
    auto own = std::make_unique<cAutoRotate>();
    own->SetRotationMatrix(placed);
    own->InitFunction();
    own->mObjectSpace = 1;
    own->mSpeed = 90.0f;
    own->Turn(1.0f);
    // A quarter turn about its own up axis: its x takes its y's place, its up stays.
    ExpectRows(own->GetRotationMatrix(), VisMatrix3x3_cl(0, -1, 0, 0, 0, -1, 1, 0, 0));
}

TEST(cAutoRotate, LeavingTheListMovesTheLastEntityIntoItsPlace)
{
    const int before = cAutoRotate::GetInstanceCount();
    auto first = std::make_unique<cAutoRotate>();
    auto middle = std::make_unique<cAutoRotate>();
    auto last = std::make_unique<cAutoRotate>();
    ASSERT_EQ(cAutoRotate::GetInstanceCount(), before + 3);
    EXPECT_EQ(cAutoRotate::GetInstance(before + 1), middle.get());
    // An index is good only until an entity leaves the list: before + 1 now means last. Places
    // past the end and negative ones give null.
    middle.reset();
    ASSERT_EQ(cAutoRotate::GetInstanceCount(), before + 2);
    EXPECT_EQ(cAutoRotate::GetInstance(before), first.get());
    EXPECT_EQ(cAutoRotate::GetInstance(before + 1), last.get());
    EXPECT_EQ(cAutoRotate::GetInstance(before + 2), nullptr);
    EXPECT_EQ(cAutoRotate::GetInstance(-1), nullptr);

    // More than the usual 64 fit: the list grows.
    std::vector<std::unique_ptr<cAutoRotate>> many;
    // Two are left and 70 join them, hence 72. Checking each angle after the update shows that
    // those added beyond 64 are turned too.
    for (int i = 0; i < 70; ++i)
        many.push_back(std::make_unique<cAutoRotate>());
    EXPECT_EQ(cAutoRotate::GetInstanceCount(), before + 72);
    for (auto& entity : many)
        entity->mSpeed = 10.0f;
    AutoRotate_UpdateAll(1.0f);
    for (auto& entity : many)
        EXPECT_FLOAT_EQ(entity->mAngle, 10.0f);
}

TEST(cAutoRotate, HidingTheEntityHidesWhatHangsBelowAtTheNextTurn)
{
    auto spinner = std::make_unique<cAutoRotate>();
    auto child = std::make_unique<VisBaseEntity_cl>();
    auto grandChild = std::make_unique<VisBaseEntity_cl>();
    VSmartPtr<VisParticleEffect_cl> effect = new VisParticleEffect_cl("smoke.xml", VisVector_cl(0, 0, 0));
    VSmartPtr<VisLightSource_cl> light = new VisLightSource_cl(1, VisVector_cl(0, 0, 0), 100.0f);
    VSmartPtr<VolumetricCone_cl> cone = VolumetricCone_cl::CreateFromSpotlight(light.GetPtr(), 1.0f, 300.0f);
    ASSERT_TRUE(cone);
    ASSERT_TRUE(child->AttachToParent(spinner.get()));
    ASSERT_TRUE(grandChild->AttachToParent(child.get()));
    ASSERT_TRUE(effect->AttachToParent(spinner.get()));
    ASSERT_TRUE(light->AttachToParent(spinner.get()));
    ASSERT_TRUE(cone->AttachToParent(child.get()));
    // Makes the remembered mask equal to the current one, so the change to 0 below is what the
    // update finds.
    spinner->mLastVisibleMask = spinner->GetVisibleBitmask();

    spinner->SetVisibleBitmask(0);
    AutoRotate_UpdateAll(0.1f);
    EXPECT_EQ(child->GetVisibleBitmask(), 0u);
    EXPECT_EQ(grandChild->GetVisibleBitmask(), 0u);
    EXPECT_FALSE(effect->IsVisible());
    EXPECT_EQ(light->GetVisibleBitmask(), 0u);
    EXPECT_EQ(cone->GetVisibleBitmask(), 0u);
    EXPECT_EQ(spinner->mLastVisibleMask, 0u);

    // The mask itself is not copied down: 2 is not zero, so what hangs below is shown with all
    // bits set.
    spinner->SetVisibleBitmask(2);
    AutoRotate_UpdateAll(0.1f);
    EXPECT_EQ(child->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(grandChild->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_TRUE(effect->IsVisible());
    EXPECT_EQ(light->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(cone->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_GT(cone->GetBoxMax().x, 0.0f);
    // The entity itself is shown in every view by the pass down.
    EXPECT_EQ(spinner->GetVisibleBitmask(), 0xFFFFFFFFu);
    // Cuts the links while both sides still exist; the smart pointers and entities are released
    // when the test ends.
    cone->DetachFromParent();
    light->DetachFromParent();
    effect->DetachFromParent();
}

TEST(cAutoRotate, InTheEditorTurnsOnlyWhileTheSceneAnimatesOrPlays)
{
    VScriptedTimer timer(0.5);
    Vision::SetTimer(&timer);
    timer.Update();
    auto entity = std::make_unique<cAutoRotate>();
    entity->mSpeed = 20.0f;
    struct cCase
    {
        int mMode;
        float mAngleAfter;
    };
    // A turn adds 20 * 0.5 = 10 degrees and the angle carries over, so the rows depend on their
    // order. Modes 1, 2 and 3 add 10; modes 0 and 4 leave the angle as it was.
    const cCase cases[] = {{0, 0.0f}, {1, 10.0f}, {2, 20.0f}, {3, 30.0f}, {4, 30.0f}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mMode);
        Vision::SetEditorState(true, c.mMode);
        entity->EditorThinkFunction();
        EXPECT_FLOAT_EQ(entity->mAngle, c.mAngleAfter);
    }
    Vision::SetEditorState(false, 0);
    // The timer is a local object, so the global pointer to it must be cleared before it goes out
    // of scope.
    Vision::SetTimer(nullptr);
}
