#include "menu/cMenuFixture.h"

#include "core/cProfile.h"
#include "ui/cMenuGroup.h"

#include "Vision/VInputControl.h"

namespace
{
const char* const SCRIPT = "function Init() end\n"
                           "function KeyboardPressMenu_SecondControl() log('second') end\n"
                           "function KeyboardPressMenu_End() log('end') end\n";
}

class MenuInput : public cMenuFixture
{
protected:
    void SetUp() override
    {
        cMenuFixture::SetUp();
        WriteScript(SCRIPT);
        Make();
        mScene = mMenus->NewScene("Main");
        mScene->SetVisible(true);
        mMenus->SetScene(mScene);
        mItem = mScene->NewGroup();
        mItem->SetNav(NAV_NEXT, "log('next')");
        mScene->SetControl(mItem);
    }
    static void Key(int key, bool down) { ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, down)); }
    // The frames (0.1 s each) in which "next" fired.
    std::vector<int> FiringFrames(int frames)
    {
        std::vector<int> fired;
        for (int frame = 0; frame < frames; ++frame)
        {
            const size_t before = sLog.size();
            Frame(0.1f);
            if (sLog.size() > before)
                fired.push_back(frame);
        }
        return fired;
    }

    cMenuScene* mScene = nullptr;
    cMenuGroup* mItem = nullptr;
};

TEST_F(MenuInput, AHeldActionFiresAtOnceThenAfterHalfASecondThenEveryTenth)
{
    Frame(0.1f);
    Key(CT_KB_ENTER, true);
    // Frame lengths whose sums are exact, so the times below are the timer's own.
    const float lengths[] = {0.1f, 0.125f, 0.125f, 0.125f, 0.125f, 0.05f, 0.05f, 0.05f, 0.05f};
    std::vector<float> fired;
    float time = -lengths[0];   // the press's frame is time 0
    for (float length : lengths)
    {
        time += length;
        const size_t before = sLog.size();
        Frame(length);
        if (sLog.size() > before)
            fired.push_back(time);
    }
    const std::vector<float> expected = {0.0f, 0.5f, 0.6f, 0.7f};
    ASSERT_EQ(fired.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(fired[i], expected[i], 1e-4f);
    Key(CT_KB_ENTER, false);
    Frame(0.1f);
    Key(CT_KB_ENTER, true);
    EXPECT_EQ(FiringFrames(1), std::vector<int>{0}) << "pressed again: at once";
    EXPECT_EQ(CountRecorded("Sound MenuNext"), 5);
}

TEST_F(MenuInput, AfterClearInputsAHeldButtonWaitsForItsRelease)
{
    Key(CT_KB_ENTER, true);
    EXPECT_TRUE(FiringFrames(3).empty()) << "held since the menus were made";
    Key(CT_KB_ENTER, false);
    Frame(0.1f);
    Key(CT_KB_ENTER, true);
    EXPECT_EQ(FiringFrames(1), std::vector<int>{0});
    mMenus->ClearInputs();
    EXPECT_TRUE(FiringFrames(6).empty());
}

TEST_F(MenuInput, TheOpenConsoleBlocksMenuActions)
{
    Frame(0.1f);
    Vision::SetConsoleOpen(true);
    Key(CT_KB_ENTER, true);
    const std::vector<int> fired = FiringFrames(3);
    Vision::SetConsoleOpen(false);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(FiringFrames(1), std::vector<int>{0}) << "closed again, the held key acts at once";
}

TEST_F(MenuInput, AMouseClickRegistersOncePerPress)
{
    VMousePC& mouse = VInputDeviceManagerPC::Get().GetMouse();
    std::vector<bool> clicks;
    // Made with the menus, the button must first be seen up.
    for (bool down : {true, false, true, true, true, false, true})
    {
        ASSERT_TRUE(mouse.SetButtonDown(CT_MOUSE_LEFT_BUTTON, down));
        Frame(0.1f);
        clicks.push_back(mMenus->GetMouseLeft());
    }
    EXPECT_EQ(clicks, (std::vector<bool>{false, false, true, false, false, false, true}));
}

TEST_F(MenuInput, KeyCaptureWritesTwoNeighbouringSlotsAndRefusesOthers)
{
    std::unique_ptr<cProfile> profile;
    if (!GetProfile())
        profile = std::make_unique<cProfile>(nullptr, nullptr);
    GetProfile()->SetDefaults();
    cMenuScene* capture = mMenus->NewScene("KeyboardPressMenu");
    capture->SetVisible(true);
    mMenus->SetScene(capture);
    for (int refused : {30, -1, 999})
    {
        SCOPED_TRACE(refused);
        mMenus->SetCurrentControlPress(refused);
        Frame(0.1f);
        Key(CT_KB_Q, true);
        Frame(0.1f);
        Key(CT_KB_Q, false);
        Frame(0.1f);
        EXPECT_TRUE(sLog.empty());
    }
    const int16_t untouched = GetProfile()->Get(cProfile::Field::RefineControl, 6);
    mMenus->SetCurrentControlPress(4);
    Frame(0.1f);
    Key(CT_KB_Q, true);
    Frame(0.1f);
    Key(CT_KB_Q, false);
    Frame(0.1f);
    Key(CT_KB_W, true);
    Frame(0.1f);
    Key(CT_KB_W, false);
    EXPECT_EQ(sLog, (std::vector<std::string>{"second", "end"}));
    EXPECT_EQ(GetProfile()->Get(cProfile::Field::RefineControl, 4), CT_KB_Q);
    EXPECT_EQ(GetProfile()->Get(cProfile::Field::RefineControl, 5), CT_KB_W);
    EXPECT_EQ(GetProfile()->Get(cProfile::Field::RefineControl, 6), untouched);
}

class MenuNavigation : public MenuInput
{
protected:
    // A list of three items in a panel in a frame, each level with a NAV_RIGHT script.
    void SetUp() override
    {
        MenuInput::SetUp();
        mFrame = mScene->NewGroup();
        mPanel = mFrame->NewGroup();
        mLeaf = mPanel->NewGroup();
        mFrame->SetNav(NAV_RIGHT, "log('frame')");
        mPanel->SetNav(NAV_RIGHT, "log('panel')");
        mLeaf->SetNav(NAV_RIGHT, "log('leaf')");
        Frame(0.1f);
        VRecorder::Clear();
    }
    cMenuGroup* mFrame = nullptr;
    cMenuGroup* mPanel = nullptr;
    cMenuGroup* mLeaf = nullptr;
};

TEST_F(MenuNavigation, OnlyTheInnermostScriptRunsWhileTheFrameStepRunsAndAllRunWithoutIt)
{
    mLeaf->Navigate(NAV_RIGHT);
    EXPECT_EQ(sLog, std::vector<std::string>{"leaf"});
    EXPECT_EQ(CountRecorded("Sound MenuLeftRight"), 1);
    mMenus->SetFrameTime(0.0f);
    sLog.clear();
    mLeaf->Navigate(NAV_RIGHT);
    EXPECT_EQ(sLog, (std::vector<std::string>{"leaf", "panel", "frame"}));
    EXPECT_EQ(CountRecorded("Sound"), 1) << "no sound without a frame step";
    mMenus->SetFrameTime(0.1f);
    Frame(0.1f);
    Frame(0.1f);
    mLeaf->SetNav(NAV_RIGHT, nullptr);
    sLog.clear();
    Frame(0.5f);
    mLeaf->Navigate(NAV_RIGHT);
    EXPECT_EQ(sLog, std::vector<std::string>{"panel"}) << "without its own, the parent's";
    mLeaf->Navigate(200);
    mLeaf->SetNav(-1, "log('never')");
    mLeaf->SetNav(NAV_MAX, "log('never')");
    EXPECT_EQ(sLog, std::vector<std::string>{"panel"});
}

TEST_F(MenuNavigation, EachKindOfDirectionPlaysItsSound)
{
    cMenuGroup* other = mScene->NewGroup();
    mItem->SetNav(NAV_UP, "log('up')");
    mItem->SetNav(NAV_DOWN, ("focus(" + Serial(other) + ")").c_str());
    mItem->SetNav(NAV_LEFT_TRIGGER, "log('trigger')");
    mItem->SetNav(NAV_PREV, "log('prev')");
    struct Case
    {
        int nav;
        const char* sound;
        int plays;
    };
    const Case cases[] = {{NAV_UP, "Sound MenuUpDown", 0},
                          {NAV_LEFT_TRIGGER, "Sound MenuUpDown", 1},
                          {NAV_PREV, "Sound MenuPrev", 1},
                          {NAV_DOWN, "Sound MenuUpDown", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nav);
        VRecorder::Clear();
        mScene->SetControl(mItem);
        Frame(1.0f);
        mScene->Navigate(c.nav);
        EXPECT_EQ(CountRecorded(c.sound), c.plays);
    }
    EXPECT_EQ(mScene->GetControl(), other);
}

TEST_F(MenuNavigation, DisabledControlsAreSkippedAndTwoPointingAtEachOtherEnd)
{
    cMenuGroup* a = mScene->NewGroup();
    cMenuGroup* b = mScene->NewGroup();
    cMenuGroup* c = mScene->NewGroup();
    mItem->SetNav(NAV_DOWN, ("focus(" + Serial(a) + ")").c_str());
    a->SetNav(NAV_DOWN, ("focus(" + Serial(b) + ")").c_str());
    b->SetNav(NAV_DOWN, ("focus(" + Serial(c) + ")").c_str());
    a->SetEnabled(false);
    mMenus->SetFrameTime(0.0f);
    mScene->Navigate(NAV_DOWN);
    EXPECT_EQ(mScene->GetControl(), b) << "past the disabled one in the same direction";
    b->SetEnabled(false);
    c->SetNav(NAV_DOWN, ("focus(" + Serial(b) + ")").c_str());
    c->SetEnabled(false);
    mScene->SetControl(b);
    mScene->Navigate(NAV_DOWN);
    EXPECT_TRUE(mScene->GetControl() == b || mScene->GetControl() == c) << "the loop ended";
    mMenus->SetFrameTime(0.1f);
}

TEST_F(MenuNavigation, HoveringALowerItemNavigatesDownToItWithOneSound)
{
    cMenuGroup* list = mScene->NewGroup();
    list->SetAlign(0);
    list->SetSizeXY(200.0f, 300.0f);
    cMenuGroup* items[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        items[i] = list->NewGroup();
        items[i]->SetAlign(0);
        items[i]->SetSizeXY(200.0f, 50.0f);
        items[i]->SetPositionXY(0.0f, 100.0f * static_cast<float>(i));
    }
    for (int i = 0; i < 3; ++i)
    {
        items[i]->SetNav(NAV_UP, ("focus(" + Serial(items[i > 0 ? i - 1 : 0]) + ")").c_str());
        items[i]->SetNav(NAV_DOWN, ("focus(" + Serial(items[i < 2 ? i + 1 : 2]) + ")").c_str());
    }
    mScene->SetControl(items[0]);
    Frame(0.1f);
    VRecorder::Clear();
    VInputDeviceManagerPC::Get().GetMouse().MoveBy(100.0f, 225.0f);
    Frame(0.1f);   // the paint reads where the pointer is
    Frame(0.1f);
    EXPECT_EQ(mScene->GetControl(), items[2]);
    EXPECT_EQ(CountRecorded("Sound MenuUpDown"), 1);
    Frame(0.1f);
    EXPECT_EQ(CountRecorded("Sound MenuUpDown"), 1) << "the pointer has not moved since";
}

TEST_F(MenuInput, AClickRunsTheItemsNextStatementOrTheListsClickStatementOncePerPress)
{
    cMenuGroup* list = mScene->NewGroup();
    list->SetAlign(0);
    list->SetSizeXY(400.0f, 400.0f);
    cMenuGroup* item = list->NewGroup();
    item->SetAlign(0);
    item->SetPositionXY(100.0f, 100.0f);
    item->SetSizeXY(200.0f, 50.0f);
    item->SetNav(NAV_NEXT, "log('next item')");
    VMousePC& mouse = VInputDeviceManagerPC::Get().GetMouse();
    mouse.MoveBy(150.0f, 120.0f);
    Frame(0.1f);
    ASSERT_TRUE(mouse.SetButtonDown(CT_MOUSE_LEFT_BUTTON, true));
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.1f);
    EXPECT_EQ(sLog, std::vector<std::string>{"next item"}) << "one press, one click";
    EXPECT_EQ(CountRecorded("Sound MenuNext"), 1);

    // A picture without statements in a list with a click statement: the list's runs once.
    list->SetNav(NAV_CLICK, "log('list click')");
    item->SetNav(NAV_NEXT, nullptr);
    ASSERT_TRUE(mouse.SetButtonDown(CT_MOUSE_LEFT_BUTTON, false));
    Frame(0.1f);
    ASSERT_TRUE(mouse.SetButtonDown(CT_MOUSE_LEFT_BUTTON, true));
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.1f);
    EXPECT_EQ(sLog, (std::vector<std::string>{"next item", "list click"}));
}
