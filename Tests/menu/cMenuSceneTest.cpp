/*
 * Checks the life of a scene and its widgets: visibility, the first render callback, delayed
 * deletion and scripts that delete widgets while the menus are using them. Widgets get script
 * statements through their setters, frames or direct calls make those run, and the statements
 * report through sLog, whose order the tests compare. Widgets that are going to be deleted are
 * followed by serial and not by pointer, because a serial can still be looked up after the object
 * is gone.
 */
#include "menu/cMenuFixture.h"

#include "ui/cMenuGroup.h"
#include "ui/cMenuText.h"

namespace
{
const char* const SCRIPT = "function Init() end\n";
}

TEST_F(cMenuFixture, TheCurrentSceneStaysVisibleAndTheFirstRenderCallbackWaitsTwoPaints)
{
    WriteScript(SCRIPT);
    cMenuSystem& menus = Make();
    cMenuScene* scene = menus.NewScene("Main");
    // The callback runs on the second frame after the scene is shown and is kept afterwards.
    // Showing the scene again starts the wait anew, even if it was visible all along.
    scene->SetFirstRenderCallback("log('first')");
    scene->SetVisible(true);
    menus.SetScene(scene);
    scene->SetVisible(false);
    EXPECT_TRUE(scene->IsVisible()) << "the current scene cannot be hidden";
    Frame(0.1f);
    EXPECT_TRUE(sLog.empty());
    Frame(0.1f);
    EXPECT_EQ(sLog, std::vector<std::string>{"first"});
    Frame(0.1f);
    scene->SetVisible(true);
    Frame(0.1f);
    // Still one entry: the third frame did not repeat the callback, and the fourth is only the
    // first paint of the new wait.
    EXPECT_EQ(sLog.size(), 1u);
    Frame(0.1f);
    EXPECT_EQ(sLog.size(), 2u) << "again two paints after showing it again";
}

// The 0.5 s are used up by 0.25 + 0.125 + 0.125 s of visible frames, and the hidden second in
// between adds nothing. These fractions are exact in binary, so the delete falls due in the last
// frame without a rounding rest.
TEST_F(cMenuFixture, ADelayedDeleteCountsDownOnlyWhileItsSceneShows)
{
    WriteScript(SCRIPT);
    cMenuSystem& menus = Make();
    cMenuScene* scene = menus.NewScene("Main");
    scene->SetVisible(true);
    cMenuGroup* group = scene->NewGroup();
    // Taken while the group lives; the pointer must not be used once the countdown has ended.
    const uint32_t serial = group->GetSerial();
    group->Delete(0.5f, "log('gone')");
    Frame(0.25f);
    scene->SetVisible(false);
    Frame(1.0f);
    EXPECT_NE(cMenuControl::FindBySerial(serial), nullptr) << "a hidden scene does not count down";
    scene->SetVisible(true);
    Frame(0.125f);
    EXPECT_NE(cMenuControl::FindBySerial(serial), nullptr);
    EXPECT_TRUE(sLog.empty());
    Frame(0.125f);
    EXPECT_EQ(cMenuControl::FindBySerial(serial), nullptr);
    EXPECT_EQ(scene->GetControlCount(), 0);
    EXPECT_EQ(sLog, std::vector<std::string>{"gone"});
}

TEST_F(cMenuFixture, DestroyingAParentRunsItsChildrensDeleteScriptsFirst)
{
    WriteScript(SCRIPT);
    cMenuSystem& menus = Make();
    cMenuScene* scene = menus.NewScene("Main");
    cMenuGroup* parent = scene->NewGroup();
    cMenuGroup* first = parent->NewGroup();
    // The 10 s only attach a delete script. No frame is run, so the countdowns never end and the
    // scripts run solely because the parent goes.
    first->NewGroup()->Delete(10.0f, "log('grandchild')");
    first->Delete(10.0f, "log('first')");
    parent->NewGroup()->Delete(10.0f, "log('second')");
    scene->SetControl(first);
    // A time of 0 deletes during the call, even in a scene that was never shown. The scripts run
    // depth first, siblings in the order they were made, and a widget's own script after those of
    // its children.
    parent->Delete(0.0f, "log('parent')");
    EXPECT_EQ(sLog, (std::vector<std::string>{"grandchild", "first", "second", "parent"}));
    EXPECT_EQ(scene->GetControl(), nullptr) << "the focus inside the deleted tree is cleared";
    EXPECT_EQ(scene->GetControlCount(), 0);
}

TEST_F(cMenuFixture, AHiddenSceneNeitherUpdatesNorRenders)
{
    WriteScript(SCRIPT);
    cMenuSystem& menus = Make();
    cMenuScene* scene = menus.NewScene("Main");
    cMenuGroup* group = scene->NewGroup();
    // The easing statement runs once per updated frame, which makes it a counter of updates. One
    // entry and a position of 50 after the second frame show that the hidden half second was not
    // made up for.
    group->SetProperty(PROP_POSITION_X, 100.0f, 1.0f, "log('eased')");
    Frame(0.5f);
    EXPECT_TRUE(sLog.empty());
    EXPECT_FLOAT_EQ(group->GetProperty(PROP_POSITION_X), 0.0f);
    scene->SetVisible(true);
    Frame(0.5f);
    EXPECT_EQ(sLog, std::vector<std::string>{"eased"});
    EXPECT_FLOAT_EQ(group->GetProperty(PROP_POSITION_X), 50.0f);
}

// Scripts that delete widgets from every kind of callback, then use the handles they held:
// nothing is touched after it is freed (the sanitizer build checks) and old handles resolve
// to nothing.
TEST_F(cMenuFixture, ScriptsDeletingWidgetsInTheirCallbacksLeaveOnlyStaleHandles)
{
    WriteScript(SCRIPT);
    cMenuSystem& menus = Make();
    cMenuScene* scene = menus.NewScene("Main");
    scene->SetVisible(true);
    menus.SetScene(scene);
    cMenuGroup* list = scene->NewGroup();
    list->SetSizeXY(200.0f, 200.0f);
    cMenuGroup* items[6] = {};
    for (cMenuGroup*& item : items)
        item = list->NewGroup();
    cMenuText* text = list->NewText();
    // The serials are turned into text while all the widgets exist, because the scripts below and
    // the checks at the end name widgets that are already deleted by then.
    const std::string s0 = Serial(items[0]), s1 = Serial(items[1]), s2 = Serial(items[2]), s3 = Serial(items[3]),
                      s4 = Serial(items[4]), s5 = Serial(items[5]), sl = Serial(list), st = Serial(text);
    // An easing statement in update deletes its own object and a sibling still to come.
    items[0]->SetProperty(PROP_POSITION_X, 10.0f, 1.0f, ("kill(" + s0 + "); kill(" + s1 + ")").c_str());
    // A delete script deletes another item and then asks for the one it came from.
    items[2]->Delete(100.0f, ("kill(" + s3 + "); log(tostring(alive(" + s2 + ")))").c_str());
    // Navigation deletes the focused item and the list around it.
    items[4]->SetNav(NAV_DOWN, ("kill(" + s4 + "); kill(" + sl + ")").c_str());
    // Navigate runs the script of the focused item, so the focus has to be on the item that
    // carries the NAV_DOWN statement.
    scene->SetControl(items[4]);
    // The first render deletes the text that is being drawn.
    scene->SetFirstRenderCallback(("kill(" + st + "); log(tostring(alive(" + st + ")))").c_str());
    text->SetFont(cFontCache::FONT_FILES[0]);
    text->SetText("menu");
    const uint32_t firstSerial = items[0]->GetSerial();
    Frame(0.1f);
    EXPECT_EQ(cMenuControl::FindBySerial(firstSerial), nullptr);
    // The list began with six items and one text; the easing statement removed two of the seven.
    EXPECT_EQ(list->GetChildCount(), 5) << "both deleted at the end of the pass";
    (void)menus.ExecuteScript(("kill(" + s2 + ")").c_str());
    // The delete script asked for its own widget and got false: a widget can no longer be found by
    // its serial while its delete script runs.
    EXPECT_EQ(sLog, std::vector<std::string>{"false"});
    // One kill removed two items, the named one and the one its delete script killed. Two items
    // and the text remain.
    EXPECT_EQ(list->GetChildCount(), 3);
    scene->Navigate(NAV_DOWN);
    EXPECT_EQ(scene->GetControlCount(), 0);
    EXPECT_EQ(scene->GetControl(), nullptr);
    Frame(0.1f);
    for (const std::string& serial : {s0, s1, s2, s3, s4, s5, sl, st})
    {
        SCOPED_TRACE(serial);
        // A failed assert would make the statement return STATEMENT_FAILED, so the result carries
        // both answers: the serial is not alive, and killing it again reports failure instead of
        // touching anything.
        EXPECT_EQ(menus.ExecuteScript(("assert(not alive(" + serial + ")); assert(not kill(" + serial + "))").c_str()),
                  cMenuSystem::STATEMENT_RAN);
    }
}

TEST_F(cMenuFixture, AFirstRenderCallbackMayDeleteTheWidgetBeingRendered)
{
    WriteScript(SCRIPT);
    cMenuSystem& menus = Make();
    cMenuScene* scene = menus.NewScene("Main");
    scene->SetVisible(true);
    cMenuText* text = scene->NewText();
    text->SetFont(cFontCache::FONT_FILES[0]);
    text->SetText("menu");
    text->SetNav(NAV_NEXT, "log('next')");
    scene->SetFirstRenderCallback(("kill(" + Serial(text) + "); log(tostring(alive(" + Serial(text) + ")))").c_str());
    Frame(0.1f);
    // The callback waits for the second paint, so the first frame alone would leave both the text
    // and the log as they were.
    Frame(0.1f);
    EXPECT_EQ(sLog, std::vector<std::string>{"false"});
    EXPECT_EQ(scene->GetControlCount(), 0);
}
