#include "hud/HudFixture.h"
#include "Support/ReportCollector.h"

#include "MyGameManager.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "platform/cTempFolder.h"

#include "Vision/VPostProcessToneMapping.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisShaders_cl.h"

#include <string>
#include <vector>

namespace
{
// The game's first player flies the fixture's unit with the menus and the overlay up; its HUD
// is made afresh from the shader libraries the test lays out.
class HudDistortion : public HudFixture
{
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Fresh players: a HUD made by an earlier test read the libraries as they stood then.
        MyGameManager::GlobalManager().ClearPlayers();
        mPlayer = MyGameManager::GlobalManager().GetPlayer(0);
        ASSERT_NE(mPlayer, nullptr);
        mPlayer->SetRole(3);
        mPlayer->SetControlledUnit(mUnit);
        mPlayer->ResetVision();
        mMenus = std::make_unique<cMenuSystem>();
        mOverlay = std::make_unique<cGuiOverlay>();
        VisShaders_cl::UnloadAll();
        ASSERT_TRUE(VisError_cl::Get().AddCallback(&CollectEveryReport, &mWarnings));
    }

    void TearDown() override
    {
        VisError_cl::Get().RemoveCallback(&CollectEveryReport, &mWarnings);
        if (mPlayer)
        {
            mPlayer->ResetVision();
            mPlayer->SetControlledUnit(nullptr);
            mPlayer->SetRole(0);
            MyGameManager::GlobalManager().ClearPlayers();
        }
        VPostProcessToneMapping::ReleaseFromRendererNode();
        VisShaders_cl::UnloadAll();
        mOverlay.reset();
        mMenus.reset();
        HudFixture::TearDown();
    }

    // The player's HUD made now, so it reads the libraries as they stand.
    cPlayerHud& FreshHud()
    {
        cPlayerHud& hud = *mPlayer->GetHud();
        hud.SetPlayer(mPlayer);
        hud.SetFrameTimeOverride(0.0f);
        hud.Init();
        return hud;
    }

    // Missiles behind the camera: their indicators are made on the border.
    void ShowMissilesBehind(cPlayerHud& hud, int count)
    {
        VisRenderContext_cl* context = hud.GetRenderContext();
        context->SetViewport(1280, 720);
        context->SetFieldOfView(90.0f, 0.0f);
        context->SetClipPlanes(1.0f, 10000.0f);
        context->SetCamera(VisVector_cl(0.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
        for (int i = 0; i < count; ++i)
            hud.AddIncomingMissile(VisVector_cl(-500.0f, static_cast<float>(i) * 10.0f, 0.0f));
        hud.Draw();
        context->ClearCamera();
    }

    static int CountMasksWith(const cPlayerHud& hud, const VCompiledTechnique* technique)
    {
        int count = 0;
        for (int i = 0; i < hud.GetDistortionMaskCount(); ++i)
            count += hud.GetDistortionMask(i)->GetTechnique() == technique;
        const cPlayerHudDisplays* displays = hud.GetDisplays();
        for (int i = 0; displays && i < cPlayerHudDisplays::MISSILE_INDICATORS; ++i)
            count += displays->mMissileIndicators[i] && displays->mMissileIndicators[i]->GetTechnique() == technique;
        return count;
    }

    cPlayer* mPlayer = nullptr;
    std::unique_ptr<cMenuSystem> mMenus;
    std::unique_ptr<cGuiOverlay> mOverlay;
    std::vector<std::string> mWarnings;
};
}

// Modes 3 and 4 put the HUD's technique on its twelve distortion masks and the missile
// indicators; a higher mode on top, or clearing them, takes it off again.
TEST_F(HudDistortion, TheVisionSwitchSetsAndClearsTheTechniqueOnTheMasksAndIndicators)
{
    cPlayerHud& hud = FreshHud();
    ASSERT_EQ(hud.GetDistortionMaskCount(), 12);
    ASSERT_TRUE(hud.HasDistortionTechnique()) << (mWarnings.empty() ? "" : mWarnings.front());
    ShowMissilesBehind(hud, 2);
    ASSERT_EQ(CountMasksWith(hud, nullptr), 14) << "two indicators";

    const struct
    {
        bool apply;
        int mode;
        bool on;
    } steps[] = {{true, 3, true},  {true, 0, true},   {false, 3, false}, {true, 4, true},
                 {true, 11, false}, {false, 11, true}, {true, 1, true},   {false, 4, false}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << (step.apply ? "apply " : "clear ") << step.mode);
        if (step.apply)
            mPlayer->ApplyVisionMode(step.mode);
        else
            mPlayer->ClearVisionMode(step.mode);
        ASSERT_EQ(hud.IsScreenDistortionOn(), step.on);
        const VCompiledTechnique* technique = hud.GetActiveDistortionTechnique();
        EXPECT_EQ(technique != nullptr, step.on);
        EXPECT_EQ(CountMasksWith(hud, technique), 14);
        if (technique)
        {
            EXPECT_STREQ(technique->GetName(), "DistortVisual");
        }
    }

    // Indicators made while the screen is distorted (the third and fourth; a frame draws four at
    // most) take the technique at once.
    mPlayer->ApplyVisionMode(4);
    ShowMissilesBehind(hud, 3);
    ASSERT_TRUE(hud.GetDisplays()->mMissileIndicators[3]);
    EXPECT_EQ(CountMasksWith(hud, hud.GetActiveDistortionTechnique()), 16);
    EXPECT_TRUE(mWarnings.empty()) << mWarnings.front();
}

// A library without the technique: one warning, and the distortion switches on with every mask
// still plain.
TEST_F(HudDistortion, AMissingTechniqueLeavesTheMasksPlainWithOneWarning)
{
    cTempFolder data;
    data.WriteFile("shaders/BaseShaders.ShaderLib", R"({"techniques": {}})");
    VisFile_cl::Get().RemoveAllDataDirectories();
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(data.Path().c_str()));
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
    cPlayerHud& hud = FreshHud();
    ASSERT_EQ(mWarnings.size(), 1u);
    EXPECT_NE(mWarnings[0].find("DistortVisual"), std::string::npos) << mWarnings[0];
    EXPECT_FALSE(hud.HasDistortionTechnique());
    ShowMissilesBehind(hud, 1);
    mPlayer->ApplyVisionMode(4);
    EXPECT_TRUE(hud.IsScreenDistortionOn());
    EXPECT_EQ(CountMasksWith(hud, nullptr), 13);
    EXPECT_EQ(mWarnings.size(), 1u);
}
