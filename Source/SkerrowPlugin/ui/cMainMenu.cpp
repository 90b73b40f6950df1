/*
 * Runs a menu for keyboard and pad that lists the levels, cycles game options and starts a level,
 * a network session or the scripted menus. The constructor binds the controls and makes two hidden
 * screen masks; SetActivate shows the background and lets ticks through. While active,
 * OnTickFunction has ReadInput act first and calls Draw only when that returns false. Several
 * options are written straight to the game manager, the player or the settings, and Draw reads
 * them back from there, so changes made elsewhere show up as well.
 */
#include "ui/cMainMenu.h"

#include "MyGameManager.h"
#include "ai/ground/InfantryAnimationTables.h"
#include "ai/units/UnitRegeneration.h"
#include "states/cGameState.h"
#include "states/cMenuState.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "net/cPlatformManager.h"
#include "player/cPlayer.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cLocTable.h"
#include "ui/cMenuSystem.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr VColorRef WHITE(255, 255, 255, 255);
constexpr VColorRef BLACK(0, 0, 0, 255);
constexpr VColorRef DESCRIPTION_COLOUR(230, 220, 100, 255);
constexpr float COLUMN_WIDTH = 200.0f;
constexpr float ROW_HEIGHT = 60.0f;
constexpr float HIGHLIGHT_WIDTH = 200.0f;
constexpr float HIGHLIGHT_HEIGHT = 50.0f;
constexpr float OPTIONS_X = 900.0f;
constexpr float DESCRIPTION_WRAP = 800.0f;
constexpr int DEBUG_MESSAGE_KIND = 1;

// Null without a settings database; callers then keep their own defaults.
cSettingsGroup* GlobalSettings()
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    return settings ? &settings->GetGroup("Global") : nullptr;
}

void AddDebugMessage(const char* text)
{
    // The console's line keeps the command line's runs readable without a screen.
    VisError_cl::Get().SystemMessage("%s", text);
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->AddDebugMessage(text, DEBUG_MESSAGE_KIND);
}

// The helicopter model index again through the manager, which falls back to 0 when the
// model key is empty.
void SetHeliModel(int index) { MyGameManager::GlobalManager().SetPlayerHeliModelIndex(index); }

// Option texts are shown as they stand: a text block would read their brackets as colour tags.
void DrawPlainLines(VisFont_cl* font, float x, float y, const char* text, VColorRef colour)
{
    const cTextScreen screen = GetTextScreen();
    if (!font || !screen.IsUp())
        return;
    const float lineHeight = font->GetLineHeight();
    std::u16string line;
    for (const char* c = text;; ++c)
    {
        // The closing zero is handled like a line break, so the last line is printed before the
        // loop returns.
        if (*c != '\n' && *c != '\0')
        {
            // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9
            // becomes 0x00E9, not 0xFFE9.
            line.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
            continue;
        }
        if (!line.empty())
            (void)font->PrintText(x * screen.mScale, y * screen.mScale, line.c_str(), static_cast<int>(line.size()),
                                  FadedColour(colour), screen.mScale);
        line.clear();
        // An empty line prints nothing but still moves down. The height is added before scaling,
        // since y is multiplied by the text scale only when printing.
        y += lineHeight;
        if (*c == '\0')
            return;
    }
}

// Widens the name byte by byte before the case conversion; the name must not be null, and an empty
// one skips the conversion.
std::u16string UpperCaseName(const char* name)
{
    std::u16string text;
    for (const char* c = name; *c; ++c)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    if (!text.empty())
        cFontCache::ConvertCase(text.data(), 1);
    return text;
}
}

cMainMenu::cMainMenu() : mInputMap(std::make_unique<VInputMap>(CONTROL_COUNT, ALTERNATIVES))
{
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    const cPlatformManager* platform = cPlatformManager::Instance();
    const int activePad = platform ? platform->GetActiveUserIndex() : 0;
    // A negative user index means no active pad, so pad 0 is taken; it is also the fallback when
    // the active one is not there.
    VPadPC* pad = devices.GetPad(activePad >= 0 ? activePad : 0);
    if (!pad)
        pad = devices.GetPad(0);
    VKeyboardPC& keyboard = devices.GetKeyboard();
    // A missing pad is skipped here, which leaves the menu usable by keyboard alone. The last
    // argument is the slot among a control's alternatives, so keys sharing a control take
    // different slots, as confirm does with 0 to 3.
    const auto bind = [this](int control, IVInputDevice* device, unsigned int code, int alternative) {
        if (device)
            (void)mInputMap->MapTrigger(control, *device, code, VInputOptions::Once(alternative));
    };
    bind(CONTROL_CONFIRM, &keyboard, CT_KB_SPACE, 0);
    bind(CONTROL_CONFIRM, &keyboard, CT_KB_ENTER, 1);
    bind(CONTROL_CONFIRM, pad, CT_PAD_START, 2);
    bind(CONTROL_CONFIRM, pad, CT_PAD_A, 3);
    bind(CONTROL_UP, &keyboard, CT_KB_UP, 0);
    bind(CONTROL_UP, pad, CT_PAD_UP, 1);
    bind(CONTROL_DOWN, &keyboard, CT_KB_DOWN, 0);
    bind(CONTROL_DOWN, pad, CT_PAD_DOWN, 1);
    bind(CONTROL_LEFT, &keyboard, CT_KB_LEFT, 0);
    bind(CONTROL_LEFT, pad, CT_PAD_LEFT, 1);
    bind(CONTROL_RIGHT, &keyboard, CT_KB_RIGHT, 0);
    bind(CONTROL_RIGHT, pad, CT_PAD_RIGHT, 1);
    bind(CONTROL_GAME_MODE, pad, CT_PAD_X, 0);
    bind(CONTROL_GAME_MODE, &keyboard, CT_KB_M, 1);
    bind(CONTROL_GAME_TYPE, &keyboard, CT_KB_T, 1);
    bind(CONTROL_CHECKPOINT, pad, CT_PAD_Y, 0);
    bind(CONTROL_CHECKPOINT, &keyboard, CT_KB_C, 1);
    bind(CONTROL_HELICOPTER, &keyboard, CT_KB_H, 0);
    bind(CONTROL_INPUT_LAYOUT, pad, CT_PAD_B, 0);
    bind(CONTROL_INPUT_LAYOUT, &keyboard, CT_KB_I, 1);
    bind(CONTROL_SUBTITLES, &keyboard, CT_KB_U, 0);
    bind(CONTROL_EASY_MODE, &keyboard, CT_KB_E, 0);
    bind(CONTROL_DIFFICULTY, &keyboard, CT_KB_D, 0);
    bind(CONTROL_QUIT, &keyboard, CT_KB_ESC, 0);
    bind(CONTROL_QUIT, pad, CT_PAD_BACK, 1);
    bind(14, &keyboard, CT_KB_8, 0);
    bind(15, &keyboard, CT_KB_9, 0);

    mBackground = new VisScreenMask_cl();
    mBackground->SetTextureFileName(BACKGROUND_TEXTURE);
    mBackground->SetOrder(BACKGROUND_ORDER);
    mBackground->SetColor(BLACK);
    mBackground->SetVisible(false);
    mHighlight = new VisScreenMask_cl();
    mHighlight->SetTextureFileName(HIGHLIGHT_TEXTURE);
    mHighlight->SetOrder(HIGHLIGHT_ORDER);
    mHighlight->SetVisible(false);

    const cMenuState* state = cMenuState::Instance();
    // In this mode the scripted menus are in charge: they are opened unless one is already active,
    // and the default difficulty below is not read.
    if (state && state->GetMenuMode() == cMenuState::MODE_MAIN)
    {
        const cMenuSystem* menus = cMenuSystem::MainMenu();
        if (!menus || !menus->IsMenuActive())
            OpenScriptedMenus();
        return;
    }
    int difficulty = mDifficultySelection;
    // Read into a local first, so a stored value outside 0..2 leaves the member as it was.
    if (cSettingsGroup* global = GlobalSettings())
        if (global->GetInt("DebugMenuDefaultDifficulty", &difficulty) && difficulty >= 0 && difficulty < 3)
            mDifficultySelection = difficulty;
}

cMainMenu::~cMainMenu()
{
    mSound.Stop();
    mInputMap.reset();
    mHighlight = nullptr;
    mBackground = nullptr;
}

// Without a menu system the state still leaves for the main menu's mode.
void cMainMenu::OpenScriptedMenus()
{
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
    {
        menus->StartMainMenu();
        return;
    }
    cGameState::SetCurrentLevel(nullptr);
    if (cMenuState* state = cMenuState::Instance())
        state->SetMenuMode(cMenuState::MODE_MAIN);
    cGameState::RequestGameState(cGameState::MENU_MAIN);
}

// Shows or hides the background and opens or closes the tick. Closing does not touch the
// highlight; the places in this class that close the menu hide it themselves.
void cMainMenu::SetActivate(bool active)
{
    mActive = active;
    if (!active)
    {
        mBackground->SetVisible(false);
        mSound.Stop();
        return;
    }
    // The triggers are read and dropped so that a press made before the menu opened is not taken
    // as its first command.
    for (int control = 0; control < CONTROL_COUNT; ++control)
        (void)mInputMap->GetTrigger(control);
    // The size is asked for at each activation, so a changed video mode is covered when the menu
    // opens again.
    float width = 0.0f, height = 0.0f;
    GetVideoSize(width, height);
    mBackground->SetPos(0.0f, 0.0f);
    mBackground->SetTargetSize(width, height);
    mBackground->SetVisible(true);
    // The mission counts difficulty from 1, so 2 is the middle one of the three names, the value
    // ReadInput gives for selection 1.
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->mDifficulty = 2;
    if (cPlatformManager* platform = cPlatformManager::Instance())
        for (int controller = 0; controller < 4; ++controller)
            platform->SetControllerUsage(controller, 0);
}

void cMainMenu::StartNetworkHost()
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    // The player manager learns its role before the session starts.
    if (cNetworkPlayerManager* players = network->GetPlayerManager())
        players->SetHostPlayer(true);
    AddDebugMessage("Starting HOST");
    network->StartHost();
}

void cMainMenu::StartNetworkPeer(const char* address, int port)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    if (cNetworkPlayerManager* players = network->GetPlayerManager())
        players->SetHostPlayer(true);
    AddDebugMessage("PEER: Connecting...");
    // The address has to be in place before StartPeer; a null one becomes an empty string.
    network->SetHostAddress(address ? address : "", port);
    network->StartPeer();
}

// Acts on the selected row: three rows have fixed meanings and the others are levels. It returns
// true on each path, so ReadInput ends the tick without drawing, even where the menu stays open.
bool cMainMenu::Confirm()
{
    const int row = static_cast<int>(mSelection);
    if (row == 0)
    {
        // The platform's renderer has no texture detail setting to raise.
        SetActivate(false);
        mHighlight->SetVisible(false);
        OpenScriptedMenus();
        return true;
    }
    if (row == cLevelTable::HOST_ROW)
    {
        StartNetworkHost();
        return true;
    }
    if (row == cLevelTable::PEER_ROW)
    {
        // Stays empty without a settings database, and the peer is then started with an empty
        // address.
        VString address;
        if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
            (void)settings->GetGroup("MultiTest").GetVString("HostIP", &address);
        StartNetworkPeer(address.AsChar(), PEER_HOST_PORT);
        return true;
    }
    cMenuSystem* menus = cMenuSystem::MainMenu();
    // The menu flow's level start: this peer the host, the row current, the network told.
    if (!menus || !menus->StartLevel(row))
        return true;
    ClearInfantryAnimCache();
    mHighlight->SetVisible(false);
    SetActivate(false);
    cGameState::RequestGameState(cGameState::LEVEL_LOADING);
    return true;
}

// Moves the selection by a signed step and wraps over the whole list, so a column step past the
// end comes back in at the start. An empty list changes nothing.
void cMainMenu::ChangeSelection(int step)
{
    const int count = GetLevelCount();
    if (count <= 0)
        return;
    // The first remainder brings a selection left over from a longer list back into range. In C++
    // the remainder keeps the sign: with 10 rows, row 0 and step -1 give -1, which the next line
    // turns into 9.
    const int row = (static_cast<int>(mSelection % static_cast<unsigned int>(count)) + step) % count;
    mSelection = static_cast<unsigned int>(row < 0 ? row + count : row);
    // The blink starts over, so the highlight fades in from transparent on the new row.
    mBlinkTimer = 0.0f;
}

// Handles the controls triggered in this tick and returns true when no drawing should follow.
// Confirm and quit return at once, while the other controls can take effect together in one tick.
bool cMainMenu::ReadInput()
{
    VInputMap& input = *mInputMap;
    // With the console open the keys belong to it, so typing a letter does not change an option.
    if (Vision::IsConsoleActive())
        return false;
    MyGameManager& game = MyGameManager::GlobalManager();
    // The row is checked against the level count first, so confirm does nothing on an empty list.
    if (input.GetTrigger(CONTROL_CONFIRM) > 0.0f && static_cast<int>(mSelection) < GetLevelCount())
        return Confirm();
    if (input.GetTrigger(CONTROL_UP) > 0.0f)
    {
        ChangeSelection(-1);
        SetHeliModel(game.GetPlayerHeliModelIndex());
    }
    if (input.GetTrigger(CONTROL_DOWN) > 0.0f)
        ChangeSelection(1);
    if (input.GetTrigger(CONTROL_LEFT) > 0.0f)
        ChangeSelection(-ROWS_PER_COLUMN);
    if (input.GetTrigger(CONTROL_RIGHT) > 0.0f)
        ChangeSelection(ROWS_PER_COLUMN);
    if (input.GetTrigger(CONTROL_GAME_MODE) > 0.0f)
    {
        const int mode = game.GetPlayerMode();
        // Cycles 0, 1, 2 and back to 0; a mode outside that range is left alone rather than forced
        // into it.
        if (mode >= 0 && mode <= 2)
            game.SetCoopMode((mode + 1) % 3);
    }
    if (input.GetTrigger(CONTROL_GAME_TYPE) > 0.0f)
    {
        const int type = game.GetGameType();
        if (type >= 0 && type <= 3)
            game.SetGameType((type + 1) % 4);
    }
    if (input.GetTrigger(CONTROL_CHECKPOINT) > 0.0f)
    {
        // Choice 0 means no checkpoint and gives the mission index -1; choice 1 gives index 0. The
        // choice moves on even when there is no mission to tell.
        mCheckpointSelection = (mCheckpointSelection + 1) % CHECKPOINT_CHOICES;
        if (cMission* mission = game.GetMission())
            mission->mCheckpointIndex = mCheckpointSelection - 1;
    }
    if (input.GetTrigger(CONTROL_HELICOPTER) > 0.0f)
        SetHeliModel(game.GetPlayerHeliModelIndex() + 1);
    if (input.GetTrigger(CONTROL_INPUT_LAYOUT) > 0.0f)
        if (cPlayer* player = game.GetPlayer(0))
            player->InitInputMap(player->GetDevice(), (player->GetKeyboardLayout() + 1) % INPUT_LAYOUTS,
                                 player->GetPadLayout());
    if (input.GetTrigger(CONTROL_QUIT) > 0.0f)
    {
        SetActivate(false);
        if (cMenuSystem* menus = cMenuSystem::MainMenu())
            menus->Quit();
        mHighlight->SetVisible(false);
        return true;
    }
    if (input.GetTrigger(CONTROL_SUBTITLES) > 0.0f)
    {
        // A missing setting counts as shown, so the first press turns subtitles off. Draw has to
        // use the same default for its label to agree.
        bool show = true;
        cSettingsGroup* global = GlobalSettings();
        if (global)
            (void)global->GetBool("ShowSubtitles", &show);
        show = !show;
        if (global)
            global->SetString("ShowSubtitles", show ? "1" : "0");
        if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        {
            overlay->SetShowSubtitles(show);
            // Lines already on the screen are taken away too, instead of staying until they run
            // out.
            if (!show)
                overlay->ClearSubtitles();
        }
    }
    if (input.GetTrigger(CONTROL_EASY_MODE) > 0.0f)
    {
        mEasyMode = !mEasyMode;
        UnitRegeneration_SetEasyMode(mEasyMode);
    }
    if (input.GetTrigger(CONTROL_DIFFICULTY) > 0.0f)
    {
        // The selection runs 0..2 and the mission's value 1..3: Expert is selection 2 and mission
        // difficulty 3.
        mDifficultySelection = (mDifficultySelection + 1) % 3;
        if (cMission* mission = game.GetMission())
            mission->mDifficulty = mDifficultySelection + 1;
    }
    return false;
}

const char* cMainMenu::GameModeText(int mode)
{
    switch (mode)
    {
    case 0: return "[Single player]\nPress (X) or M to change";
    case 1: return "[Cooperative]\nPress (X) or M to change";
    default: return "[Local PvP]\nPress (X) or M to change";
    }
}

const char* cMainMenu::GameTypeText(int type)
{
    switch (type)
    {
    case 0: return "[Mission]\nPress T to change";
    case 1: return "[Survive]\nPress T to change";
    case 2: return "[Race]\nPress T to change";
    default: return "[Rocket]\nPress T to change";
    }
}

const char* cMainMenu::DifficultyName(int selection)
{
    static const char* const NAMES[3] = {"Casual", "Normal", "Expert"};
    return selection >= 0 && selection < 3 ? NAMES[selection] : "";
}

void cMainMenu::OnTickFunction(float frameTime)
{
    if (!mActive)
        return;
    // Drawing after the menu has closed would show the highlight again, since Draw makes it
    // visible; the tick ends here instead.
    if (ReadInput())
        return;
    Draw(frameTime);
}

void cMainMenu::Draw(float frameTime)
{
    // The timer runs at two units a second and wraps at 2, so one blink lasts a second. A frame
    // time that is not finite is left out, as it would spoil the timer for good.
    if (std::isfinite(frameTime))
        mBlinkTimer = std::fmod(mBlinkTimer + 2.0f * frameTime, 2.0f);
    // Written as a negation so that a timer that is not a number is reset along with a negative
    // one.
    if (!(mBlinkTimer >= 0.0f))
        mBlinkTimer = 0.0f;
    // Folds 0..2 into a rise and a fall: timer 0.5 and timer 1.5 both give 0.5, an alpha of 127.
    const float blink = mBlinkTimer > 1.0f ? 2.0f - mBlinkTimer : mBlinkTimer;

    const cTextScreen screen = GetTextScreen();
    // The list fills a column from top to bottom before it starts the next one. The names below
    // use the same division and remainder, so both have to change together.
    const int column = static_cast<int>(mSelection) / ROWS_PER_COLUMN;
    const int line = static_cast<int>(mSelection) % ROWS_PER_COLUMN;
    const float backgroundX = mBackground->GetPosX();
    const float backgroundY = mBackground->GetPosY();
    // Masks are placed in screen pixels, so the layout position is scaled here by hand. The name
    // starts 16 units right of and 10 below the highlight's corner.
    mHighlight->SetPos((COLUMN_WIDTH * column + 30.0f) * screen.mScale + backgroundX,
                       (ROW_HEIGHT * line + 80.0f) * screen.mScale + backgroundY);
    mHighlight->SetTargetSize(HIGHLIGHT_WIDTH, HIGHLIGHT_HEIGHT);
    mHighlight->SetColor(VColorRef(255, 255, 255, static_cast<uint8_t>(255.0f * blink)));
    mHighlight->SetVisible(true);

    cFontCache* fonts = cFontCache::Instance();
    // Without fonts only the background and the highlight appear.
    if (!fonts)
        return;
    VisFont_cl* bold = fonts->GetFontBold36();
    VisFont_cl* stroke = fonts->GetFontBold36Stroke();
    VisFont_cl* thin = fonts->GetFontThin20();
    DrawTextBlock(bold, 0.0f, 40.0f, "Kestova MS5", ALIGN_CENTER_TOP, WHITE, stroke, 0.0f, 1.0f, BLACK);
    const int count = GetLevelCount();
    for (int row = 0; row < count; ++row)
    {
        const cLevelInfo* level = GetLevelInfo(row);
        const std::u16string name = UpperCaseName(level->mDisplayName);
        DrawTextBlockW(bold, COLUMN_WIDTH * (row / ROWS_PER_COLUMN) + 46.0f, ROW_HEIGHT * (row % ROWS_PER_COLUMN) + 90.0f,
                       name.c_str(), ALIGN_LEFT_TOP, WHITE, stroke, 0.0f, 1.0f, BLACK);
    }

    MyGameManager& game = MyGameManager::GlobalManager();
    const auto option = [thin](float y, const char* text) {
        DrawPlainLines(thin, OPTIONS_X, y, text, WHITE);
    };
    option(40.0f, GameModeText(game.GetPlayerMode()));
    option(100.0f, GameTypeText(game.GetGameType()));
    char text[256];
    std::snprintf(text, sizeof(text), "[Checkpoint %d]\nPress (Y) or C to change", mCheckpointSelection);
    option(160.0f, text);
    // Kept in a local so that the characters behind AsChar live until the text has been formatted.
    const VString heliKey = game.GetPlayerHeliSettingsKey(game.GetPlayerHeliModelIndex());
    std::snprintf(text, sizeof(text), "Player model:\n%s\nPress H to change", heliKey.AsChar());
    option(240.0f, text);
    const cPlayer* player = game.GetPlayer(0);
    // Without a first player the label shows layout 0.
    std::snprintf(text, sizeof(text), "Input layout: %d\nPress (B) or I to change", player ? player->GetKeyboardLayout() : 0);
    option(340.0f, text);
    bool subtitles = true;
    if (const cSettingsGroup* global = GlobalSettings())
        (void)global->GetBool("ShowSubtitles", &subtitles);
    std::snprintf(text, sizeof(text), "Subtitles: %s\nPress U to change", subtitles ? "Enabled" : "Disabled");
    option(400.0f, text);
    std::snprintf(text, sizeof(text), "%s mode\nPress (E) to change", mEasyMode ? "Easy" : "Normal");
    option(480.0f, text);
    std::snprintf(text, sizeof(text), "Difficulty: %s\nPress (D) to change", DifficultyName(mDifficultySelection));
    option(560.0f, text);

    DrawTextBlock(thin, 40.0f, 470.0f, "Description:", ALIGN_LEFT_TOP, DESCRIPTION_COLOUR, nullptr, 0.0f, 1.0f, BLACK);
    const cLevelInfo* selected = GetLevelInfo(static_cast<int>(mSelection));
    // An id of 0 lies outside the table, so a selection without level info draws no description.
    const int textId = selected ? selected->mBriefingTextId : 0;
    if (textId >= 1 && textId <= cLocTable::ROW_COUNT && cLocTable::Instance())
        if (const char16_t* description = GetLocalizedText(textId))
            DrawTextBlockW(thin, 40.0f, 500.0f, description, ALIGN_LEFT_TOP, DESCRIPTION_COLOUR, nullptr,
                           DESCRIPTION_WRAP, 1.0f, BLACK);
}
