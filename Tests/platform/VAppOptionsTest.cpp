/*
 * Checks how the program's command line becomes settings. Parse skips the program name, reads the
 * flags with their values, joins the bare words into the game's own command line and, on a bad
 * flag, returns false with a reason. ChooseWindowOrHeadless runs after a successful Parse and
 * settles whether the run opens a window, from what was asked for and which displays exist. The
 * tests pass both the arguments and the display names in, so the real environment plays no part in
 * that choice.
 */
#include "Vision/VAppOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

TEST(VAppOptions, SeparatesFrameFlagsFromGameWords)
{
    // Flags and game words are mixed on purpose. 600 and 0.016667 belong to the flags before them,
    // and afg3, cook and pc remain, in their order and with single spaces between them.
    const char* argv[] = {"game", "afg3", "--frames", "600", "cook", "--frame-time", "0.016667", "--headless", "pc"};
    VAppOptions options;
    VString error;
    ASSERT_TRUE(options.Parse(9, argv, error)) << error.AsChar();
    EXPECT_EQ(options.mFrames, 600);
    EXPECT_DOUBLE_EQ(options.mFrameTime, 0.016667);
    EXPECT_TRUE(options.mHeadless);
    EXPECT_STREQ(options.mGameCommandLine.AsChar(), "afg3 cook pc");
}

TEST(VAppOptions, RefusesBadFlags)
{
    // Covers missing values, trailing characters as in 12x, values outside their range and an
    // unknown flag. Some sit just past a limit: port 65536 is one more than 16 bits hold, and a
    // window width of 8193 is refused. The last four ask for two network roles at once, which
    // exclude each other even though each is valid alone.
    const std::vector<std::vector<const char*>> cases = {
        {"game", "--frames"},
        {"game", "--frames", "-3"},
        {"game", "--frames", "12x"},
        {"game", "--frame-time", "0"},
        {"game", "--frame-time", "nan"},
        {"game", "--frame-time", "1e9"},
        {"game", "--data-root", ""},
        {"game", "--input-script"},
        {"game", "--input-script", ""},
        {"game", "--fullscreen"},
        {"game", "--window-size", "800"},
        {"game", "--window-size", "800x"},
        {"game", "--window-size", "0x600"},
        {"game", "--window-size", "8193x600"},
        {"game", "--window-size", "800x600x2"},
        {"game", "--snapshot"},
        {"game", "--snapshot", "599"},
        {"game", "--snapshot", "599:"},
        {"game", "--snapshot", "-1:a.png"},
        {"game", "--snapshot", "x:a.png"},
        {"game", "--port", "65536"},
        {"game", "--peer-port", "-1"},
        {"game", "--join"},
        {"game", "--net-probe", "x"},
        {"game", "--host", "--join", "127.0.0.1"},
        {"game", "--host-session", "--join-session"},
        {"game", "--host", "--host-session"},
        {"game", "--join-session", "--join", "127.0.0.1"},
    };
    for (const auto& argv : cases)
    {
        // Shows the last word only, which is usually the value at fault.
        SCOPED_TRACE(argv.back());
        VAppOptions options;
        VString error;
        EXPECT_FALSE(options.Parse(static_cast<int>(argv.size()), argv.data(), error));
        // A refusal without a text would leave the user with nothing to go on, so each case must
        // fill it.
        EXPECT_FALSE(error.IsEmpty());
    }
}

TEST(VAppOptions, RunsAFewSecondsOfGameTimeByDefault)
{
    const char* argv[] = {"game"};
    VAppOptions options;
    VString error;
    ASSERT_TRUE(options.Parse(1, argv, error));
    EXPECT_EQ(options.mFrames, 180);
    // 180 frames at the default frame time come to three seconds, which puts that time at 1/60
    // second. Changing one default alone breaks this check.
    EXPECT_NEAR(options.mFrames * options.mFrameTime, 3.0, 1e-9);
    EXPECT_FALSE(options.mRealTime);
}

TEST(VAppOptions, TakesAnInputScriptPathAsGiven)
{
    const char* argv[] = {"game", "--input-script", "runs/title.txt", "afg3"};
    VAppOptions options;
    VString error;
    ASSERT_TRUE(options.Parse(4, argv, error)) << error.AsChar();
    // The path stays relative here, unlike the trace and draw list files, which are made absolute
    // while parsing.
    EXPECT_STREQ(options.mInputScript.AsChar(), "runs/title.txt");
    EXPECT_STREQ(options.mGameCommandLine.AsChar(), "afg3");
}

TEST(VAppOptions, AWindowRunsInRealTimeUntilClosedUnlessFramesAreGiven)
{
    const char* windowed[] = {"game", "--window", "--window-size", "800x450"};
    VAppOptions options;
    VString error;
    ASSERT_TRUE(options.Parse(4, windowed, error)) << error.AsChar();
    EXPECT_FALSE(options.mHeadless);
    EXPECT_TRUE(options.mRealTime);
    // A negative count stands for no frame limit; the run then lasts until the window is closed.
    EXPECT_LT(options.mFrames, 0);
    EXPECT_EQ(options.mWindowWidth, 800);
    EXPECT_EQ(options.mWindowHeight, 450);

    // The count comes before --window here, so the window's unlimited default must not overwrite a
    // number already given.
    const char* counted[] = {"game", "--frames", "90", "--window"};
    VAppOptions limited;
    ASSERT_TRUE(limited.Parse(4, counted, error));
    EXPECT_EQ(limited.mFrames, 90);
}

TEST(VAppOptions, APlayerGetsAWindowWhereThereIsADisplayAndAScriptedRunStaysHeadless)
{
    struct Case
    {
        std::vector<const char*> argv;
        // Stand for the names of the X11 and Wayland displays. One is enough for a window, and an
        // empty name counts as none, like null.
        const char* x11;
        const char* wayland;
        bool window;
        // True only where a window would have been the choice but no display was found; a run that
        // is headless by request gets no note.
        bool noteNoDisplay;
    };
    // The fifth case collects options that adjust a run without scripting it, so the window stays.
    // The single-option cases after it each keep the run headless although a display exists, even
    // a lone game word such as outpost. In the last case --window is an explicit request and holds
    // without any display.
    const std::vector<Case> cases = {
        {{"game"}, ":0", nullptr, true, false},
        {{"game"}, nullptr, "wayland-0", true, false},
        {{"game"}, "", "", false, true},
        {{"game"}, nullptr, nullptr, false, true},
        {{"game", "--window-size", "800x450", "--verbose", "--data-root", "d", "--setting", "A.b=1", "--audio",
          "--quick-start", "--console", "freecam"},
         ":0", nullptr, true, false},
        {{"game", "--headless"}, ":0", nullptr, false, false},
        {{"game", "--frames", "30"}, ":0", nullptr, false, false},
        {{"game", "--play", "outpost"}, ":0", nullptr, false, false},
        {{"game", "--snapshot", "1:a.png"}, ":0", nullptr, false, false},
        {{"game", "--draw-list", "1:a.txt"}, ":0", nullptr, false, false},
        {{"game", "--input-script", "a.txt"}, ":0", nullptr, false, false},
        {{"game", "--host"}, ":0", nullptr, false, false},
        {{"game", "--join-session"}, ":0", nullptr, false, false},
        {{"game", "--menu-trace", "m.txt"}, ":0", nullptr, false, false},
        {{"game", "--trace-units", "1"}, ":0", nullptr, false, false},
        {{"game", "--audio-out", "a.wav"}, ":0", nullptr, false, false},
        {{"game", "--realtime"}, ":0", nullptr, false, false},
        {{"game", "outpost"}, ":0", nullptr, false, false},
        {{"game", "--window"}, nullptr, nullptr, true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.argv.back());
        VAppOptions options;
        VString error;
        ASSERT_TRUE(options.Parse(static_cast<int>(test.argv.size()), test.argv.data(), error)) << error.AsChar();
        VString note;
        // Parse alone does not settle the matter, so the checks below are valid only after this
        // call.
        options.ChooseWindowOrHeadless(test.x11, test.wayland, note);
        EXPECT_EQ(!options.mHeadless, test.window);
        EXPECT_EQ(!note.IsEmpty(), test.noteNoDisplay);
        if (test.window)
        {
            // A window chosen for the player brings real time and the audio device with it,
            // without --realtime or --audio being given.
            EXPECT_TRUE(options.mRealTime);
            EXPECT_TRUE(options.mAudioDevice);
        }
        if (test.noteNoDisplay)
        {
            // Falling back must also restore the frame limit: without a window to close, an
            // unlimited run would have no such end.
            EXPECT_EQ(options.mFrames, 180) << "the headless default";
            EXPECT_FALSE(options.mRealTime);
            EXPECT_EQ(std::string(note.AsChar()).find('\n'), std::string::npos) << "one line";
        }
    }
}

TEST(VAppOptions, CollectsEverySnapshotWithItsFrame)
{
    // 0:b:c.png splits at its first colon into frame 0 and the name b:c.png. Frame 0 is valid,
    // while the refusal test above has -1 turned down.
    const char* argv[] = {"game", "--snapshot", "599:out/a.png", "--snapshot", "0:b:c.png", "outpost"};
    VAppOptions options;
    VString error;
    ASSERT_TRUE(options.Parse(6, argv, error)) << error.AsChar();
    ASSERT_EQ(options.mSnapshots.size(), 2u);
    EXPECT_EQ(options.mSnapshots[0].mFrame, 599);
    EXPECT_STREQ(options.mSnapshots[0].mFileName.AsChar(), "out/a.png");
    EXPECT_EQ(options.mSnapshots[1].mFrame, 0);
    EXPECT_STREQ(options.mSnapshots[1].mFileName.AsChar(), "b:c.png") << "only the first colon separates";
    EXPECT_TRUE(options.mHeadless) << "pictures need no window";
    EXPECT_STREQ(options.mGameCommandLine.AsChar(), "outpost");

    std::vector<std::string> words = {"game"};
    // Counting up to and including the limit makes MAX_SNAPSHOTS + 1 requests, one more than Parse
    // accepts.
    for (int i = 0; i <= VAppOptions::MAX_SNAPSHOTS; ++i)
    {
        words.push_back("--snapshot");
        words.push_back(std::to_string(i) + ":p.png");
    }
    // Collected only once words is complete: a growing vector moves its strings, which could leave
    // earlier pointers dangling.
    std::vector<const char*> many;
    for (const std::string& word : words)
        many.push_back(word.c_str());
    VAppOptions tooMany;
    EXPECT_FALSE(tooMany.Parse(static_cast<int>(many.size()), many.data(), error));
}

TEST(VAppOptions, TakesTheNetworkTestsOptions)
{
    const char* argv[] = {"game", "outpost", "--join", "10.0.0.2", "--port", "0", "--peer-port", "60001",
                          "--net-trace", "/tmp/join.trace", "--net-probe", "100"};
    VAppOptions options;
    VString error;
    ASSERT_TRUE(options.Parse(12, argv, error)) << error.AsChar();
    EXPECT_FALSE(options.mNetHost);
    EXPECT_STREQ(options.mNetJoinAddress.AsChar(), "10.0.0.2");
    // Port 0 is accepted as a real value, which is why "not given" needs -1, as checked at the end
    // of this test.
    EXPECT_EQ(options.mNetPort, 0);
    EXPECT_EQ(options.mNetPeerPort, 60001);
    EXPECT_STREQ(options.mNetTraceFile.AsChar(), "/tmp/join.trace");
    EXPECT_EQ(options.mNetProbeFrame, 100);
    EXPECT_STREQ(options.mGameCommandLine.AsChar(), "outpost");

    // Each session flag must set its own field and leave the other one alone, and neither may turn
    // on the direct hosting that --host asks for.
    for (const char* way : {"--host-session", "--join-session"})
    {
        const char* session[] = {"game", "outpost", way};
        VAppOptions lobby;
        ASSERT_TRUE(lobby.Parse(3, session, error)) << error.AsChar();
        EXPECT_EQ(lobby.mNetHostSession, std::string(way) == "--host-session");
        EXPECT_EQ(lobby.mNetJoinSession, std::string(way) == "--join-session");
        EXPECT_FALSE(lobby.mNetHost);
    }

    VAppOptions plain;
    // Uses the long argument list again, but with a count of 1 only the program name is read, so
    // the defaults show.
    ASSERT_TRUE(plain.Parse(1, argv, error));
    EXPECT_FALSE(plain.mNetHostSession || plain.mNetJoinSession);
    EXPECT_EQ(plain.mNetPort, -1) << "the settings' ports stay unless asked";
    EXPECT_EQ(plain.mNetProbeFrame, -1);
}

TEST(VAppOptions, TakesTraceAndDrawListFilesAsAbsolutePaths)
{
    VString error;
    const char* absolute[] = {"game", "--menu-trace", "/tmp/menu.trace", "outpost"};
    VAppOptions options;
    // An absolute path passes through unchanged; only a relative one gets the current folder put
    // in front.
    ASSERT_TRUE(options.Parse(4, absolute, error)) << error.AsChar();
    EXPECT_STREQ(options.mMenuTraceFile.AsChar(), "/tmp/menu.trace");
    EXPECT_STREQ(options.mGameCommandLine.AsChar(), "outpost");
    const char* relative[] = {"game", "--menu-trace", "menu.trace"};
    VAppOptions fromHere;
    ASSERT_TRUE(fromHere.Parse(3, relative, error)) << error.AsChar();
    const std::string folder = std::filesystem::current_path().string();
    EXPECT_EQ(std::string(fromHere.mMenuTraceFile.AsChar()), folder + "/menu.trace")
        << "the program changes its folder before the trace opens";
    // The frame number is split off before the path is completed, so 900:list.txt becomes list.txt
    // in the current folder and not a path with 900: inside it.
    const char* drawLists[] = {"game", "--draw-list", "900:list.txt", "--draw-list", "1:/tmp/a.txt"};
    VAppOptions lists;
    ASSERT_TRUE(lists.Parse(5, drawLists, error)) << error.AsChar();
    ASSERT_EQ(lists.mDrawLists.size(), 2u);
    EXPECT_EQ(std::string(lists.mDrawLists[0].mFileName.AsChar()), folder + "/list.txt");
    EXPECT_STREQ(lists.mDrawLists[1].mFileName.AsChar(), "/tmp/a.txt");
    const char* missing[] = {"game", "--menu-trace"};
    VAppOptions refused;
    EXPECT_FALSE(refused.Parse(2, missing, error));
    // The whole text is compared, so rewording this message in the parser means changing it here
    // too.
    EXPECT_STREQ(error.AsChar(), "--menu-trace needs a file");
}
