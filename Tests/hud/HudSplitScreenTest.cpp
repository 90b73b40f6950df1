/*
 * Gives two local players a HUD each and checks that each one draws only in its player's view,
 * then checks how the player mode splits and joins the screen. SetUp sizes the main context, lets
 * the play state split it and places both cameras before it makes the units and HUDs. HudSplitView
 * builds on that setup but ends the split, so its tests choose the mode themselves. A HUD takes up
 * a changed view when it draws, so Draw comes after a mode change and before the masks are read.
 * The main context outlives the fixture, so TearDown restores it.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "MyGameManager.h"
#include "states/cSplitScreenState.h"
#include "player/cPlayer.h"
#include "ui/TextBlock.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"
#include "ui/cPlayerHudDisplays.h"

#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScreenMask_cl.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Two local players share a 1280 x 720 screen: player 0 flies in the left half (the main
// context, filter bit 1), player 1 flies and guns in the right half (a second context, bit 2).
// Both views look along +x from 1000 units back, the second one 500 units further right.
class HudSplitScreen : public AiUnitFixture
{
protected:
    HudSplitScreen() : AiUnitFixture("") {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        SetTextScreenFallbackSize(1280, 720);
        // The state is reached through a static instance, so one left over from elsewhere would
        // mix with the one made next.
        ASSERT_EQ(cSplitScreenState::Instance(), nullptr);
        mPlay = std::make_unique<cSplitScreenState>();

        VisRenderContext_cl* first = VisRenderContext_cl::GetMainRenderContext();
        // Taken before the first change to the main context. The values follow the field order of
        // cSavedView, which this list fills by position.
        mFirstSaved = {first->GetViewportWidth(), first->GetViewportHeight(), first->GetViewportX(),
                       first->GetViewportY(), first->GetRenderFilterMask()};
        // The split halves whatever size the main context has, so it must be 1280 wide first to
        // give the two 640 halves checked below.
        first->SetViewport(1280, 720);
        first->SetViewportOrigin(0, 0);
        // Local co-op splits the screen as a mode change in play does.
        mPlay->ApplySplitView(1);
        ASSERT_TRUE(mPlay->IsSplitView());
        VisRenderContext_cl* second = mPlay->GetSecondView();
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(first->GetViewportWidth(), 640);
        ASSERT_EQ(second->GetViewportX(), 640);
        ASSERT_EQ(first->GetRenderFilterMask(), 1u);
        ASSERT_EQ(second->GetRenderFilterMask(), 2u);
        first->SetCamera(VisVector_cl(-1000.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
        // Moving the camera 500 units to the right puts the origin to the left of its view centre.
        // Half the width over the distance is 320 / 1000 = 0.32 pixels a unit, so the origin lands
        // at 320 - 500 x 0.32 = 160.
        second->SetCamera(VisVector_cl(-1000.0f, -500.0f, 0.0f), VisMatrix3x3_cl());
        ASSERT_EQ(VisRenderContext_cl::GetContext(1), second) << "the second player's view";

        ASSERT_TRUE(Registry()->CreateLookupTables(VisVector_cl(-16384, -16384, 0), VisVector_cl(16384, 16384, 0), 1024));
        mMenus = std::make_unique<cMenuSystem>();
        mOverlay = std::make_unique<cGuiOverlay>();
        // Role 1 only flies, role 3 flies and guns. The difference is what shows the vignette for
        // the second player and not for the first.
        const int roles[2] = {1, 3};
        for (int i = 0; i < 2; ++i)
        {
            mUnits[i] = MakeUnit("Player", VisVector_cl(0.0f, 200.0f * static_cast<float>(i), 0.0f));
            ASSERT_NE(mUnits[i], nullptr);
            Player(i).SetRole(roles[i]);
            Player(i).SetControlledUnit(mUnits[i]);
            mHuds[i] = std::make_unique<cPlayerHud>();
            mHuds[i]->SetPlayer(&Player(i));
            // A fixed step of 0.05 seconds keeps the HUD's timed parts independent of how fast the
            // test runs.
            mHuds[i]->SetFrameTimeOverride(0.05f);
            // An objective at the origin for both players.
            mHuds[i]->SetMarker(0.0f, 0.0f, 0.0f, 1, 5, -1);
        }
    }

    void TearDown() override
    {
        // The HUDs go first, while their players, units and views still exist; then the players
        // let go of the units before the base fixture ends.
        for (int i = 0; i < 2; ++i)
        {
            mHuds[i].reset();
            Player(i).SetControlledUnit(nullptr);
            Player(i).SetRole(0);
        }
        mOverlay.reset();
        mMenus.reset();
        // Joining the screen comes before the restore below, since it changes the main context
        // itself and would otherwise overwrite the saved values.
        mPlay->ApplySplitView(0);
        VisRenderContext_cl* first = VisRenderContext_cl::GetMainRenderContext();
        first->SetViewport(mFirstSaved.mWidth, mFirstSaved.mHeight);
        first->SetViewportOrigin(mFirstSaved.mX, mFirstSaved.mY);
        first->SetRenderFilterMask(mFirstSaved.mFilter);
        mPlay.reset();
        // The frame's draw list is shared, so items gathered by a test must not reach the next
        // one.
        VisDrawList_cl::Frame().Clear();
        SetTextScreenFallbackSize(0, 0);
        VisFile_cl::Get().RemoveAllDataDirectories();
        AiUnitFixture::TearDown();
    }

    static cPlayer& Player(int index) { return *MyGameManager::GlobalManager().GetPlayer(index); }
    static float CentreX(const VisScreenMask_cl& mask) { return mask.GetPosX() + mask.GetTargetWidth() * 0.5f; }

    // The main context's viewport and filter as they were before SetUp.
    struct cSavedView
    {
        int mWidth, mHeight, mX, mY;
        uint32_t mFilter;
    };
    cSavedView mFirstSaved{};
    std::unique_ptr<cSplitScreenState> mPlay;
    std::unique_ptr<cMenuSystem> mMenus;
    std::unique_ptr<cGuiOverlay> mOverlay;
    // Plain pointers to units made through the base fixture; they are not deleted here.
    cAiUnit* mUnits[2] = {};
    std::unique_ptr<cPlayerHud> mHuds[2];
};
}

TEST_F(HudSplitScreen, EachPlayersHudDrawsOnlyInItsOwnViewAtThatViewsPlaces)
{
    // Both HUDs draw before either is checked, so anything the second one did to the first one's
    // masks would show.
    for (auto& hud : mHuds)
        hud->Draw();
    const uint32_t bits[2] = {1u, 2u};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE("player " + std::to_string(i));
        cPlayerHud& hud = *mHuds[i];
        ASSERT_TRUE(hud.IsShown());
        // The main context serves player 0, the play state's second view player 1.
        EXPECT_EQ(hud.GetRenderContext(), i == 0 ? VisRenderContext_cl::GetMainRenderContext() : mPlay->GetSecondView());
        EXPECT_EQ(hud.GetContextBits(), bits[i]);
        const cPlayerHudDisplays& d = *hud.GetDisplays();
        ASSERT_TRUE(d.mRadarBase->IsVisible());
        const VisScreenMask_cl* masks[] = {d.mRadarBase.GetPtr(), d.mRadarCompass.GetPtr(), d.mCrosshair.GetPtr(),
                                           d.mVignette.GetPtr(),  d.mBlackout.GetPtr(),     hud.GetTurboMask(0),
                                           hud.GetFlameMask(),    hud.GetMarkerRectangle(5), hud.GetNoiseMask(0)};
        // A mask appears in the contexts whose filter shares a bit with its own mask. An exact
        // match with one bit therefore means the player's own view and no other.
        for (const VisScreenMask_cl* mask : masks)
            EXPECT_EQ(mask->GetVisibleBitmask(), bits[i]) << mask->GetTextureFileName();
        // The reference screen is 640 wide in a half: the radar at its place (to the pixel),
        // not 640 further.
        EXPECT_NEAR(d.mRadarBase->GetPosX(), 84.0f, 0.5f);
        EXPECT_NEAR(d.mRadarBase->GetPosY(), 36.0f, 0.5f);
        ASSERT_TRUE(hud.GetMarkerRectangle(5)->IsVisible());
        // The objective projects through the player's own camera: the first view's centre,
        // and 500 units left in the second (0.32 pixels a unit at 1000).
        EXPECT_NEAR(CentreX(*hud.GetMarkerRectangle(5)), i == 0 ? 320.0f : 160.0f, 0.5f);
    }
    EXPECT_FALSE(mHuds[0]->GetDisplays()->mVignette->IsVisible()) << "the pilot alone has no camera views";
    EXPECT_TRUE(mHuds[1]->GetDisplays()->mVignette->IsVisible());
    EXPECT_FLOAT_EQ(mHuds[1]->GetDisplays()->mVignette->GetTargetWidth(), 640.0f) << "its own view";

    // What the renderer gets: each radar once in each view, none in both.
    VisDrawList_cl& list = VisDrawList_cl::Frame();
    // Emptied first, so the counts below cover only what this one gathering adds.
    list.Clear();
    list.GatherScreenMasks();
    int radars[2] = {};
    for (int i = 0; i < list.GetItemCount(); ++i)
    {
        const VisDrawItem2D& item = *list.GetItem(i);
        // Other masks, such as the crosshair, also reach the list and are left out by their
        // texture path.
        if (std::strstr(item.mTexture.AsChar(), "data\\gui\\radar\\") == nullptr)
            continue;
        // A value of 3 would put the item in both views and 0 in neither.
        EXPECT_TRUE(item.mContextMask == 1u || item.mContextMask == 2u) << item.mTexture.AsChar();
        // Bit 2 belongs to the second view, so it counts in slot 1, and bit 1 in slot 0.
        if (std::strcmp(item.mTexture.AsChar(), "data\\gui\\radar\\RadarBase.dds") == 0)
            ++radars[item.mContextMask == 2u ? 1 : 0];
    }
    EXPECT_EQ(radars[0], 1);
    EXPECT_EQ(radars[1], 1);
}

namespace
{
// The same two players with the play state's own views: the player mode decides them.
class HudSplitView : public HudSplitScreen
{
protected:
    void SetUp() override
    {
        HudSplitScreen::SetUp();
        if (HasFatalFailure())
            return;
        // The base SetUp leaves the screen split. The main context is set back to full width and
        // filter bit 1, so each test starts from a joined screen.
        mPlay->ApplySplitView(0);
        VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
        main->SetViewport(1280, 720);
        main->SetRenderFilterMask(1u);
    }

    static VisRenderContext_cl* Main() { return VisRenderContext_cl::GetMainRenderContext(); }
};
}

TEST_F(HudSplitView, CoopAndVersusSplitTheScreenAndTheOtherModesJoinIt)
{
    struct cCase
    {
        int mMode;
        bool mSplit;
    };
    // Split and joined modes alternate, so starting from the joined screen each step is a real
    // change, and both ways of splitting and joining are crossed.
    for (const cCase& c : {cCase{1, true}, cCase{0, false}, cCase{2, true}, cCase{3, false}})
    {
        SCOPED_TRACE("player mode " + std::to_string(c.mMode));
        mPlay->ApplySplitView(c.mMode);
        ASSERT_EQ(mPlay->IsSplitView(), c.mSplit);
        // The radar masks get their new filter bits here; before this draw they would still belong
        // to the previous mode's view.
        for (auto& hud : mHuds)
            hud->Draw();
        // Fetched again after each mode change, because joining the screen leaves no second view.
        const VisRenderContext_cl* second = mPlay->GetSecondView();
        EXPECT_EQ(cSplitScreenState::GetPlayerView(0), Main());
        if (!c.mSplit)
        {
            EXPECT_EQ(second, nullptr);
            EXPECT_EQ(Main()->GetViewportWidth(), 1280);
            // With the screen joined, the second player falls back to the main view instead of
            // getting null.
            EXPECT_EQ(cSplitScreenState::GetPlayerView(1), Main());
            for (auto& hud : mHuds)
            {
                EXPECT_EQ(hud->GetRenderContext(), Main());
                // With every bit set the mask passes the filter of whichever context draws.
                EXPECT_EQ(hud->GetDisplays()->mRadarBase->GetVisibleBitmask(), 0xFFFFFFFFu) << "one view for both";
            }
            continue;
        }
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(cSplitScreenState::GetPlayerView(1), second);
        EXPECT_EQ(Main()->GetViewportWidth(), 640);
        EXPECT_EQ(Main()->GetViewportHeight(), 720);
        EXPECT_EQ(second->GetViewportWidth(), 640);
        EXPECT_EQ(second->GetViewportHeight(), 720);
        EXPECT_EQ(second->GetViewportX(), 640) << "the right half";
        // No shared bit means that no mask made for one half can show in the other.
        EXPECT_EQ(Main()->GetRenderFilterMask() & second->GetRenderFilterMask(), 0u);
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE("player " + std::to_string(i));
            const VisRenderContext_cl* own = i == 0 ? Main() : second;
            EXPECT_EQ(mHuds[i]->GetRenderContext(), own);
            const cPlayerHudDisplays& d = *mHuds[i]->GetDisplays();
            EXPECT_EQ(d.mRadarBase->GetVisibleBitmask(), own->GetRenderFilterMask()) << "made again for its view";
            ASSERT_TRUE(d.mRadarBase->IsVisible());
            // The same 84 as in the other half: places are counted from the view's own left edge,
            // not from the screen's.
            EXPECT_NEAR(d.mRadarBase->GetPosX(), 84.0f, 0.5f);
        }
    }
}

// A view that no camera placed this frame shows the other's picture; one placed keeps its own.
TEST_F(HudSplitView, AViewWithoutACameraShowsTheOtherViews)
{
    mPlay->ApplySplitView(1);
    VisRenderContext_cl* second = mPlay->GetSecondView();
    ASSERT_NE(second, nullptr);
    // A quarter turn to the left.
    const VisMatrix3x3_cl turned(0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);

    // Begin opens a frame in which no view counts as placed, SetCamera marks the views it is
    // called on, and End fills in a view that was left out.
    mPlay->BeginViewCameras();
    Main()->SetCamera(VisVector_cl(10.0f, 20.0f, 30.0f), VisMatrix3x3_cl());
    mPlay->EndViewCameras();
    ASSERT_TRUE(second->HasCamera());
    EXPECT_FLOAT_EQ(second->GetCameraPosition().y, 20.0f);

    mPlay->BeginViewCameras();
    // The main view still has its camera from the round before. It takes the second view's all the
    // same, so a camera counts only for the frame in which it was set.
    second->SetCamera(VisVector_cl(-5.0f, 0.0f, 0.0f), turned);
    mPlay->EndViewCameras();
    EXPECT_FLOAT_EQ(Main()->GetCameraPosition().x, -5.0f) << "the gunner's view is the driver's";

    mPlay->BeginViewCameras();
    // Both views are placed in this round, so End has nothing to fill in and each keeps its own x.
    Main()->SetCamera(VisVector_cl(1.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
    second->SetCamera(VisVector_cl(2.0f, 0.0f, 0.0f), turned);
    mPlay->EndViewCameras();
    EXPECT_FLOAT_EQ(Main()->GetCameraPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(second->GetCameraPosition().x, 2.0f);
    mPlay->ApplySplitView(0);
}
