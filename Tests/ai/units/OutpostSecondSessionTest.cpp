// The engine stopped and started again in one process, as a host program may do: the second
// session's outpost must play as the first one did, its units getting every component they ask
// for although the first session's end freed the component storage.
#include "core/GameWalkFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"

#include <iterator>
#include <vector>

namespace
{
const char* const GUARDS[] = {"guard_1", "guard_2", "guard_3", "guard_4"};

class OutpostSecondSession : public GameWalkFixture
{
protected:
    // The outpost loaded from the title as the level-loading state loads it.
    void LoadOutpost()
    {
        StartFirstLevelAsHost();
        if (HasFatalFailure())
            return;
        ASSERT_NE(cUnitRegistry::Instance(), nullptr);
    }

    static cAiUnit* Unit(const char* scriptId) { return cUnitRegistry::Instance()->FindEntityByScriptId(scriptId); }

    // What a session's play shows: the frame each guard first targets the gunship, brought into
    // their reach, and where each guard stands when the watch ends.
    struct cPlayRecord
    {
        std::vector<int> targetFrames;
        std::vector<float> positions;
    };

    void PlayAndRecord(cPlayRecord& record)
    {
        cAiUnit* heli = Unit("player_heli");
        ASSERT_NE(heli, nullptr);
        heli->Teleport(VisVector_cl(1500.0f, 1000.0f, 300.0f));
        for (const char* guard : GUARDS)
        {
            ASSERT_NE(Unit(guard), nullptr) << guard;
            (void)Unit(guard)->GetTarget();
            EXPECT_NE(Unit(guard)->GetTargetSelectComponent(), nullptr) << guard << " has its target search";
        }
        EnterPlay();
        record.targetFrames.assign(std::size(GUARDS), -1);
        for (int frame = 0; frame < WATCH_FRAMES; ++frame)
        {
            for (size_t i = 0; i < std::size(GUARDS); ++i)
                if (record.targetFrames[i] < 0 && Unit(GUARDS[i])->GetTargetEntity() == heli)
                    record.targetFrames[i] = frame;
            RunFrame();
        }
        for (const char* guard : GUARDS)
        {
            const VisVector_cl at = Unit(guard)->GetPosition();
            record.positions.insert(record.positions.end(), {at.x, at.y, at.z});
        }
    }

    static constexpr int WATCH_FRAMES = 40;
};
}

TEST_F(OutpostSecondSession, TheOutpostPlaysAlikeAfterTheEngineStopsAndStartsAgain)
{
    cPlayRecord first;
    LoadOutpost();
    PlayAndRecord(first);
    if (HasFatalFailure())
        return;
    for (size_t i = 0; i < std::size(GUARDS); ++i)
        EXPECT_GE(first.targetFrames[i], 0) << GUARDS[i] << " finds the gunship";

    TearDown();
    mApp.SetWantsToQuit(false);
    GameWalkFixture::SetUp();
    if (HasFatalFailure())
        return;
    cPlayRecord second;
    LoadOutpost();
    PlayAndRecord(second);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(second.targetFrames, first.targetFrames);
    EXPECT_EQ(second.positions, first.positions);
}
