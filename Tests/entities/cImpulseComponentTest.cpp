/*
 * Checks how timed pushes on a unit add up to a force, fade and end. A push takes one of six slots
 * in a component, which stores its direction, magnitude and curve; updates run its time down, and
 * the force is summed per kind. Some tests update a component on the stack by hand. Others go
 * through a handle and the shared manager, whose group update advances 0.05 s per call and removes
 * a component once no push is left. A handle must therefore be asked again after each update.
 */
#include "entities/cImpulseComponent.h"

#include "entities/tComponentHandle.h"

#include "core/cWarningCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// The manager only stores and compares owner pointers; distinct addresses stand in for units.
cAiUnit* UnitStandIn(int number)
{
    // Gives valid addresses for numbers 0 to 63. No unit lives there, so the pointers must not be
    // dereferenced.
    static char standIns[64];
    return reinterpret_cast<cAiUnit*>(&standIns[number]);
}

// Limits wide enough to leave the test vectors at their own length unless a case sets others.
constexpr float LARGEST = 1e10f;
constexpr float SMALLEST = 1e-6f;

float Length(const VisVector_cl& force) { return std::sqrt(force.x * force.x + force.y * force.y + force.z * force.z); }

// w is compared exactly: it is 1 for a sum of several pushes and for no push at all.
void ExpectForce(const VisVector_cl& force, float x, float y, float z)
{
    EXPECT_NEAR(force.x, x, 1e-5f);
    EXPECT_NEAR(force.y, y, 1e-5f);
    EXPECT_NEAR(force.z, z, 1e-5f);
    EXPECT_EQ(force.w, 1.0f);
}

class cImpulseComponentTest : public ::testing::Test
{
protected:
    // The manager is shared by all tests and has room for 16 components, so leftovers would take
    // places from the next test.
    void SetUp() override { Manager().Reset(); }
    void TearDown() override { Manager().Reset(); }

    static tComponentManager2<cImpulseComponent>& Manager() { return tComponentManager2<cImpulseComponent>::Instance(); }

    // What the unit's code does on a push: create the component when it has none.
    static cImpulseComponent* Push(tComponentHandle<cImpulseComponent>& handle, const VisVector_cl& vector,
                                   float duration, bool kind = false, const cControlCurve* curve = nullptr)
    {
        cImpulseComponent* impulses = handle.Get();
        // Get() is also null after the component has removed itself, so a later push creates a new
        // one. Create() returns null when the manager is full, and the caller gets that null.
        if (!impulses)
            impulses = handle.Create();
        if (impulses)
            impulses->AddImpulse(vector, duration, kind, curve, LARGEST, SMALLEST);
        return impulses;
    }
};
}

TEST_F(cImpulseComponentTest, StartNormalisesTheVectorAndClampsItsLength)
{
    struct Case
    {
        const char* name;
        VisVector_cl vector;
        float largest;
        float smallest;
        float direction[3];
        float magnitude;
    };
    // (3, 0, 4) has length 5 and direction (0.6, 0, 0.8). The limits change just the magnitude: 5
    // is cut to 2, and 0.01 is raised to 0.5, while the direction keeps unit length. The vector's
    // w takes no part in the length and is stored as it came.
    const Case cases[] = {
        {"3-4-5", {3.0f, 0.0f, 4.0f, 0.5f}, LARGEST, SMALLEST, {0.6f, 0.0f, 0.8f}, 5.0f},
        {"capped at 2", {3.0f, 0.0f, 4.0f, 0.5f}, 2.0f, SMALLEST, {0.6f, 0.0f, 0.8f}, 2.0f},
        {"raised to 0.5", {0.0f, -0.01f, 0.0f, 1.0f}, LARGEST, 0.5f, {0.0f, -1.0f, 0.0f}, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cImpulseComponent impulses;
        impulses.AddImpulse(c.vector, 1.0f, false, nullptr, c.largest, c.smallest);
        const cImpulseSlot& slot = impulses.GetSlot(0);
        EXPECT_TRUE(slot.IsActive());
        EXPECT_FLOAT_EQ(slot.mMagnitude, c.magnitude);
        EXPECT_FLOAT_EQ(slot.mW, c.vector.w);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(slot.mDirection[axis], c.direction[axis], 1e-6f);
            // Before the first update a push acts at full magnitude.
            EXPECT_NEAR(impulses.GetForce(false)[axis], c.direction[axis] * c.magnitude, 1e-5f);
        }
    }
}

TEST_F(cImpulseComponentTest, ForceFadesAlongTheDefaultCurveEachStep)
{
    tComponentHandle<cImpulseComponent> handle(UnitStandIn(0));
    ASSERT_NE(Push(handle, {3.0f, 0.0f, 4.0f}, 1.0f), nullptr);

    ComponentManagers2_UpdateGroupA();         // 0.95 s left: 100 percent
    VisVector_cl force = handle.Get()->GetForce(false);
    EXPECT_NEAR(Length(force), 5.0f, 1e-5f);
    EXPECT_NEAR(force.x, 3.0f, 1e-5f);
    EXPECT_NEAR(force.z, 4.0f, 1e-5f);
    EXPECT_EQ(force.w, 1.0f);

    ComponentManagers2_UpdateGroupA();
    ComponentManagers2_UpdateGroupA();         // 0.85 s left: halfway between 99 and 100 percent
    force = handle.Get()->GetForce(false);
    // 99.5 percent of 5 is 4.975, split along the unchanged direction: 0.6 * 4.975 = 2.985 and 0.8
    // * 4.975 = 3.98.
    EXPECT_NEAR(Length(force), 4.975f, 1e-4f);
    EXPECT_NEAR(force.x, 2.985f, 1e-4f);
    EXPECT_NEAR(force.z, 3.98f, 1e-4f);
}

TEST_F(cImpulseComponentTest, GivenCurveShapesThatPushOnly)
{
    cControlCurve linear;
    // After Reset() the curve falls in a straight line over its 11 points, so 0.95 s left of 1 s
    // gives 95 percent.
    linear.Reset();
    cImpulseComponent impulses;
    impulses.AddImpulse({0.0f, 5.0f, 0.0f}, 1.0f, false, &linear, LARGEST, SMALLEST);
    // Same length and time but no curve given, which selects the default; the other kind keeps the
    // two forces apart.
    impulses.AddImpulse({0.0f, 0.0f, 2.0f}, 1.0f, true, nullptr, LARGEST, SMALLEST);
    impulses.Update(0.05f);
    EXPECT_NEAR(impulses.GetForce(false).y, 4.75f, 1e-5f);     // 95 percent of 5
    EXPECT_NEAR(impulses.GetForce(true).z, 2.0f, 1e-5f);       // default curve: still 100 percent
    EXPECT_EQ(impulses.GetSlot(0).mCurve.GetCount(), 11u);
}

TEST_F(cImpulseComponentTest, SumsEachKindOnItsOwn)
{
    cImpulseComponent impulses;
    impulses.AddImpulse({3.0f, 0.0f, 4.0f}, 1.0f, false, nullptr, LARGEST, SMALLEST);
    impulses.AddImpulse({1.0f, 0.0f, 0.0f}, 1.0f, false, nullptr, LARGEST, SMALLEST);
    impulses.AddImpulse({0.0f, 2.0f, 0.0f}, 1.0f, true, nullptr, LARGEST, SMALLEST);
    // (3, 0, 4) + (1, 0, 0) gives (4, 0, 4); the push of the other kind must not leak in.
    ExpectForce(impulses.GetForce(false), 4.0f, 0.0f, 4.0f);
    ExpectForce(impulses.GetForce(true), 0.0f, 2.0f, 0.0f);

    const cImpulseComponent none{};
    ExpectForce(none.GetForce(false), 0.0f, 0.0f, 0.0f);
}

TEST_F(cImpulseComponentTest, SeventhPushIsDroppedUntilASlotFrees)
{
    cImpulseComponent impulses;
    // Goes into slot 0 and is the first to run out, which frees a known slot for later.
    impulses.AddImpulse({1.0f, 0.0f, 0.0f}, 0.05f, false, nullptr, LARGEST, SMALLEST);    // one step long
    for (int i = 1; i < 6; ++i)
        impulses.AddImpulse({0.0f, 1.0f, 0.0f}, 1.0f, false, nullptr, LARGEST, SMALLEST);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(impulses.GetSlot(i).IsActive()) << i;

    // With all six slots running, the new push is dropped. It neither replaces an older one nor
    // adds to the force.
    impulses.AddImpulse({0.0f, 0.0f, 9.0f}, 1.0f, false, nullptr, LARGEST, SMALLEST);
    EXPECT_EQ(impulses.GetForce(false).z, 0.0f);

    // 0.05 - 0.05 is exactly 0, and a slot with no time left counts as free. The next push takes
    // the first free slot, which is slot 0 again.
    impulses.Update(0.05f);
    EXPECT_FALSE(impulses.GetSlot(0).IsActive());
    impulses.AddImpulse({0.0f, 0.0f, 9.0f}, 1.0f, false, nullptr, LARGEST, SMALLEST);
    EXPECT_TRUE(impulses.GetSlot(0).IsActive());
    EXPECT_EQ(impulses.GetSlot(0).mDirection[2], 1.0f);
    EXPECT_NEAR(impulses.GetForce(false).z, 9.0f, 1e-5f);
}

TEST_F(cImpulseComponentTest, RemovesItselfInTheStepItsLastPushRunsOut)
{
    tComponentHandle<cImpulseComponent> handle(UnitStandIn(1));
    ASSERT_NE(Push(handle, {0.0f, 0.0f, 1.0f}, 1.0f), nullptr);
    // Stops one step short of the end: 1 - 19 * 0.05 = 0.05 s.
    for (int step = 1; step <= 19; ++step)
        ComponentManagers2_UpdateGroupA();
    ASSERT_NE(handle.Get(), nullptr);           // 0.05 s left after 19 steps
    EXPECT_TRUE(handle.Get()->GetSlot(0).IsActive());

    ComponentManagers2_UpdateGroupA();          // single precision lands just below 0
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(Manager().GetCount(), 0u);
}

// Exactly 0 left and below 0 are different cases. At exactly 0 the push gives no force but still
// keeps its component; the component goes in the step that takes the time below 0.
TEST_F(cImpulseComponentTest, PushAtTheLastPointCountsOnceMoreWithNoForce)
{
    cImpulseComponent impulses;
    impulses.AddImpulse({2.0f, 0.0f, 0.0f}, 0.05f, false, nullptr, LARGEST, SMALLEST);
    impulses.Update(0.05f);                     // exactly 0 left: still counted, zero force
    EXPECT_EQ(impulses.GetForce(false).x, 0.0f);
    tComponentHandle<cImpulseComponent> handle(UnitStandIn(2));
    ASSERT_NE(Push(handle, {2.0f, 0.0f, 0.0f}, 0.05f), nullptr);
    // The first step lands on exactly 0 and the component stays. The second goes below 0 and
    // removes it.
    ComponentManagers2_UpdateGroupA();
    EXPECT_NE(handle.Get(), nullptr);
    ComponentManagers2_UpdateGroupA();
    EXPECT_EQ(handle.Get(), nullptr);
}

// Push() creates the component before AddImpulse() can refuse, so a refused push leaves an empty
// component behind. The next group update finds nothing running and removes it.
TEST_F(cImpulseComponentTest, RefusedPushKeepsTheComponentOnlyUntilTheNextStep)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        VisVector_cl vector;
        float duration;
    };
    // A length of 0.0005 is refused although it is above SMALLEST, so very short vectors are not
    // raised to the lower limit. Values that are not finite must be refused, as normalising them
    // would spread NaN into the force.
    const Case cases[] = {
        {"too short", {0.0005f, 0.0f, 0.0f}, 1.0f},
        {"no duration", {1.0f, 0.0f, 0.0f}, 0.0f},
        {"negative duration", {1.0f, 0.0f, 0.0f}, -1.0f},
        {"NaN duration", {1.0f, 0.0f, 0.0f}, std::nanf("")},
        {"infinite duration", {1.0f, 0.0f, 0.0f}, inf},
        {"infinite vector", {inf, 0.0f, 0.0f}, 1.0f},
        {"NaN vector", {std::nanf(""), 1.0f, 0.0f}, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same owner can be used for each case because the component of the case before has
        // removed itself.
        tComponentHandle<cImpulseComponent> handle(UnitStandIn(3));
        cImpulseComponent* impulses = Push(handle, c.vector, c.duration);
        ASSERT_NE(impulses, nullptr);
        EXPECT_FALSE(impulses->GetSlot(0).IsActive());
        EXPECT_FALSE(impulses->HasFreshImpulse());
        ExpectForce(impulses->GetForce(false), 0.0f, 0.0f, 0.0f);
        ComponentManagers2_UpdateGroupA();
        EXPECT_EQ(handle.Get(), nullptr);
    }
}

TEST_F(cImpulseComponentTest, FreshOnlyWithinTheStepItStarted)
{
    cImpulseComponent impulses;
    EXPECT_FALSE(impulses.HasFreshImpulse());
    impulses.AddImpulse({1.0f, 0.0f, 0.0f}, 0.4f, false, nullptr, LARGEST, SMALLEST);
    EXPECT_TRUE(impulses.HasFreshImpulse());
    impulses.Update(0.05f);
    EXPECT_FALSE(impulses.HasFreshImpulse());
    // The first push is still running with 0.35 s left; a new one of either kind makes the
    // component fresh again.
    impulses.AddImpulse({1.0f, 0.0f, 0.0f}, 0.4f, true, nullptr, LARGEST, SMALLEST);
    EXPECT_TRUE(impulses.HasFreshImpulse());
}

TEST_F(cImpulseComponentTest, SixteenUnitsAtOnceAndNoMore)
{
    cWarningCounter warnings;
    // Held by pointer so that a single handle can be destroyed later while the others stay.
    std::vector<std::unique_ptr<tComponentHandle<cImpulseComponent>>> handles;
    for (int unit = 0; unit < 16; ++unit)
    {
        handles.push_back(std::make_unique<tComponentHandle<cImpulseComponent>>(UnitStandIn(unit)));
        ASSERT_NE(Push(*handles.back(), {1.0f, 0.0f, 0.0f}, 1.0f), nullptr);
    }
    EXPECT_EQ(warnings.GetCount(), 0);
    // Create() fails for the seventeenth owner: null component, index -1 and a single warning.
    tComponentHandle<cImpulseComponent> seventeenth(UnitStandIn(16));
    EXPECT_EQ(Push(seventeenth, {1.0f, 0.0f, 0.0f}, 1.0f), nullptr);
    EXPECT_EQ(seventeenth.GetIndex(), -1);
    EXPECT_EQ(warnings.GetCount(), 1);
    EXPECT_EQ(Manager().GetCount(), 16u);

    // Destroying the handle gives its component back, so the waiting handle succeeds on its next
    // try and gets the freed index 4.
    handles[4].reset();                         // that unit is gone
    EXPECT_NE(Push(seventeenth, {1.0f, 0.0f, 0.0f}, 1.0f), nullptr);
    EXPECT_EQ(seventeenth.GetIndex(), 4);
}
