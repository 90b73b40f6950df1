/*
 * Checks a tool that lays model segments along a named path, for rails and roads. A rebuild looks
 * up the path, starts a little way in and tries the models of the chosen set in table order until
 * one fits within the tolerance, then goes on from its end. The placed segments are also stored in
 * the level record, which is checked against the model tables on loading. In the game a loaded
 * tool rebuilds once from the path; in the editor it rebuilds when dirty or on request. The
 * scene's paths and the editor state are global, so the fixture resets both.
 */
#include "entities/cPathTool.h"

#include "entities/StaticEntityTestSupport.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// A stored segment as a level record holds it.
struct cSegment
{
    VisMatrix3x3_cl mRotation;
    VisVector_cl mPosition;
    int mModelIndex = 0;
};

class PathToolFixture : public StaticEntityFixture
{
protected:
    PathToolFixture() : StaticEntityFixture("") {}

    void TearDown() override
    {
        // Paths are looked up by key in the global scene. One left here could be found by a later
        // test that uses the same key.
        VisScene_cl::Get().Clear();
        Vision::SetEditorState(false, 0);
        StaticEntityFixture::TearDown();
    }

    // A path of straight runs between the nodes, listed in the scene under the key.
    static void AddPath(const char* key, const std::vector<VisVector_cl>& nodes)
    {
        auto* path = new VisPath_cl();
        path->SetObjectKey(key);
        // A failed ASSERT leaves only this helper, not the test that called it; the path is then
        // not listed.
        ASSERT_TRUE(path->SetNodes(nodes, false));
        VisScene_cl::Get().AddPath(path);
    }

    // Sets the fields directly and places nothing. Segments appear after RebuildModels() or
    // InitFunction().
    cPathTool* MakeTool(const char* pathKey, int modelSet, float error)
    {
        auto* tool = Create<cPathTool>("Editor_RoadTool");
        EXPECT_NE(tool, nullptr);
        tool->mPathKey = pathKey;
        tool->mModelSet = modelSet;
        tool->mError = error;
        return tool;
    }

    static cSegment Segment(float x, int modelIndex)
    {
        cSegment segment;
        // A quarter turn, so that the stored matrix is not the identity and a rotation lost in
        // loading shows up.
        segment.mRotation.SetEuler(90.0f, 0.0f, 0.0f);
        segment.mPosition = VisVector_cl(x, 2.0f, 3.0f);
        segment.mModelIndex = modelIndex;
        return segment;
    }

    // A record of the tool's own part after the reference target's, written by hand.
    static std::vector<uint8_t> Record(const std::vector<uint8_t>& head, int32_t modelSet, float error, int32_t count,
                                       const std::vector<cSegment>& segments)
    {
        // The order has to match what the tool reads: key, model set, tolerance, count, then for
        // each segment nine floats, the position and the model index.
        VArchive tail;
        tail.WriteString("Rail1");
        tail.WriteS32(modelSet);
        tail.WriteFloat(error);
        // The count is passed apart from the segments, so a record can claim more or fewer than it
        // holds.
        tail.WriteS32(count);
        for (const cSegment& segment : segments)
        {
            // The matrix is stored row by row.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    tail.WriteFloat(segment.mRotation(row, column));
            tail.WriteVector(segment.mPosition);
            tail.WriteS32(segment.mModelIndex);
        }
        std::vector<uint8_t> bytes = head;
        bytes.insert(bytes.end(), tail.GetData(), tail.GetData() + tail.GetSize());
        return bytes;
    }

    // The reference target's part of a fresh tool: its record minus the tool's empty part.
    std::vector<uint8_t> Head()
    {
        auto* fresh = Create<cPathTool>("Editor_RoadTool");
        std::vector<uint8_t> bytes = Save(*fresh);
        // These 16 bytes are the tool's own part when nothing is set. If the tool saves another
        // field, this number and Record() must change with it.
        bytes.resize(bytes.size() - (4 + 4 + 4 + 4));      // empty key, set, tolerance, no segments
        return bytes;
    }
};
}

// The order in a table decides what a rebuild tries first. The rail set starts with its longest
// model, the road set with its shortest. The set None has one entry without a file, while a set
// number outside the list has size 0.
TEST(cPathTool, ModelSetsHoldTheRailAndRoadSegmentsInTryingOrder)
{
    EXPECT_EQ(cPathTool::GetModelSetSize(cPathTool::MODEL_SET_NONE), 1);
    EXPECT_EQ(cPathTool::GetModelSetSize(cPathTool::MODEL_SET_RAILROAD), 6);
    EXPECT_EQ(cPathTool::GetModelSetSize(cPathTool::MODEL_SET_ROAD), 3);
    EXPECT_EQ(cPathTool::GetModelSetSize(3), 0);
    EXPECT_EQ(cPathTool::GetModelSetSize(-1), 0);
    EXPECT_STREQ(cPathTool::GetModelFile(cPathTool::MODEL_SET_RAILROAD, 0), "data/level/asset/objects/track6.Model");
    EXPECT_STREQ(cPathTool::GetModelFile(cPathTool::MODEL_SET_RAILROAD, 5), "data/level/asset/objects/track1.Model");
    EXPECT_STREQ(cPathTool::GetModelFile(cPathTool::MODEL_SET_ROAD, 2), "data/level/asset/units/t72_jungle.Model");
    EXPECT_EQ(cPathTool::GetModelFile(cPathTool::MODEL_SET_NONE, 0), nullptr);
    EXPECT_EQ(cPathTool::GetModelFile(cPathTool::MODEL_SET_ROAD, 3), nullptr);
}

TEST_F(PathToolFixture, SegmentsReadBackAndALoadedToolRebuildsOutsideTheEditor)
{
    const std::vector<uint8_t> head = Head();
    // The second segment uses index 5, the last valid one of the rail set.
    const std::vector<cSegment> segments = {Segment(0.0f, 0), Segment(800.0f, 5)};
    const std::vector<uint8_t> saved = Record(head, cPathTool::MODEL_SET_RAILROAD, 2.5f, 2, segments);

    auto* tool = Create<cPathTool>("Editor_RoadTool");
    ASSERT_NE(tool, nullptr);
    Load(*tool, saved);
    EXPECT_STREQ(tool->mPathKey.AsChar(), "Rail1");
    EXPECT_EQ(tool->mModelSet, cPathTool::MODEL_SET_RAILROAD);
    EXPECT_FLOAT_EQ(tool->mError, 2.5f);
    // Loading outside the editor asks for a rebuild, and the stored segments stand until that
    // happens.
    EXPECT_EQ(tool->mRecalculate, 1);
    ASSERT_EQ(tool->GetPlacedModelCount(), 2);
    EXPECT_FLOAT_EQ(tool->GetPlacedModel(1)->GetPosition().x, 800.0f);
    EXPECT_EQ(tool->GetPlacedModelIndex(1), 5);
    EXPECT_STREQ(tool->GetPlacedModel(1)->GetModelFileName(), "data/level/asset/objects/track1.Model");
    EXPECT_FLOAT_EQ(tool->GetPlacedModel(0)->GetRotationMatrix()(0, 1), segments[0].mRotation(0, 1));
    EXPECT_EQ(tool->GetVisibleBitmask(), 0u);
    // Without the path in the scene saving keeps the segments it has.
    EXPECT_EQ(Save(*tool), saved);

    // The editor state is read while the tool is created and loaded, so it is switched on just for
    // these calls. The same record then asks for no rebuild.
    Vision::SetEditorState(true, 0);
    auto* editorTool = Create<cPathTool>("Editor_RoadTool");
    Load(*editorTool, saved);
    Vision::SetEditorState(false, 0);
    EXPECT_EQ(editorTool->mRecalculate, 0);
}

TEST_F(PathToolFixture, ARecordNamingNoModelOfTheTablesIsRefused)
{
    const std::vector<uint8_t> head = Head();
    cSegment notFinite = Segment(0.0f, 0);
    notFinite.mPosition.y = std::numeric_limits<float>::infinity();
    struct cCase
    {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
    };
    // The indices sit right at the borders: the road set has three entries, so 3 is the first bad
    // one, and the set None has one, so 1 is already too high. The three bad counts come without
    // segments, so they have to be refused by the count itself or by the end of the data.
    const cCase cases[] = {
        {"model set past the list", Record(head, 3, 1.0f, 0, {})},
        {"negative model set", Record(head, -1, 1.0f, 0, {})},
        {"model index past the road set", Record(head, cPathTool::MODEL_SET_ROAD, 1.0f, 1, {Segment(0.0f, 3)})},
        {"negative model index", Record(head, cPathTool::MODEL_SET_ROAD, 1.0f, 1, {Segment(0.0f, -1)})},
        {"a segment in the empty set", Record(head, cPathTool::MODEL_SET_NONE, 1.0f, 1, {Segment(0.0f, 1)})},
        {"more segments than a rebuild places", Record(head, cPathTool::MODEL_SET_ROAD, 1.0f, 1002, {})},
        {"segment count past the record", Record(head, cPathTool::MODEL_SET_ROAD, 1.0f, 50000000, {})},
        {"negative segment count", Record(head, cPathTool::MODEL_SET_ROAD, 1.0f, -2, {})},
        {"tolerance not a number", Record(head, cPathTool::MODEL_SET_ROAD, std::numeric_limits<float>::quiet_NaN(), 0, {})},
        {"position not finite", Record(head, cPathTool::MODEL_SET_ROAD, 1.0f, 1, {notFinite})},
    };
    for (const cCase& bad : cases)
    {
        SCOPED_TRACE(bad.mWhat);
        auto* tool = Create<cPathTool>("Editor_RoadTool");
        ASSERT_NE(tool, nullptr);
        // Reads through an archive of its own, because the error state has to be looked at
        // afterwards.
        VArchive in(bad.mBytes.data(), bad.mBytes.size());
        tool->Serialize(in);
        EXPECT_TRUE(in.HasError());
        // A refused record must leave the tool as new. Even the key, which is valid in these
        // records, may not be taken over.
        EXPECT_EQ(tool->mModelSet, cPathTool::MODEL_SET_NONE);
        EXPECT_TRUE(tool->mPathKey.IsEmpty());
        EXPECT_EQ(tool->GetPlacedModelCount(), 0);
    }
}

namespace
{
struct cExpectedSegment
{
    float mX;
    float mY;
    int mModelIndex;
};

// Checks the position, model and visibility of the segments in the order they were placed.
void ExpectSegments(const cPathTool& tool, const std::vector<cExpectedSegment>& expected)
{
    // Stops here when the count is off, as the loop would otherwise read past the expected list.
    ASSERT_EQ(tool.GetPlacedModelCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < tool.GetPlacedModelCount(); ++i)
    {
        SCOPED_TRACE(i);
        const VisBaseEntity_cl* segment = tool.GetPlacedModel(i);
        // Each segment end is found to within the search's tolerance of 1, so starts drift a little.
        EXPECT_NEAR(segment->GetPosition().x, expected[i].mX, 4.0f);
        EXPECT_NEAR(segment->GetPosition().y, expected[i].mY, 4.0f);
        EXPECT_EQ(tool.GetPlacedModelIndex(i), expected[i].mModelIndex);
        EXPECT_EQ(segment->GetVisibleBitmask(), 1u);
    }
}
}

TEST_F(PathToolFixture, AStraightRailIsLaidWithLongSegmentsAndShorterOnesForTheRest)
{
    AddPath("Rail", {VisVector_cl(0, 0, 0), VisVector_cl(2000, 0, 0)});
    // The first three rail lengths are 800, 400 and 320. At 1630 the 400 would end at 2030, beyond
    // the path, while the 320 ends at 1950. The last entry then covers the remaining 50.
    cPathTool* tool = MakeTool("Rail", cPathTool::MODEL_SET_RAILROAD, 1.0f);
    tool->RebuildModels();
    // From 30 in: two 800s, then 320 is the longest that ends before 2000, then the shortest.
    ExpectSegments(*tool, {{30, 0, 0}, {830, 0, 0}, {1630, 0, 2}, {1950, 0, 5}});
    // The first column of the matrix is the direction a segment runs in, here (1, 0, 0).
    const VisMatrix3x3_cl& rotation = tool->GetPlacedModel(0)->GetRotationMatrix();
    EXPECT_NEAR(rotation(0, 0), 1.0f, 1e-4f);
    EXPECT_NEAR(rotation(1, 0), 0.0f, 1e-4f);
    EXPECT_NEAR(rotation(2, 2), 1.0f, 1e-4f);
    EXPECT_STREQ(tool->GetPlacedModel(0)->GetModelFileName(), "data/level/asset/objects/track6.Model");
    EXPECT_STREQ(tool->GetPlacedModel(3)->GetModelFileName(), "data/level/asset/objects/track1.Model");
}

TEST_F(PathToolFixture, AtABendTheToleranceDecidesWhichSegmentStillFollowsThePath)
{
    // Two 2000 runs meeting at a right angle at (2000, 0).
    AddPath("Bend", {VisVector_cl(0, 0, 0), VisVector_cl(2000, 0, 0), VisVector_cl(2000, 2000, 0)});
    struct cCase
    {
        const char* mWhat;
        float mError;
        std::vector<cExpectedSegment> mExpected;
    };
    // The end of the path shows the same choice as the corner. At 1602 on the second run the 400
    // would end at 2002, which is 2 too far: a tolerance of 1 takes the 320 and then the last
    // entry, a tolerance of 50 takes the 400 and is done.
    const cCase cases[] = {
        // 400 from 1630 would end 30 past the corner: too far for 1, taken for 50.
        {"tight tolerance", 1.0f,
         {{30, 0, 0}, {830, 0, 0}, {1630, 0, 2}, {1950, 0, 5}, {2000, 2, 0}, {2000, 802, 0}, {2000, 1602, 2},
          {2000, 1922, 5}}},
        {"loose tolerance", 50.0f, {{30, 0, 0}, {830, 0, 0}, {1630, 0, 1}, {2000, 2, 0}, {2000, 802, 0}, {2000, 1602, 1}}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        cPathTool* tool = MakeTool("Bend", cPathTool::MODEL_SET_RAILROAD, c.mError);
        tool->RebuildModels();
        ExpectSegments(*tool, c.mExpected);
        // After the corner the segments point along the second run.
        const VisMatrix3x3_cl& rotation = tool->GetPlacedModel(tool->GetPlacedModelCount() - 2)->GetRotationMatrix();
        // The direction is now (0, 1, 0). The segment before the last lies on the second run in
        // both cases.
        EXPECT_NEAR(rotation(0, 0), 0.0f, 1e-3f);
        EXPECT_NEAR(rotation(1, 0), 1.0f, 1e-3f);
        // The tool takes its segments with it, so the next case starts without them.
        Destroy(tool);
    }
}

TEST_F(PathToolFixture, RoadSetTriesTheShortestFirstAndShortPathsStartAtOneHundredth)
{
    // 20 long, so the start is 0.01 * 20 = 0.2, where a start at 30 would already be past the end.
    AddPath("Short", {VisVector_cl(0, 0, 0), VisVector_cl(0, 20, 0)});
    AddPath("Road", {VisVector_cl(0, 0, 0), VisVector_cl(0, 400, 0)});
    cPathTool* shortTool = MakeTool("Short", cPathTool::MODEL_SET_ROAD, 1.0f);
    shortTool->RebuildModels();
    // 30 or less: from 0.01 of the path; nothing fits, so the last entry ends it.
    ExpectSegments(*shortTool, {{0, 0.2f, 2}});

    cPathTool* road = MakeTool("Road", cPathTool::MODEL_SET_ROAD, 1.0f);
    // The first road entry is 50 long, so the starts are 30, 80 and so on up to 330. That last one
    // ends at 380, and the 20 left over get no segment.
    road->RebuildModels();
    // The shortest entry is tried first and always fits on a straight road.
    ExpectSegments(*road, {{0, 30, 0}, {0, 80, 0}, {0, 130, 0}, {0, 180, 0}, {0, 230, 0}, {0, 280, 0}, {0, 330, 0}});
    EXPECT_STREQ(road->GetPlacedModel(0)->GetModelFileName(), "data/level/asset/units/t55_desert.Model");
}

TEST_F(PathToolFixture, TheSetNonePlacesNothingAndClearsWhatWasPlaced)
{
    AddPath("Rail", {VisVector_cl(0, 0, 0), VisVector_cl(2000, 0, 0)});
    cPathTool* tool = MakeTool("Rail", cPathTool::MODEL_SET_RAILROAD, 1.0f);
    tool->RebuildModels();
    ASSERT_EQ(tool->GetPlacedModelCount(), 4);
    const int entitiesBefore = Vision::Game().GetEntityCount();
    int messages = 0;
    // Without a capture the lambda can serve as a plain function pointer; the counter travels
    // through the user pointer.
    auto countMessages = [](int, const char*, void* user) {
        ++*static_cast<int*>(user);
        return 1;
    };
    ASSERT_TRUE(VisError_cl::Get().AddCallback(countMessages, &messages));
    // The one entry of this set has no model file. The rebuild has to pass over it without trying
    // to load it, or a message would be counted.
    tool->mModelSet = cPathTool::MODEL_SET_NONE;
    tool->RebuildModels();
    VisError_cl::Get().RemoveCallback(countMessages, &messages);
    EXPECT_EQ(tool->GetPlacedModelCount(), 0);
    EXPECT_EQ(messages, 0);
    // Removed entities still count until this call, so the total drops by the four segments only
    // afterwards.
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(Vision::Game().GetEntityCount(), entitiesBefore - 4);
}

TEST_F(PathToolFixture, ARebuildReplacesTheSegmentsAndAMissingPathKeepsThem)
{
    AddPath("Rail", {VisVector_cl(0, 0, 0), VisVector_cl(2000, 0, 0)});
    cPathTool* tool = MakeTool("Rail", cPathTool::MODEL_SET_RAILROAD, 1.0f);
    tool->RebuildModels();
    const int entitiesWithSegments = Vision::Game().GetEntityCount();
    // The old segments have to go as the new ones come. If they stayed, the count would be four
    // higher.
    tool->RebuildModels();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(Vision::Game().GetEntityCount(), entitiesWithSegments);

    // A mistyped key must not cost the user the segments already laid. The same pointer afterwards
    // shows that no rebuild took place.
    tool->mPathKey = "NoSuchPath";
    VisBaseEntity_cl* kept = tool->GetPlacedModel(0);
    tool->RebuildModels();
    EXPECT_EQ(tool->GetPlacedModel(0), kept);

    // The tool takes its segments with it.
    Destroy(tool);
    // Five entities go: the tool and its four segments.
    EXPECT_EQ(Vision::Game().GetEntityCount(), entitiesWithSegments - 5);
}

TEST_F(PathToolFixture, InTheEditorItRebuildsOnceWhenDirtyAndEveryTwentyTicksWhenAsked)
{
    AddPath("Rail", {VisVector_cl(0, 0, 0), VisVector_cl(2000, 0, 0)});
    Vision::SetEditorState(true, 0);
    cPathTool* tool = MakeTool("Rail", cPathTool::MODEL_SET_RAILROAD, 1.0f);
    // In the editor this lays the segments once and leaves no standing request for rebuilds.
    tool->InitFunction();
    ASSERT_EQ(tool->GetPlacedModelCount(), 4);
    EXPECT_EQ(tool->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(tool->mRecalculate, 0);

    // A rebuild places new models, so a changed pointer to the first segment counts as one.
    auto rebuildsIn = [&](int ticks) {
        int rebuilds = 0;
        for (int tick = 0; tick < ticks; ++tick)
        {
            VisBaseEntity_cl* before = tool->GetPlacedModel(0);
            tool->EditorThinkFunction();
            rebuilds += tool->GetPlacedModel(0) != before ? 1 : 0;
        }
        return rebuilds;
    };
    // The single rebuild of a dirty tool falls between tick 39 and tick 41.
    EXPECT_EQ(rebuildsIn(38), 0);
    EXPECT_EQ(rebuildsIn(3), 1);          // about 40 ticks after creation
    EXPECT_EQ(rebuildsIn(100), 0);        // neither asked nor dirty any more

    // A new path key is taken up when the level is saved.
    AddPath("Rail2", {VisVector_cl(0, 0, 0), VisVector_cl(0, 2000, 0)});
    // Changing the key alone does nothing here; saving rebuilds along the new path, whose second
    // segment starts at 30 + 800 = 830 on y.
    tool->mPathKey = "Rail2";
    (void)Save(*tool);
    EXPECT_NEAR(tool->GetPlacedModel(1)->GetPosition().y, 830.0f, 4.0f);

    tool->mRecalculate = 1;
    // Five full periods of 20 ticks, plus one tick.
    EXPECT_EQ(rebuildsIn(101), 5);        // every 20 ticks

    // The request is still set, so 40 ticks would bring two rebuilds if the tool were visible.
    tool->SetVisibleBitmask(0);
    EXPECT_EQ(rebuildsIn(40), 0);         // a hidden tool stays idle in the editor
}

TEST_F(PathToolFixture, ALevelLoadedInTheGameGetsSegmentsFromThePathNotTheStoredOnes)
{
    AddPath("Rail1", {VisVector_cl(0, 0, 0), VisVector_cl(2000, 0, 0)});
    // Stored positions and model indices that no rebuild of this path gives, so leftovers would be
    // noticed.
    const std::vector<uint8_t> saved =
        Record(Head(), cPathTool::MODEL_SET_RAILROAD, 1.0f, 2, {Segment(5.0f, 3), Segment(7.0f, 4)});
    auto* tool = Create<cPathTool>("Editor_RoadTool");
    Load(*tool, saved);
    ASSERT_EQ(tool->GetPlacedModelCount(), 2);
    // Carries out the rebuild asked for by loading and replaces the two stored segments with four
    // from the path.
    tool->InitFunction();
    ExpectSegments(*tool, {{30, 0, 0}, {830, 0, 0}, {1630, 0, 2}, {1950, 0, 5}});
    EXPECT_EQ(tool->GetVisibleBitmask(), 0u);

    // A record of the set None from an older level keeps its settings but places nothing.
    auto* none = Create<cPathTool>("Editor_RoadTool");
    // Index 0 is within this set, so the record is accepted, unlike the one with index 1 in the
    // refusal test. As the entry has no model file, no segment is placed.
    Load(*none, Record(Head(), cPathTool::MODEL_SET_NONE, 1.0f, 2, {Segment(5.0f, 0), Segment(7.0f, 0)}));
    EXPECT_EQ(none->GetPlacedModelCount(), 0);
    EXPECT_STREQ(none->mPathKey.AsChar(), "Rail1");
}
