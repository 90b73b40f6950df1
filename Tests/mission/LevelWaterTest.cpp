// The level's water height as levels load one after another: the outpost's pond gives it, the
// outpost without its pond has none, and a water surface made in a level without water is
// found the next time the water is asked for.
#include "core/GameWalkFixture.h"

#include "mission/cMission.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
class LevelWater : public GameWalkFixture
{
protected:
    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    // The outpost's scene as shipped, its pond (the last entity) taken out when asked.
    static std::string OutpostScene(bool withPond)
    {
        std::ifstream in(VALDRAKE_SOURCE_DIR "/Data/levels/outpost/data/level/outpost/outpost.vscene", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string scene = text.str();
        if (!withPond)
        {
            const size_t pond = scene.find("{ \"class\": \"Water_Surface\"");
            const size_t comma = scene.rfind(',', pond);
            const size_t end = scene.find('}', pond);
            if (pond == std::string::npos || comma == std::string::npos || end == std::string::npos)
                return "";
            scene.erase(comma, end + 1 - comma);
        }
        return scene;
    }

    // The outpost from the menus into play, then a second of play.
    void PlayOutpost()
    {
        StartLevelLoading(OutpostRow());
        RunFrame();
        ASSERT_EQ(cGameState::GetCurrentGameState(), cGameState::LEVEL_LOADING);
        EnterPlay();
        for (int frame = 0; frame < 4; ++frame)
            RunFrame();
    }
};
}

TEST_F(LevelWater, EachLoadedLevelAnswersWithItsOwnWater)
{
    const std::string dry = OutpostScene(false);
    ASSERT_FALSE(dry.empty()) << "the shipped outpost has its pond";
    ASSERT_EQ(dry.find("Water_Surface"), std::string::npos);
    BecomeHost();

    // The shipped outpost: its pond lies at 0.
    PlayOutpost();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(Mission().mWaterHeightValid);
    EXPECT_EQ(Mission().GetWaterHeight(), 0.0f);

    // Without its pond the next load has no water, though the last level's height was known.
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    RunFrame();
    ASSERT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
    mScratch.Write("data\\level\\outpost\\outpost.vscene", dry);
    PlayOutpost();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Mission().GetWaterHeight(), cMission::NO_WATER_HEIGHT);
    EXPECT_FALSE(Mission().mWaterHeightValid);

    // A surface placed in it, as the level editor places one, is the water from then on.
    VisBaseEntity_cl* lake = Vision::Game().CreateEntity("Water_Surface", VisVector_cl(100.0f, 0.0f, -35.0f));
    ASSERT_NE(lake, nullptr);
    RunFrame();
    EXPECT_EQ(Mission().GetWaterHeight(), -35.0f);
    EXPECT_TRUE(Mission().mWaterHeightValid);

    // The shipped outpost again: its pond, not the lake of the level before.
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    RunFrame();
    ASSERT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
    mScratch.Write("data\\level\\outpost\\outpost.vscene", OutpostScene(true));
    PlayOutpost();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Mission().GetWaterHeight(), 0.0f);
}
