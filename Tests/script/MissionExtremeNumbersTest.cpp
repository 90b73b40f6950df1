// Every integer parameter of every cMission method (the rows of MissionMethods.txt) fed the
// numbers a hostile script passes: NaN, the infinities, values past the int range and
// fractions. The game functions run on a live mission with its steps after each call; a
// call may answer with a script error, never with undefined behaviour (the sanitizers
// watch) or a hang.
#include "mission/cMissionScriptFixture.h"
#include "mission/cOverlayMissionFixture.h"
#include "mission/cLevelTable.h"
#include "states/cLevelLoadingState.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// One form of a method: its name and its parameter type texts after self.
struct cForm
{
    std::string mName;
    std::vector<std::string> mTypes;
};

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<cForm> LoadForms()
{
    std::vector<cForm> forms;
    std::ifstream file(std::string(VALDRAKE_SOURCE_DIR) + "/Tests/script/MissionMethods.txt");
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t name = line.find('|');
        const size_t count = line.find('|', name + 1);
        const size_t params = line.find('|', count + 1);
        if (params == std::string::npos)
            continue;
        cForm form;
        form.mName = Trim(line.substr(0, name));
        const std::string types = line.substr(count + 1, params - count - 1);
        size_t start = 0;
        for (size_t comma = types.find(", "); start != std::string::npos; comma = types.find(", ", start))
        {
            std::string type = Trim(types.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            type = Trim(type.substr(0, type.find('=')));
            form.mTypes.push_back(type);
            start = comma == std::string::npos ? comma : comma + 2;
        }
        form.mTypes.erase(form.mTypes.begin());   // self
        forms.push_back(form);
    }
    return forms;
}

bool IsInteger(const std::string& type)
{
    return type != "char const *" && type != "char" && type.rfind("bool", 0) != 0 && type.rfind("float", 0) != 0 &&
           type.rfind("VisVector_cl", 0) != 0 && type != "VColorRef const" && type.back() != '*';
}

// A value that passes the parameter's test; texts name the player's unit, so unit commands act.
std::string Sample(const std::string& type)
{
    if (type == "char const *")
        return "'PlayerEntity'";
    if (type == "char")
        return "'A'";
    if (type.rfind("bool", 0) == 0)
        return "true";
    if (type.rfind("VisVector_cl", 0) == 0)
        return "Vision.VisVector_cl(1, 2, 3)";
    if (type == "VColorRef const")
        return "'10,20,30'";
    if (type.back() == '*')
        return "nil";
    return "1";
}

const char* const EXTREMES[] = {"0/0",     "math.huge", "-math.huge", "2^31",   "-2^31 - 1", "2^63",
                                "-2^63",   "1e300",     "-1e300",     "2^31 - 0.5", "-0.5",  "2147483647",
                                "-2147483648"};

using MissionExtremeNumbers = MissionScript;
using MissionExtremeTextIds = OverlayMissionScript;
}

TEST_F(MissionExtremeNumbers, EveryIntegerParameterTakesExtremeNumbersWithoutHarm)
{
    ASSERT_TRUE(Load("function Init() end\n"));
    const std::vector<cForm> forms = LoadForms();
    ASSERT_GT(forms.size(), 250u) << "the method table was read";
    int calls = 0;
    for (const cForm& form : forms)
        for (size_t slot = 0; slot < form.mTypes.size(); ++slot)
        {
            if (!IsInteger(form.mTypes[slot]))
                continue;
            for (const char* extreme : EXTREMES)
            {
                std::string args;
                for (size_t i = 0; i < form.mTypes.size(); ++i)
                    args += ", " + (i == slot ? std::string(extreme) : Sample(form.mTypes[i]));
                SCOPED_TRACE(form.mName + "(" + args.substr(2) + ")");
                const std::string code = "pcall(self." + form.mName + ", self" + args + ")";
                EXPECT_TRUE(Run(code.c_str())) << LastError();
                ++calls;
            }
            StepMission(2);
        }
    EXPECT_GT(calls, 500);
}

// A subtitle's text id names its radio line's row; an id a script gives outside the table's
// rows (2222) has no line, whatever its size, and never passes for the briefing's mark (-2).
TEST_F(MissionExtremeTextIds, ASubtitleOutsideTheTextTableHasNoRadioLine)
{
    mOverlay->SetFrameTimeOverride(0.05f);
    struct cCase
    {
        const char* mTextId;
        int mRadioTextId;   // the row before it, -1 none
    };
    const cCase cases[] = {{"-2^31", -1},     {"-2^31 + 1", -1}, {"-2^40", -1}, {"-1", -1},  {"0", -1},
                           {"1", 0},          {"1423", 1422},    {"2222", 2221}, {"2223", -1}, {"2^31 - 1", -1},
                           {"2^63", -1}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mTextId);
        // A negative time empties the queue first: this line is the front one.
        ASSERT_TRUE(Run((std::string("self:Subtitle(") + c.mTextId + ", -5)").c_str())) << LastError();
        ASSERT_EQ(mOverlay->GetSubtitleCount(), 1);
        mOverlay->Draw();
        EXPECT_EQ(mOverlay->GetRadioTextId(), c.mRadioTextId);
        if (c.mRadioTextId < 0)
        {
            EXPECT_STREQ(mOverlay->GetRadioFileName().AsChar(), "none");
        }
    }
}

// The checkpoint a script sets picks the asset list the next load of the level reads (list
// checkpoint + 1, the start's first); past the table's lists, to the int's end, none.
TEST_F(MissionExtremeNumbers, ACheckpointPastTheLevelsListsPreloadsNothing)
{
    ASSERT_TRUE(Load("function Init() end\n"));
    // The game's levels, as the plug-in's start files them.
    ASSERT_TRUE(cLevelTable::SetGameLevels());
    const cLevelInfo* outpost = GetLevelInfo(cLevelTable::FindLevel("outpost"));
    ASSERT_TRUE(outpost && outpost->mPreloadLists && outpost->mPreloadLists[0] && outpost->mPreloadLists[1]);
    struct cCase
    {
        const char* mCheckpoint;
        const char* const* mExpected;
    };
    const cCase cases[] = {{"-1", outpost->mPreloadLists[0]}, {"0", outpost->mPreloadLists[1]},
                           {"1000", nullptr},                 {"2^31 - 2", nullptr},
                           {"2^31 - 1", nullptr},             {"2^40", nullptr},
                           {"-2", nullptr},                   {"-2^31", nullptr}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mCheckpoint);
        ASSERT_TRUE(Run((std::string("self:SetCheckpoint(") + c.mCheckpoint + ")").c_str())) << LastError();
        EXPECT_EQ(cLevelLoadingState::GetCheckpointAssets(*outpost, Mission().mCheckpointIndex), c.mExpected);
    }
    cLevelTable::Clear();
}
