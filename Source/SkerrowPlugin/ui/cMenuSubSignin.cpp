/*
 * Runs a two-step sign-in page: first a control type is picked, then two players trade the pilot
 * and gunner roles. Activate builds the pictures and texts, Update reads the input for the current
 * step, and Render draws that step by hand. Back on the role step returns to the first step; back
 * on the first step, or a confirmed role, goes through Deactivate. The title and panel belong to a
 * group in the scene and may vanish on their own, so their pointers are checked by serial before
 * use, while the other images are the page's to delete. The static getters answer from the page
 * registered last.
 */
#include "ui/cMenuSubSignin.h"

#include "SkerrowModule.h"
#include "net/cPlatformManager.h"
#include "ui/ControlTokens.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cLocTable.h"
#include "ui/cMenuGroup.h"
#include "ui/cMenuImage.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuSystem.h"
#include "ui/cMenuText.h"
#include "ui/cRichText.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"

#include <algorithm>
#include <string>

V_IMPLEMENT_SERIAL(cMenuSubSignin, VisTypedEngineObject_cl, VTYPE_SCHEMA_NONE, &gSkerrowModule)

namespace
{
constexpr int MENU_SELECT = 1434;
constexpr int MENU_BACK = 1435;
constexpr int MENU_ROLE = 1514;
constexpr int MENU_ROLE_PILOT = 1515;
constexpr int MENU_ROLE_GUNNER = 1516;
constexpr int MENU_SECONDARY_PLAYER = 1517;
constexpr int MENU_SELECT_CONTROL_TYPE = 1674;
constexpr int LABEL_ICON_ORDER = 1000;
// Pad direction triggers must reach this value to swap the roles; the control-type step accepts
// anything above zero.
constexpr float TOGGLE_THRESHOLD = 0.8f;
constexpr float STICK_DEAD_ZONE = 0.5f;
// The two rows, far enough apart that their arrows stand clear of each other; drawn with
// player 1 not the pilot, the pilot and gunner labels trade rows.
constexpr float UPPER_ROW_Y = -60.0f;
constexpr float LOWER_ROW_Y = 60.0f;
// This comes to 60. A label's laid-out offset counts half, so the rows sit 30 above and 30 below
// the centre, and a draw offset of 60 carries a label from one to the other. It follows the row
// constants, so moving the rows keeps the swap right.
constexpr float SWAPPED_ROW_SHIFT = (LOWER_ROW_Y - UPPER_ROW_Y) * 0.5f;
// A centred text's offset counts half; an image's counts whole, so an arrow beside a row
// takes half the row's offset.
constexpr float ARROW_SHARE_OF_ROW_OFFSET = 0.5f;
// The role step's title, above the panel, as the other pages' titles read.
constexpr float ROLE_TITLE_Y = -190.0f;
// The control-type step's title; a language whose words wrap onto a second line lifts it, so
// that its last line still ends a gap above the panel and the pictured layouts.
constexpr float TYPE_TITLE_Y = -105.0f;
constexpr float LEFT_ARROW_X = -350.0f;
constexpr float RIGHT_ARROW_X = 310.0f;
// The players' names begin clear of the left arrows (32 wide from c - 350), their italic
// capitals' lean too.
constexpr float NAME_X = -306.0f;
// Room kept between a label and the key cap, arrow or text beside it.
constexpr float LABEL_GAP = 12.0f;
// The two key caps with their labels form one row centred under the panel, this far apart.
constexpr float BUTTON_PAIR_GAP = 48.0f;
constexpr float BUTTON_Y = 100.0f;

const char* const PANEL_TEXTURE = "data\\menu\\asset\\menu_dialogue_panel1.dds";
const char* const KEYBOARD_SELECT = "data\\menu\\asset\\button_pc_return.dds";
const char* const KEYBOARD_BACK = "data\\menu\\asset\\button_pc_esc.dds";
const char* const PAD_SELECT = "data\\menu\\asset\\button_xbox_a.dds";
const char* const PAD_BACK = "data\\menu\\asset\\button_xbox_b.dds";
const char* const ARROW_LEFT = "data\\menu\\asset\\arrow_left.dds";
const char* const ARROW_RIGHT = "data\\menu\\asset\\arrow_right.dds";
const char* const OPTION_TEXTURES[cMenuSubSignin::CONTROL_TYPES] = {
    "data\\menu\\asset\\control_select_3.dds",
    "data\\menu\\asset\\control_select_2.dds",
    "data\\menu\\asset\\control_select_1.dds",
};
const char* const TITLE_FONT = "data/gui/fonts/Kestova_italic_bold36.fnt";
const char* const TITLE_OUTLINE_FONT = "data/gui/fonts/Kestova_italic_bold36stroke.fnt";
constexpr VColorRef WHITE(255, 255, 255, 255);

std::u16string TextOf(int textId)
{
    const char16_t* text = GetLocalizedText(textId);
    return text ? std::u16string(text) : std::u16string();
}

// The width of a text as the page draws it: in capitals, at the page's line height.
float CapitalsWidth(VisFont_cl* font, std::u16string text)
{
    cFontCache::ConvertCase(text.data(), 1);
    float width = 0.0f, height = 0.0f;
    MeasureTextBlockW(font, text.c_str(), width, height, 0.0f, 1.0f);
    return width;
}

// The scale at which a text in capitals fits the room before the role labels.
float FitScale(VisFont_cl* font, const std::u16string& text, float room)
{
    if (text.empty() || room <= 0.0f)
        return 1.0f;
    const float width = CapitalsWidth(font, text);
    return width > room ? room / width : 1.0f;
}

// A player's name keeps the page's line height: one too long for the room is cut to what fits
// there and ends in a cut mark, so two long names read as cut, not as one and the same name.
// The mark is three dots: the page's capitals turn an ellipsis sign into '_'.
std::u16string FitName(VisFont_cl* font, const std::u16string& name, float room)
{
    const std::u16string CUT_MARK = u"...";
    if (name.empty() || CapitalsWidth(font, name) <= room)
        return name;
    // Units are dropped from the end until the rest and the mark fit together. If even one
    // character is too wide, the mark alone is returned, whether it fits or not.
    std::u16string kept = name;
    while (!kept.empty())
    {
        kept.pop_back();
        // A character outside the basic plane takes two units. Once its second is popped, a
        // leading unit left at the end has to go too.
        if (!kept.empty() && kept.back() >= 0xD800 && kept.back() <= 0xDBFF)
            kept.pop_back();   // never half a character
        if (CapitalsWidth(font, kept + CUT_MARK) <= room)
            break;
    }
    return kept + CUT_MARK;
}
}

cMenuSubSignin::cMenuSubSignin()
    : mInputMap(std::make_unique<VInputMap>(TRIGGER_COUNT, ALTERNATIVES)), mRoleTitle(std::make_unique<cRichText>()),
      mSelectLabel(std::make_unique<cRichText>()), mBackLabel(std::make_unique<cRichText>()),
      mPlayerName(std::make_unique<cRichText>()), mSecondPlayer(std::make_unique<cRichText>()),
      mPilotLabel(std::make_unique<cRichText>()), mGunnerLabel(std::make_unique<cRichText>())
{
    // The page stays idle, neither reading input nor drawing, until Activate enables it.
    SetEnabled(false);
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    VKeyboardPC& keyboard = devices.GetKeyboard();
    (void)mInputMap->MapTrigger(TRIGGER_CONFIRM_KEY, keyboard, CT_KB_ENTER, VInputOptions::Once(0));
    (void)mInputMap->MapTrigger(TRIGGER_BACK_KEY, keyboard, CT_KB_ESC, VInputOptions::Once(0));
    (void)mInputMap->MapTrigger(TRIGGER_PREVIOUS_KEY, keyboard, CT_KB_LEFT, VInputOptions::Once(0));
    (void)mInputMap->MapTrigger(TRIGGER_NEXT_KEY, keyboard, CT_KB_RIGHT, VInputOptions::Once(0));
    // Each pad has its own trigger, found by adding the pad's index to the first id of a group, so
    // the ids within a group must stay consecutive. A pad that isn't there leaves its triggers
    // unmapped. Both thumb sticks feed one trigger as alternatives 0 and 1, so either can be used.
    for (int pad = 0; pad < VInputDeviceManagerPC::PAD_COUNT; ++pad)
    {
        VPadPC* device = devices.GetPad(pad);
        if (!device)
            continue;
        (void)mInputMap->MapTrigger(TRIGGER_CONFIRM_PAD + pad, *device, CT_PAD_A, VInputOptions::Once(0));
        (void)mInputMap->MapTrigger(TRIGGER_BACK_PAD + pad, *device, CT_PAD_B, VInputOptions::Once(0));
        (void)mInputMap->MapTrigger(TRIGGER_PREVIOUS_PAD + pad, *device, CT_PAD_LEFT, VInputOptions::Once(0));
        (void)mInputMap->MapTrigger(TRIGGER_NEXT_PAD + pad, *device, CT_PAD_RIGHT, VInputOptions::Once(0));
        (void)mInputMap->MapTriggerAxis(TRIGGER_STICK_PAD + pad, *device, CT_PAD_LEFT_THUMB_STICK_LEFT,
                                        CT_PAD_LEFT_THUMB_STICK_RIGHT, VInputOptions::Value(STICK_DEAD_ZONE, 0));
        (void)mInputMap->MapTriggerAxis(TRIGGER_STICK_PAD + pad, *device, CT_PAD_RIGHT_THUMB_STICK_LEFT,
                                        CT_PAD_RIGHT_THUMB_STICK_RIGHT, VInputOptions::Value(STICK_DEAD_ZONE, 1));
    }
    (void)mInputMap->MapTrigger(TRIGGER_BACK_PAD, keyboard, CT_KB_ESC, VInputOptions::Once(1));
    // The newest page answers GetControlType and GetPlayerInput.
    sPage = this;
}

cMenuSubSignin::~cMenuSubSignin()
{
    // The group (with the title and the panel in it) is the scene's, made for this page: it
    // goes with the page. The rest is the page's own.
    ForgetDestroyedSceneControls();
    if (cMenuSystem* menus = GetMenuSystem(); menus && mGroup)
        menus->RemoveControl(mGroup);
    DestroyOwnedImages();
    // A later page may have registered itself since; its entry must stay.
    if (sPage == this)
        sPage = nullptr;
}

void cMenuSubSignin::Build(cMenuScene* owner, cMenuControl* parent)
{
    Attach(owner, parent);
    // The group enters the scene's list here, before the caller lists the page, so it is updated,
    // drawn and deleted ahead of the page. If it can't be made, the page goes on without a title
    // or a panel.
    mGroup = owner ? owner->NewGroup() : nullptr;
    if (!mGroup)
        return;
    mGroup->SetAlign(ALIGN_CENTER_CENTER);
    mGroup->SetSize(600.0f, 300.0f);
    mGroup->SetEnabled(false);
    // The serial is kept beside the pointer so that the group's survival can be tested later
    // without touching its memory.
    mGroupSerial = mGroup->GetSerial();
}

// Looks each control up by its stored serial and compares addresses only, so a dangling pointer is
// never followed. Call it before using mGroup, mTitle or mPanel whenever scripts or the scene may
// have removed controls since the last check.
void cMenuSubSignin::ForgetDestroyedSceneControls()
{
    if (mGroup && cMenuControl::FindBySerial(mGroupSerial) != mGroup)
        mGroup = nullptr;
    if (mTitle && cMenuControl::FindBySerial(mTitleSerial) != mTitle)
        mTitle = nullptr;
    if (mPanel && cMenuControl::FindBySerial(mPanelSerial) != mPanel)
        mPanel = nullptr;
}

cMenuSubSignin* cMenuScene::NewSubSignin()
{
    if (!mMenuSystem || !cMenuControl::HasRoomFor(nullptr, nullptr, 0))
        return nullptr;
    cMenuSubSignin* page = new cMenuSubSignin();
    page->Build(this);
    mControls.push_back(page);
    return page;
}

// The page becomes a child of this control, but its group is still a top-level control of the
// scene. A doomed control takes no new children.
cMenuSubSignin* cMenuControl::NewSubSignin()
{
    if (!mOwner || !mMenuSystem || mDoomed || !HasRoomFor(this, nullptr, 0))
        return nullptr;
    cMenuSubSignin* page = new cMenuSubSignin();
    page->Build(mOwner, this);
    mChildren.push_back(page);
    return page;
}

// The choice outlives Deactivate and is reset only by the next Activate, so it can still be read
// after the page has closed.
int cMenuSubSignin::GetControlType() { return sPage ? sPage->mSelectedControlType : 0; }

int cMenuSubSignin::GetPlayerInput(int player)
{
    if (sPage)
        return sPage->GetRole(player);
    // Without a page the first player drives and the second is the gunner, the same roles that
    // Activate starts with. Other players get 0.
    return player == 0 ? ROLE_DRIVER : player == 1 ? ROLE_GUNNER : 0;
}

// Gives the screen's centre as an offset for left-centred items, since most of the page is placed
// from the centre but aligned to the left. Without a menu system both values are 0.
void cMenuSubSignin::LayOutCentre(float& x, float& y) const
{
    const cMenuSystem* menus = GetMenuSystem();
    x = menus ? menus->ConvertPositionX(0.0f, ALIGN_CENTER_CENTER, ALIGN_LEFT_CENTER) : 0.0f;
    y = menus ? menus->ConvertPositionY(0.0f, ALIGN_CENTER_CENTER, ALIGN_LEFT_CENTER) : 0.0f;
}

void cMenuSubSignin::LayOutRichText(cRichText& text, int textId, float x, float y, int alignment)
{
    cFontCache* fonts = cFontCache::Instance();
    if (!fonts)
        return;
    const std::u16string content = TextOf(textId);
    text.SetText(fonts->GetFontBold36(), x, y, content.c_str(), alignment, LABEL_ICON_ORDER,
                 fonts->GetFontBold36Stroke(), 1, 0.0f, 1.0f);
}

void cMenuSubSignin::LayOutButtons()
{
    cFontCache* fonts = cFontCache::Instance();
    // Also reached when the input device changes while the page is closed; the caps are null then
    // and there is nothing to lay out.
    if (!fonts || !mSelectButton || !mBackButton)
        return;
    // Each language's words have their own widths, and a pad's caps theirs: the row is
    // measured as drawn, cap, label, cap, label, and centred.
    std::u16string select = TextOf(MENU_SELECT);
    std::u16string back = TextOf(MENU_BACK);
    cFontCache::ConvertCase(select.data(), 1);
    cFontCache::ConvertCase(back.data(), 1);
    float selectWidth = 0.0f, backWidth = 0.0f, height = 0.0f;
    MeasureTextBlockW(fonts->GetFontBold36(), select.c_str(), selectWidth, height, 0.0f, 1.0f);
    MeasureTextBlockW(fonts->GetFontBold36(), back.c_str(), backWidth, height, 0.0f, 1.0f);
    // The caps are updated before their sizes are read, as a texture may just have been changed.
    mSelectButton->Update();
    mBackButton->Update();
    const float selectCap = mSelectButton->GetSizeX();
    const float backCap = mBackButton->GetSizeX();
    const float total = selectCap + LABEL_GAP + selectWidth + BUTTON_PAIR_GAP + backCap + LABEL_GAP + backWidth;
    float cx = 0.0f, cy = 0.0f;
    LayOutCentre(cx, cy);
    // With caps 32 wide and labels of 100 and 80, the total is 32 + 12 + 100 + 48 + 32 + 12 + 80 =
    // 316. The row starts at cx - 158, the second cap at cx + 34, and the last label ends at cx +
    // 158.
    float x = cx - total * 0.5f;
    // Places one cap with its label and moves x on to where the next pair starts, so the calls
    // must run from left to right.
    const auto place = [&](cMenuImage& cap, float capWidth, cRichText& label, const std::u16string& words,
                           float wordsWidth) {
        cap.SetAlign(ALIGN_LEFT_CENTER);
        cap.SetPosition(x, cy + BUTTON_Y);
        cap.Update();
        x += capWidth + LABEL_GAP;
        // A left-centred text's height counts half, an image's whole.
        label.SetText(fonts->GetFontBold36(), x, 2.0f * (cy + BUTTON_Y), words.c_str(), ALIGN_LEFT_CENTER,
                      LABEL_ICON_ORDER, fonts->GetFontBold36Stroke(), 0, 0.0f, 1.0f);
        x += wordsWidth + BUTTON_PAIR_GAP;
    };
    place(*mSelectButton, selectCap, *mSelectLabel, select, selectWidth);
    place(*mBackButton, backCap, *mBackLabel, back, backWidth);
}

// The image is attached to the scene but put in no list, so nothing else updates, draws or deletes
// it. The page must do so, through Render and DestroyOwnedImages. The update at the end applies
// its texture and place, as later frames don't update it.
cMenuImage* cMenuSubSignin::NewOwnedImage(const char* texture, int alignment, float x, float y)
{
    cMenuImage* image = new cMenuImage();
    image->Attach(GetOwner(), nullptr);
    image->SetTexture(texture);
    image->SetAlign(alignment);
    image->SetPosition(x, y);
    image->Update();
    return image;
}

// Each pointer is cleared after its delete, so this can run again from Deactivate, a new Activate
// or the destructor. Render and LayOutButtons take null to mean there is no image.
void cMenuSubSignin::DestroyOwnedImages()
{
    for (cMenuImage*& image : mArrows)
    {
        delete image;
        image = nullptr;
    }
    delete mSelectButton;
    mSelectButton = nullptr;
    delete mBackButton;
    mBackButton = nullptr;
    for (cMenuImage*& image : mOptions)
    {
        delete image;
        image = nullptr;
    }
}

void cMenuSubSignin::Activate()
{
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->SetSigninActive(true);
    SetEnabled(true);
    // Title and panel are made only if missing. The check must come first, or a pointer to a
    // removed one would pass for a live control and not be replaced.
    ForgetDestroyedSceneControls();
    if (!mPanel && mGroup)
    {
        mPanel = mGroup->NewImage();
        if (mPanel)
        {
            mPanel->SetTexture(PANEL_TEXTURE);
            mPanel->SetAlign(ALIGN_CENTER_CENTER);
            mPanel->Update();
            mPanelSerial = mPanel->GetSerial();
        }
    }
    if (!mTitle && mGroup)
    {
        mTitle = mGroup->NewText();
        if (mTitle)
        {
            mTitle->SetFont(TITLE_FONT);
            mTitle->SetOutlineFont(TITLE_OUTLINE_FONT);
            mTitle->SetColorRGB(255.0f, 255.0f, 255.0f);
            for (int component = 0; component < 3; ++component)
                mTitle->SetOutlineColor(component, 0.0f);
            mTitle->SetAlign(ALIGN_CENTER_CENTER);
            mTitle->SetTextId(MENU_SELECT_CONTROL_TYPE);
            mTitleSerial = mTitle->GetSerial();
        }
    }
    if (cFontCache* fonts = cFontCache::Instance(); fonts && mTitle && mPanel && mGroup)
    {
        // The title wraps in the page's group and its lines are centred on its place.
        std::u16string title = TextOf(MENU_SELECT_CONTROL_TYPE);
        cFontCache::ConvertCase(title.data(), 1);
        float width = 0.0f, height = 0.0f;
        MeasureTextBlockW(fonts->GetFontBold36(), title.c_str(), width, height, mGroup->GetProperty(PROP_SIZE_X), 1.0f);
        // The highest centre at which the text still clears the panel by one gap. With a panel 160
        // high and a title 40 high it is -80 - 12 - 20 = -112, which is above -105 and so is used;
        // a second line, making the title 80 high, lifts it to -132.
        const float lowest = -0.5f * mPanel->GetSizeY() - LABEL_GAP - 0.5f * height;
        mTitle->SetPosition(0.0f, std::min(TYPE_TITLE_Y, lowest));
    }
    mRolePlayer1 = ROLE_DRIVER;
    mRolePlayer2 = ROLE_GUNNER;
    float cx = 0.0f, cy = 0.0f;
    LayOutCentre(cx, cy);
    LayOutRichText(*mRoleTitle, MENU_ROLE, 0.0f, ROLE_TITLE_Y, ALIGN_CENTER_CENTER);
    // Laid out once to be measured, then again at the column's place.
    for (int pass = 0; pass < 2; ++pass)
    {
        LayOutRichText(*mPilotLabel, MENU_ROLE_PILOT, cx + mRoleLabelX, cy + UPPER_ROW_Y, ALIGN_LEFT_CENTER);
        LayOutRichText(*mGunnerLabel, MENU_ROLE_GUNNER, cx + mRoleLabelX, cy + LOWER_ROW_Y, ALIGN_LEFT_CENTER);
        const float widest = std::max(mPilotLabel->GetWidth(), mGunnerLabel->GetWidth());
        // The column moves left only when the wider label would run into the right arrow. A label
        // 200 wide may start at 310 - 12 - 200 = 98 at most. The width read in the first pass sets
        // the place used in the second.
        mRoleLabelX = std::min(ROLE_LABEL_X, RIGHT_ARROW_X - LABEL_GAP - widest);
    }

    // A second activation replaces what the first made.
    DestroyOwnedImages();
    const bool keyboard = IsKeyboardMode();
    mSelectButton = NewOwnedImage(keyboard ? KEYBOARD_SELECT : PAD_SELECT, ALIGN_LEFT_CENTER, 0.0f, 0.0f);
    mBackButton = NewOwnedImage(keyboard ? KEYBOARD_BACK : PAD_BACK, ALIGN_LEFT_CENTER, 0.0f, 0.0f);
    // Needs both caps in place, because it takes their sizes to centre the row.
    LayOutButtons();
    const float upperArrowY = cy + UPPER_ROW_Y * ARROW_SHARE_OF_ROW_OFFSET;
    const float lowerArrowY = cy + LOWER_ROW_Y * ARROW_SHARE_OF_ROW_OFFSET;
    mArrows[0] = NewOwnedImage(ARROW_LEFT, ALIGN_LEFT_CENTER, cx + LEFT_ARROW_X, upperArrowY);
    mArrows[1] = NewOwnedImage(ARROW_LEFT, ALIGN_LEFT_CENTER, cx + LEFT_ARROW_X, lowerArrowY);
    mArrows[2] = NewOwnedImage(ARROW_RIGHT, ALIGN_LEFT_CENTER, cx + RIGHT_ARROW_X, upperArrowY);
    mArrows[3] = NewOwnedImage(ARROW_RIGHT, ALIGN_LEFT_CENTER, cx + RIGHT_ARROW_X, lowerArrowY);
    for (int type = 0; type < CONTROL_TYPES; ++type)
        mOptions[type] = NewOwnedImage(OPTION_TEXTURES[type], ALIGN_CENTER_CENTER, 0.0f, 0.0f);
    mSelectedControlType = 0;
    mStep = 0;
    ShowTitleOfStep();
    // Presses made before the page opened are thrown away, so the one that opened it doesn't also
    // confirm a choice.
    DrainInput();
}

void cMenuSubSignin::Deactivate()
{
    // The scene's controls may already be gone, and only those still alive may be handed to
    // RemoveControl. The group itself stays for the next Activate; the destructor removes it.
    ForgetDestroyedSceneControls();
    cMenuSystem* menus = GetMenuSystem();
    if (menus)
    {
        if (mTitle)
            menus->RemoveControl(mTitle);
        if (mPanel)
            menus->RemoveControl(mPanel);
    }
    mTitle = nullptr;
    mPanel = nullptr;
    DestroyOwnedImages();
    if (cMenuSystem* main = cMenuSystem::MainMenu())
        main->SetSigninActive(false);
    SetEnabled(false);
}

// Reads the button triggers and drops the results, so that one press can't act on two steps in a
// row. It relies on the stick triggers having the highest ids; those are left to the latches in
// ReadStick.
void cMenuSubSignin::DrainInput()
{
    for (int trigger = 0; trigger < TRIGGER_STICK_PAD; ++trigger)
        (void)mInputMap->GetTrigger(trigger);
}

// Turns a held stick into a single step. The first reading other than zero is returned and sets
// the device's latch; further ones give 0 until the stick is back in its dead zone. With readings
// 0.7, 0.9, 0, 0.6 the results are 0.7, 0, 0, 0.6.
float cMenuSubSignin::ReadStick(int device)
{
    const float value = mInputMap->GetTrigger(TRIGGER_STICK_PAD + device);
    if (value == 0.0f)
    {
        mStickLatches[device] = false;
        return 0.0f;
    }
    if (mStickLatches[device])
        return 0.0f;
    mStickLatches[device] = true;
    return value;
}

void cMenuSubSignin::ShowRolePage()
{
    cFontCache* fonts = cFontCache::Instance();
    float cx = 0.0f, cy = 0.0f;
    LayOutCentre(cx, cy);
    if (fonts)
    {
        const cPlatformManager* platform = cPlatformManager::Instance();
        const VUniString name = platform ? platform->GetUserName() : VUniString();
        // Both end a gap before the role labels.
        const float room = mRoleLabelX - LABEL_GAP - NAME_X;
        const std::u16string first = FitName(fonts->GetFontBold36(), std::u16string(name.AsUnits()), room);
        mPlayerName->SetText(fonts->GetFontBold36(), cx + NAME_X, cy + UPPER_ROW_Y, first.c_str(), ALIGN_LEFT_CENTER,
                             LABEL_ICON_ORDER, fonts->GetFontBold36Stroke(), 1, 0.0f, 1.0f);
        const std::u16string second = TextOf(MENU_SECONDARY_PLAYER);
        // The second player's label is a fixed phrase from the language table, so it is shrunk to
        // fit instead of being cut like a name.
        mSecondPlayer->SetText(fonts->GetFontBold36(), cx + NAME_X, cy + LOWER_ROW_Y, second.c_str(), ALIGN_LEFT_CENTER,
                               LABEL_ICON_ORDER, fonts->GetFontBold36Stroke(), 1, 0.0f,
                               FitScale(fonts->GetFontBold36(), second, room));
    }
    mStep = 1;
    ShowTitleOfStep();
    DrainInput();
}

void cMenuSubSignin::ShowControlTypePage()
{
    mStep = 0;
    ShowTitleOfStep();
    DrainInput();
}

// The scene's title is hidden by its alpha rather than removed, so going back to the first step
// shows it again without building it anew.
void cMenuSubSignin::ShowTitleOfStep()
{
    // The role step draws its own title: the scene's would lie under it.
    ForgetDestroyedSceneControls();
    if (mTitle)
        mTitle->SetProperty(PROP_COLOR_A, mStep == 0 ? 255.0f : 0.0f);
}

void cMenuSubSignin::SetButtonTextures()
{
    const bool keyboard = IsKeyboardMode();
    if (mSelectButton)
        mSelectButton->SetTexture(keyboard ? KEYBOARD_SELECT : PAD_SELECT);
    if (mBackButton)
        mBackButton->SetTexture(keyboard ? KEYBOARD_BACK : PAD_BACK);
    // Pad and keyboard caps can differ in width, so new textures mean the row must be measured
    // again.
    LayOutButtons();
}

void cMenuSubSignin::UpdateControlTypeStep()
{
    VInputMap& input = *mInputMap;
    // Every trigger is read each frame, so a press does not wait for a later one.
    const bool padPrevious = input.GetTrigger(TRIGGER_PREVIOUS_PAD) > 0.0f;
    const bool keyPrevious = input.GetTrigger(TRIGGER_PREVIOUS_KEY) > 0.0f;
    const bool padNext = input.GetTrigger(TRIGGER_NEXT_PAD) > 0.0f;
    const bool keyNext = input.GetTrigger(TRIGGER_NEXT_KEY) > 0.0f;
    const float stick = ReadStick(0);
    const bool back = input.GetTrigger(TRIGGER_BACK_KEY) > 0.0f;
    const bool padConfirm = input.GetTrigger(TRIGGER_CONFIRM_PAD) > 0.0f;
    const bool keyConfirm = input.GetTrigger(TRIGGER_CONFIRM_KEY) > 0.0f;
    // Going back adds 2 instead of subtracting 1, which keeps the value from turning negative:
    // with three types, 0 becomes 2 and 2 becomes 1. Previous and next in the same frame add 3 and
    // cancel out.
    if (padPrevious || keyPrevious || stick < 0.0f)
        mSelectedControlType = (mSelectedControlType + 2) % CONTROL_TYPES;
    if (padNext || keyNext || stick > 0.0f)
        mSelectedControlType = (mSelectedControlType + 1) % CONTROL_TYPES;
    if (back)
    {
        // Back wins over a confirm in the same frame, and the return keeps the closed page from
        // moving on to the roles.
        Deactivate();
        return;
    }
    if (padConfirm || keyConfirm)
        ShowRolePage();
}

void cMenuSubSignin::UpdateRoleStep()
{
    VInputMap& input = *mInputMap;
    const cPlatformManager* platform = cPlatformManager::Instance();
    // A missing user is -1, which matches no device in the loop below. Without a platform manager
    // only the keyboard works this step.
    const int first = platform ? platform->GetActiveUserIndex() : -1;
    const int second = platform ? platform->GetSecondUserIndex() : -1;
    bool back = input.GetTrigger(TRIGGER_BACK_KEY) > 0.0f;
    bool toggle = input.GetTrigger(TRIGGER_PREVIOUS_KEY) > 0.0f;
    toggle = input.GetTrigger(TRIGGER_NEXT_KEY) > 0.0f || toggle;
    bool confirm = input.GetTrigger(TRIGGER_CONFIRM_KEY) > 0.0f;
    for (int device = 0; device < DEVICE_COUNT; ++device)
    {
        // Read for every device, so a press of a stranger's pad is dropped, not kept.
        const bool deviceBack = input.GetTrigger(TRIGGER_BACK_PAD + device) > 0.0f;
        const bool deviceToggle = input.GetTrigger(TRIGGER_PREVIOUS_PAD + device) >= TOGGLE_THRESHOLD ||
                                  input.GetTrigger(TRIGGER_NEXT_PAD + device) >= TOGGLE_THRESHOLD;
        const bool deviceStick = ReadStick(device) != 0.0f;
        const bool deviceConfirm = input.GetTrigger(TRIGGER_CONFIRM_PAD + device) > 0.0f;
        if (device != first && device != second)
            continue;
        back = back || deviceBack;
        toggle = toggle || deviceToggle || deviceStick;
        confirm = confirm || deviceConfirm;
    }
    if (back)
    {
        ShowControlTypePage();
        return;
    }
    // Toggles from several devices in one frame make one swap. It comes before the confirm, so
    // pressing both together accepts the roles as just swapped.
    if (toggle)
        std::swap(mRolePlayer1, mRolePlayer2);
    if (confirm)
    {
        // The page closes before the menu is told, so the sign-in is already marked inactive when
        // the notice is handled. The roles are kept and can still be read at that point.
        Deactivate();
        if (cMenuSystem* menus = cMenuSystem::MainMenu())
            menus->NotifySubSigninSuccessful();
    }
}

void cMenuSubSignin::Update()
{
    // Done even while the page is disabled; with no caps made, both calls find nothing to change.
    if (const cMenuSystem* menus = GetMenuSystem(); menus && menus->HasInputDeviceChanged())
        SetButtonTextures();
    if (!IsEnabled())
        return;
    if (mStep == 0)
        UpdateControlTypeStep();
    else
        UpdateRoleStep();
    cMenuObject::Update();
}

void cMenuSubSignin::Render()
{
    if (!IsEnabled())
        return;
    ForgetDestroyedSceneControls();
    // Images may be null, for instance a panel that the scene has removed, so they are drawn
    // through this check.
    const auto draw = [](cMenuImage* image) {
        if (image)
            image->Render();
    };
    if (mStep == 0)
    {
        if (mSelectedControlType >= 0 && mSelectedControlType < CONTROL_TYPES)
            draw(mOptions[mSelectedControlType]);
        // The control-type step has one row to choose in, so it shows just the lower pair of
        // arrows; the role step shows all four.
        draw(mArrows[1]);
        draw(mArrows[3]);
    }
    else
    {
        // Drawn first, so that the title, arrows and names come out on top of it.
        draw(mPanel);
        mRoleTitle->Draw(0.0f, 0.0f, WHITE);
        for (cMenuImage* arrow : mArrows)
            draw(arrow);
        mPlayerName->Draw(0.0f, 0.0f, WHITE);
        mSecondPlayer->Draw(0.0f, 0.0f, WHITE);
        // Only the labels move: the players' names keep their rows, and the role now beside each
        // name is the one that player holds.
        const bool swapped = mRolePlayer1 != ROLE_DRIVER;
        mPilotLabel->Draw(0.0f, swapped ? SWAPPED_ROW_SHIFT : 0.0f, WHITE);
        mGunnerLabel->Draw(0.0f, swapped ? -SWAPPED_ROW_SHIFT : 0.0f, WHITE);
    }
    draw(mSelectButton);
    mSelectLabel->Draw(0.0f, 0.0f, WHITE);
    draw(mBackButton);
    mBackLabel->Draw(0.0f, 0.0f, WHITE);
}
