/*
 * Drives the in-game console from key taps, queued lines and input scripts, and checks what its
 * commands do to a running outpost mission. A line is typed or queued, a frame runs it, and the
 * tests then look at the console's answer and at the game state it should have changed. The module
 * that brings the commands is registered before the mission starts and taken out after the test.
 * Console, renderer settings and command switches are global, so the fixture resets them.
 */
#include "core/cOutpostHostFixture.h"

#include "core/ConsoleActions.h"
#include "SkerrowModule.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cVornHelper.h"
#include "mission/cMissionScript.h"
#include "player/cGameStatistics.h"
#include "ui/cFontCache.h"
#include "weapons/cWeapon.h"

#include "Vision/VActionManager.h"
#include "Vision/VConsole.h"
#include "Vision/VModule.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputScript.h"
#include "Vision/VString.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisProfiling_cl.h"
#include "Vision/VisRenderer_cl.h"
#include "Vision/Vision.h"

#include "Physics/vPhysXModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{
// The outpost in play after its opening cutscene, the player flying the gunship.
class GameConsole : public OutpostHostFixture
{
protected:
    GameConsole() : OutpostHostFixture(eStart::AFTER_CUTSCENE, true, true) {}

    // The plug-in's start hands its module, and with it the commands, to the console.
    void SetUp() override
    {
        // Remembered so that the teardown unregisters the module just when this fixture registered
        // it, and leaves an earlier registration in place.
        mModuleWasRegistered = gSkerrowModule.IsRegistered();
        if (!mModuleWasRegistered)
        {
            ASSERT_TRUE(VModule::RegisterModule(&gSkerrowModule));
        }
        // Comes before the base set-up, so the commands are already known when the mission starts
        // running frames.
        ASSERT_TRUE(Vision::GetActionManager().RegisterModule(&gSkerrowModule));
        OutpostHostFixture::SetUp();
        // The keyboard keeps its press counts from test to test: the tilde an earlier test
        // pressed opens the console once play starts here.
        VConsole::Get().Close();
    }

    void TearDown() override
    {
        (void)Vision::GetActionManager().UnregisterModule(&gSkerrowModule);
        if (!mModuleWasRegistered)
            (void)VModule::UnregisterModule(&gSkerrowModule);
        VConsole::Get().Reset();
        ConsoleActions_ResetState();
        VisRenderer_cl::ResetSettings();
        OutpostHostFixture::TearDown();
    }

    // Types the line's characters as key taps (lower case, digits, space, '.', '-').
    void Type(const char* text)
    {
        // Letters and digits are offsets from the first key of their block: 'c' becomes CT_KB_A +
        // 2 and '4' becomes CT_KB_0 + 4. Any character not handled here, a capital or an
        // underscore too, is typed as a space, so lines with such characters go through QueueLine
        // instead.
        for (const char* c = text; *c; ++c)
        {
            const int key = *c >= 'a' && *c <= 'z'   ? CT_KB_A + (*c - 'a')
                            : *c >= '0' && *c <= '9' ? CT_KB_0 + (*c - '0')
                            : *c == '.'              ? CT_KB_PERIOD
                            : *c == '-'              ? CT_KB_MINUS
                                                     : CT_KB_SPACE;
            TapKey(key);
        }
    }

    // Compares whole lines, so a test has to give the complete text, including the "] " in front
    // of an echoed command.
    static bool Shown(const char* text)
    {
        const VConsole& console = VConsole::Get();
        for (int i = 0; i < console.GetShownLineCount(); ++i)
            if (std::strcmp(console.GetShownLine(i), text) == 0)
                return true;
        return false;
    }

    static bool DrawnOnScreen(const char* text)
    {
        const cFontCache* fonts = cFontCache::Instance();
        // Without a font cache the loop does not start and the answer is false.
        for (int i = 0; fonts && i < fonts->GetDrawnTextCount(); ++i)
            if (std::strcmp(fonts->GetDrawnText(i)->mText, text) == 0)
                return true;
        return false;
    }

    static cUnitRegistry& Registry() { return *cUnitRegistry::Instance(); }

    bool mModuleWasRegistered = false;
};
}

TEST_F(GameConsole, TheTildeKeyOpensItInPlayAndEnterRunsTheTypedLineOnScreen)
{
    TapKey(CT_KB_GRAVE);
    ASSERT_TRUE(VConsole::Get().IsOpen());
    EXPECT_TRUE(Vision::IsConsoleActive()) << "the game's keys wait while it is open";
    Type("weapondebug 3");
    EXPECT_STREQ(VConsole::Get().GetTypedLine(), "weapondebug 3");
    // Takes back the '3', so the line that Enter runs is "weapondebug 4". The level of 4 below
    // proves the edited text was used.
    TapKey(CT_KB_BACKSP);
    Type("4");
    TapKey(CT_KB_ENTER);
    RunFrame();
    EXPECT_EQ(Registry().mWeaponDebugLevel, 4);
    EXPECT_TRUE(Shown("] weapondebug 4"));
    EXPECT_TRUE(Shown("Weapon Line Of Sight debug enabled!"));
    EXPECT_TRUE(DrawnOnScreen("Weapon Line Of Sight debug enabled!")) << "drawn with the text overlay";

    Type("nosuch");
    TapKey(CT_KB_ENTER);
    EXPECT_TRUE(Shown("unknown command nosuch"));
    TapKey(CT_KB_ESC);
    EXPECT_FALSE(VConsole::Get().IsOpen());
    // Escape closed the console and did nothing to the game, which is still in play.
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::PLAY);
}

TEST_F(GameConsole, QueuedLinesRunInOrderAndTheConsoleStaysShutInACutscene)
{
    // The unknown command is put first on purpose, so the later two show that a failure does not
    // stop the queue. Levels 5 and 6 then show the order, because the last one to run decides the
    // value.
    ASSERT_TRUE(VConsole::Get().QueueLine("nosuch 1"));
    ASSERT_TRUE(VConsole::Get().QueueLine("weapondebug 5"));
    ASSERT_TRUE(VConsole::Get().QueueLine("weapondebug 6"));
    EXPECT_FALSE(VConsole::Get().QueueLine(std::string(256, 'a').c_str())) << "at most 255 bytes";
    RunFrame();
    EXPECT_EQ(VConsole::Get().GetQueuedLineCount(), 0);
    EXPECT_TRUE(Shown("unknown command nosuch")) << "a failing line shows its answer and the rest run";
    EXPECT_EQ(Registry().mWeaponDebugLevel, 6) << "in order";

    // The outpost's fly-by over its paths is a cutscene: the tilde key opens nothing.
    ASSERT_TRUE(Mission().GetScript()->Run("self:StartPathWalkerCamera('FlybyCamera', 'FlybyLook', 25)", "test"));
    // Waits for the cutscene to be really running before the key is tapped; tapped too early, the
    // key would open the console.
    ASSERT_TRUE(RunFramesUntil([] { return Mission().IsCutsceneRunning(); }, 20));
    TapKey(CT_KB_GRAVE);
    EXPECT_FALSE(VConsole::Get().IsOpen());
}

TEST_F(GameConsole, AnInputScriptsConsoleLineRunsAsTyped)
{
    // The command keeps its capitals, while the blanks around the name and the comment after '#'
    // must not end up in the stored weapon name.
    const char* script = "0 console weapondebugname   OutpostRifle  # a comment\n";
    VInputScript input;
    VString error;
    ASSERT_TRUE(input.Parse(script, std::strlen(script), "console.txt", error)) << error.AsChar();
    // One event is due at time 0. It hands the line to the console, and the frame that follows
    // makes its effect visible.
    EXPECT_EQ(input.ApplyDueEvents(0.0, 0, VInputDeviceManagerPC::Get()), 1);
    RunFrame();
    EXPECT_STREQ(Registry().mDebugWeaponName.AsChar(), "OutpostRifle");

    struct Case
    {
        std::string text;
        const char* reason;
    };
    // The length is tested on both sides of its range: no text at all, and 256 characters, one
    // more than allowed. The third line fails earlier, on a time that is not a number.
    const Case bad[] = {{"1 console\n", "1 to 255 bytes"},
                        {"1 console " + std::string(256, 'x') + "\n", "1 to 255 bytes"},
                        {"soon console god 1\n", "bad time"}};
    for (const Case& c : bad)
    {
        SCOPED_TRACE(c.text);
        VInputScript rejected;
        EXPECT_FALSE(rejected.Parse(c.text.data(), c.text.size(), "bad.txt", error));
        // Looks for the reason anywhere in the message, so the test does not depend on the text
        // around it.
        EXPECT_NE(std::string(error.AsChar()).find(c.reason), std::string::npos) << error.AsChar();
    }
}

// Every command's body, through a console line, on the outpost's own units and services.
TEST_F(GameConsole, EveryCommandRunsThroughAConsoleLine)
{
    cPlayer& player = Player();
    auto* gunship = dynamic_cast<cAiUnit*>(player.GetControlledUnit());
    ASSERT_NE(gunship, nullptr);
    cMission& mission = Mission();
    ASSERT_NE(cVornHelper::GetCurrent(), nullptr) << "the outpost's editor helper";
    // Kept so that switching the free camera off can be checked to bring back this very camera.
    cGameCamera* flying = mission.mActiveCamera;
    ASSERT_NE(flying, nullptr);

    struct Case
    {
        const char* line;
        const char* answer;   // null: no answer
        // Evaluated after the line has run. Rows that return true here rely on their answer text,
        // or, when that is null too, just on the line leaving the queue.
        std::function<bool()> holds;
    };
    const auto everyWeapon = [gunship](bool infinite) {
        bool all = true;
        // Counts the weapons visited, because a unit without weapons would otherwise pass as
        // having all of them in the wanted state.
        int seen = 0;
        gunship->GetWeapons().ForEachWeapon([&](cWeapon& weapon) {
            ++seen;
            all = all && weapon.HasInfiniteAmmo() == infinite;
        });
        return seen > 0 && all;
    };
    // The rows share one mission and build on each other, so their order matters. "freecam" and
    // "moviecam" are switches: the first call turns them on and the second off. "unit HeliPatrol"
    // comes last because it replaces the player's unit, while earlier rows check the gunship held
    // from the start.
    const Case cases[] = {
        {"god 1", "// OK", [] { return ConsoleActions_IsPlayerInvulnerable() && ConsoleActions_WasInvulnerabilityUsed(); }},
        {"ammo 1", "infinite ammo", [&] { return everyWeapon(true); }},
        {"ammo 0", "normal ammo", [&] { return everyWeapon(false); }},
        {"control 1", nullptr, [&] { return player.GetKeyboardLayout() == 1 && player.GetPadLayout() == 1; }},
        {"control 0", nullptr, [&] { return player.GetKeyboardLayout() == 0; }},
        // The test's frame has no program around it, which counts as paused: the switch waits
        // for the pause's end (the program's run shows the camera taking over).
        {"freecam", "Free camera ON", [&] { return mission.mFreeCameraForced; }},
        {"freecam", "Free camera OFF", [&] { return !mission.mFreeCameraForced && mission.mActiveCamera == flying; }},
        {"moviecam", "Movie camera ON", [&] { return mission.mFreeCameraForced; }},
        {"moviecam", "Movie camera OFF", [&] { return !mission.mFreeCameraForced; }},
        {"action 2", "Action mode changed!", [&] { return gunship->GetActionMode() == 2; }},
        {"showstat 1", nullptr, [] { return IsGameStatisticsShown(); }},
        {"weapondebug", "Weapon Line Of Sight debug enabled!", [] { return Registry().mWeaponDebugLevel == 1; }},
        {"weapondebugname", "Nincs olyan fegyvernev, akit kulon debuggolnank!",
         [] { return Registry().mDebugWeaponName.IsEmpty(); }},
        {"hm 2", nullptr, [] { return cVornHelper::GetCurrent()->mHeightMapType == 2; }},
        {"filter", "Texture Filter Mode: FILTER_MIN_MAG_MIP_LINEAR = 7",
         [] { return VisRenderer_cl::GetDefaultTextureFilterMode() == 7; }},
        {"lodbias 1.5", "Texture LOD Bias : 1.500000", [] { return VisRenderer_cl::GetTextureLODBias() == 1.5f; }},
        {"reconfigall", "All settings reloaded!", [] { return true; }},
        {"changeconfig", "changeconfig <object_key> <new_settings_key>: change the unit's settings key",
         [] { return true; }},
        {"wavewin", "No wave!", [] { return true; }},
        {"exportvpfx", nullptr, [] { return true; }},
        {"unit HeliPatrol", "Player unit changed!", [] { return true; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(VConsole::Get().QueueLine(c.line));
        RunFrame();
        EXPECT_EQ(VConsole::Get().GetQueuedLineCount(), 0);
        // The message can print the answer without a null check, since the expectation cannot fail
        // when the answer is null.
        EXPECT_TRUE(!c.answer || Shown(c.answer)) << c.answer;
        EXPECT_TRUE(c.holds());
    }
    // The answer to the unit command comes at once, but the change of unit takes more frames. The
    // player may have no unit in between, hence the null check.
    ASSERT_TRUE(RunFramesUntil([&] {
        const cRefTargetEntity* unit = player.GetControlledUnit();
        return unit && std::strcmp(static_cast<const cAiUnit*>(unit)->GetObjectKey(), "HeliPatrol") == 0;
    }, 20)) << "the player flies the patrol helicopter";

    // "win" on the host ends the mission as won (the result takes effect five seconds on);
    // "kill" takes the player's unit down on every peer.
    ASSERT_TRUE(VConsole::Get().QueueLine("win"));
    EXPECT_TRUE(RunFramesUntil([&] { return mission.GetEndState() == cMission::END_WON; }, 10));
    // Fetched again because the player now flies another unit, and kept in a variable so the wait
    // below watches this one whatever the player controls afterwards.
    auto* patrol = static_cast<cAiUnit*>(player.GetControlledUnit());
    ASSERT_TRUE(VConsole::Get().QueueLine("kill"));
    EXPECT_TRUE(RunFramesUntil([&] { return !patrol->IsAlive(); }, 30));
}

namespace
{
// The console with the physics engine plugged in, as the program runs it.
class GameConsoleWithPhysics : public GameConsole
{
protected:
    void SetUp() override
    {
        // Installed before the mission is set up and removed after it is torn down, so the physics
        // engine outlives whatever the mission creates in it.
        vPhysXModule::Install();
        GameConsole::SetUp();
    }
    void TearDown() override
    {
        GameConsole::TearDown();
        vPhysXModule::Uninstall();
    }
};
}

// "physdebug" draws the physics library's wireframe of the scene over the view, taken each step
// while the mode the first player hands the play state says so; 0 takes it away again.
TEST_F(GameConsoleWithPhysics, PhysdebugDrawsThePhysicsWireframeAroundTheGunship)
{
    // Taken once as a fixed centre; lines that start within 2000 units of it count as near.
    const VisVector_cl gunship = Player().GetControlledUnit()->GetPosition();
    // Lines of the frame after the console line ran, and how many of them pass near the gunship.
    auto frameLines = [&](int& nearGunship) {
        // Emptied first, so the count covers a single frame and not what earlier frames left
        // behind.
        VisDrawList_cl::Frame().Clear();
        RunFrame();
        const VisDrawList_cl& frame = VisDrawList_cl::Frame();
        nearGunship = 0;
        for (int i = 0; i < frame.GetLineCount(); ++i)
            if (frame.GetLine(i)->mStart.GetDistanceTo(gunship) < 2000.0f)
                ++nearGunship;
        return frame.GetLineCount();
    };
    int nearGunship = 0;
    ASSERT_EQ(frameLines(nearGunship), 0) << "nothing draws debug lines in plain play";

    struct Case
    {
        const char* line;
        const char* answer;
        int mode;
    };
    // Without an argument the command switches between off and shapes: from 0 it goes to 1, but
    // from 2 it goes to 0. A mode of 3 is refused with the usage text and leaves the mode at 2.
    const Case cases[] = {
        {"physdebug", "Physics debug drawing: shapes", 1},
        {"physdebug 2", "Physics debug drawing: bounds and contacts", 2},
        {"physdebug 3", "physdebug [0|1|2]: physics debug drawing OFF, shapes, or bounds and contacts", 2},
        {"physdebug", "Physics debug drawing OFF", 0},
        {"physdebug 1", "Physics debug drawing: shapes", 1},
        {"physdebug 0", "Physics debug drawing OFF", 0},
    };
    // Indexed by mode, 0 to 2. Modes 1 and 2 are measured twice and the later count stays for the
    // comparison at the end.
    int linesOfMode[3] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(VConsole::Get().QueueLine(c.line));
        // This frame runs the command; the lines are counted in the next one, when the new mode is
        // already set.
        RunFrame();
        EXPECT_TRUE(Shown(c.answer));
        EXPECT_EQ(Player().GetPhysicsDebugMode(), c.mode);
        linesOfMode[c.mode] = frameLines(nearGunship);
        if (c.mode == 0)
            EXPECT_EQ(linesOfMode[0], 0);
        else
            EXPECT_GT(nearGunship, 0) << "the gunship's own body is among the drawn";
    }
    EXPECT_NE(linesOfMode[1], linesOfMode[2]) << "shapes and bounds are two drawings, one at a time";
}

// F9 and F10 turn the frame-time pages forward and back, F11 clears their maxima; each page is
// drawn with the text overlay. With the console open the keys are typed into it instead.
TEST_F(GameConsole, FunctionKeysTurnTheFrameTimePagesUnlessTheConsoleIsOpen)
{
    ASSERT_EQ(VisProfiling_cl::GetPage(), 0) << "the pages start hidden";
    cFontCache* fonts = cFontCache::Instance();
    ASSERT_NE(fonts, nullptr);
    // Drawn as an ordinary text to divide the list of drawn texts: whatever comes after it belongs
    // to the frame under test.
    static constexpr const char* MARK = "-- frame mark --";
    // Whether a text drawn since the mark, newest first, starts so.
    auto drawnStartingWith = [fonts](const char* start) {
        // Walks back from the newest text and gives up at the mark, so a page drawn by an earlier
        // step cannot satisfy the check.
        for (int i = fonts->GetDrawnTextCount() - 1; i >= 0; --i)
        {
            const char* text = fonts->GetDrawnText(i)->mText;
            if (std::strcmp(text, MARK) == 0)
                return false;
            if (std::strncmp(text, start, std::strlen(start)) == 0)
                return true;
        }
        return false;
    };
    struct Case
    {
        int key;
        int page;
        const char* shown;   // null: no page drawn
    };
    // Pages 0, 1 and 2 form a ring: F9 goes from 2 to 0 and F10 from 0 to 2. F11 leaves the page
    // where it is, so the third row still expects 2.
    const Case cases[] = {
        {CT_KB_F9, 1, "Frame time (ms): "},
        {CT_KB_F9, 2, "Physics: "},
        {CT_KB_F11, 2, "Step times (ms): this frame / avg / max"},
        {CT_KB_F9, 0, nullptr},
        {CT_KB_F10, 2, "Entity think: "},
        {CT_KB_F10, 1, "Frames per second: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        TapKey(c.key);
        // Has to come between the key tap and the frame: texts drawn during the tap stay before
        // the mark and are left out.
        fonts->DrawTextBlock(0.0f, 0.0f, MARK, 0, 1.0f);
        RunFrame();
        EXPECT_EQ(VisProfiling_cl::GetPage(), c.page);
        if (c.shown)
            EXPECT_TRUE(drawnStartingWith(c.shown));
        else
            EXPECT_FALSE(drawnStartingWith("Frame time") || drawnStartingWith("Step times"));
    }
    // The loop ends on page 1. F9 typed into the open console leaves it there, and after Escape
    // F10 turns it back to 0, which shows the keys work again.
    TapKey(CT_KB_GRAVE);
    ASSERT_TRUE(VConsole::Get().IsOpen());
    TapKey(CT_KB_F9);
    EXPECT_EQ(VisProfiling_cl::GetPage(), 1) << "the open console keeps the keys";
    TapKey(CT_KB_ESC);
    TapKey(CT_KB_F10);
    EXPECT_EQ(VisProfiling_cl::GetPage(), 0);
}
