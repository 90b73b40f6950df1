/*
 * Checks how trees bend near units, how their records and grid cells follow their lives, and how
 * camera distance picks a detail band. The fixture loads a three-bone pine and a boneless stump
 * into the model table and builds the registry's grid before any tree is made. Some tests call
 * Bend on one tree and read the angle; the wave tests call TreeComponents_PlaceInGrid after making
 * trees, then count what TreeWave_Apply bends. The model table, registry, component manager and
 * wave radius outlive a single tree, so tests that change them put them back.
 */
#include "entities/StaticEntityTestSupport.h"

#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cSpatialGrid.h"
#include "entities/cStaticBaseEntity.h"
#include "render/TreeWave.h"
#include "render/cTree.h"
#include "render/cTreeClass.h"
#include "render/cTreeComponent.h"

#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisAnimFinalSkeletalResult_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisSkeletalAnimResult_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// The expected angles below are worked from these values: WindDistance is the range past which
// nothing bends, and WindAngle is what the amplitude is scaled from. Changing either one
// invalidates the hard-coded 40 degrees in the bone test.
constexpr const char* SETTINGS = "Pine.mHP = 40\nPine.WindDistance = 600\nPine.WindAngle = 80\n";
constexpr const char* PINE = "data\\pine.Model";
constexpr const char* STUMP = "data\\stump.Model";

class TreeFixture : public StaticEntityFixture
{
protected:
    TreeFixture() : StaticEntityFixture(SETTINGS) {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the setup would carry on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The pine's bones form a chain, each the parent of the next, with the upper two 160 above
        // their parent; the bone test repeats these offsets by hand. The stump has no bones at
        // all, which is the case that makes a tree lose its record.
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\pine.Model","boundingBox":{"min":[-50,-50,0],"max":[50,50,400]},
             "bones":[{"name":"trunk","position":[0,0,0],"rotation":[0,0,0,1]},
                      {"name":"crown","position":[0,0,160],"rotation":[0,0,0,1],"parent":0},
                      {"name":"leaves","position":[0,0,160],"rotation":[0,0,0,1],"parent":1}]},
            {"path":"data\\stump.Model","boundingBox":{"min":[-50,-50,0],"max":[50,50,100]}}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        ASSERT_TRUE(cUnitRegistry::Instance()->CreateLookupTables(
            VisVector_cl(-5000.0f, -5000.0f, 0.0f), VisVector_cl(5000.0f, 5000.0f, 0.0f), cUnitRegistry::GRID_CELL_SIZE));
    }

    void TearDown() override
    {
        cUnitRegistry::Instance()->FreeLookupTables();
        VModelTable::Global().Clear();
        StaticEntityFixture::TearDown();
    }

    // The key and the model are set before OnSceneVariablesApplied, so both are in place when it
    // runs. Returns null if creation fails, which callers must check before using the tree.
    cTree* MakeTree(float x, float y, const char* model = PINE)
    {
        auto* tree = Create<cTree>("Tree_Dynamic", VisVector_cl(x, y, 0.0f));
        if (!tree)
            return nullptr;
        EXPECT_TRUE(tree->SetVariable("mSettingsKey", "Pine"));
        tree->SetModelFileName(model);
        tree->OnSceneVariablesApplied();
        return tree;
    }

    cBaseEntity* MakeUnit(float x, float y, float z)
    {
        return Create<cStaticBaseEntity>("cStaticBaseEntity", VisVector_cl(x, y, z));
    }

    // Counts the tree's handle over the whole grid rather than in the cell under its position, so
    // an entry left in a wrong cell or added twice shows up too. A placed tree gives 1, a removed
    // one 0.
    static int CellEntries(const cTree& tree)
    {
        const cSpatialGrid* grid = cUnitRegistry::Instance()->GetTreeGrid();
        int found = 0;
        const cGridLayout& layout = grid->GetLayout();
        for (uint32_t cy = 0; cy < layout.GetHeight(); ++cy)
            for (uint32_t cx = 0; cx < layout.GetWidth(); ++cx)
                if (const cSpatialGrid::cCellList* cell = grid->GetCell(cx, cy))
                    found += static_cast<int>(std::count(cell->begin(), cell->end(), tree.GetHandle()));
        return found;
    }
};

// The turn of `degrees` about a unit axis, written out (Rodrigues), row by row.
void Turn(const float axis[3], float degrees, float out[9])
{
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    const float t = 1.0f - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    // The axis must have length one, as nothing here normalises it. With axis (0, -1, 0) and 90
    // degrees, s = 1 and c = 0, so the third column is (-1, 0, 0): an upright trunk falls towards
    // -x, away from a unit standing at +x.
    const float m[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y,
                        t * x * y + s * z, t * y * y + c,     t * y * z - s * x,
                        t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    std::copy(m, m + 9, out);
}
} // namespace

TEST_F(TreeFixture, EveryBoneTurnsAwayFromTheUnitAsWorkedByHandAtTwoTimes)
{
    cTree* tree = MakeTree(0.0f, 0.0f);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->GetTreeClass(), nullptr);
    // 300 east of the tree: half the wind distance, so half the 80 degrees; the bend axis is -y.
    const cBaseEntity* unit = MakeUnit(300.0f, 0.0f, 0.0f);
    const float axis[3] = {0.0f, -1.0f, 0.0f};
    // The two times put the largest angle on different bones. At 0 the bones turn 10.67, 21.33 and
    // 16 degrees, so the middle one wins; at 0.7 the last one wins with about 39.9. A Bend that
    // simply returned the top bone's angle would fail at time 0.
    for (float time : {0.0f, 0.7f})
    {
        SCOPED_TRACE(time);
        const float largest = tree->Bend(*unit, time);
        const float amplitude = 40.0f;
        // The first two bones share the slower wave, which stays between 0.6 and 1. The last
        // bone's factor runs from -0.2 to 1, so at some times it leans slightly towards the unit.
        const float wobble[3] = {0.8f + 0.2f * std::sin(3.0f * time), 0.8f + 0.2f * std::sin(3.0f * time),
                                 0.4f + 0.6f * std::sin(1.2f * time * 2.0f)};
        // Each bone: the turn applied to its parent's bent pose and its own offset up the trunk.
        float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        float position[3] = {0.0f, 0.0f, 0.0f};
        const float offsets[3] = {0.0f, 160.0f, 160.0f};
        float expectedLargest = 0.0f;
        // Fetched after Bend because the config appears only once a tree has been bent; the wave
        // test finds none on trees it skipped.
        VisAnimFinalSkeletalResult_cl* final = tree->GetAnimConfig()->GetFinalResult();
        ASSERT_NE(final, nullptr);
        for (int bone = 0; bone < 3; ++bone)
        {
            const float degrees = amplitude * static_cast<float>(bone + 1) / 3.0f * wobble[bone];
            expectedLargest = std::max(expectedLargest, degrees);
            float turn[9];
            Turn(axis, degrees, turn);
            // Parent pose P = (rotation, position); P x L moves the offset along P's z column.
            const float local[3] = {position[0] + rotation[2] * offsets[bone], position[1] + rotation[5] * offsets[bone],
                                    position[2] + rotation[8] * offsets[bone]};
            float placedRotation[9];
            float placedPosition[3];
            for (int row = 0; row < 3; ++row)
            {
                for (int column = 0; column < 3; ++column)
                    placedRotation[row * 3 + column] = turn[row * 3] * rotation[column] +
                                                       turn[row * 3 + 1] * rotation[3 + column] +
                                                       turn[row * 3 + 2] * rotation[6 + column];
                // The turn is applied to the position as well as the rotation, so each bone swings
                // about the tree's origin and not about its own joint. At time 0 the crown's
                // offset is already tilted 10.67 degrees by the trunk and turns 21.33 more, 32 in
                // all, which puts it near x = -84.8, z = 135.7.
                placedPosition[row] =
                    turn[row * 3] * local[0] + turn[row * 3 + 1] * local[1] + turn[row * 3 + 2] * local[2];
            }
            VisMatrix4x4_cl pose;
            ASSERT_TRUE(final->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(bone, pose));
            for (int row = 0; row < 3; ++row)
            {
                EXPECT_NEAR(pose(row, 3), placedPosition[row], 1e-3f) << "bone " << bone;
                for (int column = 0; column < 3; ++column)
                    EXPECT_NEAR(pose(row, column), placedRotation[row * 3 + column], 1e-5f) << "bone " << bone;
            }
            // This bone's result becomes the parent pose of the next one, which holds because the
            // bones are listed in parent order.
            std::copy(placedRotation, placedRotation + 9, rotation);
            std::copy(placedPosition, placedPosition + 3, position);
        }
        EXPECT_NEAR(largest, expectedLargest, 1e-4f);
    }
}

TEST_F(TreeFixture, AUnitRightAboveOrBeyondTheWindDistanceBendsNothing)
{
    cTree* tree = MakeTree(0.0f, 0.0f);
    ASSERT_NE(tree, nullptr);
    struct Case { float x, y, z; };
    // The third case shows that height counts towards the distance: the unit is 400 away on the
    // ground, within 600, but sqrt(400² + 500²) is about 640. Straight above, there is no
    // horizontal direction to lean away from.
    for (const Case& c : {Case{0.0f, 0.0f, 200.0f}, Case{0.0f, 700.0f, 0.0f}, Case{400.0f, 0.0f, 500.0f}})
    {
        SCOPED_TRACE(c.x + c.y + c.z);
        EXPECT_FLOAT_EQ(tree->Bend(*MakeUnit(c.x, c.y, c.z), 1.3f), 0.0f);
    }
}

TEST_F(TreeFixture, TheWaveDropsHiddenFarAndUnconfiguredTreesAndATreeWithoutBonesLeavesForGood)
{
    cTree* near = MakeTree(100.0f, 0.0f);
    cTree* hidden = MakeTree(-100.0f, 0.0f);
    cTree* far = MakeTree(0.0f, 900.0f);        // in the wave radius, beyond its wind distance
    cTree* stump = MakeTree(0.0f, -100.0f, STUMP);
    ASSERT_TRUE(near && hidden && far && stump);
    // Done before the wave, as the tree still gets its grid entry; visibility is tested when
    // bending, not when placing.
    hidden->SetVisibleBitmask(0u);
    TreeComponents_PlaceInGrid();
    for (const cTree* tree : {near, hidden, far, stump})
        EXPECT_EQ(CellEntries(*tree), 1);
    const cBaseEntity* unit = MakeUnit(0.0f, 0.0f, 100.0f);
    // The near tree and the stump are bent; the stump has no bones and loses its record.
    EXPECT_EQ(TreeWave_Apply(unit, 0.5f), 2);
    EXPECT_GT(near->GetTreeComponent()->mBendDegrees, 1.0f);
    EXPECT_EQ(stump->GetTreeComponent(), nullptr);
    EXPECT_EQ(CellEntries(*stump), 0);
    EXPECT_EQ(hidden->GetAnimConfig(), nullptr);
    EXPECT_EQ(far->GetAnimConfig(), nullptr);
    // Only the near tree is left to count. The stump was counted in the wave that found it had no
    // bones, but it is out of the grid now.
    EXPECT_EQ(TreeWave_Apply(unit, 0.5f), 1);
    EXPECT_EQ(TreeWave_Apply(nullptr, 0.5f), 0);
}

TEST_F(TreeFixture, AFelledTreeLeavesItsCellAndLaterWavesDoNotFindIt)
{
    cTree* tree = MakeTree(50.0f, 50.0f);
    ASSERT_NE(tree, nullptr);
    TreeComponents_PlaceInGrid();
    ASSERT_EQ(CellEntries(*tree), 1);
    tree->OnKilled();
    EXPECT_EQ(tree->GetTreeComponent(), nullptr);
    EXPECT_EQ(CellEntries(*tree), 0);
    // The tree stood about 71 from this unit, well within its wind distance, so the zero comes
    // from its removal and not from range.
    EXPECT_EQ(TreeWave_Apply(MakeUnit(0.0f, 0.0f, 0.0f), 0.0f), 0);
    // A reset of the manager also empties the cells of the trees it held.
    cTree* other = MakeTree(60.0f, 60.0f);
    TreeComponents_PlaceInGrid();
    ASSERT_EQ(CellEntries(*other), 1);
    tComponentManager2<cTreeComponent>::Instance().Reset();
    EXPECT_EQ(CellEntries(*other), 0);
}

TEST_F(TreeFixture, DetailBandsFollowTheCameraDistanceAndTheFarClip)
{
    struct Case { float distanceSq, farSq; int band; };
    // The band limits are 5000 and 9000, squared, and a distance exactly on a limit keeps the
    // nearer band. The far clip matters only beyond 9000: a farSq of 1 still gives band 1 at 9000.
    // A farSq of 0 means no clipping, and a distance past a non-zero one gives -1.
    const Case cases[] = {{25000000.0f, 0.0f, 2}, {25000100.0f, 0.0f, 1}, {81000000.0f, 1.0f, 1},
                          {81000100.0f, 0.0f, 0}, {90000000.0f, 100000000.0f, 0}, {90000000.0f, 85000000.0f, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TreeComponents_BandFor(c.distanceSq, c.farSq), c.band) << c.distanceSq << " " << c.farSq;
    cTree* tree = MakeTree(0.0f, 0.0f);
    // At 9600 the camera is past this clip distance, so the tree is hidden; the second pass at 100
    // checks that it comes back. Both passes compute the bands first and then run UpdateAll before
    // the mask is read.
    tree->SetFarClipDistance(9500.0f);
    TreeComponents_PlaceInGrid();
    TreeComponents_ComputeBands(VisVector_cl(9600.0f, 0.0f, 0.0f), false);
    tComponentManager2<cTreeComponent>::Instance().UpdateAll(0.0f);
    EXPECT_EQ(tree->GetVisibleBitmask(), 0u);
    TreeComponents_ComputeBands(VisVector_cl(100.0f, 0.0f, 0.0f), false);
    tComponentManager2<cTreeComponent>::Instance().UpdateAll(0.0f);
    EXPECT_EQ(tree->GetVisibleBitmask(), 0xFFFFFFFFu);
}

// Runs without the fixture on the shared manager, so it resets before filling, to start from zero
// records, and again afterwards, to leave room for other tests. Records may be added with no
// owner.
TEST(TreeManager, HoldsFourThousandNinetySixRecordsAndRefusesTheNext)
{
    auto& manager = tComponentManager2<cTreeComponent>::Instance();
    EXPECT_STREQ(manager.GetName(), "Tree");
    manager.Reset();
    for (uint32_t i = 0; i < cTreeComponent::CAPACITY; ++i)
        ASSERT_NE(manager.Add(nullptr), nullptr) << i;
    EXPECT_EQ(manager.Add(nullptr), nullptr);
    manager.Reset();
}

TEST_F(TreeFixture, AHelicopterWithItsRotorStoppedOrADyingOneBendsNothing)
{
    cTree* tree = MakeTree(0.0f, 0.0f);
    ASSERT_NE(tree, nullptr);
    TreeComponents_PlaceInGrid();
    auto* heli = Create<cHeliAI>("Unit_Helicopter", VisVector_cl(200.0f, 0.0f, 100.0f));
    ASSERT_NE(heli, nullptr);
    heli->SetRotorSpeed(1.0f);
    EXPECT_GT(tree->Bend(*heli, 0.3f), 1.0f);
    heli->SetRotorSpeed(0.0f);
    EXPECT_FLOAT_EQ(tree->Bend(*heli, 0.3f), 0.0f);
    // The rotor is turned again so that the dying check stands alone: the wave first bends one
    // tree, and only the life state changes before it bends none.
    heli->SetRotorSpeed(1.0f);
    EXPECT_EQ(TreeWave_Apply(heli, 0.3f), 1);
    (void)heli->SetLifeState(cAiUnit::LIFE_DYING);
    ASSERT_EQ(heli->GetLifeState(), cAiUnit::LIFE_DYING);
    EXPECT_EQ(TreeWave_Apply(heli, 0.3f), 0);
}

// The level's wave radius (the script's SetTreeWaveRadius) bounds which trees a unit bends.
TEST_F(TreeFixture, TheWaveRadiusBoundsWhichTreesBend)
{
    // The unit below hovers 100 above the origin, so the trees are about 141 and 412 away from it,
    // or 100 and 400 along the ground.
    ASSERT_NE(MakeTree(100.0f, 0.0f), nullptr);
    ASSERT_NE(MakeTree(0.0f, 400.0f), nullptr);
    TreeComponents_PlaceInGrid();
    const cBaseEntity* unit = MakeUnit(0.0f, 0.0f, 100.0f);
    struct cCase
    {
        float radius;
        bool accepted;
        int bent;
    };
    // The order matters: NaN is refused and leaves the previous radius in force, so its count of 2
    // comes from the default set just before it. Zero and negative radii are accepted and reach no
    // tree.
    const cCase cases[] = {
        {50.0f, true, 0}, {250.0f, true, 1}, {TREE_WAVE_DEFAULT_RADIUS, true, 2},
        {std::nanf(""), false, 2}, {-10.0f, true, 0}, {0.0f, true, 0},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(TreeWave_SetRadius(c.radius), c.accepted);
        EXPECT_EQ(TreeWave_Apply(unit, 0.5f), c.bent);
    }
    // The radius stays set after the test, and the other wave tests rely on the default.
    ASSERT_TRUE(TreeWave_SetRadius(TREE_WAVE_DEFAULT_RADIUS));
}
