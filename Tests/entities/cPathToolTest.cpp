#include "entities/cPathTool.h"

#include "StaticEntityTestSupport.h"

#include <cstring>
#include <limits>

namespace
{
class PathToolFixture : public StaticEntityFixture
{
protected:
    PathToolFixture() : StaticEntityFixture("") {}

    static cPathTool::cSegment Segment(float x, int modelIndex)
    {
        cPathTool::cSegment segment;
        segment.mRotation.SetEuler(90.0f, 0.0f, 0.0f);
        segment.mPosition = VisVector_cl(x, 2.0f, 3.0f);
        segment.mModelIndex = modelIndex;
        return segment;
    }

    // A record of the tool's own part after the reference target's, written by hand.
    static std::vector<uint8_t> Record(const std::vector<uint8_t>& head, int32_t modelSet, float error, int32_t count,
                                       const std::vector<cPathTool::cSegment>& segments)
    {
        VArchive tail;
        tail.WriteString("Rail1");
        tail.WriteS32(modelSet);
        tail.WriteFloat(error);
        tail.WriteS32(count);
        for (const cPathTool::cSegment& segment : segments)
        {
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
        bytes.resize(bytes.size() - (4 + 4 + 4 + 4));      // empty key, set, tolerance, no segments
        return bytes;
    }
};
}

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
    const std::vector<cPathTool::cSegment> segments = {Segment(0.0f, 0), Segment(800.0f, 5)};
    const std::vector<uint8_t> saved = Record(head, cPathTool::MODEL_SET_RAILROAD, 2.5f, 2, segments);

    auto* tool = Create<cPathTool>("Editor_RoadTool");
    ASSERT_NE(tool, nullptr);
    Load(*tool, saved);
    EXPECT_STREQ(tool->mPathKey.AsChar(), "Rail1");
    EXPECT_EQ(tool->mModelSet, cPathTool::MODEL_SET_RAILROAD);
    EXPECT_FLOAT_EQ(tool->mError, 2.5f);
    EXPECT_EQ(tool->mRecalculate, 1);
    ASSERT_EQ(tool->GetSegments().size(), 2u);
    EXPECT_FLOAT_EQ(tool->GetSegments()[1].mPosition.x, 800.0f);
    EXPECT_EQ(tool->GetSegments()[1].mModelIndex, 5);
    EXPECT_FLOAT_EQ(tool->GetSegments()[0].mRotation(0, 1), segments[0].mRotation(0, 1));
    EXPECT_EQ(Save(*tool), saved);

    Vision::SetEditorState(true, 0);
    auto* editorTool = Create<cPathTool>("Editor_RoadTool");
    Load(*editorTool, saved);
    Vision::SetEditorState(false, 0);
    EXPECT_EQ(editorTool->mRecalculate, 0);
}

TEST_F(PathToolFixture, ARecordNamingNoModelOfTheTablesIsRefused)
{
    const std::vector<uint8_t> head = Head();
    cPathTool::cSegment notFinite = Segment(0.0f, 0);
    notFinite.mPosition.y = std::numeric_limits<float>::infinity();
    struct cCase
    {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
    };
    const cCase cases[] = {
        {"model set past the list", Record(head, 3, 1.0f, 0, {})},
        {"negative model set", Record(head, -1, 1.0f, 0, {})},
        {"model index past the road set", Record(head, cPathTool::MODEL_SET_ROAD, 1.0f, 1, {Segment(0.0f, 3)})},
        {"negative model index", Record(head, cPathTool::MODEL_SET_ROAD, 1.0f, 1, {Segment(0.0f, -1)})},
        {"a segment in the empty set", Record(head, cPathTool::MODEL_SET_NONE, 1.0f, 1, {Segment(0.0f, 1)})},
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
        VArchive in(bad.mBytes.data(), bad.mBytes.size());
        tool->Serialize(in);
        EXPECT_TRUE(in.HasError());
        EXPECT_EQ(tool->mModelSet, cPathTool::MODEL_SET_NONE);
        EXPECT_TRUE(tool->mPathKey.IsEmpty());
        EXPECT_TRUE(tool->GetSegments().empty());
    }
}
