// The menu interface on real menu objects: the edge cases of its conventions, handles and
// their lifetimes, the lobby record, the profile accessors and a broken menu script.
#include "menuscript/cMenuScriptFixture.h"

#include "core/cProfile.h"
#include "net/cLobbyInfo.h"
#include "ui/cMenuImage.h"
#include "ui/cMenuObject.h"
#include "ui/cMenuSubSignin.h"
#include "ui/cMenuText.h"

#include "Vision/VScriptBinding.h"
#include "Vision/VisError_cl.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using MenuScriptEdges = cMenuScriptFixture;

// Run gives back the script's error message, or an empty text when the statements succeed, so each
// line here pins one exact message. Scripts may depend on the wording, the argument numbers and
// the type names shown in them.
TEST_F(MenuScriptEdges, TheConventionsEdgeCasesGiveTheirFixedTexts)
{
    MakeWithHandles();
    // The dot call hands over no object. The object counts as the first argument, so the call
    // needs one and gets none.
    EXPECT_EQ(Run("ms.IsQuitting()"), "Error in IsQuitting expected 1..1 args, got 0");
    // The object before the colon is argument 1, which makes the first written value argument 2. A
    // number is not taken as a bool.
    EXPECT_EQ(Run("ms:SetCoop(1)"), "Error in SetCoop (arg 2), expected 'bool' got 'number'");
    EXPECT_EQ(Run("ms:SetScene(3)"), "Error in SetScene (arg 2), expected 'cMenuScene *' got 'number'");
    // A handle of the wrong type is reported under the long name, cMenuSystem_SetScene, while the
    // plain number above is reported under the short one, SetScene.
    EXPECT_EQ(Run("ms:SetScene(game.cMenuControl())"),
              "Error in cMenuSystem_SetScene (arg 2), expected 'cMenuScene *' got 'cMenuControl *'");
    EXPECT_EQ(Run("game.cMenuText(1)"), "Error in cMenuText::cMenuText expected 0..0 args, got 1");
    EXPECT_EQ(Run("game.cMenuSystem_MainMenu(1)"), "Error in cMenuSystem::MainMenu expected 0..0 args, got 1");
    // Written with a colon and no values, the call still counts one argument, the image handle
    // itself.
    EXPECT_EQ(Run("valid.cMenuImage:SetTile()"), "Error in SetTile expected 2..2 args, got 1");
    EXPECT_EQ(Run("sc:SetVisible(1)"), "Error in SetVisible (arg 2), expected 'bool' got 'number'");
    EXPECT_EQ(Run("ms:DebugPrint('x', -1)"), "number must not be negative");
    // An overloaded function names no single bad argument; it lists its prototypes, longest first.
    // Three values are one more than the longest form of Subtitle takes.
    EXPECT_EQ(Run("game.cMenuSystem_Subtitle(1, 2, 3)"),
              "Wrong arguments for overloaded function 'cMenuSystem_Subtitle'\n  Possible C/C++ prototypes are:\n"
              "    Subtitle(int,float)\n    cMenuSystem::Subtitle(int)\n");
    // The count fits the form with a float, but 'soon' does not read as a number, so no prototype
    // matches.
    EXPECT_EQ(Run("valid.cMenuControl:Delete('soon')"),
              "Wrong arguments for overloaded function 'cMenuControl_Delete'\n  Possible C/C++ prototypes are:\n"
              "    Delete(cMenuControl *,float const,char const *)\n    Delete(cMenuControl *,float const)\n"
              "    Delete(cMenuControl *)\n");
    // Counting the handle, this passes six arguments, one more than the longest prototype's five.
    EXPECT_EQ(Run("valid.cMenuValue:SetValue(1, 2, 'x', 0, 5)"),
              "Wrong arguments for overloaded function 'cMenuValue_SetValue'\n  Possible C/C++ prototypes are:\n"
              "    SetValue(cMenuValue *,float const,float const,char const *,eLoop const)\n"
              "    SetValue(cMenuValue *,float const,float const,char const *)\n"
              "    SetValue(cMenuValue *,float const,float const)\n    SetValue(cMenuValue *,float const)\n"
              "    SetValue(cMenuValue *)\n");
    EXPECT_EQ(Run("ms:Stats_GetNumRocketsShooted('a')"),
              "Wrong arguments for overloaded function 'cMenuSystem_Stats_GetNumRocketsShooted'\n"
              "  Possible C/C++ prototypes are:\n    Stats_GetNumRocketsShooted(cMenuSystem const *,short)\n"
              "    Stats_GetNumRocketsShooted(cMenuSystem const *)\n");
    // A text handle passes where a control or an object is declared; a control where an object is, not.
    EXPECT_EQ(Run("sc:SetControl(valid.cMenuText); valid.cMenuText:SetPositionX(5)"), "");
    // SetPositionX is fetched from a cMenuObject handle and the control passed in by hand, because
    // the control's own handle may not offer the method. The refusal therefore comes from matching
    // the first argument, not from a failed lookup.
    EXPECT_EQ(Run("game.cMenuObject().SetPositionX(valid.cMenuControl, 1)"),
              "Wrong arguments for overloaded function 'cMenuObject_SetPositionX'\n  Possible C/C++ prototypes are:\n"
              "    SetPositionX(cMenuObject *,float const,float const,char const *,eLoop const)\n"
              "    SetPositionX(cMenuObject *,float const,float const,char const *)\n"
              "    SetPositionX(cMenuObject *,float const,float const)\n    SetPositionX(cMenuObject *,float const)\n"
              "    SetPositionX(cMenuObject *)\n");
    // A scene takes only its own controls, the menu system only its own scenes.
    EXPECT_EQ(Run("ms:SetScene(sc); sc:SetControl(valid.cMenuControl); ms:SetScene(game.cMenuScene())"), "");
    EXPECT_EQ(Text("swig_type(sc:GetControl())"), "cMenuControl *");
    // The foreign scene passed to SetScene above raised no error, yet the current scene is still
    // sc. swig_equals compares the objects behind the handles; a plain == would compare two
    // separate handles and give false.
    EXPECT_EQ(Text("swig_equals(ms:GetScene(), sc)"), "true");
    // What GetControl gives back answers the control's methods only.
    EXPECT_EQ(Text("swig_type(sc:GetControl())"), "cMenuControl *");
    // Reads the member with a dot and does not call it: nil shows the handle lacks it, where a
    // call would end in a script error.
    EXPECT_EQ(Text("sc:GetControl().SetPositionX"), "nil");
    EXPECT_EQ(Text("sc:GetControl():IsEnabled()"), "true");
}

TEST_F(MenuScriptEdges, WidgetMethodsReachTheWidgetsWithTheirValues)
{
    MakeWithHandles();
    // Values are converted on the way in: the string '2' arrives as 2, and 2.9 loses its fraction
    // and also arrives as 2.
    ASSERT_EQ(Run("o = sc:NewText(); o:SetFlag('2'); a = o:GetFlag(); o:SetFlag(2.9); b = o:GetFlag()"), "");
    EXPECT_EQ(Number("a"), 2);
    EXPECT_EQ(Number("b"), 2);
    // Left-out arguments have defaults that differ by method. SetScaleX() without a value writes
    // 0, while the vertical scale reads 1 after SetScaleXY(), and SetColorRGBA(0) gives red 0 but
    // alpha 255.
    ASSERT_EQ(Run("o:SetScaleXY(); o:SetScaleX(); o:SetColorRGBA(0); o:SetSizeX(50)"), "");
    EXPECT_EQ(Number("o:GetScaleX()"), 0);
    EXPECT_EQ(Number("o:GetScaleY()"), 1);
    EXPECT_EQ(Number("o:GetColorR()"), 0);
    EXPECT_EQ(Number("o:GetColorA()"), 255);
    EXPECT_EQ(Number("o:GetSizeX()"), 50);
    // Unicode text: little-endian units from the bytes 41 FF 10 04.
    ASSERT_EQ(Run("o:SetTextUnicode('\\65\\255\\16\\4')"), "");
    // The comma expression pushes the global o and then passes index -1, so the handle stays on
    // the stack until the pop below. The stored untyped pointer is first taken as a cMenuControl
    // and then cast down to the text. There is no null check, so o must hold a text handle.
    const auto* text = static_cast<cMenuText*>(
        static_cast<cMenuControl*>(VScriptBinding_ToObject(mState, (lua_getglobal(mState, "o"), -1))->mPointer));
    lua_pop(mState, 1);
    ASSERT_EQ(text->GetText().GetLength(), 2);
    EXPECT_EQ(static_cast<unsigned>(text->GetText().AsUnits()[0]), 0x41u);   // a unit above FEFF keeps its low byte
    // The bytes 10 04, low byte first, make 0x0410. This unit lies below FEFF and keeps both
    // bytes, whereas 41 FF makes 0xFF41 and is cut to 0x41.
    EXPECT_EQ(static_cast<unsigned>(text->GetText().AsUnits()[1]), 0x0410u);
    // A value set alone clamps, as the widget does.
    ASSERT_EQ(Run("v = sc:NewValue(); v:SetValue(1.5); x = v:GetValue(); v:SetValue(-2); y = v:GetValue()"), "");
    EXPECT_EQ(Number("x"), 1);
    EXPECT_EQ(Number("y"), 0);
    // Control images outside 0-49 make nothing.
    EXPECT_EQ(Text("sc:NewControlImage(game.IID_BUTTON_A) ~= nil"), "true");
    EXPECT_EQ(Text("sc:NewControlImage(50)"), "nil");
}

// Fetches the control behind a global script variable, or null when the variable holds no handle.
// The type is not checked, so the name must belong to a control. Popping before reading the handle
// is fine because the global still refers to it and keeps it from being collected.
cMenuControl* ControlOf(lua_State* state, const char* name)
{
    lua_getglobal(state, name);
    const VScriptObject* handle = VScriptBinding_ToObject(state, -1);
    lua_pop(state, 1);
    return handle ? static_cast<cMenuControl*>(handle->mPointer) : nullptr;
}
// The downcast is unchecked: call it only for globals that hold a sign-in page.
cMenuSubSignin* SigninOf(lua_State* state, const char* name)
{
    return static_cast<cMenuSubSignin*>(ControlOf(state, name));
}

// Pages from a scene, from a control and from the constructor: each becomes the program's page;
// only one in a scene shows itself.
TEST_F(MenuScriptEdges, SigninPagesFromAScene_AControlAndTheConstructor)
{
    MakeWithHandles();
    // The order of creation matters: q is made after p, so q is the page GetPage must return
    // below. q hangs under the group g, while p sits directly in the scene and has no parent
    // control.
    ASSERT_EQ(Run("p = sc:NewSubSignin(); g = sc:NewGroup(); q = g:NewSubSignin()"), "");
    EXPECT_EQ(Text("swig_type(q)"), "cMenuSubSignin *");
    cMenuSubSignin* scenePage = SigninOf(mState, "p");
    cMenuSubSignin* childPage = SigninOf(mState, "q");
    ASSERT_NE(childPage, nullptr);
    EXPECT_EQ(cMenuSubSignin::GetPage(), childPage);
    EXPECT_EQ(childPage->GetParent(), ControlOf(mState, "g"));
    EXPECT_EQ(scenePage->GetParent(), nullptr);
    ASSERT_EQ(Run("q:Activate()"), "");
    EXPECT_TRUE(childPage->IsEnabled());
    // The panel exists between Activate and Deactivate; afterwards GetPanel is null again, so its
    // pointer must not be kept.
    ASSERT_NE(childPage->GetPanel(), nullptr);
    ASSERT_EQ(Run("q:Deactivate()"), "");
    EXPECT_EQ(childPage->GetPanel(), nullptr);
    // A free page has no scene to show itself in: Activate leaves it as it was.
    ASSERT_EQ(Run("f = game.cMenuSubSignin(); f:Activate()"), "");
    cMenuSubSignin* freePage = SigninOf(mState, "f");
    // Constructing a page is enough to replace q as the program's page, even though the new one
    // cannot be shown.
    EXPECT_EQ(cMenuSubSignin::GetPage(), freePage);
    EXPECT_FALSE(freePage->IsEnabled());
    // With the colon the handle is the first argument, so the one written value makes two.
    EXPECT_EQ(Run("f:Activate(1)"), "Error in Activate expected 1..1 args, got 2");
    EXPECT_EQ(Run("f.Activate(valid.cMenuText)"),
              "Error in cMenuSubSignin_Activate (arg 1), expected 'cMenuSubSignin *' got 'cMenuText *'");
    // The constructed page belongs to its handle, so the full collection destroys it and freePage
    // dangles from here on. GetPage then gives null and does not fall back to p or q.
    ASSERT_EQ(Run("f = nil; collectgarbage()"), "");
    EXPECT_EQ(cMenuSubSignin::GetPage(), nullptr);
}

TEST_F(MenuScriptEdges, AMenuSystemAskedForWhileOneIsBuiltIsNil)
{
    // Init runs while Make is still building the menu system, which is the moment the script asks
    // for another. The script has to be written before Make.
    WriteScript("function Init() inner = game.cMenuSystem(); innerType = type(inner) end");
    Make();
    EXPECT_EQ(Text("innerType"), "nil");
    // Afterwards a script may have its own.
    EXPECT_EQ(Text("swig_type(game.cMenuSystem())"), "cMenuSystem *");
}

using MenuScriptHandles = cMenuScriptFixture;

// Returns the serial number of the control in a global, or 0 when the global holds no handle. A
// test can keep the number after the control is destroyed and look it up with FindBySerial, where
// a kept pointer would dangle.
uint32_t SerialOf(lua_State* state, const char* global)
{
    lua_getglobal(state, global);
    const VScriptObject* object = VScriptBinding_ToObject(state, -1);
    const uint32_t serial = object ? static_cast<cMenuControl*>(object->mPointer)->GetSerial() : 0;
    lua_pop(state, 1);
    return serial;
}

TEST_F(MenuScriptHandles, EachPushIsANewHandleOfTheSameObject)
{
    MakeWithHandles();
    // The note is set through handle a alone. Fields a script adds live on the handle and not on
    // the menu system, so b, a second handle of the same object, does not see it.
    ASSERT_EQ(Run("a = game.cMenuSystem_MainMenu(); b = game.cMenuSystem_MainMenu(); a.note = 7"), "");
    EXPECT_EQ(Text("a == b"), "false");
    EXPECT_EQ(Text("swig_equals(a, b)"), "true");
    EXPECT_EQ(Text("a.note"), "7");
    EXPECT_EQ(Text("b.note"), "nil");
}

TEST_F(MenuScriptHandles, ConstructedWidgetsGoWithTheirHandleAndNewOnesStay)
{
    MakeWithHandles();
    // The two texts differ in who owns them: the constructed one belongs to its script handle, the
    // one from sc:NewText() to the scene.
    ASSERT_EQ(Run("own = game.cMenuText(); kept = sc:NewText()"), "");
    // The serials must be read before the globals are cleared, since afterwards the script has no
    // way to reach either text.
    const uint32_t own = SerialOf(mState, "own");
    const uint32_t kept = SerialOf(mState, "kept");
    // Shows that the serial can be found while the text lives, so the null after the collection
    // means it was destroyed.
    ASSERT_NE(cMenuControl::FindBySerial(own), nullptr);
    // collectgarbage() without arguments runs a full cycle, so the dropped handles are finalised
    // before the checks below.
    ASSERT_EQ(Run("own = nil; kept = nil; collectgarbage()"), "");
    EXPECT_EQ(cMenuControl::FindBySerial(own), nullptr);
    EXPECT_NE(cMenuControl::FindBySerial(kept), nullptr);
}

TEST_F(MenuScriptHandles, AGoneWidgetOrSceneIsRefusedWithTheConversionMessage)
{
    MakeWithHandles();
    // The text has a child image and the scene's focus, so one Delete tests three things: the
    // handle of the text, the handle of its child, and what the scene answers for its control.
    ASSERT_EQ(Run("t = sc:NewText(); child = t:NewImage(); sc:SetControl(t); t:Delete()"), "");
    // A frame has to pass between Delete and the checks that the widgets are gone.
    Frame(0.02f);
    EXPECT_EQ(Run("t:SetPositionX(3)"),
              "Wrong arguments for overloaded function 'cMenuObject_SetPositionX'\n  Possible C/C++ prototypes are:\n"
              "    SetPositionX(cMenuObject *,float const,float const,char const *,eLoop const)\n"
              "    SetPositionX(cMenuObject *,float const,float const,char const *)\n"
              "    SetPositionX(cMenuObject *,float const,float const)\n    SetPositionX(cMenuObject *,float const)\n"
              "    SetPositionX(cMenuObject *)\n");
    // A live text is accepted where a control is declared, so here the refusal comes from the
    // object being gone. The handle still remembers its type name and reports it.
    EXPECT_EQ(Run("t:IsEnabled()"), "Error in cMenuControl_IsEnabled (arg 1), expected 'cMenuControl *' got 'cMenuText *'");
    // Expected and given type read the same because the type is right and the object is not: this
    // is how a script sees a handle that outlived its widget.
    EXPECT_EQ(Run("child:GetOrder()"), "Error in cMenuImage_GetOrder (arg 1), expected 'cMenuImage *' got 'cMenuImage *'");
    EXPECT_EQ(Text("sc:GetControl()"), "nil");
    // Clearing the scenes takes their controls along, so both the scene handle and the handle of a
    // value widget are refused afterwards.
    mMenus->ClearScenes();
    EXPECT_EQ(Run("sc:IsVisible()"), "Error in cMenuScene_IsVisible (arg 1), expected 'cMenuScene *' got 'cMenuScene *'");
    EXPECT_EQ(Run("valid.cMenuValue:GetValue()"),
              "Error in cMenuValue_GetValue (arg 1), expected 'cMenuValue *' got 'cMenuValue *'");
}

using MenuScriptLobby = cMenuScriptFixture;

TEST_F(MenuScriptLobby, TheRecordKeepsItsFieldsAsTheScriptSetsThem)
{
    MakeWithHandles();
    // A fresh record starts with the texts "0" for both names, zero numbers and false flags; Reset
    // below returns to the same values.
    ASSERT_EQ(Run("l = game.cLobbyInfo()"), "");
    EXPECT_EQ(Text("l.mIsHost"), "false");
    EXPECT_EQ(Text("l.mMe"), "0");
    EXPECT_EQ(Text("l.mOther"), "0");
    EXPECT_EQ(Number("l.mMapIndex + l.mRole + l.mDifficulty + l.mGameType + l.mGameMode"), 0);
    EXPECT_EQ(Text("l.mIsReady or l.mIsOtherReady"), "false");
    // Each assignment tries one conversion: 70 letters are cut to 63, 2.7 becomes 2, the string
    // '3' becomes 3, and nil gives an empty name, which differs from the "0" of a fresh record.
    ASSERT_EQ(Run("l.mMapIndex = 9; l.mMe = string.rep('a', 70); l.mRole = 2.7; l.mDifficulty = '3'; l.mOther = nil"), "");
    EXPECT_EQ(Text("l.mMe"), std::string(63, 'a'));
    EXPECT_EQ(Text("l.mOther"), "");
    EXPECT_EQ(Number("l.mRole"), 2);
    EXPECT_EQ(Number("l.mDifficulty"), 3);
    // Numbers convert from numeric strings, but a bool field takes no number, and a refused
    // assignment raises an error.
    EXPECT_EQ(Run("l.mIsReady = 1"), "Error in mIsReady (arg 2), expected 'bool' got 'number'");
    EXPECT_EQ(Run("l.mMapIndex = 'x'"), "Error in mMapIndex (arg 2), expected 'int' got 'string'");
    ASSERT_EQ(Run("l:Reset()"), "");
    EXPECT_EQ(Text("l.mMe"), "0");
    EXPECT_EQ(Number("l.mMapIndex"), 0);

    // The name keeps 63 bytes and its terminator; the next field stays as it was.
    cLobbyInfo lobby;
    lobby.Reset();
    // Fills the neighbouring name with 'z' up to its terminator. If the 70 letters written to mMe
    // ran over, the first 'z' would be overwritten.
    std::memset(lobby.mOther, 'z', sizeof(lobby.mOther));
    lobby.mOther[sizeof(lobby.mOther) - 1] = '\0';
    // The handle refers to this local record directly, so what the script assigns can be read from
    // lobby without copying back.
    ScriptModuleMenu_Push(mState, "cLobbyInfo", &lobby);
    lua_setglobal(mState, "platform");
    ASSERT_EQ(Run("platform.mMe = string.rep('b', 70); platform.mIsHost = true"), "");
    EXPECT_EQ(std::string(lobby.mMe), std::string(63, 'b'));
    EXPECT_EQ(lobby.mMe[63], '\0');
    EXPECT_EQ(lobby.mOther[0], 'z');
    EXPECT_TRUE(lobby.mIsHost);
    // The handle has to go while lobby still exists; it holds the address of a local variable.
    ASSERT_EQ(Run("platform = nil; collectgarbage()"), "");
}

// Adds a profile to the menu fixture, so that values set by script can be checked twice: through
// the script's own getters and as bytes in the saved file.
class MenuScriptProfile : public cMenuScriptFixture
{
protected:
    void SetUp() override
    {
        cMenuScriptFixture::SetUp();
        // The profile is made before the menus, so it is in place when the first script statement
        // runs.
        mProfile = std::make_unique<cProfile>(nullptr, nullptr);
        MakeWithHandles();
    }
    void TearDown() override
    {
        mProfile.reset();
        cMenuScriptFixture::TearDown();
    }
    // The block as the profile file holds it.
    std::vector<unsigned char> Block()
    {
        // Saves first, so the file holds the values of this moment; each call writes the file
        // again. EXPECT is used because the ASSERT macros return without a value and would not
        // compile in a function that returns one.
        EXPECT_TRUE(mProfile->Save());
        char path[cProfile::PATH_BUFFER_SIZE];
        EXPECT_TRUE(mProfile->GetFilePath(path));
        // Binary mode keeps the bytes as stored, with no line-end conversion. If the file cannot
        // be opened the result is empty, so check the size before indexing into it.
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    // Joins two bytes, low byte first, and reads them as a signed 16-bit number: 40 9C is 0x9C40,
    // or 40000, and comes out as -25536. The offset is not checked against the block's size.
    static int Read16(const std::vector<unsigned char>& block, int offset)
    {
        return static_cast<int16_t>(block[offset] | (block[offset + 1] << 8));
    }
    std::unique_ptr<cProfile> mProfile;
};

TEST_F(MenuScriptProfile, AccessorsAddressTheFieldsOfTheBlock)
{
    // Several values are chosen to be too large for 16 bits or to sit in the last entry of their
    // array, such as helicopter 15, skin 5 and hidden crate 24.
    ASSERT_EQ(Run("ms:Profile_SetMusic(40000); ms:Profile_SetLevel(2, 1, 7); ms:Profile_SetHeli(15, 1);"
                  "ms:Profile_SetSkin(5, 4); ms:Profile_SetHiddenCrate(24, 6); ms:Profile_SetOndoKill(12, 8);"
                  "ms:Profile_SetRefineControl(30, 65601); ms:Profile_SetInvertY(2); ms:Profile_SetResolution(800, 600)"),
              "");
    const std::vector<unsigned char> block = Block();
    ASSERT_EQ(block.size(), static_cast<size_t>(cProfile::FILE_SIZE));
    // 40000 does not fit a signed 16-bit field and wraps: 40000 - 65536 = -25536. The getter
    // further down returns the same wrapped number.
    EXPECT_EQ(Read16(block, 20), -25536);
    EXPECT_EQ(Read16(block, 64), 7);
    // Entries are two bytes wide, so an entry lies at the array's start plus twice its index:
    // helicopter 15 is at 112 + 30.
    EXPECT_EQ(Read16(block, 112 + 30), 1);
    EXPECT_EQ(Read16(block, 176 + 10), 4);
    EXPECT_EQ(Read16(block, 196 + 48), 6);
    EXPECT_EQ(Read16(block, 246 + 24), 8);
    // Only the low 16 bits are kept: 65601 - 65536 = 65.
    EXPECT_EQ(Read16(block, 274 + 60), 65);
    // The stored value is not the script's value: 2 is kept as 1 in the block and read back as 2,
    // while 0, 1 and 3 read back as 1.
    EXPECT_EQ(Read16(block, 336), 1);
    EXPECT_EQ(Read16(block, 28), 800);
    EXPECT_EQ(Read16(block, 30), 600);
    EXPECT_EQ(Number("ms:Profile_GetMusic()"), -25536);
    EXPECT_EQ(Number("ms:Profile_GetLevel(2, 1)"), 7);
    EXPECT_EQ(Number("ms:Profile_GetInvertY()"), 2);
    for (const char* value : {"0", "1", "3"})
    {
        ASSERT_EQ(Run(std::string("ms:Profile_SetInvertY(") + value + ")"), "");
        EXPECT_EQ(Number("ms:Profile_GetInvertY()"), 1) << value;
    }
    // A negative helicopter reads 0 whatever Heli[0] holds.
    ASSERT_EQ(Run("ms:Profile_SetHeli(0, 1)"), "");
    EXPECT_EQ(Number("ms:Profile_GetHeli(-1)"), 0);
}

TEST_F(MenuScriptProfile, KillCountersAddAndStopAtTheirLimits)
{
    // The count is compared with its starting value because these setters add to the counter: 5 +
    // 5 - 3 raises it by 7.
    const double start = Number("ms:Profile_GetHeliKillCount()");
    ASSERT_EQ(Run("ms:Profile_SetHeliKillCount(5); ms:Profile_SetHeliKillCount(5); ms:Profile_SetHeliKillCount(-3)"), "");
    EXPECT_EQ(Number("ms:Profile_GetHeliKillCount()"), start + 7);
    // The counter holds 16 unsigned bits and stops at 65535; the script reads it as stored, never
    // as the negative number its bits make when read signed.
    ASSERT_EQ(Run("ms:Profile_SetUnitKillCount(30000); ms:Profile_SetUnitKillCount(30000)"), "");
    EXPECT_EQ(cMenuSystem::Profile_GetUnitKillCount(), 60000);
    EXPECT_EQ(Number("ms:Profile_GetUnitKillCount()"), 60000);
    ASSERT_EQ(Run("ms:Profile_SetUnitKillCount(30000)"), "");
    // 60000 + 30000 would be 90000, so the counter stops at 65535. Its bytes are FF FF, which
    // Read16 takes as signed and returns as -1.
    EXPECT_EQ(Read16(Block(), 190), -1);
    EXPECT_EQ(Number("ms:Profile_GetUnitKillCount()"), 65535);
    // Negative amounts subtract, and the counter stops at 0. Adding 12 afterwards gives 12, so
    // nothing below zero is carried along.
    ASSERT_EQ(Run("ms:Profile_SetSmashCount(-30000); ms:Profile_SetSmashCount(-30000)"), "");
    EXPECT_EQ(Number("ms:Profile_GetSmashCount()"), 0);
    ASSERT_EQ(Run("ms:Profile_SetSmashCount(12)"), "");
    EXPECT_EQ(Number("ms:Profile_GetSmashCount()"), 12);
}

namespace
{
// Error callback that copies warnings into the vector passed as user and ignores other kinds. The
// vector must outlive the registration, and removal takes the same function and the same pointer.
int KeepWarning(int kind, const char* text, void* user)
{
    if (kind == VIS_ERROR_WARNING)
        static_cast<std::vector<std::string>*>(user)->emplace_back(text);
    return 0;
}
}

TEST_F(MenuScriptProfile, OutOfRangeIndicesReadZeroAndWriteNothing)
{
    // Gives level entries the value 9, so that a stray write of 5 would show in the comparison.
    // The loop runs before the callback is added, so warnings it causes are not collected.
    ASSERT_EQ(Run("for i = 0, 38 do ms:Profile_SetLevel(i, 0, 9) end"), "");
    const std::vector<unsigned char> before = Block();
    std::vector<std::string> warnings;
    ASSERT_TRUE(VisError_cl::Get().AddCallback(KeepWarning, &warnings));
    // The indices lie just outside each array, at -1 or one past the last entry. Level 13 is tried
    // with 2 and with 0 as second index, and both are refused, so the first index is checked by
    // itself.
    ASSERT_EQ(Run("ms:Profile_SetLevel(13, 2, 5); ms:Profile_SetLevel(-1, 0, 5); ms:Profile_SetHeli(16, 5);"
                  "ms:Profile_SetHeli(-1, 5); ms:Profile_SetUsedHeli(16, 5); ms:Profile_SetSkin(6, 5);"
                  "ms:Profile_SetHiddenCrate(25, 5); ms:Profile_SetOndoKill(13, 5); ms:Profile_SetRefineControl(31, 5);"
                  "ms:Profile_SetRefineControl(-1, 5); ms:Profile_SetLevel(13, 0, 5)"),
              "");
    // Comparing whole blocks also catches a write that landed in some other field.
    EXPECT_EQ(Block(), before);
    EXPECT_EQ(Number("ms:Profile_GetLevel(13, 2)"), 0);
    EXPECT_EQ(Number("ms:Profile_GetSkin(6)"), 0);
    EXPECT_EQ(Number("ms:Profile_GetRefineControl(31)"), 0);
    EXPECT_TRUE(VisError_cl::Get().RemoveCallback(KeepWarning, &warnings));
    // One warning a refused call, naming its method.
    ASSERT_EQ(warnings.size(), 14u);
    // In the order of the calls: eleven refused writes, then three refused reads. The size check
    // above keeps the loop below within these fourteen names.
    const char* methods[] = {"Profile_SetLevel:", "Profile_SetLevel:", "Profile_SetHeli:", "Profile_SetHeli:",
                             "Profile_SetUsedHeli:", "Profile_SetSkin:", "Profile_SetHiddenCrate:",
                             "Profile_SetOndoKill:", "Profile_SetRefineControl:", "Profile_SetRefineControl:",
                             "Profile_SetLevel:", "Profile_GetLevel:", "Profile_GetSkin:",
                             "Profile_GetRefineControl:"};
    // rfind with position 0 tests whether the text starts with the name; the colon makes sure the
    // whole name is compared.
    for (size_t i = 0; i < warnings.size(); ++i)
        EXPECT_EQ(warnings[i].rfind(methods[i], 0), 0u) << warnings[i];
}

TEST_F(MenuScriptProfile, UnlockAndResetSetTheProgressFields)
{
    // The kill count is set first to show that neither unlocking nor resetting touches it: it
    // still reads 4 at the end.
    ASSERT_EQ(Run("ms:Profile_SetHeliKillCount(4); ms:Profile_UnlockAllLevelAndHeli()"), "");
    EXPECT_EQ(Number("ms:Profile_GetLevel(12, 2)"), 3);
    EXPECT_EQ(Number("ms:Profile_GetSkin(3)"), 1);
    ASSERT_EQ(Run("ms:Profile_ResetAllLevelAndHeli()"), "");
    // Reset does not clear everything: helicopter 5, its used entry and skin 0 add up to 3, while
    // the entries sampled on the next line are 0.
    EXPECT_EQ(Number("ms:Profile_GetHeli(5) + ms:Profile_GetUsedHeli(5) + ms:Profile_GetSkin(0)"), 3);
    EXPECT_EQ(Number("ms:Profile_GetHeli(4) + ms:Profile_GetUsedHeli(6) + ms:Profile_GetSkin(1)"), 0);
    EXPECT_EQ(Number("ms:Profile_GetLevel(0, 0)"), 0);
    EXPECT_EQ(Number("ms:Profile_GetHeliKillCount()"), 4);
}

using MenuScriptBroken = cMenuScriptFixture;

TEST_F(MenuScriptBroken, FailuresAreTracedWithFileAndLineAndTheMenusGoOn)
{
    // The unfinished last line makes the whole script fail to compile, so the correct functions
    // above it are not defined either.
    WriteScript("function Init() end\n"
                "function StartMainMenu()\n"
                "  local ms = game.cMenuSystem_MainMenu()\n"
                "  local scene = ms:NewScene('Main'); ms:SetScene(scene); scene:SetVisible(true)\n"
                "  local button = scene:NewText()\n"
                "  button:SetNav(game.NAV_CLICK, 'Pressed()')\n"
                "  scene:SetControl(button)\n"
                "  button:SetPositionX(100, 1, 'while true do end')\n"
                "end\n"
                "function Pressed()\n"
                "  game.cMenuSystem_MainMenu():SetCoop(1)\n"
                "end\n"
                "function Missing(\n");
    // The trace is opened before Make, because the script is loaded there.
    ASSERT_TRUE(cMenuTrace::Open(TracePath().c_str()));
    Make();
    EXPECT_FALSE(mMenus->HasScript());
    cMenuTrace::Close();
    // A syntax error leaves no script; the menus still update and paint.
    Frame(0.02f);
    std::ifstream(TracePath()).close();

    WriteScript("function Init() end\n"
                "function StartMainMenu()\n"
                "  local ms = game.cMenuSystem_MainMenu()\n"
                "  local scene = ms:NewScene('Main'); ms:SetScene(scene); scene:SetVisible(true)\n"
                "  local button = scene:NewText()\n"
                "  button:SetNav(game.NAV_CLICK, 'Pressed()')\n"
                "  scene:SetControl(button)\n"
                "  button:SetPositionX(100, 1, 'while true do end')\n"
                "end\n"
                "function Pressed()\n"
                "  game.cMenuSystem_MainMenu():SetCoop(1)\n"
                "end\n"
                "function Later() game.cMenuSystem_MainMenu():DelayedCall(0.01, 'Pressed()') end\n");
    mMenus.reset();
    ASSERT_TRUE(cMenuTrace::Open(TracePath().c_str()));
    Make();
    ASSERT_TRUE(mMenus->HasScript());
    // This succeeds although it contains two bad statements, because SetNav and SetPositionX only
    // store them to run later.
    EXPECT_EQ(mMenus->ExecuteScript("StartMainMenu()"), cMenuSystem::STATEMENT_RAN);
    // Run directly, the same failure is reported at once and without the name of a storing method.
    EXPECT_EQ(mMenus->ExecuteScript("Pressed()"), cMenuSystem::STATEMENT_FAILED);
    EXPECT_EQ(mMenus->ExecuteScript("Later()"), cMenuSystem::STATEMENT_RAN);
    std::vector<std::string> warnings;
    ASSERT_TRUE(VisError_cl::Get().AddCallback(KeepWarning, &warnings));
    // Five frames of 0.02 make 0.1 seconds, well past the 0.01 of the delayed call. The endless
    // loop also runs in this time, so the frames return only because the script is broken off.
    for (int frame = 0; frame < 5; ++frame)
        Frame(0.02f);
    // The button's failing statement: reported at the first press, then dropped.
    for (int press = 0; press < 3; ++press)
    {
        mMenus->SetFrameTime(0.0f);
        // The scene passes the click to its focused button. The first press runs Pressed() and
        // fails; the next two find the statement dropped and add no report.
        mMenus->GetScene()->Navigate(NAV_CLICK);
    }
    EXPECT_TRUE(VisError_cl::Get().RemoveCallback(KeepWarning, &warnings));
    cMenuTrace::Close();
    const std::vector<std::string> lines = TraceLines();
    const std::string place = "data\\gui\\menu\\Menu.lua:11";
    int buttonReports = 0;
    int storedReports[3] = {};
    const char* const storers[3] = {"SetPositionX", "DelayedCall", "SetNav"};
    int animationReports = 0;
    for (const std::string& line : lines)
    {
        // Comparing the whole line counts the direct call alone, since reports of stored
        // statements carry a "(stored by ...)" ending. Each true comparison adds 1.
        buttonReports += line == "statement Pressed() failed " + place;
        // Only the start of the line is compared, so the place and ending that follow are left
        // open.
        animationReports += line.rfind("statement while true do end failed", 0) == 0;
        for (int i = 0; i < 3; ++i)
            storedReports[i] += line.find(" (stored by " + std::string(storers[i]) + ")") != std::string::npos;
    }
    EXPECT_EQ(buttonReports, 1);
    // The endless statement is reported once and dropped; the step still moves the text.
    EXPECT_EQ(animationReports, 1);
    // One report for each storing method shows that a failed statement is not run again on later
    // frames or presses.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(storedReports[i], 1) << storers[i];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "statement Pressed() failed " + place + " (stored by DelayedCall)"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "statement Pressed() failed " + place + " (stored by SetNav)"),
              lines.end());
    // The warning names the method too.
    int navigationWarnings = 0;
    for (const std::string& warning : warnings)
        navigationWarnings += warning.rfind("Script error in menu statement stored by SetNav: ", 0) == 0;
    EXPECT_EQ(navigationWarnings, 1);
    // The text has left position 0, so the failed statement did not stop the movement it was
    // attached to.
    EXPECT_GT(mMenus->GetScene()->GetControlAt(0)->GetWorld(PROP_POSITION_X), 0.0f);
    EXPECT_NE(mMenus->GetScene(), nullptr);
}
}
