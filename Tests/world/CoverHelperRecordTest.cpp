// Cover helpers as a level's records give them: the numbers are editor values the level
// file holds, and the editor frame numbers a new helper after its siblings.
#include "entities/StaticEntityTestSupport.h"

#include "ai/nav/cCoverHelper.h"
#include "core/DebugLog.h"
#include "entities/cStaticBaseEntity.h"

#include <string>
#include <vector>

namespace
{
class CoverHelperRecord : public StaticEntityFixture
{
protected:
    CoverHelperRecord() : StaticEntityFixture("") {}

    void TearDown() override
    {
        SetDebugLogSink(nullptr, nullptr);
        StaticEntityFixture::TearDown();
    }

    // A helper under the parent, its number as the level file gives it.
    cCoverHelper* Helper(cStaticBaseEntity& parent, float x, const char* number)
    {
        auto* helper = Create<cCoverHelper>("cCoverHelper", VisVector_cl(x, 0.0f, 0.0f));
        if (!helper)
            return nullptr;
        EXPECT_TRUE(helper->AttachToParent(&parent));
        EXPECT_TRUE(helper->SetVariable("mIndex", number)) << number;
        return helper;
    }

    // The cover helpers' lines in the game's trace.
    std::vector<std::string> CoverLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : mTrace)
            if (line.find("Cover helper") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    std::vector<std::string> mTrace;
};
}

TEST_F(CoverHelperRecord, ANewHelperAfterTheLargestNumberKeepsNoneAndSaysSoOnce)
{
    auto* house = Create<cStaticBaseEntity>("cStaticBaseEntity", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(house, nullptr);
    struct cCase
    {
        const char* mSibling;   // the largest number the level gives a sibling
        int mExpected;          // the new helper's number after its editor frames
        size_t mLines;
    };
    const cCase cases[] = {
        {"2147483646", 2147483647, 0},
        {"2147483647", -1, 1},
        {"-2147483648", -1, 0},   // below the new one: no sibling to follow yet
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mSibling);
        mTrace.clear();
        cCoverHelper* sibling = Helper(*house, 10.0f, c.mSibling);
        cCoverHelper* fresh = Helper(*house, 20.0f, "-1");
        ASSERT_TRUE(sibling && fresh);
        SetDebugLogSink([](const char* text, void* context)
                        { static_cast<std::vector<std::string>*>(context)->push_back(text); },
                        &mTrace);
        for (int frame = 0; frame < 3; ++frame)
            fresh->EditorThinkFunction();
        SetDebugLogSink(nullptr, nullptr);
        EXPECT_EQ(fresh->mIndex, c.mExpected);
        EXPECT_EQ(sibling->mIndex, std::stoi(c.mSibling)) << "a given number is kept";
        EXPECT_EQ(CoverLines().size(), c.mLines);
        if (c.mLines > 0)
        {
            EXPECT_NE(CoverLines()[0].find("2147483647"), std::string::npos) << CoverLines()[0];
        }
        Destroy(fresh);
        Destroy(sibling);
    }
}
