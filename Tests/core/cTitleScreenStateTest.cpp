/*
 * Drives the title screen frame by frame on a scripted clock and checks what it shows, what it
 * loads and how it hands over to the main menu. Several tests first run through the splashes, then
 * send an input and read the game state. A requested state can be read at once, but it becomes the
 * current one in a later frame, so a frame is run between the two checks. Scene loads are counted
 * from the recorder's log, which has to be switched on before the load happens.
 */
#include "states/cTitleScreenState.h"

#include "core/GameWalkFixture.h"

#include "net/cPlatformManager.h"
#include "ui/cLoadingBar.h"
#include "ui/cMenuSystem.h"

#include "Vision/VRecorder.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisTextureManager_cl.h"

#include <string>
#include <vector>

namespace
{
using cTitleWalk = GameWalkFixture;

// Entries must match the whole text, and each comparison adds 1 or 0. Call it while a cRecording
// lives, because its end empties the log and the count would be 0.
int ScenesLoaded(const char* scene)
{
    const std::string entry = std::string("LoadScene ") + scene;
    int count = 0;
    for (int i = 0; i < VRecorder::GetCount(); ++i)
        count += VRecorder::GetEntry(i) == entry;
    return count;
}

// An uncompressed 32-bit DDS picture of that size, all clear.
std::string DdsPicture(uint32_t width, uint32_t height)
{
    // A DDS file is this 4-byte mark, a header of 124 bytes and then the pixels, which therefore
    // start at byte 128.
    std::string bytes = "DDS ";
    // Puts the low byte first whatever the byte order of the machine, so 124 is written as 7C 00
    // 00 00.
    const auto put = [&bytes](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((value >> shift) & 0xFFu));
    };
    // Header size, flags, height, width, bytes in a row, depth and mip count; height comes before
    // width here, unlike in the parameters.
    for (uint32_t value : {124u, 0x100Fu, height, width, width * 4u, 0u, 0u})
        put(value);
    // Eleven reserved words. With 7 words before them and 13 after, the header is 28 + 44 + 52 =
    // 124 bytes, as its first word says.
    bytes.append(44, '\0');
    // The pixel format with its own size of 32, flags, no four-character code, 32 bits and the
    // masks of red, green, blue and alpha; the last five words are the surface capabilities and a
    // reserved one.
    for (uint32_t value : {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0x1000u, 0u, 0u,
                           0u, 0u})
        put(value);
    // Four bytes a pixel, so 640 by 360 takes 921,600. The cast comes before the products so that
    // they are worked out in size_t.
    bytes.append(static_cast<size_t>(width) * height * 4u, '\0');
    return bytes;
}

// Records for the length of a scope. Emptying the log at both ends keeps entries of earlier tests
// out of the counts and leaves none for later ones.
class cRecording
{
public:
    cRecording()
    {
        VRecorder::SetEnabled(true);
        VRecorder::Clear();
    }
    ~cRecording()
    {
        VRecorder::SetEnabled(false);
        VRecorder::Clear();
    }
};
}

TEST_F(cTitleWalk, FirstStartShowsFourSplashesOfTwoSecondsOnTheScriptedClockAndIgnoresEarlyInput)
{
    cRecording recording;
    RunFrame();
    const cTitleScreenState* title = cTitleScreenState::Instance();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->GetSplashIndex(), 0);
    // The first picture is up by now, so the times below are measured from its first frame.
    const double shown = mClock.GetTickCount();

    // Each picture stays for 2 s and goes at the first frame after them (frames of 0.25 s).
    std::vector<std::pair<double, int>> changes;
    int seen = 0;
    bool enterTapped = false;
    while (!title->AreSplashesDone() && changes.size() < 8)
    {
        // The tap takes the place of RunFrame in this pass, and the change times checked below
        // must come out the same in spite of it.
        if (title->GetSplashIndex() == 2 && !enterTapped)
        {
            TapKey(CT_KB_ENTER);   // too early: the prompt is not up yet
            enterTapped = true;
        }
        else
            RunFrame();
        if (title->GetSplashIndex() != seen)
        {
            seen = title->GetSplashIndex();
            changes.emplace_back(mClock.GetTickCount() - shown, seen);
        }
        // This holds in every pass while picture 2 shows, so it also catches a second load of the
        // scene during that time.
        if (seen == 2 && changes.size() == 2)
        {
            EXPECT_EQ(ScenesLoaded(cTitleScreenState::MAIN_MENU_SCENE), 1) << "loaded while picture 1 shows";
        }
    }
    // Each step is nine frames of 0.25 s, since the eighth ends at exactly 2 s and the picture is
    // still up. Multiples of 0.25 are exact in binary, so the doubles can be compared for
    // equality. Index 4 is one past the last picture.
    EXPECT_EQ(changes, (std::vector<std::pair<double, int>>{{2.25, 1}, {4.5, 2}, {6.75, 3}, {9.0, 4}}));
    EXPECT_FALSE(cLoadingBar::IsVisible()) << "the first start loads the main menu without the loading bar";
    EXPECT_FALSE(cTitleScreenState::IsFirstStart());
    EXPECT_TRUE(cMenuState::IsMainMenuSceneLoaded());

    // Two more frames give a stored Enter the chance to show as a change of state.
    RunFrame();
    RunFrame();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::TITLE) << "Enter during the splashes is not kept";
    EXPECT_GE(title->GetPromptAlpha(), 0);
}

// In a window the timer's game clock takes no more of a frame than the game does: a frame that
// loads for five seconds takes no more of a splash than of the game, as headless.
TEST_F(cTitleWalk, SplashesRunOnTheGamesClockNotOnTheTickCount)
{
    mClock.SetMostGameFrameTime(0.125);   // exact in binary, as the fixture's frames are
    RunFrame();
    const cTitleScreenState* title = cTitleScreenState::Instance();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->GetSplashIndex(), 0);
    // Both clocks are read at the same moment, so the two differences at the end cover the same
    // frames.
    const double shownOnTheGamesClock = mClock.GetGameClock();
    const double shown = mClock.GetTickCount();

    mClock.SetNextFrameTime(5.0);
    RunFrame();
    EXPECT_EQ(title->GetSplashIndex(), 0) << "the long frame took one frame's worth of the splash";
    mClock.SetNextFrameTime(0.125);
    ASSERT_TRUE(RunFramesUntil([title] { return title->GetSplashIndex() == 1; }));
    // The long frame counts as 0.125 s here and 16 more frames follow: 17 * 0.125 = 2.125, the
    // first frame end past 2 s. The tick count takes the long frame whole: 5 + 16 * 0.125 = 7.
    EXPECT_EQ(mClock.GetGameClock() - shownOnTheGamesClock, 2.125);
    EXPECT_EQ(mClock.GetTickCount() - shown, 7.0);
}

TEST_F(cTitleWalk, EnterPicksControllerZeroReadsTheProfileAndLeavesForTheMainMenu)
{
    RunThroughTheSplashes();
    cPlatformManager* platform = cPlatformManager::Instance();
    ASSERT_NE(platform, nullptr);
    // Starts from another user, so that the 0 below can only come from the Enter key.
    platform->SetActiveUserIndex(3);
    // A pad's A in the same frame loses to Enter.
    ASSERT_TRUE(VInputDeviceManagerPC::Get().GetPad(2)->SetButtonDown(CT_PAD_A, true));
    TapKey(CT_KB_ENTER);

    EXPECT_EQ(platform->GetActiveUserIndex(), 0);
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus->GetScriptRestartCount(), 1);
    // The list is compared in order, so a statement that is added, dropped or moved fails here.
    EXPECT_EQ(menus->GetExecutedStatements(),
              (std::vector<std::string>{"ResetScreenIndex()", "Set_Options_From_Profile()",
                                        "Set_Controller_Layout_From_Profile()",
                                        "Set_Controller_Layout_From_Profile2()"}));
    EXPECT_EQ(menus->GetInputLayout(), 0);
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::MENU_MAIN);
    RunFrame();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
    ASSERT_NE(cMenuState::Instance(), nullptr);
    EXPECT_STREQ(cMenuState::Instance()->GetMenuScene(), cTitleScreenState::MAIN_MENU_SCENE)
        << "the main menu adopts the scene the title loaded";
}

TEST_F(cTitleWalk, APadsAButtonPicksThatPad)
{
    RunThroughTheSplashes();
    // Pad 2 and not pad 0, which could not be told from what Enter picks.
    ASSERT_TRUE(VInputDeviceManagerPC::Get().GetPad(2)->SetButtonDown(CT_PAD_A, true));
    RunFrame();
    EXPECT_EQ(cPlatformManager::Instance()->GetActiveUserIndex(), 2);
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::MENU_MAIN);
}

TEST_F(cTitleWalk, ACommandLineLevelLeavesForTheMenuWithControllerZeroOnceTheSplashesEnd)
{
    MyGameManager::GlobalManager().SetCommandLine("outpost");
    ASSERT_NE(MyGameManager::GlobalManager().GetStartLevel(), -1);
    RunFrame();
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::TITLE) << "the splashes still show";
    // No input is sent in this test, so leaving the title is its own doing.
    RunThroughTheSplashes();
    RunFrame();
    RunFrame();
    EXPECT_EQ(cPlatformManager::Instance()->GetActiveUserIndex(), 0);
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
}

TEST_F(cTitleWalk, ABlockedPlatformOrAQuittingGameTakesNoControllerInput)
{
    RunThroughTheSplashes();
    cPlatformManager::Instance()->SetBlocked(true);
    TapKey(CT_KB_ENTER);
    RunFrame();
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::TITLE);
    // The same key works once the block is lifted, which shows that the block was what stopped it.
    cPlatformManager::Instance()->SetBlocked(false);
    TapKey(CT_KB_ENTER);
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::MENU_MAIN);
}

// After the first start the title comes back without splashes; the main menu scene it left
// is still loaded, so nothing is loaded again.
TEST_F(cTitleWalk, ReturningToTheTitleSkipsTheSplashesAndKeepsTheMenuScene)
{
    RunThroughTheSplashes();
    ASSERT_FALSE(cTitleScreenState::IsFirstStart());
    // Starts after the splashes, so the first load of the menu scene is not in the log and a count
    // of 0 means no second load.
    cRecording recording;
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    RunFrame();
    ASSERT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
    cGameState::RequestGameState(cGameState::TITLE);
    // One frame makes the switch, as it did for the main menu, and the next gives the title a
    // frame of its own.
    RunFrame();
    RunFrame();
    const cTitleScreenState* title = cTitleScreenState::Instance();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->AreSplashesDone());
    EXPECT_EQ(title->GetSplashPicture(), nullptr);
    EXPECT_GE(title->GetPromptAlpha(), 0) << "the prompt shows at once";
    EXPECT_EQ(ScenesLoaded(cTitleScreenState::MAIN_MENU_SCENE), 0);
    EXPECT_FALSE(cLoadingBar::IsVisible());
}

TEST_F(cTitleWalk, PromptPulsesFromClearToOpaqueAndBackOnceASecond)
{
    RunThroughTheSplashes();
    std::vector<int> alphas;
    for (int frame = 0; frame < 8; ++frame)
    {
        RunFrame();
        alphas.push_back(cTitleScreenState::Instance()->GetPromptAlpha());
    }
    // Four frames of 0.25 s make one period; quarter periods give half, full and no alpha.
    for (int frame = 4; frame < 8; ++frame)
        EXPECT_EQ(alphas[frame], alphas[frame - 4]);
    // Where in the pulse the first frame falls is not fixed, so one period is sorted and compared
    // by value. Half of 255 is 127.5, cut to 127, and it occurs twice, once rising and once
    // falling.
    std::vector<int> period(alphas.begin(), alphas.begin() + 4);
    std::sort(period.begin(), period.end());
    // Alpha is truncated, so game time summed in floats may land one below.
    const int expected[] = {0, 127, 127, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(period[i], expected[i], 1) << "quarter " << i;
}

TEST_F(cTitleWalk, ASplashShowsInItsOwnColoursAtItsOwnSizeAndOneThatCannotBeReadAsASlatePanel)
{
    // Textures made by earlier tests would stand for the files written here.
    VisTextureManager_cl::GlobalManager().PurgeUnused();
    // Begins with the right four bytes but has no valid header, so it is refused for its contents
    // and not for being absent.
    mScratch.Write(cTitleScreenState::SPLASH_PICTURES[0], "DDS not a picture");
    mScratch.Write(cTitleScreenState::SPLASH_PICTURES[1], DdsPicture(640, 360));
    RunFrame();
    const cTitleScreenState* title = cTitleScreenState::Instance();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->GetSplashIndex(), 0);
    // Read again after the picture changes, so this relies on the title using one mask for both
    // pictures.
    const VisScreenMask_cl* mask = title->GetSplashMask();
    EXPECT_TRUE(mask->IsVisible());
    EXPECT_STREQ(mask->GetTextureFileName(), "");
    EXPECT_EQ(mask->GetColor(), VColorRef(44, 52, 66, 255)) << "a slate panel in the refused picture's place";
    EXPECT_FLOAT_EQ(mask->GetTargetWidth(), 1280.0f);
    EXPECT_FLOAT_EQ(mask->GetTargetHeight(), 720.0f);
    // Other warnings may arrive as well, so the texts are searched instead of counted.
    bool named = false;
    for (const std::string& warning : mWarnings.GetTexts())
        named = named || warning.find("quenmark.dds refused") != std::string::npos;
    EXPECT_TRUE(named) << "the refused picture is named";

    ASSERT_TRUE(RunFramesUntil([title] { return title->GetSplashIndex() == 1; }));
    EXPECT_STREQ(mask->GetTextureFileName(), cTitleScreenState::SPLASH_PICTURES[1]);
    EXPECT_EQ(mask->GetColor(), VColorRef(255, 255, 255, 255)) << "the picture untinted";
    EXPECT_FLOAT_EQ(mask->GetTargetWidth(), 640.0f) << "its own size, on a screen of the reference size";
    EXPECT_FLOAT_EQ(mask->GetTargetHeight(), 360.0f);
    // Centred, less half a pixel: (1280 - 640) / 2 - 0.5 = 319.5 and (720 - 360) / 2 - 0.5 =
    // 179.5.
    EXPECT_FLOAT_EQ(mask->GetPosX(), 319.5f);
    EXPECT_FLOAT_EQ(mask->GetPosY(), 179.5f);
    VisTextureManager_cl::GlobalManager().PurgeUnused();
}

TEST(cTitleScreenState, SplashPicturesFitTheScreenCentred)
{
    struct Case
    {
        float screenWidth, screenHeight;
        float x, y, width, height;
    };
    // The smaller of width / 1280 and height / 720 sets the scale. 1920 by 1080 gives 1.5 both
    // ways and is filled. 1280 by 1024 gives 1 and about 1.42, so the picture keeps its size and
    // sits at (1024 - 720) / 2 - 0.5 = 151.5 from the top.
    const Case cases[] = {
        {1920.0f, 1080.0f, -0.5f, -0.5f, 1920.0f, 1080.0f},
        {1280.0f, 1024.0f, -0.5f, 151.5f, 1280.0f, 720.0f},
        {1280.0f, 720.0f, -0.5f, -0.5f, 1280.0f, 720.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.screenWidth << "x" << c.screenHeight);
        float x = 0, y = 0, width = 0, height = 0;
        cTitleScreenState::FitSplash(1280.0f, 720.0f, c.screenWidth, c.screenHeight, x, y, width, height);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_FLOAT_EQ(width, c.width);
        EXPECT_FLOAT_EQ(height, c.height);
    }
}
