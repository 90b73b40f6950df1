/*
 * Drives the sign-in page with simulated keys, pad buttons and sticks, a frame at a time, and
 * checks what it selects, draws and reports. Activate opens the page at step 0, the control type;
 * confirming leads to step 1, the roles, and confirming there closes the page. The page reports
 * its outcome by calling script functions, which here write to sLog. The choices stay readable
 * through static calls after the page closes, and the game manager seats the players by them.
 */
#include "menu/cMenuFixture.h"

#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"
#include "ui/cLocTable.h"
#include "ui/cMenuGroup.h"
#include "ui/cMenuImage.h"
#include "ui/cMenuText.h"
#include "ui/cMenuSubSignin.h"

#include "Vision/VInputControl.h"
#include "Vision/VPadPC.h"
#include "Vision/VType.h"

namespace
{
// The page calls these functions by name; logging makes each call and its order visible to the
// tests.
const char* const SCRIPT = "function SubSigninCanceled() log('canceled') end\n"
                           "function SubSigninSuccessful() log('successful') end\n";
}

class SigninPage : public cMenuFixture
{
protected:
    void SetUp() override
    {
        cMenuFixture::SetUp();
        // The script has to be written before Make, which reads it while creating the menu system.
        WriteScript(SCRIPT);
        Make();
        mScene = mMenus->NewScene("Signin");
        mScene->SetVisible(true);
        mMenus->SetScene(mScene);
        mPage = mScene->NewSubSignin();
        ASSERT_NE(mPage, nullptr);
        cPlatformManager* platform = cPlatformManager::Instance();
        ASSERT_NE(platform, nullptr);
        // The two signed-in players hold pads 0 and 1, which leaves pad 2 as a stranger's in the
        // role test.
        platform->SetActiveUserIndex(0);
        platform->SetSecondUserIndex(1);
        Frame(0.1f);
    }
    // Holds the key for one frame and leaves it up for another, so that the same key sent twice
    // counts as two presses. A failed ASSERT leaves only this helper, not the calling test.
    void Key(int key)
    {
        ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, true));
        Frame(0.1f);
        ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, false));
        Frame(0.1f);
    }
    void Button(int pad, int button)
    {
        VPadPC& device = *VInputDeviceManagerPC::Get().GetPad(pad);
        ASSERT_TRUE(device.SetButtonDown(button, true));
        Frame(0.1f);
        ASSERT_TRUE(device.SetButtonDown(button, false));
        Frame(0.1f);
    }

    cMenuScene* mScene = nullptr;
    cMenuSubSignin* mPage = nullptr;
};

TEST_F(SigninPage, BeforeItsFirstActivationThePageTakesNoInput)
{
    EXPECT_EQ(cMenuSubSignin::GetPage(), mPage);
    EXPECT_FALSE(mPage->IsEnabled());
    EXPECT_EQ(mScene->GetControlAt(0), mPage->GetGroup()) << "the group is made first";
    // On an active page Right would change the type from 0 and Esc would log "canceled"; here
    // neither may happen.
    Key(CT_KB_RIGHT);
    Key(CT_KB_ESC);
    EXPECT_EQ(mPage->GetSelectedControlType(), 0);
    EXPECT_TRUE(sLog.empty());
    mPage->Activate();
    EXPECT_TRUE(mPage->IsEnabled());
    ASSERT_NE(mPage->GetTitle(), nullptr);
    EXPECT_EQ(mPage->GetTitle()->GetTextId(), 1674);
    EXPECT_NE(mPage->GetPanel(), nullptr);
    EXPECT_STREQ(mPage->GetSelectButton()->GetTexture().AsChar(), "data\\menu\\asset\\button_pc_return.dds");
}

// The scene's title names the control-type step only: the role step draws a title of its own,
// whether Enter or the platform layer turned the page.
TEST_F(SigninPage, TheScenesTitleShowsOnTheControlTypeStepAlone)
{
    mPage->Activate();
    ASSERT_NE(mPage->GetTitle(), nullptr);
    EXPECT_EQ(mPage->GetTitle()->GetProperty(PROP_COLOR_A), 255.0f);
    Key(CT_KB_ENTER);
    ASSERT_EQ(mPage->GetStep(), 1);
    // The title is hidden through its alpha and not destroyed, so GetTitle() stays usable on both
    // steps.
    EXPECT_EQ(mPage->GetTitle()->GetProperty(PROP_COLOR_A), 0.0f);
    Key(CT_KB_ESC);
    ASSERT_EQ(mPage->GetStep(), 0);
    EXPECT_EQ(mPage->GetTitle()->GetProperty(PROP_COLOR_A), 255.0f);
    mPage->ShowRolePage();
    EXPECT_EQ(mPage->GetTitle()->GetProperty(PROP_COLOR_A), 0.0f);
    mPage->ShowControlTypePage();
    EXPECT_EQ(mPage->GetTitle()->GetProperty(PROP_COLOR_A), 255.0f);
}

TEST_F(SigninPage, OnTheControlTypeStepOnlyTheKeyboardAndTheFirstPadChoose)
{
    mPage->Activate();
    struct cStep
    {
        int pad;       // -1: the keyboard
        int control;
        int type;
    };
    // The types 0, 1 and 2 form a ring and each row starts where the one before ended: Left from 0
    // wraps to 2, and the first pad's Right from 2 wraps to 0. The second pad's two rows leave the
    // 2 unchanged.
    const cStep steps[] = {{-1, CT_KB_LEFT, 2}, {-1, CT_KB_LEFT, 1}, {-1, CT_KB_RIGHT, 2}, {0, CT_PAD_RIGHT, 0},
                           {0, CT_PAD_LEFT, 2},  {1, CT_PAD_RIGHT, 2}, {1, CT_PAD_A, 2}};
    for (const cStep& step : steps)
    {
        if (step.pad < 0)
            Key(step.control);
        else
            Button(step.pad, step.control);
        EXPECT_EQ(mPage->GetSelectedControlType(), step.type) << "pad " << step.pad << " control " << step.control;
    }
    EXPECT_EQ(mPage->GetStep(), 0) << "the second pad confirms nothing";

    VPadPC& pad = *VInputDeviceManagerPC::Get().GetPad(0);
    // One step right from 2 wraps to 0. Had the held stick stepped in each of the five frames, the
    // type would end at 1.
    ASSERT_TRUE(pad.SetStick(VPadPC::STICK_LEFT, 1.0f, 0.0f));
    for (int frame = 0; frame < 5; ++frame)
        Frame(0.1f);
    EXPECT_EQ(mPage->GetSelectedControlType(), 0) << "a held stick moves one step";
    ASSERT_TRUE(pad.SetStick(VPadPC::STICK_LEFT, 0.0f, 0.0f));
    // The page must see the stick centred for a frame before a new push counts.
    Frame(0.1f);
    ASSERT_TRUE(pad.SetStick(VPadPC::STICK_LEFT, -1.0f, 0.0f));
    Frame(0.1f);
    EXPECT_EQ(mPage->GetSelectedControlType(), 2);
    ASSERT_TRUE(pad.SetStick(VPadPC::STICK_LEFT, 0.0f, 0.0f));

    Key(CT_KB_ESC);
    EXPECT_FALSE(mPage->IsEnabled());
    EXPECT_EQ(sLog, std::vector<std::string>{"canceled"});
    EXPECT_EQ(mPage->GetSelectButton(), nullptr) << "the page's images go with it";
    // The group's children are checked a frame after closing, whereas the button's pointer is
    // already null at once.
    Frame(0.1f);
    EXPECT_EQ(mPage->GetGroup()->GetChildCount(), 0) << "the title and the panel are destroyed";
    EXPECT_EQ(cMenuSubSignin::GetControlType(), 2) << "the choice stays readable";
}

TEST_F(SigninPage, OnTheRoleStepOnlyTheSignedInPlayersPadsAct)
{
    mPage->Activate();
    Key(CT_KB_ENTER);
    ASSERT_EQ(mPage->GetStep(), 1);
    for (int control : {CT_PAD_RIGHT, CT_PAD_A, CT_PAD_B})
        Button(2, control);
    EXPECT_EQ(mPage->GetStep(), 1) << "pad 2 belongs to neither player";
    EXPECT_EQ(mPage->GetRole(0), cMenuSubSignin::ROLE_DRIVER);
    EXPECT_TRUE(sLog.empty());

    // The roles are a pair: one press by either player, in either direction, swaps both, so there
    // are never two drivers.
    Button(1, CT_PAD_LEFT);
    EXPECT_EQ(mPage->GetRole(0), cMenuSubSignin::ROLE_GUNNER);
    EXPECT_EQ(mPage->GetRole(1), cMenuSubSignin::ROLE_DRIVER);
    Key(CT_KB_RIGHT);
    EXPECT_EQ(mPage->GetRole(0), cMenuSubSignin::ROLE_DRIVER);
    Button(1, CT_PAD_B);
    EXPECT_EQ(mPage->GetStep(), 0) << "the second player goes back";
    Button(0, CT_PAD_A);
    ASSERT_EQ(mPage->GetStep(), 1);
    Button(0, CT_PAD_RIGHT);
    Button(0, CT_PAD_A);
    // The "canceled" comes from the second player's step back: leaving the role step calls that
    // function too, although the page stays open.
    EXPECT_EQ(sLog, (std::vector<std::string>{"canceled", "successful"}));
    EXPECT_FALSE(mPage->IsEnabled());
    EXPECT_EQ(cMenuSubSignin::GetPlayerInput(0), cMenuSubSignin::ROLE_GUNNER);
    EXPECT_EQ(cMenuSubSignin::GetPlayerInput(1), cMenuSubSignin::ROLE_DRIVER);

    // The game manager seats a co-op game by the page's choice.
    MyGameManager& game = MyGameManager::GlobalManager();
    game.SetCoopMode(1);
    game.ArrangePlayersForLevel();
    EXPECT_EQ(game.GetCoopInputArrangement(), 0);
    EXPECT_EQ(game.GetPlayer(0)->GetRole(), cPlayer::ROLE_GUNNER);
    // The game manager is global, so single-player mode and the driver choice are set again for
    // later tests.
    game.SetCoopMode(0);
    game.SetCoopDriverChoice(true);

    mPage->Activate();
    EXPECT_EQ(mPage->GetRole(0), cMenuSubSignin::ROLE_DRIVER) << "a new activation resets the roles";
}

TEST_F(SigninPage, WithSwappedRolesThePilotAndGunnerRowsSwap)
{
    // Rows stand at their ids: 1515 the pilot's label, 1516 the gunner's.
    std::u16string file = u"KEY\tNOTE\tEnglish\n";
    // 1514 filler rows put the pilot's label at id 1515.
    for (int row = 1; row < 1515; ++row)
        file += u"ROW\t-\t-\n";
    file += u"MENU_ROLE_PILOT\t-\tPilot\nMENU_ROLE_GUNNER\t-\tGunner\n";
    std::vector<uint8_t> bytes;
    // The table is read as UTF-16 with the low byte first.
    for (char16_t c : file)
    {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    ASSERT_TRUE(cLocTable::Instance()->LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
    mPage->Activate();
    Key(CT_KB_ENTER);
    ASSERT_EQ(mPage->GetStep(), 1);
    // The rows' heights as the next frame draws them.
    const auto rows = [this](float& pilot, float& gunner) {
        VisDrawList_cl& list = VisDrawList_cl::Frame();
        // Text still queued from earlier frames is flushed into the list and cleared with it, so
        // that the search below finds the rows of one frame only.
        VisFont_cl::FlushAllTextEntries(list);
        list.Clear();
        Frame(0.1f);
        VisFont_cl::FlushAllTextEntries(list);
        // -1 marks a row that was not drawn, which the callers' ASSERT_GE checks catch.
        pilot = gunner = -1.0f;
        for (int i = 0; i < list.GetItemCount(); ++i)
        {
            const VisDrawItem2D& item = *list.GetItem(i);
            // The page draws the table's "Pilot" in capitals.
            if (std::string(item.mText.AsChar()) == "PILOT")
                pilot = item.mY;
            else if (std::string(item.mText.AsChar()) == "GUNNER")
                gunner = item.mY;
        }
    };
    float pilot = 0.0f, gunner = 0.0f;
    rows(pilot, gunner);
    ASSERT_GE(pilot, 0.0f);
    ASSERT_GE(gunner, 0.0f);
    EXPECT_LT(pilot, gunner) << "player 1 flies: the pilot row first";
    Key(CT_KB_LEFT);
    float swappedPilot = 0.0f, swappedGunner = 0.0f;
    rows(swappedPilot, swappedGunner);
    EXPECT_FLOAT_EQ(swappedPilot, gunner);
    EXPECT_FLOAT_EQ(swappedGunner, pilot);
}

// Runs without the fixture, since it needs a state in which no page exists; the static calls then
// answer with defaults.
TEST(SigninPageAbsent, WithoutAPagePlayerZeroDrivesAndTheTypeIsMadeByName)
{
    ASSERT_EQ(cMenuSubSignin::GetPage(), nullptr);
    EXPECT_EQ(cMenuSubSignin::GetControlType(), 0);
    EXPECT_EQ(cMenuSubSignin::GetPlayerInput(0), cMenuSubSignin::ROLE_DRIVER);
    EXPECT_EQ(cMenuSubSignin::GetPlayerInput(1), cMenuSubSignin::ROLE_GUNNER);
    // Creating the object by its type name is enough to register it as the page, and destroying it
    // clears the registration.
    std::unique_ptr<VTypedObject> object(VType::CreateObject("cMenuSubSignin"));
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetTypeId()->GetClassName(), "cMenuSubSignin");
    EXPECT_EQ(cMenuSubSignin::GetPage(), object.get());
    object.reset();
    EXPECT_EQ(cMenuSubSignin::GetPage(), nullptr);
}
