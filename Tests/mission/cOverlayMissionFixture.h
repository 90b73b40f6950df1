/*
 * Each test starts with a script whose Init does nothing and a fresh overlay, which is destroyed
 * before the mission fixture it was built on tears down.
 */
#pragma once
// The mission's script with an overlay on screen.
#include "mission/cMissionScriptFixture.h"

#include "ui/cGuiOverlay.h"

#include <memory>

class OverlayMissionScript : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        ASSERT_TRUE(Load("function Init(m) end\n"));
        mOverlay = std::make_unique<cGuiOverlay>();
    }
    void TearDown() override
    {
        mOverlay.reset();
        Mission().mDifficulty = 2;
        MissionScript::TearDown();
    }
    std::unique_ptr<cGuiOverlay> mOverlay;
};
