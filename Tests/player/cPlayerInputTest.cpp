/*
 * Feeds made-up keyboard, mouse wheel and pad states to a player flying a helicopter, and checks
 * the trigger values, the steering and the effects on the unit, its weapons, sounds and HUD. The
 * settings text supplies the layouts, Bind builds the player's input map from one keyboard and one
 * pad layout, and Key or Pad then changes the device state. ReadInputValue sees such a change at
 * once, while steering and the player's actions follow only when Step runs a control step. Devices
 * and game manager are reached through static accessors, so a test that goes on to another case
 * first releases its keys and clears the wheel.
 */
#include "player/PlayerHeliFixture.h"
#include "Support/ReportCollector.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "core/cProfile.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisError_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// The default layout, with the movement of pad layout 1 on the left stick and a trigger.
constexpr const char* SETTINGS = R"(
Heli.EntityClass = Unit_Helicopter
Heli.mWeaponNameSecondary = "Rocket,Rocket"
Rocket.WeaponCategory = RocketLauncher
Rocket.Secondary = 1
Sound.WeaponSwitch = weapon_switch
Sound.Boost = boost_on
Sound.BoostEmpty = boost_empty
Heli.mTurboUseTime = 0.5
Heli.mTurboReloadTime = 60
Bullet.Camera.SkipTime = 0
Player.Control.Sensitivity = 100
Player.Control.MaxControlChange = 0.2
Player.Control.Win32.Config0.ChangeTarget = CT_KB_ENTER
Player.Control.Win32.Config0.TimeBoost = CT_KB_X
Player.Control.Win32.Config0.StartGame = CT_KB_ENTER
Player.Control.Win32.Config1.MouseWheelUp = CAMERA_ZOOM
Player.Control.Win32.Config1.MouseWheelDown = camera_zoom
Player.Control.Win32.Config2.MouseWheelUp = MOVE_UP
Player.Control.Win32.Config2.MouseWheelDown = MOVE_DOWN
Player.Control.Win32.Config3.MouseWheelUp = JUMP_AROUND
Player.Control.Win32.Config3.TimeBoost = CT_KB_BOGUS
Player.Control.XBox360.Config2.TimeBoost = CT_PAD_BOGUS
Player.Control.XBox360.Config1.Forward = CT_PAD_LEFT_THUMB_STICK_UP
Player.Control.XBox360.Config1.Back = CT_PAD_LEFT_TRIGGER
Player.Control.XBox360.Config1.Left = CT_PAD_LEFT_THUMB_STICK_LEFT
Player.Control.XBox360.Config1.Right = CT_PAD_LEFT_THUMB_STICK_RIGHT
Player.Control.XBox360.Config1.Up = CT_PAD_RIGHT_SHOULDER
Player.Control.XBox360.Config1.AimUp = CT_PAD_RIGHT_THUMB_STICK_UP
)";

// Player 0 flying a helicopter with every seat, its keyboard and pad 0 bound.
class PlayerInput : public PlayerHeliFixture
{
protected:
    // The settings go to the base at construction, before SetUp binds the layouts they describe.
    PlayerInput() : PlayerHeliFixture(SETTINGS) {}

    void SetUp() override
    {
        PlayerHeliFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the binding below would run on a half-built setup.
        if (HasFatalFailure())
            return;
        // Keyboard layout 0 and pad layout 0 are the starting point; tests that need another
        // layout call Bind again.
        Bind(cPlayer::DEVICE_KEYBOARD | cPlayer::DEVICE_PAD, 0, 0);
        // The mouse motion sits in the game manager and feeds the gun pitch, so a value left here
        // would show up as steering nobody asked for.
        MyGameManager::GlobalManager().mStepInputX = 0.0f;
        MyGameManager::GlobalManager().mStepInputY = 0.0f;
    }

    static VInputDeviceManagerPC& Devices() { return VInputDeviceManagerPC::Get(); }
    static VPadPC& Pad() { return *Devices().GetPad(0); }

    // A level start's binding, with the start's input block already released.
    static void Bind(int device, int keyboardLayout, int padLayout)
    {
        // May be called again within a test: the rebuild replaces the bindings but keeps the same
        // VInputMap object.
        Player().InitInputMap(device, keyboardLayout, padLayout);
        Player().SetInputBlocked(false);
    }

    // SetKeyDown returns false for a code it does not accept. ASSERT_TRUE leaves only this helper,
    // so the calling test is marked failed but runs on.
    static void Key(int key, bool down) { ASSERT_TRUE(Devices().GetKeyboard().SetKeyDown(key, down)); }

    // One control step; the steering block it leaves.
    static std::vector<float> Step()
    {
        // Each call is one whole control step: it uses up single-hit presses and moves the
        // steering on by its change limit, so call it exactly as often as steps are meant.
        Player().StepInput();
        // The tests rely on these slots: 0 is forward, 1 left, 4 turning the guns, 5 raising them
        // and 6 primary fire; 3 is filled only from a seat that flies.
        std::vector<float> steer;
        for (int axis = 0; axis < cPlayer::STEER_COUNT; ++axis)
            steer.push_back(Player().GetSteering(axis));
        return steer;
    }

};

TEST_F(PlayerInput, DefaultKeysDriveTheirTriggersAndSharedKeysRaiseBoth)
{
    struct cCase
    {
        int key;
        std::vector<int> triggers;
    };
    // Keys with several triggers must raise all of them together: F, for example, reads 1 on both
    // chaff and reload.
    const cCase cases[] = {
        {CT_KB_W, {cPlayer::TRIGGER_FORWARD}},
        {CT_KB_S, {cPlayer::TRIGGER_BACK}},
        {CT_KB_E, {cPlayer::TRIGGER_UP}},
        {CT_KB_Q, {cPlayer::TRIGGER_DOWN}},
        {CT_KB_UP, {cPlayer::TRIGGER_AIM_UP}},
        {CT_KB_LEFT, {cPlayer::TRIGGER_TURN_LEFT}},
        {CT_KB_RSHIFT, {cPlayer::TRIGGER_FIRE_PRIMARY}},
        {CT_KB_LALT, {cPlayer::TRIGGER_TURBO_BOOST}},
        {CT_KB_X, {cPlayer::TRIGGER_TIME_BOOST}},
        {CT_KB_F, {cPlayer::TRIGGER_CHAFF, cPlayer::TRIGGER_RELOAD}},
        {CT_KB_C, {cPlayer::TRIGGER_FLIR, cPlayer::TRIGGER_CHANGE_CAMERA}},
        {CT_KB_ENTER,
         {cPlayer::TRIGGER_SKIP_GUIDED_HIT, cPlayer::TRIGGER_CHANGE_TARGET, cPlayer::TRIGGER_START_GAME}},
    };
    for (const cCase& c : cases)
    {
        Key(c.key, true);
        // Going through all the triggers, not just the listed ones, also catches a key that raises
        // one it should not.
        for (int trigger = 0; trigger < cPlayer::INPUT_TRIGGERS; ++trigger)
        {
            const bool expected = std::find(c.triggers.begin(), c.triggers.end(), trigger) != c.triggers.end();
            EXPECT_EQ(Player().ReadInputValue(trigger), expected ? 1.0f : 0.0f)
                << "key " << c.key << ", trigger " << trigger;
        }
        // Released before the next case, or that key's check would also see this key's triggers.
        Key(c.key, false);
    }
    // A single-hit control reads once a press; the key watches see the step's read.
    Key(CT_KB_C, true);
    // C stays down over both steps. The first step takes the press and GetInputValue gives 1; the
    // second finds nothing new and gives 0.
    Step();
    EXPECT_EQ(Player().GetInputValue(cPlayer::TRIGGER_FLIR), 1.0f);
    Step();
    EXPECT_EQ(Player().GetInputValue(cPlayer::TRIGGER_FLIR), 0.0f);
}

// The README's key table is where a player learns the keys: every key that drives the helicopter, its
// weapons or its view is named there. Enter and X drive triggers nothing in a sample level's play
// answers (a missile the player steers, the time boost), so they are left out of it.
TEST_F(PlayerInput, TheReadmeKeyTableNamesEveryKeyThatFliesFiresOrTurnsTheView)
{
    std::ifstream readme(VALDRAKE_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme) << "README.md";
    std::vector<std::string> keyCells;   // the keys column, one cell a row
    for (std::string line; std::getline(readme, line);)
    {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test
        // for the table's header row.
        if (line.rfind("| action | keys |", 0) == 0)
        {
            // The table ends at the first line that does not begin with a bar. A Markdown
            // separator row is collected too, and its dashes match no key name.
            while (std::getline(readme, line) && line.rfind('|', 0) == 0)
            {
                std::vector<std::string> cells;
                // Dropping the leading bar keeps the first cell from being empty: "| climb | E |"
                // splits into " climb " and " E ", which puts the keys at index 1.
                std::stringstream row(line.substr(1));
                for (std::string cell; std::getline(row, cell, '|');)
                    cells.push_back(cell);
                if (cells.size() > 1)
                    keyCells.push_back(cells[1]);
            }
            break;
        }
    }
    ASSERT_FALSE(keyCells.empty()) << "no key table in README.md";
    // Finds whole words only, with case kept: "S" does not match inside "Space", because the next
    // character is a letter. After a failed hit the search resumes one character on, so a later
    // whole word in the same cell still counts.
    const auto named = [&keyCells](const std::string& words) {
        for (const std::string& cell : keyCells)
            for (size_t at = cell.find(words); at != std::string::npos; at = cell.find(words, at + 1))
            {
                // The tests against 0 and the cell's size come first, so no character outside the
                // cell is read. The casts are needed because isalnum is undefined for negative
                // values.
                const size_t end = at + words.size();
                if ((at == 0 || !std::isalnum(static_cast<unsigned char>(cell[at - 1]))) &&
                    (end == cell.size() || !std::isalnum(static_cast<unsigned char>(cell[end]))))
                    return true;
            }
        return false;
    };
    // Maps each key code to the wording the README must use. A newly bound key needs an entry here
    // as well as a table row.
    const std::map<int, std::string> names = {
        {CT_KB_W, "W"},         {CT_KB_S, "S"},          {CT_KB_A, "A"},        {CT_KB_D, "D"},
        {CT_KB_E, "E"},         {CT_KB_Q, "Q"},          {CT_KB_F, "F"},        {CT_KB_C, "C"},
        {CT_KB_1, "1"},         {CT_KB_2, "2"},          {CT_KB_UP, "up"},      {CT_KB_DOWN, "down"},
        {CT_KB_LEFT, "left"},   {CT_KB_RIGHT, "right"},  {CT_KB_SPACE, "Space"}, {CT_KB_LALT, "left Alt"},
        {CT_KB_RSHIFT, "right Shift"}, {CT_KB_RCTRL, "right Ctrl"},
        // A control the settings leave unbound ("NONE") is the console's key, which the console takes first.
        {CT_KB_GRAVE, "~"},
    };
    const int unanswered[] = {cPlayer::TRIGGER_TIME_BOOST, cPlayer::TRIGGER_CHANGE_TARGET,
                              cPlayer::TRIGGER_START_GAME, cPlayer::TRIGGER_SKIP_GUIDED_HIT};
    int driving = 0;
    // Every key code is tried, so a binding added later is found without listing it in the test.
    for (int key = 0; key < CT_KB_LAST_ELEMENT; ++key)
    {
        if (!Devices().GetKeyboard().SetKeyDown(key, true))
            continue;
        // Declared outside the loop because its final value is the result: the first answered
        // trigger the key drives, or INPUT_TRIGGERS if there is none. X drives only the time
        // boost, which is left out, so it ends at INPUT_TRIGGERS and is skipped.
        int trigger = 0;
        for (; trigger < cPlayer::INPUT_TRIGGERS; ++trigger)
            if (std::find(std::begin(unanswered), std::end(unanswered), trigger) == std::end(unanswered) &&
                Player().ReadInputValue(trigger) != 0.0f)
                break;
        (void)Devices().GetKeyboard().SetKeyDown(key, false);
        if (trigger == cPlayer::INPUT_TRIGGERS)
            continue;
        ++driving;
        const auto name = names.find(key);
        // Has to be an ASSERT, since the next line dereferences the iterator.
        ASSERT_NE(name, names.end()) << "key code " << key << " drives trigger " << trigger << " but has no name here";
        EXPECT_TRUE(named(name->second)) << "README.md's key table does not name " << name->second << " (trigger "
                                         << trigger << ")";
    }
    // Closes the check in the other direction: the loop finds driving keys without a name, and the
    // equal count finds names whose key drives nothing.
    EXPECT_EQ(driving, static_cast<int>(names.size())) << "a named key drives nothing";
}

TEST_F(PlayerInput, MouseWheelGivesItsActionsThreeHundredTimesTheWheel)
{
    // Both directions on one action read positive; on two actions each keeps its own.
    Bind(cPlayer::DEVICE_KEYBOARD, 1, 0);
    // Layout 1 spells the action once in capitals and once in small letters; both must give the
    // same trigger, so case does not matter.
    EXPECT_EQ(Player().GetWheelUpTrigger(), cPlayer::TRIGGER_ZOOM);
    EXPECT_EQ(Player().GetWheelDownTrigger(), cPlayer::TRIGGER_ZOOM);
    for (float notches : {0.5f, -0.5f})
    {
        // Drops the wheel motion of the round before, so that each reading comes from a single
        // turn.
        Devices().GetMouse().BeginFrame();
        Devices().GetMouse().TurnWheel(notches);
        // A turn of 0.5 times 300 is 150, and -0.5 gives the same 150 because both directions
        // share one action.
        EXPECT_FLOAT_EQ(Player().ReadInputValue(cPlayer::TRIGGER_ZOOM), 150.0f) << notches;
    }

    Bind(cPlayer::DEVICE_KEYBOARD, 2, 0);
    struct cCase
    {
        float notches;
        float up;
        float down;
    };
    // With separate actions the sign is the opposite of the wheel's: 0.5 gives -150 on the up
    // action and -0.5 gives 150 on the down action, while the other action stays at 0.
    for (const cCase& c : {cCase{0.5f, -150.0f, 0.0f}, cCase{-0.5f, 0.0f, 150.0f}})
    {
        Devices().GetMouse().BeginFrame();
        Devices().GetMouse().TurnWheel(c.notches);
        EXPECT_FLOAT_EQ(Player().ReadInputValue(cPlayer::TRIGGER_UP), c.up) << c.notches;
        EXPECT_FLOAT_EQ(Player().ReadInputValue(cPlayer::TRIGGER_DOWN), c.down) << c.notches;
    }
    Devices().GetMouse().BeginFrame();
}

TEST_F(PlayerInput, UnknownNamesAreReportedAndBindAsTheSettingsAlwaysDid)
{
    std::vector<std::string> warnings;
    // The callback writes into the local vector, so it is removed with the same function and
    // pointer pair right after the binding, before the vector can go out of scope.
    ASSERT_TRUE(VisError_cl::Get().AddCallback(&CollectEveryReport, &warnings));
    // Keyboard layout 3 has an unknown wheel action and an unknown key, pad layout 2 an unknown
    // control. The reports come while the map is being built, so the callback must already be in
    // place.
    Bind(cPlayer::DEVICE_KEYBOARD | cPlayer::DEVICE_PAD, 3, 2);
    EXPECT_TRUE(VisError_cl::Get().RemoveCallback(&CollectEveryReport, &warnings));

    // An unknown wheel action binds nothing at all.
    EXPECT_EQ(Player().GetWheelUpTrigger(), -1);
    Devices().GetMouse().TurnWheel(1.0f);
    // A whole notch is turned while every trigger is read, which shows that the unknown action did
    // not fall back on some other trigger.
    for (int trigger = 0; trigger < cPlayer::INPUT_TRIGGERS; ++trigger)
        EXPECT_EQ(Player().ReadInputValue(trigger), 0.0f) << trigger;
    Devices().GetMouse().BeginFrame();
    // An unknown control name binds code 0, the pad's d-pad up, and says which key it was.
    ASSERT_TRUE(Pad().SetButtonDown(CT_PAD_UP, true));
    EXPECT_EQ(Player().ReadInputValue(cPlayer::TRIGGER_TIME_BOOST), 1.0f);
    ASSERT_TRUE(Pad().SetButtonDown(CT_PAD_UP, false));

    // Only the settings key has to appear somewhere in a report, so the rest of the wording can
    // change freely.
    auto mentions = [&](const char* text) {
        return std::any_of(warnings.begin(), warnings.end(),
                           [&](const std::string& w) { return w.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("Player.Control.Win32.Config3.MouseWheelUp")) << ::testing::PrintToString(warnings);
    EXPECT_TRUE(mentions("Player.Control.Win32.Config3.TimeBoost")) << ::testing::PrintToString(warnings);
    EXPECT_TRUE(mentions("Player.Control.XBox360.Config2.TimeBoost")) << ::testing::PrintToString(warnings);
}

TEST_F(PlayerInput, ALevelStartBlocksInputUntilTheFireControlsAreReleased)
{
    Key(CT_KB_RSHIFT, true);
    Key(CT_KB_W, true);
    // Blocks input while the fire key is already down, as when a player still holds it from before
    // the start.
    Player().InitInput();
    ASSERT_TRUE(Player().IsInputBlocked());
    for (int step = 0; step < 3; ++step)
    {
        const std::vector<float> steer = Step();
        EXPECT_EQ(steer[0], 0.0f) << step;
        EXPECT_EQ(steer[6], 0.0f) << step;
        EXPECT_TRUE(Player().IsInputBlocked()) << step;
    }
    // Held steering does not keep the block.
    Key(CT_KB_RSHIFT, false);
    // The step that sees the fire key released still steers nothing and only lifts the block. W,
    // held all along, first counts in the step after, where one step's limit gives 0.2.
    EXPECT_EQ(Step()[0], 0.0f);
    EXPECT_FALSE(Player().IsInputBlocked());
    EXPECT_FLOAT_EQ(Step()[0], 0.2f);
    Key(CT_KB_W, false);
}

TEST_F(PlayerInput, ForwardRisesByTheControlChangeLimitAndDiagonalsReachTheCorner)
{
    Key(CT_KB_W, true);
    // MaxControlChange is 0.2 a step, so the full value takes five steps; the sixth shows that it
    // stops at 1.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (float value : expected)
        EXPECT_NEAR(Step()[0], value, 1e-6f);
    // Forward and left together: both full after clamping.
    Key(CT_KB_A, true);
    // Left starts from 0 and needs the same five steps to reach 1; the sixth, whose result is
    // checked, shows both axes holding there.
    for (int step = 0; step < 5; ++step)
        Step();
    std::vector<float> steer = Step();
    EXPECT_FLOAT_EQ(steer[0], 1.0f);
    EXPECT_FLOAT_EQ(steer[1], 1.0f);
    Key(CT_KB_W, false);
    Key(CT_KB_A, false);

    // A stick at 45 degrees with magnitude 1 gives both axes 1, not 0.707.
    Bind(cPlayer::DEVICE_PAD, 0, 1);
    // Gives the steering left by the keys time to run out, twice the five steps a full axis takes
    // to build up, so the values below come from the stick alone.
    for (int step = 0; step < 10; ++step)
        Step();
    // Negative x is left and positive y is forward, so both steering slots should come out
    // positive.
    ASSERT_TRUE(Pad().SetStick(VPadPC::STICK_LEFT, -0.70710678f, 0.70710678f));
    for (int step = 0; step < 10; ++step)
        steer = Step();
    EXPECT_NEAR(steer[0], 1.0f, 1e-5f);
    EXPECT_NEAR(steer[1], 1.0f, 1e-5f);
}

TEST_F(PlayerInput, AnAxisDifferenceBelowTheDeadZoneIsExactlyZero)
{
    // Pad layout 1 puts forward on the stick and back on the left trigger, so both can be held at
    // once by different amounts and only their difference steers.
    Bind(cPlayer::DEVICE_PAD, 0, 1);
    struct cCase
    {
        float stick;
        float trigger;
        bool moves;
    };
    // Differences of 0.03 and 0 must vanish in either direction, and 0.05 must steer, which places
    // the edge of the dead zone between 0.03 and 0.05.
    const cCase cases[] = {{0.5f, 0.47f, false}, {0.5f, 0.5f, false}, {0.47f, 0.5f, false},
                           {0.5f, 0.45f, true},  {0.45f, 0.5f, true}};
    for (const cCase& c : cases)
    {
        ASSERT_TRUE(Pad().SetStick(VPadPC::STICK_LEFT, 0.0f, c.stick));
        ASSERT_TRUE(Pad().SetTrigger(VPadPC::STICK_LEFT, c.trigger));
        const float move = Step()[0];
        // Compared with exactly 0, not within a tolerance: a tiny remainder would still count as
        // steering.
        EXPECT_EQ(move != 0.0f, c.moves) << c.stick << " - " << c.trigger << " gave " << move;
        for (int step = 0; step < 5; ++step)
            Step();
        ASSERT_TRUE(Pad().SetStick(VPadPC::STICK_LEFT, 0.0f, 0.0f));
        ASSERT_TRUE(Pad().SetTrigger(VPadPC::STICK_LEFT, 0.0f));
        // Five steps of 0.2 cover a full axis and one is spare. Without this return to rest, the
        // next case's first step could show steering left over from this one.
        for (int step = 0; step < 6; ++step)
            Step();
    }
}

TEST_F(PlayerInput, InvertYNegatesStickAndMousePitchAndKeysWinOverTheMouse)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    struct cCase
    {
        bool invert;
        bool key;
        float mouseY;
        float sign;
    };
    // The sign column is the expected direction of the pitch. Inversion turns the up key round as
    // well as the mouse, and in the last row the key beats a mouse pulling the other way. That row
    // also leaves the profile not inverted.
    const cCase cases[] = {{false, true, 0.0f, 1.0f},  {true, true, 0.0f, -1.0f}, {false, false, 0.5f, 1.0f},
                           {true, false, 0.5f, -1.0f}, {false, true, -0.5f, 1.0f}};
    for (const cCase& c : cases)
    {
        // Set before the map is rebuilt, so the case holds whether the option is read while
        // binding or during the step.
        ASSERT_TRUE(GetProfile()->Set(cProfile::Field::InvertY, c.invert ? 1 : 0));
        Bind(cPlayer::DEVICE_KEYBOARD, 0, 0);
        Key(CT_KB_UP, c.key);
        game.mStepInputY = c.mouseY;
        const float pitch = Step()[5];
        // Multiplying by the sign turns both directions into one test for above zero, which also
        // fails if there is no pitch at all.
        EXPECT_GT(pitch * c.sign, 0.0f) << c.invert << c.key << c.mouseY;
        Key(CT_KB_UP, false);
        game.mStepInputY = 0.0f;
    }
}

// The chaff key launches the flown helicopter's chaff; its cooldown then holds the next.
TEST_F(PlayerInput, TheChaffKeyLaunchesTheHelicoptersChaff)
{
    // The launch below depends on this: a cooldown already running would hold the chaff back.
    ASSERT_FLOAT_EQ(mHeli->GetChaffCooldown(), 0.0f);
    const int before = mHeli->GetChaffLaunchCount();
    Key(CT_KB_F, true);
    Step();
    EXPECT_EQ(mHeli->GetChaffLaunchCount(), before + 1);
    EXPECT_GT(mHeli->GetChaffCooldown(), 0.0f);
    Step();
    EXPECT_EQ(mHeli->GetChaffLaunchCount(), before + 1) << "no second chaff while it cools down";
    Key(CT_KB_F, false);
}

// The boost held on a helicopter in flight drains its charge (half a second of it here, slow to
// come back); the empty cue sounds when it runs out, and once per press after that.
TEST_F(PlayerInput, AnEmptyBoostPlaysItsCueOncePerPress)
{
    cHeliDriver* driver = mHeli->GetHeliDriver();
    ASSERT_NE(driver, nullptr);
    driver->ResetSpeed();
    driver->SetRunning(true);
    // The step hands the controls to the driver before the driver advances, so a key change takes
    // effect in the same round.
    auto fly = [&] {
        Step();
        driver->Update(cDriver::STEP_SECONDS);
    };
    Key(CT_KB_W, true);
    // The boost needs speed, so the helicopter flies forward from rest first, without touching its
    // charge.
    for (int step = 0; step < 40; ++step)
        fly();
    ASSERT_FLOAT_EQ(driver->GetTurboCharge(), 1.0f);

    // With charge left the boost comes on and the empty cue stays quiet.
    Key(CT_KB_LALT, true);
    fly();
    ASSERT_TRUE(driver->IsTurboOn()) << "fast enough to boost";
    EXPECT_EQ(Player().GetBoostSound().GetStartCount(), 1);
    int steps = 0;
    // The limit of 100 ends the loop if the cue never sounds; the checks after it then fail
    // instead of the test hanging.
    while (Player().GetBoostEmptySound().GetStartCount() == 0 && steps < 100)
    {
        EXPECT_TRUE(Player().IsBoostCueArmed());
        fly();
        ++steps;
    }
    // A loose bound is enough: with a reload time of 60 s hardly any charge returns while the test
    // runs.
    EXPECT_LE(driver->GetTurboCharge(), 0.2f) << "drained by the held key";
    EXPECT_GT(steps, 5) << "half a second of boost";
    EXPECT_FALSE(driver->IsTurboOn());
    // The cue has already sounded once when the loop starts. Each pass checks that holding the key
    // adds nothing, then lets go and presses again for one more cue: the count reads 1, then 2,
    // and ends at 3.
    for (int press = 1; press <= 2; ++press)
    {
        for (int step = 0; step < 4; ++step)
            fly();
        EXPECT_EQ(Player().GetBoostEmptySound().GetStartCount(), press);
        EXPECT_FALSE(Player().IsBoostCueArmed());
        Key(CT_KB_LALT, false);
        // The cue is armed again by the step that sees the key up. Without this round the release
        // would go unnoticed and the next press would stay silent.
        fly();
        EXPECT_TRUE(Player().IsBoostCueArmed());
        Key(CT_KB_LALT, true);
        fly();
    }
    Key(CT_KB_LALT, false);
    Key(CT_KB_W, false);
    EXPECT_EQ(Player().GetBoostEmptySound().GetStartCount(), 3);
    EXPECT_EQ(Player().GetBoostSound().GetStartCount(), 1) << "no boost without charge";
}

TEST_F(PlayerInput, FollowingABulletLeavesTheHelicopterWithoutSteeringOrFire)
{
    cUnitDesc desc;
    // The followed unit is simply a second helicopter, since FollowBullet accepts a cAiUnit.
    desc.className = "cHeliAI";
    desc.settingsKey = "Heli";
    cAiUnit* bullet = Live(desc);
    ASSERT_NE(bullet, nullptr);
    Player().FollowBullet(bullet, false);
    ASSERT_EQ(Player().GetFollowedBullet(), bullet);
    // The keys cover movement, aiming and fire, so an all-zero steering block means that each of
    // them is held back.
    for (int key : {CT_KB_W, CT_KB_A, CT_KB_E, CT_KB_LEFT, CT_KB_UP, CT_KB_RSHIFT})
        Key(key, true);
    for (int step = 0; step < 3; ++step)
        for (float value : Step())
            EXPECT_EQ(value, 0.0f);
    // The skip control ends the bullet view; the next step steers again.
    Key(CT_KB_SPACE, true);
    Step();
    EXPECT_EQ(Player().GetFollowedBullet(), nullptr);
    // The other keys are still down, so steering and fire return without a new press, one step
    // after the view ended.
    const std::vector<float> steer = Step();
    EXPECT_GT(steer[0], 0.0f);
    EXPECT_EQ(steer[6], 1.0f);
    for (int key : {CT_KB_W, CT_KB_A, CT_KB_E, CT_KB_LEFT, CT_KB_UP, CT_KB_RSHIFT, CT_KB_SPACE})
        Key(key, false);
}

TEST_F(PlayerInput, TheDriversSeatFliesAndTheGunnersSeatOnlyAims)
{
    struct cCase
    {
        int role;
        bool flies;
    };
    for (const cCase& c : {cCase{cPlayer::ROLE_ALL, true}, cCase{cPlayer::ROLE_DRIVER, true},
                           cCase{cPlayer::ROLE_GUNNER, false}})
    {
        Player().SetRole(c.role);
        Player().InitInput();
        for (int key : {CT_KB_W, CT_KB_LEFT, CT_KB_UP})
            Key(key, true);
        std::vector<float> steer;
        // InitInput leaves input blocked. With no fire key held the first step only lifts the
        // block, and the second is the first to steer.
        for (int step = 0; step < 2; ++step)
            steer = Step();
        EXPECT_EQ(steer[0] > 0.0f, c.flies) << c.role;
        EXPECT_EQ(steer[3] > 0.0f, c.flies) << c.role;
        // Either seat turns and raises the guns.
        EXPECT_GT(steer[4], 0.0f) << c.role;
        EXPECT_GT(steer[5], 0.0f) << c.role;
        for (int key : {CT_KB_W, CT_KB_LEFT, CT_KB_UP})
            Key(key, false);
    }
}

TEST_F(PlayerInput, AfterThirtySecondsWithoutInputTheUnitStopsRegenerating)
{
    mHeli->SetOriginalHP(1000.0f);
    Deliver();
    const float maximum = mHeli->GetMaxHP();
    // Health changes travel as messages, so Deliver must run before the new value can be relied
    // on. Half health leaves room for regeneration to show.
    mHeli->SendSetHP(maximum / 2.0f);
    Deliver();
    // 610 idle steps are 30.5 s; then half a second of post-thinks gives nothing back.
    for (int step = 0; step < 610; ++step)
        Player().StepInput();
    EXPECT_NEAR(Player().GetIdleTime(), 30.5f, 1e-3f);
    for (int step = 0; step < 10; ++step)
    {
        Player().PostThink();
        Step();
    }
    Deliver();
    EXPECT_FLOAT_EQ(mHeli->GetHP(), maximum / 2.0f);
    // A key pressed ends the idle time and the regeneration comes back.
    Key(CT_KB_W, true);
    // One step with a key down is enough to set the idle time back to 0. The ten idle steps that
    // follow add only 0.5 s, far from the limit, so the unit heals again.
    Player().StepInput();
    Key(CT_KB_W, false);
    EXPECT_EQ(Player().GetIdleTime(), 0.0f);
    for (int step = 0; step < 10; ++step)
    {
        Player().PostThink();
        Step();
    }
    Deliver();
    EXPECT_GT(mHeli->GetHP(), maximum / 2.0f);
}

TEST_F(PlayerInput, TheWeaponKeysStepThroughTheSecondaryGroupsWithACue)
{
    // The argument false selects the secondary weapons. The settings list Rocket twice, which
    // makes two groups.
    const cWeaponSet& rockets = mHeli->GetWeapons().GetSet(false);
    ASSERT_EQ(rockets.mGroups.size(), 2u);
    const int first = rockets.mSelectedGroups[0];
    struct cCase
    {
        int key;
        int selected;
        int cues;
    };
    // With two groups, 1 - first is always the other one. If first is 0, the selection goes 1, 0
    // and then 1 again, the last step wrapping round. The cue counts add up over the cases.
    const cCase cases[] = {{CT_KB_1, 1 - first, 1}, {CT_KB_2, first, 2}, {CT_KB_2, 1 - first, 3}};
    for (const cCase& c : cases)
    {
        Key(c.key, true);
        // Held down, a weapon key counts once.
        for (int step = 0; step < 3; ++step)
            Step();
        Key(c.key, false);
        // A step with the key up is needed before the same key can count again, as in the last two
        // cases.
        Step();
        EXPECT_EQ(rockets.mSelectedGroups[0], c.selected) << c.key;
        EXPECT_EQ(Player().GetWeaponSwitchSound().GetStartCount(), c.cues) << c.key;
        // The HUD's weapon panel slides for 0.2 s; the next step waits for it.
        cPlayerHud& hud = *Player().GetHud();
        EXPECT_FALSE(hud.IsWeaponSlideDone());
        // A frame of 0.25 s is longer than the slide of 0.2 s, so one update finishes it. The
        // override is then set to -1 so that the fixed time does not carry over into later
        // updates.
        hud.SetFrameTimeOverride(0.25f);
        hud.UpdateWeaponPanel();
        hud.SetFrameTimeOverride(-1.0f);
        EXPECT_TRUE(hud.IsWeaponSlideDone());
    }
    // A step while the panel still slides is not taken.
    Player().GetHud()->StartWeaponSlide();
    const int sliding = rockets.mSelectedGroups[0];
    Key(CT_KB_1, true);
    Step();
    Key(CT_KB_1, false);
    Step();
    EXPECT_EQ(rockets.mSelectedGroups[0], sliding);
    // The slide is finished here so that the next refusal can only come from the weapons not being
    // allowed.
    Player().GetHud()->SetFrameTimeOverride(0.25f);
    Player().GetHud()->UpdateWeaponPanel();
    Player().GetHud()->SetFrameTimeOverride(-1.0f);
    // Without secondary weapons allowed the keys select nothing.
    mHeli->GetWeapons().SetSecondaryWeaponsAllowed(false);
    const int held = rockets.mSelectedGroups[0];
    Key(CT_KB_1, true);
    Step();
    Key(CT_KB_1, false);
    EXPECT_EQ(rockets.mSelectedGroups[0], held);
    // Still the count after the three successful switches: a refused key press gives no cue.
    EXPECT_EQ(Player().GetWeaponSwitchSound().GetStartCount(), 3);
}

TEST_F(PlayerInput, APlayerOwnsItsMapAndReturnsToItsConstructedStateWithoutIt)
{
    // Checked when compiling: a copied player would raise the question of which one owns the map.
    static_assert(!std::is_copy_constructible_v<cPlayer> && !std::is_copy_assignable_v<cPlayer>);
    ASSERT_NE(Player().GetInputMap(), nullptr);
    VInputMap* map = Player().GetInputMap();
    Bind(cPlayer::DEVICE_KEYBOARD, 0, 0);
    EXPECT_EQ(Player().GetInputMap(), map) << "a rebuild keeps the map";
    Player().SetControlledUnit(nullptr);
    // The player is still read after this call, which puts the object back to its starting values
    // and does not destroy it.
    MyGameManager::GlobalManager().ClearPlayers();
    EXPECT_EQ(Player().GetInputMap(), nullptr);
    EXPECT_EQ(Player().GetDevice(), -1);
}

TEST_F(PlayerInput, ZoomingInArmsTheZoomLockOnceAndLettingGoEndsIt)
{
    ASSERT_TRUE(Pad().SetTrigger(VPadPC::STICK_LEFT, 1.0f));
    Step();
    // The zoom state is 2 once armed, 1 when the lock has been taken and 0 when zooming has ended.
    EXPECT_EQ(Player().GetZoomState(), 2);
    Player().SetZoomState(1);   // the aiming took the lock
    // The trigger is still held, so arming again here would put the state back to 2 and repeat the
    // lock.
    Step();
    EXPECT_EQ(Player().GetZoomState(), 1) << "held: the lock stays";
    ASSERT_TRUE(Pad().SetTrigger(VPadPC::STICK_LEFT, 0.0f));
    Step();
    EXPECT_EQ(Player().GetZoomState(), 0);
}
}


// No shipped layout binds the HUD's two switches: bound to keys, each press flips its flag once.
TEST_F(PlayerInput, TheTwoHudControlsFlipTheHudAndItsAlwaysShowFlagOncePerPress)
{
    cPlayerHud& hud = *Player().GetHud();
    hud.SetShown(true);
    hud.SetAlwaysShow(false);
    Key(CT_KB_H, true);
    Step();
    EXPECT_TRUE(hud.GetShownFlag()) << "unbound, the key does nothing";
    Key(CT_KB_H, false);
    // A negative result means that nothing was mapped. The Once option makes a held key count a
    // single time, without which the second step below would flip the flag back.
    ASSERT_GE(Player().GetInputMap()->MapTrigger(23, Devices().GetKeyboard(), CT_KB_H, VInputOptions::Once()), 0);
    ASSERT_GE(Player().GetInputMap()->MapTrigger(24, Devices().GetKeyboard(), CT_KB_J, VInputOptions::Once()), 0);
    // The flags carry over from press to press: H hides the HUD and shows it again, then J turns
    // the always-show flag on and off while the HUD stays shown.
    const struct
    {
        int key;
        bool shown;
        bool alwaysShow;
    } presses[] = {{CT_KB_H, false, false}, {CT_KB_H, true, false}, {CT_KB_J, true, true}, {CT_KB_J, true, false}};
    for (const auto& press : presses)
    {
        Key(press.key, true);
        Step();
        Step();   // held: still once
        Key(press.key, false);
        // Lets the release be seen, since the same key is pressed again in the next case.
        Step();
        EXPECT_EQ(hud.GetShownFlag(), press.shown) << press.key;
        EXPECT_EQ(hud.IsAlwaysShow(), press.alwaysShow) << press.key;
    }
}

// Below the near-death share the HUD's low-health flag and the distortion vision mode come on,
// above it they go; hiding the overlay ends both, and while it is hidden nothing starts them.
TEST_F(PlayerInput, LowHealthSwitchesTheHudsFlagAndTheDistortionViewWhileTheOverlayShows)
{
    cGuiOverlay overlay;
    cPlayerHud& hud = *Player().GetHud();
    hud.SetPlayer(&Player());   // as the level start binds it
    // The limit is a percentage, so 0.29 of full health lies just below it and 0.5 well above.
    ASSERT_FLOAT_EQ(hud.GetNearDeathHealth(), 30.0f);
    const float full = mHeli->GetMaxHP();
    ASSERT_GT(full, 0.0f);
    // The rows build on each other: the effect comes on at 0.29, ends when the overlay is hidden
    // at the same health, stays off at 0.1 while hidden, and starts once the overlay shows again.
    const struct
    {
        float share;
        bool hidden;
        bool low;
    } steps[] = {{0.5f, false, false}, {0.29f, false, true}, {0.29f, true, false}, {0.5f, false, false},
                 {0.1f, true, false}, {0.1f, false, true}};
    for (const auto& step : steps)
    {
        overlay.SetHidden(step.hidden, false);
        mHeli->SendSetHPMessage(full * step.share);
        Deliver();
        // The health message has to be delivered first, because PostThink is where the new health
        // switches the effect.
        Player().PostThink();
        EXPECT_EQ(hud.IsLowHealthEffectOn(), step.low) << step.share << (step.hidden ? " hidden" : "");
        EXPECT_EQ(Player().GetTopVisionMode() == 4, step.low) << step.share;
    }
    // The last row left the effect on. No PostThink follows here, so hiding the overlay must end
    // it directly.
    overlay.SetHidden(true, false);
    EXPECT_FALSE(hud.IsLowHealthEffectOn()) << "hiding the overlay ends the effect";
    EXPECT_NE(Player().GetTopVisionMode(), 4);
}
