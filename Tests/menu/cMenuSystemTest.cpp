/*
 * Checks the menu system as a whole: loading and restarting the script, running statements, the
 * queue of delayed calls, the virtual screen, the fade, creating classes by name and the trace
 * file. Most tests write a Menu.lua first and then call Make, which runs its Init; statements
 * answer through sLog, through their return value or through trace lines. Where the trace is
 * checked, it is opened before Make and closed before the file is read. Make(false) leaves the
 * menus inactive, so queued calls wait until SetMenuActive.
 */
#include "menu/cMenuFixture.h"

#include "ui/cLocTable.h"
#include "ui/cMenuGroup.h"
#include "ui/cMenuScene.h"

#include "Vision/VPostProcessToneMapping.h"
#include "Vision/VType.h"

namespace
{
const char* const SCRIPT = "function Init() log('Init') end\n"
                           "function ResetScreenIndex() log('ResetScreenIndex') end\n"
                           "function Broken()\n"
                           "  local nothing = nil\n"
                           "  return nothing.field\n"
                           "end\n";
}

TEST_F(cMenuFixture, TheScriptIsInitialisedOnceAndARestartStartsOverWithoutScenesOrCalls)
{
    WriteScript(SCRIPT);
    cMenuSystem& menus = Make();
    EXPECT_TRUE(menus.HasScript());
    EXPECT_EQ(sLog, std::vector<std::string>{"Init"});
    menus.NewScene("Main");
    menus.DelayedCall(5.0f, "log('late')");
    // The restart deletes the scenes and empties the queue, then runs Init again and after it
    // ResetScreenIndex, which the first start does not call.
    menus.RestartMenuScript();
    EXPECT_EQ(cMenuScene::GetLiveCount(), 0) << "the restart deleted the scenes";
    EXPECT_TRUE(menus.GetDelayedCalls().empty());
    EXPECT_EQ(sLog, (std::vector<std::string>{"Init", "Init", "ResetScreenIndex"}));
    // Ten seconds are well past the call's delay of 5, so a call that had survived the restart
    // would have logged by now.
    Frame(10.0f);
    EXPECT_EQ(sLog.size(), 3u) << "the restart dropped the waiting call";
}

TEST_F(cMenuFixture, WithoutMenuLuaEveryStatementAndCallIsSkipped)
{
    // Only the test's folder, which has no Menu.lua (the game's data has one).
    VisFile_cl::Get().RemoveAllDataDirectories();
    // The folder is added alone after all others were removed; otherwise the search would find the
    // Menu.lua of the game's data.
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.c_str()));
    ASSERT_TRUE(cMenuTrace::Open(TracePath().c_str()));
    cMenuSystem& menus = Make();
    EXPECT_FALSE(menus.HasScript());
    EXPECT_EQ(menus.ExecuteScript("log('x')"), cMenuSystem::STATEMENT_SKIPPED);
    // Even a call that is due at once leaves neither a log entry nor a statement line: the trace
    // read below holds only the direct statement.
    menus.DelayedCall(0.0f, "log('y')");
    Frame(0.1f);
    EXPECT_TRUE(sLog.empty());
    cMenuTrace::Close();
    EXPECT_EQ(TraceLines(), std::vector<std::string>{"statement log('x') skipped"});
}

TEST_F(cMenuFixture, AFailingStatementIsTracedWithItsFileAndLineAndTheMenusGoOn)
{
    WriteScript(SCRIPT);
    ASSERT_TRUE(cMenuTrace::Open(TracePath().c_str()));
    cMenuSystem& menus = Make();
    EXPECT_EQ(menus.ExecuteScript("Broken()"), cMenuSystem::STATEMENT_FAILED);
    EXPECT_EQ(menus.ExecuteScript("log("), cMenuSystem::STATEMENT_FAILED);
    EXPECT_EQ(menus.ExecuteScript("log('after')"), cMenuSystem::STATEMENT_RAN);
    cMenuTrace::Close();
    EXPECT_EQ(TraceLines(), (std::vector<std::string>{"statement Broken() failed data\\gui\\menu\\Menu.lua:5",
                                                      "statement log( failed menu statement:1",
                                                      "statement log('after') ran"}));
}

TEST_F(cMenuFixture, DelayedCallsRunOnActiveUpdatesInQueueOrderAndSpawnedOnesInTheSamePass)
{
    WriteScript(SCRIPT);
    cMenuSystem& menus = Make(false);
    menus.DelayedCall(0.0f, "log('zero')");
    // The script queues another call while the queue is being worked through. With a delay of 0 it
    // runs in the same pass, after the call that queued it.
    menus.DelayedCall(0.25f, "log('quarter'); queue(0, \"log('spawned')\")");
    // This frame is longer than both delays. Had it counted, 'quarter' would run together with
    // 'zero' in the first active frame; instead it needs two active frames of 0.125 s.
    Frame(1.0f);
    EXPECT_EQ(sLog, std::vector<std::string>{"Init"}) << "nothing runs while the menus are down";
    menus.SetMenuActive(true);
    Frame(0.125f);
    EXPECT_EQ(sLog, (std::vector<std::string>{"Init", "zero"}));
    Frame(0.125f);
    EXPECT_EQ(sLog, (std::vector<std::string>{"Init", "zero", "quarter", "spawned"}));
    EXPECT_TRUE(menus.GetDelayedCalls().empty());
}

TEST_F(cMenuFixture, DelayedSubtitlesAreRewrittenForTheScriptCommandAndTheListIsBounded)
{
    // A table of tab-separated columns, with a header row and one key. It is handed over as UTF-16
    // with the low byte first, which the loop below produces whatever the byte order of the
    // machine.
    const std::u16string file = u"KEY\tNOTE\tEnglish\nMENU_HELLO\t-\tHello\n";
    std::vector<uint8_t> bytes;
    for (char16_t c : file)
    {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    ASSERT_NE(cLocTable::Instance(), nullptr);
    ASSERT_TRUE(cLocTable::Instance()->LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
    cMenuSystem& menus = Make(false);
    // Four forms of the command: a known key is kept, an unknown one is replaced by
    // ERROR_MISSING_TEXT, and a command with no Text. part or with nothing after it is not queued
    // at all.
    menus.DelayedCall(1.0f, "Menu:Subtitle(Text.MENU_HELLO, 3)");
    menus.DelayedCall(1.0f, "Menu:Subtitle(Text.NO_SUCH_KEY, 3)");
    menus.DelayedCall(1.0f, "Menu:Subtitle(3)");
    menus.DelayedCall(1.0f, "Menu:Subtitle(Text., 3)");
    ASSERT_EQ(menus.GetDelayedCalls().size(), 2u) << "no key: nothing queued";
    EXPECT_STREQ(menus.GetDelayedCalls()[0].mCommand.AsChar(), "game.cMenuSystem_Subtitle(Text.MENU_HELLO, 3)");
    EXPECT_STREQ(menus.GetDelayedCalls()[1].mCommand.AsChar(), "game.cMenuSystem_Subtitle(Text.ERROR_MISSING_TEXT, 3)");
    EXPECT_EQ(menus.GetDelayedCalls()[0].mLocalOnly, 1);
    // Two calls are queued already and the loop adds MAX_DELAYED_CALLS + 3, so five more than fit
    // are offered. The size must stop at the limit.
    for (int i = 2; i < cMenuSystem::MAX_DELAYED_CALLS + 5; ++i)
        menus.DelayedCall(1.0f, "log('x')");
    EXPECT_EQ(static_cast<int>(menus.GetDelayedCalls().size()), cMenuSystem::MAX_DELAYED_CALLS);
}

TEST_F(cMenuFixture, TheVirtualScreenKeepsTheSmallerScaleAt1280By720)
{
    cMenuSystem& menus = Make();
    struct Case
    {
        int width, height;
        float virtualWidth, virtualHeight;
    };
    // The smaller of width / 1280 and height / 720 is the scale, and both sides are divided by it.
    // For 1024 x 768 that is 0.8, giving 1280 x 960; for 2560 x 720 it is 1. A screen of size 0
    // gives 0 and no division by zero.
    const Case cases[] = {{1920, 1080, 1280, 720}, {1024, 768, 1280, 960}, {2560, 720, 2560, 720}, {0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SetTextScreenFallbackSize(c.width, c.height);
        EXPECT_FLOAT_EQ(menus.GetScreenWidth(), c.virtualWidth);
        EXPECT_FLOAT_EQ(menus.GetScreenHeight(), c.virtualHeight);
    }
    // The last row left a screen of size 0; the results below need the 1280 x 720 virtual screen.
    SetTextScreenFallbackSize(1920, 1080);
    // Alignments 0 to 8 form a grid of three columns and three rows with the factors 0, 0.5 and 1.
    // The result is the position plus the screen size times the old factor minus the new one, so
    // going from right to left adds 1280 * (1 - 0).
    EXPECT_FLOAT_EQ(menus.ConvertPositionX(0.0f, 2, 0), 1280.0f) << "right to left";
    EXPECT_FLOAT_EQ(menus.ConvertPositionY(10.0f, 0, 6), 10.0f - 720.0f) << "top to bottom";
    EXPECT_FLOAT_EQ(menus.ConvertPositionX(5.0f, 4, 9), 5.0f) << "to outside the nine: unchanged";
    EXPECT_FLOAT_EQ(menus.ConvertPositionX(5.0f, -3, 1), 5.0f - 640.0f) << "from outside: factor 0";
    for (const auto& [time, sine] : {std::pair{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}})
    {
        menus.SetTime(time);
        // The result is not the plain sine of the time, which would be about 0.841 at time 1; it
        // reaches 0.5 at 0.5 and 1 at 1.
        EXPECT_NEAR(menus.Sin(), sine, 1e-6f);
    }
}

TEST_F(cMenuFixture, TheFadeDarkensOverItsTimeAndAFadeOfNoTimeIsBlackAtOnce)
{
    cMenuSystem& menus = Make();
    VPostProcessToneMapping* tone = VPostProcessToneMapping::CreateOnRendererNode(1, 1.0f, 1.0f, 0.0f, 0.0f);
    ASSERT_NE(tone, nullptr);
    // Returns the alpha of the last quad in the list that is not the cursor, or 0 if there is
    // none. It also clears the list, so each call sees only what was drawn since the one before.
    const auto fadeAlpha = [] {
        const VisDrawList_cl& list = VisDrawList_cl::Frame();
        uint32_t alpha = 0;
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItem(i)->mKind == VisDrawItem2D::KIND_QUAD &&
                !(list.GetItem(i)->mTexture == cMenuSystem::CURSOR_TEXTURE))
                alpha = list.GetItem(i)->mColor.GetARGB() >> 24;
        VisDrawList_cl::Frame().Clear();
        return alpha;
    };
    menus.FadeOut(1.0f);
    Frame(0.5f);
    // Half of 255 is 127.5, and the fraction is cut off.
    EXPECT_EQ(fadeAlpha(), 127u);
    EXPECT_FLOAT_EQ(tone->GetMatrix().m[0], 0.5f) << "the menu level's picture darkens too";
    // The fade is now at 1.5 s of 1 s; its progress stops at full black instead of running on.
    Frame(1.0f);
    EXPECT_EQ(fadeAlpha(), 255u) << "and stays black";
    menus.FadeOut(0.0f);
    // The frame has no length either, so black must come from the fade time of 0 itself and not
    // from time that has passed.
    Frame(0.0f);
    EXPECT_EQ(fadeAlpha(), 255u);
    menus.SetMenuActive(true);
    Frame(0.1f);
    EXPECT_EQ(fadeAlpha(), 0u) << "activation ends the fade";
    // The tone mapping hangs on the renderer node and not on the fixture's menus, so the test that
    // made it has to release it.
    VPostProcessToneMapping::ReleaseFromRendererNode();
}

TEST_F(cMenuFixture, TheMenuClassesAreMadeByNameButNeverAsTheMainMenu)
{
    cMenuSystem& menus = Make();
    for (const char* name : {"cMenuSystem", "cMenuScene", "cMenuControl", "cMenuValue", "cMenuObject", "cMenuGroup",
                             "cMenuText", "cMenuImage"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<VTypedObject> object(VType::CreateObject(name));
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->GetTypeId()->GetClassName(), name);
    }
    // The loop created another cMenuSystem by name; the main menu must still be the one from Make.
    EXPECT_EQ(cMenuSystem::MainMenu(), &menus);
    cMenuControl plain;
    EXPECT_EQ(plain.NewText(), nullptr) << "a control no scene made has nothing to hang children on";
}

TEST_F(cMenuFixture, TheTraceListsDelayedCallsScenesAndNavigationByFrame)
{
    WriteScript(SCRIPT);
    ASSERT_TRUE(cMenuTrace::Open(TracePath().c_str()));
    cMenuSystem& menus = Make();
    cMenuScene* scene = menus.NewScene("Options");
    scene->SetVisible(true);
    menus.SetScene(scene);
    cMenuControl* item = scene->NewGroup();
    item->SetNav(NAV_LEFT, "log('left')");
    scene->SetControl(item);
    // Queued in frame 0 but traced in frame 1: the "delayed" line is written when the call falls
    // due, just before its statement line.
    menus.DelayedCall(0.0f, "log('soon')");
    Frame(0.1f);
    scene->Navigate(NAV_LEFT);
    EXPECT_STREQ(menus.GetCurrentSceneName(), "Options");
    cMenuTrace::Close();
    // Read directly and not through TraceLines, whose lines come without the frame number that
    // this test compares.
    std::ifstream in(TracePath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"0 scene Options", "1 delayed log('soon')", "1 statement log('soon') ran",
                                               "1 nav NAV_LEFT " + Serial(item), "1 statement log('left') ran"}));
}
