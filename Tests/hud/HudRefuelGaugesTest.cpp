/*
 * Starts a refuelling run from the mission script and checks that the HUD's four gauge masks
 * appear while the aircraft are coupled, follow the drift, and vanish when the HUD is hidden or
 * the hose released. SetUp enters play, loads a small script, binds the HUD to the player and
 * hangs a hose on the patrol helicopter. The test then drives the run through script code and
 * reads the result from the refuel object and from the masks. A frame has to run between a change
 * and its check.
 */
#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "mission/cRefuel.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"
#include "ui/cPlayerHud.h"
#include "ui/cPlayerHudDisplays.h"

#include "Vision/VModelTable.h"
#include "Vision/VScriptManager.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisSkeleton_cl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The outpost in play; the mission script starts a refuelling run on the patrol helicopter,
// which carries a hose whose skeleton ends in a "joint10" bone.
class HudRefuelGauges : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        cMission::RegisterMissionHandlers();
        mMission = MyGameManager::GlobalManager().GetMission();
        ASSERT_NE(mMission, nullptr);
        const char* script = "function Init(m) end\n";
        // The script needs no behaviour of its own; loading it gives the mission a script in which
        // Run can execute code later.
        ASSERT_TRUE(mMission->LoadScript("refuel_hud.lua", script, std::strlen(script)));
        cHeliAI* tanker = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
        ASSERT_NE(tanker, nullptr);
        mPlayer = MyGameManager::GlobalManager().GetPlayer(0);
        ASSERT_NE(mPlayer, nullptr);
        if (!mPlayer->GetControlledUnit())
            mPlayer->SetControlledUnit(Unit("player_heli"));
        ASSERT_NE(dynamic_cast<cHeliAI*>(mPlayer->GetControlledUnit()), nullptr);
        mHud = mPlayer->GetHud();
        ASSERT_NE(mHud, nullptr);
        // The level start binds the HUD to its player; the fixture enters play without it.
        mHud->SetPlayer(mPlayer);

        VModelBone root;
        root.mName = "hose_root";
        VModelBone end;
        end.mName = "hose_joint10_end";
        end.mPosition = VisVector_cl(0.0f, 0.0f, -40.0f);
        // The index of hose_root in the list passed to the skeleton, so the end bone lies 40 units
        // down the z axis from the root.
        end.mParent = 0;
        auto* hose = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", tanker->GetPosition()));
        ASSERT_NE(hose, nullptr);
        hose->SetAnimConfig(new VisAnimConfig_cl(new VisSkeleton_cl({root, end})));
        ASSERT_TRUE(hose->AttachToParent(tanker));
    }

    void TearDown() override
    {
        // A failed assertion can leave the run going, so it is stopped before the object is
        // destroyed, and both happen while the outpost still stands.
        if (cRefuel* refuel = cRefuel::Find())
            refuel->Stop();
        cRefuel::Destroy();
        OutpostAiFixture::TearDown();
    }

    // Returns false when the code fails; the test then prints the script manager's last error.
    bool Run(const std::string& code) { return mMission->GetScript()->Run(code.c_str(), "test"); }

    int CountShown() const
    {
        int shown = 0;
        // Each mask is used without a null check, so the displays must have been made before this
        // is called.
        for (const auto& mask : mHud->Displays().mRefuel)
            shown += mask->IsVisible() ? 1 : 0;
        return shown;
    }

    static float CentreX(const VisScreenMask_cl& mask) { return mask.GetPosX() + mask.GetTargetWidth() * 0.5f; }
    static float CentreY(const VisScreenMask_cl& mask) { return mask.GetPosY() + mask.GetTargetHeight() * 0.5f; }

    cMission* mMission = nullptr;
    cPlayer* mPlayer = nullptr;
    cPlayerHud* mHud = nullptr;
};
}

TEST_F(HudRefuelGauges, TheScriptsRefuellingShowsTheGaugesWhileCoupledWithTheSlidersOnTheDrift)
{
    RunFrame();
    ASSERT_TRUE(mHud->IsShown()) << "the player's HUD in play";
    EXPECT_EQ(CountShown(), 0) << "no refuelling";

    ASSERT_TRUE(Run("self:GetRefuel():Start('heli_patrol', 1000000, 0.1, true)"))
        << VScriptManager::Global().GetLastError().AsChar();
    cRefuel* refuel = cRefuel::Find();
    ASSERT_NE(refuel, nullptr);
    // Coupling takes several frames, and the wait gives up after 80.
    ASSERT_TRUE(RunFramesUntil([&] { return refuel->GetState() == cRefuel::STATE_COUPLED; }, 80));
    // The drift starts a second after coupling; the sliders follow it.
    for (int frame = 0; frame < 8; ++frame)
        RunFrame();
    ASSERT_TRUE(refuel->IsActive());
    ASSERT_EQ(CountShown(), 4);
    const cPlayerHudDisplays& d = mHud->Displays();
    // The pixel places below are measured from the middle of this view and multiplied by its
    // scale, so they hold for other screen sizes too.
    const cHudView view = GetHudView();
    const float s = view.mScale;
    // Read without running another frame, so the masks are compared with the drift they were last
    // placed by.
    const float c = refuel->GetOffset().x, e = refuel->GetOffset().y;
    EXPECT_NE(c, 0.0f) << "drifting";
    // The bars at their places (to the pixel), the sliders moved off them by the drift.
    EXPECT_NEAR(CentreX(*d.mRefuel[0]), view.mWidth * 0.5f + 25.0f * s, 0.5f) << "the horizontal bar";
    EXPECT_NEAR(CentreY(*d.mRefuel[0]), view.mHeight * 0.5f + 100.0f * s, 0.5f);
    EXPECT_NEAR(CentreX(*d.mRefuel[2]), view.mWidth * 0.5f + 150.0f * s, 0.5f) << "the vertical bar";
    EXPECT_NEAR(CentreY(*d.mRefuel[2]), view.mHeight * 0.5f - 25.0f * s, 0.5f);
    // Masks 0 and 2 are the bars, 1 and 3 their sliders. A slider moves along its own bar only: at
    // scale 1 an x offset of 0.5 puts the horizontal one 57 pixels from the bar's centre, while
    // its height stays the same.
    EXPECT_NEAR(CentreX(*d.mRefuel[1]) - CentreX(*d.mRefuel[0]), 114.0f * c * s, 0.01f);
    EXPECT_NEAR(CentreY(*d.mRefuel[1]) - CentreY(*d.mRefuel[0]), 0.0f, 0.01f);
    EXPECT_NEAR(CentreX(*d.mRefuel[3]) - CentreX(*d.mRefuel[2]), 0.0f, 0.01f);
    EXPECT_NEAR(CentreY(*d.mRefuel[3]) - CentreY(*d.mRefuel[2]), 114.0f * e * s, 0.01f);

    // The player hides the HUD: the gauges go with it.
    mHud->SetShown(false);
    RunFrame();
    EXPECT_EQ(CountShown(), 0);
    mHud->SetShown(true);
    RunFrame();
    // The refuelling went on while the HUD was hidden, so showing it again brings back all four
    // gauges without a new start.
    EXPECT_EQ(CountShown(), 4);

    ASSERT_TRUE(Run("self:GetRefuel():ForceDetach()"));
    RunFrame();
    EXPECT_FALSE(refuel->IsActive());
    EXPECT_EQ(CountShown(), 0) << "released";
}
