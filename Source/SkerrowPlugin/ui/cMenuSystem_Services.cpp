/*
 * Answers the menu's calls about helicopters and weapons, options, the player profile, online
 * sessions, leaderboards and the mission's time bonus by passing them to the game manager,
 * settings database, profile or platform manager. The armament calls count from one while the game
 * manager counts from zero, so they convert, and their reads briefly switch the live selection and
 * put it back. Profile calls find their field through one table of names. Session and platform
 * calls ask for the manager anew each time and fall back to a plain default when there is none.
 * News for the menu travels the other way, as script functions run through ExecuteScript. Several
 * text results live in shared static buffers, so a caller must use or copy one before the next
 * call overwrites it.
 */
#include "ui/cMenuSystem.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "states/cLevelLoadingState.h"
#include "audio/cSoundManager.h"
#include "core/ClampedInt.h"
#include "core/cProfile.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "core/cSettingsOverrides.h"
#include "mission/cLevelInfo.h"
#include "mission/cMission.h"
#include "net/cLobbyInfo.h"
#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"
#include "net/cPropertyList.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"
#include "ui/ControlTokens.h"
#include "ui/TextBlock.h"
#include "ui/cGuiOverlay.h"
#include "ui/cLocTable.h"
#include "ui/cTextIds.h"

#include "Vision/VVideo.h"
#include "Vision/VisionApp_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisError_cl.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
constexpr int SMALL_TEXT_CHARS = 64;
constexpr int WEAPON_TEXT_CHARS = 100;
// GetResolution text can be fed back to SetGraphicsResolution, where this is the largest width or
// height taken; it also fits the signed 16 bits of a profile field.
constexpr int MAX_RESOLUTION_NUMBER = 16384;
// Control slots run from 0 to 30, as GetControlName checks them.
constexpr int CONTROL_SLOTS = 31;
constexpr int FIRST_CONTROL_CODE = 76;
constexpr int LAST_CONTROL_CODE = 221;
// Counted from one as the armament calls receive it; after their conversion it is slot 0 in the
// game manager.
constexpr int COUNTERMEASURE_SLOT = 1;

// GetResolution, GetGraphicsResolution and GetDisplayResolution all write here, so the pointer
// from one of them shows the newest text once another is called.
char gResolutionText[SMALL_TEXT_CHARS];
char gMissionTimeText[SMALL_TEXT_CHARS];
char gControlNameText[SMALL_TEXT_CHARS];
// Shared by GetArmamentHeliStatWeapon and GetArmamentWeaponIcon: holding the result of one across
// a call of the other changes the text being held.
char gWeaponText[WEAPON_TEXT_CHARS];
// Backs GetFoundSessionInfo; the pointer it returns stays good until the next call clears or
// reassigns this string.
std::string gSessionInfoText;

// May be null, so users test the result before they ask for a group.
cSettingsDatabase* Settings() { return MyGameManager::GlobalManager().GetSettings(); }

// The text id of a localisation key, as the loaded table names its rows (an unnamed row is
// "TEXT_<id>"); 1706 for none or an unknown one.
int TextIdOf(const char* key)
{
    if (!key || key[0] == '\0')
        return cTextIds::ERROR_MISSING_TEXT;
    // The loaded table is asked first. HasKey guards the lookup, so a key it lacks goes on to the
    // row names below.
    if (const cLocTable* table = cLocTable::Instance(); table && table->HasKey(key))
        return table->FindTextId(key);
    const int id = cTextIds::FindIdByRowName(key);
    // A negative id means that no row has this name; the missing-text id stands in, so callers get
    // an id they can show.
    return id >= 0 ? id : cTextIds::ERROR_MISSING_TEXT;
}

// Selects a 1-based helicopter model for a read and puts the old selection back after.
class cModelQuery
{
public:
    // Must be a named local that outlives the read: a temporary would be destroyed at the end of
    // its statement and the old selection would already be back.
    explicit cModelQuery(int model) : mGame(MyGameManager::GlobalManager()), mSaved(mGame.GetPlayerHeliModelIndex())
    {
        // The selection changes even for a model outside the range; the destructor undoes it in
        // that case too.
        mGame.SetPlayerHeliModelIndex(ClampedAdd(model, -1));
        // Guards against answering for whichever model happens to be selected after a bad number.
        // With three models, 1 to 3 are valid, while 0 and 4 make Group() return null.
        mValid = model >= 1 && model <= mGame.CountPlayerHeliModels();
    }
    // Restoring here covers each way out of the calling method, early returns included.
    ~cModelQuery() { mGame.SetPlayerHeliModelIndex(mSaved); }
    // A copy would restore the selection a second time, perhaps after someone else had changed it,
    // so copying is ruled out.
    cModelQuery(const cModelQuery&) = delete;
    cModelQuery& operator=(const cModelQuery&) = delete;
    // The model's settings-key group, or null.
    cSettingsGroup* Group() const
    {
        // Reads the key of the model selected by the constructor. The returned pointer is to the
        // database's group, not to this local string, so it remains usable after the key is gone.
        const VString key = mGame.GetPlayerHeliSettingsKey(0);
        return mValid && !key.IsEmpty() && Settings() ? &Settings()->GetGroup(key.AsChar()) : nullptr;
    }

private:
    // Members are initialised in the order of declaration, and mSaved reads through mGame, so
    // mGame has to stay first.
    MyGameManager& mGame;
    int mSaved;
    bool mValid = false;
};

// Selects a 1-based weapon choice of a 1-based slot for a read; the group the choice names.
class cWeaponQuery
{
public:
    // Works on the helicopter that is selected at the time. There is no range check here; a choice
    // without a name leaves mName empty, which makes Group() null.
    cWeaponQuery(int slot, int choice) : mGame(MyGameManager::GlobalManager()), mSlot(ClampedAdd(slot, -1))
    {
        // Has to be read before the next line replaces the selection, or the destructor would
        // restore the queried choice instead of the player's.
        mSaved = mGame.GetWeaponSlotSelection(mSlot);
        mGame.SetWeaponSlotSelection(mSlot, ClampedAdd(choice, -1));
        const VString heliKey = mGame.GetPlayerHeliSettingsKey(0);
        // The name is fetched while the queried choice is in place and kept as a member, so
        // Group() needs no further selection change.
        mName = mGame.GetPlayerWeaponChoice(heliKey.AsChar(), mSlot);
    }
    ~cWeaponQuery() { mGame.SetWeaponSlotSelection(mSlot, mSaved); }
    cWeaponQuery(const cWeaponQuery&) = delete;
    cWeaponQuery& operator=(const cWeaponQuery&) = delete;
    cSettingsGroup* Group() const { return !mName.IsEmpty() && Settings() ? &Settings()->GetGroup(mName.AsChar()) : nullptr; }

private:
    // As in cModelQuery, mGame is declared first. mSlot is already zero-based, so the constructor
    // and destructor address the same slot.
    MyGameManager& mGame;
    int mSlot;
    int mSaved = 0;
    VString mName;
};

// Yields 0 for a null group, and also when GetFloat leaves the value untouched, so a caller can't
// tell a missing figure from a stored 0.
float FloatOf(const cSettingsGroup* group, const char* key)
{
    float value = 0.0f;
    if (group)
        (void)group->GetFloat(key, &value);
    return value;
}

// Cuts the text to size - 1 characters and terminates it; null becomes an empty string. The copy
// frees the result from the lifetime of the settings text.
const char* CopyText(char* buffer, size_t size, const char* text)
{
    // Passing the text through "%s" keeps a percent sign inside it from being taken as a format.
    std::snprintf(buffer, size, "%s", text ? text : "");
    return buffer;
}
}

// ---- Armament

int cMenuSystem::GetNumArmamentHeli() const { return MyGameManager::GlobalManager().CountPlayerHeliModels(); }

// Gives -1 when the model is out of range or has no settings group, because id keeps its start
// value.
int cMenuSystem::GetArmamentHeliID(int model) const
{
    const cModelQuery query(model);
    int id = -1;
    if (const cSettingsGroup* group = query.Group())
        (void)group->GetInt("mHeliID", &id);
    return id;
}

// A model without a group or name gives the missing-text id through TextIdOf, so the menu gets an
// id in each case.
int cMenuSystem::GetArmamentHeliName(int model) const
{
    const cModelQuery query(model);
    const cSettingsGroup* group = query.Group();
    return TextIdOf(group ? group->GetString("NameText") : nullptr);
}

int cMenuSystem::GetArmamentHeliDesc(int model) const
{
    const cModelQuery query(model);
    const cSettingsGroup* group = query.Group();
    return TextIdOf(group ? group->GetString("DescriptionText") : nullptr);
}

// Here k counts from 1 across nine figures: 1 is armor, 4 the chaff power and 9 the reload. Their
// order is what callers rely on, so a new key belongs at the end.
float cMenuSystem::GetArmamentHeliDescValue(int model, int k) const
{
    // The helicopter screen shows the first three; the rest describe its countermeasure and weapons.
    static const char* const KEYS[] = {"DescriptionArmor",       "DescriptionSpeed",       "DescriptionManeuver",
                                       "mChaffDescriptionPower", "mChaffDescriptionRange", "mChaffDescriptionReload",
                                       "DescriptionDamage",      "DescriptionRange",       "DescriptionReload"};
    // Tested before the query is made, so a bad k causes no selection change; it also keeps KEYS[k
    // - 1] inside the array.
    if (k < 1 || k > static_cast<int>(std::size(KEYS)))
        return 0.0f;
    const cModelQuery query(model);
    return FloatOf(query.Group(), KEYS[k - 1]);
}

float cMenuSystem::GetArmamentHeliStatSpeed(int model) const
{
    const cModelQuery query(model);
    return FloatOf(query.Group(), "HeliStatSpeed");
}

float cMenuSystem::GetArmamentHeliStatShield(int model) const
{
    const cModelQuery query(model);
    return FloatOf(query.Group(), "HeliStatShield");
}

float cMenuSystem::GetArmamentHeliStatHandling(int model) const
{
    const cModelQuery query(model);
    return FloatOf(query.Group(), "HeliStatHandling");
}

// The menu counts weapons from 1 but the settings keys from 0: k = 1 reads "HeliStatWeapon0". An
// unknown model gives an empty text.
const char* cMenuSystem::GetArmamentHeliStatWeapon(int model, int k) const
{
    const cModelQuery query(model);
    // Room enough for the longest key: 14 letters, up to 11 characters of number and the
    // terminator make 26.
    char key[32];
    std::snprintf(key, sizeof(key), "HeliStatWeapon%d", ClampedAdd(k, -1));
    const cSettingsGroup* group = query.Group();
    return CopyText(gWeaponText, sizeof(gWeaponText), group ? group->GetString(key) : "");
}

// Counts for the currently selected helicopter, so the answer can change after SetArmamentHeli.
// The temporary key string lives until the whole return expression is done, which keeps AsChar()
// valid during the call.
int cMenuSystem::GetNumArmamentWeapon(int slot) const
{
    MyGameManager& game = MyGameManager::GlobalManager();
    return game.CountWeaponChoices(game.GetPlayerHeliSettingsKey(0).AsChar(), ClampedAdd(slot, -1));
}

// Slot 1 is the countermeasure, whose texts sit under their own "mChaff" keys; the other slots use
// the plain weapon keys.
int cMenuSystem::GetArmamentWeaponName(int slot, int choice) const
{
    const cWeaponQuery query(slot, choice);
    const cSettingsGroup* group = query.Group();
    return TextIdOf(group ? group->GetString(slot == COUNTERMEASURE_SLOT ? "mChaffNameText" : "NameText") : nullptr);
}

int cMenuSystem::GetArmamentWeaponDesc(int slot, int choice) const
{
    const cWeaponQuery query(slot, choice);
    const cSettingsGroup* group = query.Group();
    return TextIdOf(group ? group->GetString(slot == COUNTERMEASURE_SLOT ? "mChaffDescriptionText" : "DescriptionText")
                          : nullptr);
}

// Takes k from 1 to 3 for either kind of slot, and the two key arrays must keep matching
// positions. For k = 2, slot 1 reads "mChaffDescriptionRange" and slot 2 reads "DescriptionRange".
float cMenuSystem::GetArmamentWeaponDescValue(int slot, int choice, int k) const
{
    static const char* const CHAFF_KEYS[3] = {"mChaffDescriptionPower", "mChaffDescriptionRange",
                                              "mChaffDescriptionReload"};
    static const char* const KEYS[3] = {"DescriptionDamage", "DescriptionRange", "DescriptionReload"};
    if (k < 1 || k > 3)
        return 0.0f;
    const cWeaponQuery query(slot, choice);
    return FloatOf(query.Group(), slot == COUNTERMEASURE_SLOT ? CHAFF_KEYS[k - 1] : KEYS[k - 1]);
}

// An empty string means there is no icon to show: the choice has no group, or its icon name is
// empty or null.
const char* cMenuSystem::GetArmamentWeaponIcon(int slot, int choice) const
{
    const cWeaponQuery query(slot, choice);
    const cSettingsGroup* group = query.Group();
    return CopyText(gWeaponText, sizeof(gWeaponText),
                    group ? group->GetString(slot == COUNTERMEASURE_SLOT ? "mChaffIconName" : "IconName") : "");
}

// The change of model is lasting here, unlike in the queries above, which restore it.
void cMenuSystem::SetArmamentHeli(int model)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const int before = game.GetPlayerHeliModelIndex();
    game.SetPlayerHeliModelIndex(ClampedAdd(model, -1));
    // Compares with the index read back rather than the requested one, so the camera moves just
    // when the manager's selection really changed; choosing the current helicopter again leaves
    // the camera alone.
    if (game.GetPlayerHeliModelIndex() != before)
        SetCameraPath(MCP_HELI_CHANGE_1, true);
}

void cMenuSystem::SetArmamentSkins(int skin)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    game.SetSelectedSkin(ClampedAdd(skin, -1));
    // Each menu entity gets the skin read back from the manager, so what is displayed agrees with
    // the stored selection even if that differs from the request.
    for (int slot = 0; slot < MENU_ENTITY_COUNT; ++slot)
        MyGameManager::ApplyModelSkin(GetMenuEntity(slot), game.GetSelectedSkin());
}

// Only converts both numbers: slot 2, choice 3 becomes slot 1, choice 2 in the manager. Unlike
// cWeaponQuery, it leaves the new selection in place.
void cMenuSystem::SetArmamentWeapon(int slot, int choice)
{
    MyGameManager::GlobalManager().SetWeaponSlotSelection(ClampedAdd(slot, -1), ClampedAdd(choice, -1));
}

int cMenuSystem::GetHeliID() const { return MyGameManager::GlobalManager().GetPlayerHeliID(); }

// ---- Options

void cMenuSystem::SetMusicVolume(float volume)
{
    // The menu's volume is multiplied by a base level from the settings: 0.5 with a MusicVolume of
    // 0.8 plays at 0.4. Without a settings database the factor stays 1 and the volume passes
    // unchanged.
    float scale = 1.0f;
    if (cSettingsDatabase* settings = Settings())
        (void)settings->GetGroup("Sound").GetFloat("MusicVolume", &scale);
    GetSoundManager()->SetMusicVolume(volume * scale);
}

void cMenuSystem::SetSoundVolume(float volume)
{
    // Keeps the menu's own value, before scaling, so the factor from the settings isn't applied
    // twice if the member is passed in again.
    mSoundVolume = volume;
    float scale = 1.0f;
    if (cSettingsDatabase* settings = Settings())
        (void)settings->GetGroup("Sound").GetFloat("SoundVolume", &scale);
    GetSoundManager()->SetSoundVolume(volume * scale);
}

// Rebuilds the list of selectable sizes from the first adapter's modes, keeping those shaped like
// the desktop. If the desktop size can't be read, the list stays empty and GetResolution has just
// index 0 to offer.
void cMenuSystem::EnumResolutions()
{
    for (cResolution& entry : mResolutions)
        entry = cResolution();
    mResolutionCount = 0;
    int desktopWidth = 0;
    int desktopHeight = 0;
    MenuSystem_GetDesktopResolution(desktopWidth, desktopHeight);
    if (desktopWidth <= 0 || desktopHeight <= 0)
        return;
    // Integer arithmetic: within 1 % of the desktop's shape both ways.
    const long long dw = desktopWidth;
    // Held as 64-bit so that the products in the shape test can't overflow int.
    const long long dh = desktopHeight;
    VVideoMode mode;
    for (int index = 0; VVideo::EnumAdapterModes(0, index, mode); ++index)
    {
        const long long w = mode.mWidth;
        const long long h = mode.mHeight;
        if (w <= 0 || h <= 0)
            continue;
        // Modes of equal width and height count as one, so modes that differ in some other
        // property don't use up further entries.
        const bool listed = std::any_of(mResolutions, mResolutions + mResolutionCount, [&](const cResolution& entry) {
            return entry.mWidth == mode.mWidth && entry.mHeight == mode.mHeight;
        });
        if (listed)
            continue;
        // On a 1920 x 1080 desktop, 1366 x 768 is kept: 768 * 1920 / 1080 is 1365, one pixel off,
        // and 100 is below 1366. For 1280 x 1024 the matching width is 1820; the gap of 540 times
        // 100 exceeds 1280, so it is skipped.
        if (std::llabs(w - h * dw / dh) * 100 >= w || std::llabs(h - dh * w / dw) * 100 >= h)
            continue;
        // Stops before writing past the end of mResolutions; modes listed later by the adapter are
        // then left out.
        if (mResolutionCount >= MAX_RESOLUTIONS)
            break;
        mResolutions[mResolutionCount].mWidth = mode.mWidth;
        mResolutions[mResolutionCount].mHeight = mode.mHeight;
        ++mResolutionCount;
    }
}

// Index 0 is the chosen size in mResolution, and 1 to mResolutionCount are the list's entries.
// That shift is why an index equal to the count is still valid; others give an empty text.
const char* cMenuSystem::GetResolution(int index) const
{
    if (index < 0 || index > mResolutionCount)
    {
        gResolutionText[0] = '\0';
        return gResolutionText;
    }
    const cResolution& entry = index == 0 ? mResolution : mResolutions[index - 1];
    return GetGraphicsResolution(entry.mWidth, entry.mHeight);
}

const char* cMenuSystem::GetGraphicsResolution(int width, int height)
{
    std::snprintf(gResolutionText, sizeof(gResolutionText), "%d X %d", width, height);
    return gResolutionText;
}

// Reports the size the video system gives at this moment, with fractions cut off, and not the one
// chosen in mResolution.
const char* cMenuSystem::GetDisplayResolution()
{
    float width = 0.0f, height = 0.0f;
    GetVideoSize(width, height);
    return GetGraphicsResolution(static_cast<int>(width), static_cast<int>(height));
}

// Reads back the form written by GetGraphicsResolution: "1920 X 1080" stores 1920 and 1080. Text
// with fewer than two usable numbers, or null, resets mResolution to its default. The video mode
// itself is not changed here.
void cMenuSystem::SetGraphicsResolution(const char* text)
{
    // Two decimal numbers, each from the next digit on; above 16384 counts as none.
    int numbers[2] = {0, 0};
    int read = 0;
    const char* at = text ? text : "";
    while (read < 2 && *at != '\0')
    {
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // can hold for letters outside ASCII.
        if (!std::isdigit(static_cast<unsigned char>(*at)))
        {
            ++at;
            continue;
        }
        long value = 0;
        // Capping at 16385 after each digit stops a long run of digits from overflowing while
        // still marking it as too large: "99999" ends at 16385 and is stored as 0 by the next
        // step.
        for (; std::isdigit(static_cast<unsigned char>(*at)); ++at)
            value = std::min<long>(value * 10 + (*at - '0'), MAX_RESOLUTION_NUMBER + 1);
        numbers[read++] = value > MAX_RESOLUTION_NUMBER ? 0 : static_cast<int>(value);
    }
    // Both numbers must be present and non-zero, so a half-read size can't replace one dimension
    // alone.
    if (read == 2 && numbers[0] != 0 && numbers[1] != 0)
    {
        mResolution.mWidth = numbers[0];
        mResolution.mHeight = numbers[1];
        return;
    }
    mResolution = cResolution();
}

// Records the choice in the settings as "1" or "0"; no video function is called here.
void cMenuSystem::EnableAntialias(bool on)
{
    // A development line from the command line wins over the profile's option.
    cSettingsDatabase* settings = Settings();
    if (settings && !SettingsOverrides_Covers("Global", "Antialiasing"))
        settings->GetGroup("Global").SetString("Antialiasing", on ? "1" : "0");
}

// Sets the flag in the application's video configuration and does no more, so the change shows
// once that configuration is put to use.
void cMenuSystem::EnableVsync(bool on)
{
    if (VisionApp_cl* app = Vision::GetVisionApp())
        app->mVideoConfig.mVSync = on;
}

void cMenuSystem::EnableSubtitle(bool on)
{
    if (cSettingsDatabase* settings = Settings())
        settings->GetGroup("Global").SetString("ShowSubtitles", on ? "1" : "0");
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
    {
        // Subtitles on screen are cleared before the switch is turned off, since the test relies
        // on the overlay's old state.
        if (overlay->IsShowingSubtitles() && !on)
            overlay->ClearSubtitles();
        overlay->SetShowSubtitles(on);
    }
}

void cMenuSystem::SetLanguage(int language)
{
    cLocTable* table = cLocTable::Instance();
    // Taken before SetLanguage, because afterwards the old language could no longer be compared.
    const int previous = table ? table->GetCurrentLanguage() : 0;
    if (table && language >= 1 && language <= table->GetLanguageCount())
        (void)table->SetLanguage(language);
    // Runs even if the language stays the same, and before the script function, so that function
    // finds the menu texts already refreshed.
    RefreshMenuTexts();
    // The menu's number counts from 1 and the table's current one from 0: with 0 current, choosing
    // 1 runs no script, while choosing 3 compares 2 with 0 and does.
    if (ClampedAdd(language, -1) != previous)
        (void)ExecuteScript("ChangeLanguage()");
}

// InitInputMap takes both layouts at once, so the pad layout is read and handed back unchanged
// while the keyboard layout is replaced.
void cMenuSystem::SetInputLayout(int layout)
{
    if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
        player->InitInputMap(1, ClampedAdd(layout, -1), player->GetPadLayout());
}

// The counterpart for the pad: it passes 2 as the first argument and keeps the keyboard layout as
// it was.
void cMenuSystem::SetInputLayout2(int layout)
{
    if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
        player->InitInputMap(2, player->GetKeyboardLayout(), ClampedAdd(layout, -1));
}

void cMenuSystem::EnableVibration(bool on)
{
    if (cPadVibration* vibration = GetPadVibration())
    {
        vibration->SetEnabled(on);
        // Turning the option off also ends vibration that is already running, so a pad doesn't go
        // on shaking after the switch.
        if (!on)
            vibration->StopAll();
    }
}

void cMenuSystem::SetMouseSpeed(float speed)
{
    if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
        player->SetMouseSpeed(speed);
}

void cMenuSystem::SetDifficulty(int difficulty)
{
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->mDifficulty = difficulty;
}

// Returns 0 when no mission exists, which GetTimeScore treats as a difficulty without a bonus
// factor.
int cMenuSystem::GetDifficulty() const
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? mission->GetDifficulty() : 0;
}

// Coop is game mode 1, which is the value IsCoop tests for.
void cMenuSystem::SetCoop(bool coop) { MyGameManager::GlobalManager().SetCoopMode(coop ? 1 : 0); }

bool cMenuSystem::IsCoop() const { return MyGameManager::GlobalManager().GetGameMode() == 1; }

bool cMenuSystem::IsGame() const { return cGameState::IsPlayState(); }

const char* cMenuSystem::GetControlName(int slot)
{
    // Cleared first so that each early return hands back an empty text instead of the name from an
    // earlier call.
    gControlNameText[0] = '\0';
    const cProfile* profile = GetProfile();
    if (slot < 0 || slot >= CONTROL_SLOTS || !profile)
        return gControlNameText;
    const int code = profile->Get(cProfile::Field::RefineControl, slot);
    // Codes outside 76 to 221 count as no key; an unbound slot holding such a value therefore
    // shows as empty.
    if (code < FIRST_CONTROL_CODE || code > LAST_CONTROL_CODE)
        return gControlNameText;
    const char16_t* name = GetKeyDisplayName(code);
    size_t length = 0;
    // Key names are Latin; anything wider shows as "?".
    for (; name && name[length] != u'\0' && length + 1 < sizeof(gControlNameText); ++length)
        gControlNameText[length] = name[length] < 0x80 ? static_cast<char>(name[length]) : '?';
    // The loop stops at 63 characters at the latest, which leaves room for this terminator. If the
    // name is null, length is 0 and the text stays empty.
    gControlNameText[length] = '\0';
    return gControlNameText;
}

// ---- Profile

namespace
{
// One row links the name used by Profile_Get and Profile_Set to the profile field behind it.
struct cProfileAccessor
{
    const char* mName;
    cProfile::Field mField;
    // When true, Profile_Set adds its value to the stored count instead of replacing it.
    bool mCounter;
};
// The names must match the strings in the Profile_ methods below exactly, case included. A name
// without a row makes Profile_Get return 0 and Profile_Set do nothing, with no warning.
constexpr cProfileAccessor PROFILE_ACCESSORS[] = {
    {"Version", cProfile::Field::Version, false},
    {"Continue", cProfile::Field::Continue, false},
    {"Control", cProfile::Field::Control, false},
    {"KeyboardLayout", cProfile::Field::KeyboardLayout, false},
    {"ControllerLayout", cProfile::Field::ControllerLayout, false},
    {"ControllerLayout2", cProfile::Field::ControllerLayout2, false},
    {"MouseSpeed", cProfile::Field::MouseSpeed, false},
    {"Vibration", cProfile::Field::Vibration, false},
    {"Language", cProfile::Field::Language, false},
    {"Subtitle", cProfile::Field::Subtitle, false},
    {"Music", cProfile::Field::Music, false},
    {"Sound", cProfile::Field::Sound, false},
    {"Antialias", cProfile::Field::Antialias, false},
    {"Vsync", cProfile::Field::Vsync, false},
    {"GraphicsDetail", cProfile::Field::GraphicsDetail, false},
    {"ResolutionWidth", cProfile::Field::ResolutionWidth, false},
    {"ResolutionHeight", cProfile::Field::ResolutionHeight, false},
    {"Level", cProfile::Field::Level, false},
    {"Heli", cProfile::Field::Heli, false},
    {"UsedHeli", cProfile::Field::UsedHeli, false},
    {"Skin", cProfile::Field::Skin, false},
    {"HeliKillCount", cProfile::Field::HeliKillCount, true},
    {"UnitKillCount", cProfile::Field::UnitKillCount, true},
    {"BuildingKillCount", cProfile::Field::BuildingKillCount, true},
    {"SmashCount", cProfile::Field::SmashCount, true},
    {"HiddenCrate", cProfile::Field::HiddenCrate, false},
    {"OndoKill", cProfile::Field::OndoKill, false},
    {"LostArkFound", cProfile::Field::LostArkFound, false},
    {"RefineControl", cProfile::Field::RefineControl, false},
    {"InvertY", cProfile::Field::InvertY, false},
};

// Returns null for a null or unknown name. The pointer is into the constant table, so it stays
// valid for the whole run.
const cProfileAccessor* FindAccessor(const char* name)
{
    for (const cProfileAccessor& accessor : PROFILE_ACCESSORS)
        if (name && std::strcmp(accessor.mName, name) == 0)
            return &accessor;
    return nullptr;
}

// The verb and field name are joined to form the method's name in the log, such as
// Profile_GetHeli.
void WarnProfileIndex(const char* verb, const char* name, int index)
{
    VisError_cl::Get().Warning("Profile_%s%s: index %d is outside the profile's field; nothing is read or written",
                               verb, name, index);
}
}

// A result of 0 can be a stored value, an unknown name, an absent profile or an index out of
// range; the last of these is also logged.
int cMenuSystem::Profile_Get(const char* name, int index)
{
    const cProfileAccessor* accessor = FindAccessor(name);
    const cProfile* profile = GetProfile();
    if (!accessor || !profile)
        return 0;
    if (index < 0 || index >= cProfile::GetFieldCount(accessor->mField))
    {
        WarnProfileIndex("Get", name, index);
        return 0;
    }
    // The profile holds signed 16-bit values, so a count of 40000 is stored as -25536; the cast to
    // uint16_t at the end turns it back into 40000.
    const int16_t stored = profile->Get(accessor->mField, index);
    // The menu uses 1 for off and 2 for on, while the profile stores 0 and 1. Profile_Set does the
    // reverse, so the two must change together.
    if (accessor->mField == cProfile::Field::InvertY)
        return stored != 0 ? 2 : 1;
    // Key bindings are signed; the other fields are 16-bit values.
    return accessor->mField == cProfile::Field::RefineControl ? stored : static_cast<uint16_t>(stored);
}

// Changes one element of a field and, for the kill and smash counts, adds to it. Unknown names and
// an absent profile are ignored silently, a bad index with a warning.
void cMenuSystem::Profile_Set(const char* name, int value, int index)
{
    const cProfileAccessor* accessor = FindAccessor(name);
    cProfile* profile = GetProfile();
    if (!accessor || !profile)
        return;
    if (index < 0 || index >= cProfile::GetFieldCount(accessor->mField))
    {
        WarnProfileIndex("Set", name, index);
        return;
    }
    // The wide type keeps the counter's sum from overflowing before it is clamped: 65530 plus 10
    // stops at 65535, and 3 plus -5 stops at 0. Fields without a clamp wrap instead, so 70000 is
    // stored as 4464.
    long long stored = value;
    if (accessor->mField == cProfile::Field::InvertY)
        stored = value == 2 ? 1 : 0;
    else if (accessor->mCounter)
        stored = std::clamp<long long>(stored + static_cast<uint16_t>(profile->Get(accessor->mField, index)), 0,
                                       UINT16_MAX);
    // Any other field keeps the low 16 bits of what it is given.
    (void)profile->Set(accessor->mField, static_cast<int16_t>(static_cast<uint16_t>(stored & 0xFFFF)), index);
}

// The plain accessors from here on leave the index to the default argument of Profile_Get and
// Profile_Set; those further down that take a number pass it on as the zero-based element.
int cMenuSystem::Profile_GetVersion() { return Profile_Get("Version"); }
void cMenuSystem::Profile_SetVersion(int value) { Profile_Set("Version", value); }
int cMenuSystem::Profile_GetContinue() { return Profile_Get("Continue"); }
void cMenuSystem::Profile_SetContinue(int value) { Profile_Set("Continue", value); }
int cMenuSystem::Profile_GetControl() { return Profile_Get("Control"); }
void cMenuSystem::Profile_SetControl(int value) { Profile_Set("Control", value); }
int cMenuSystem::Profile_GetKeyboardLayout() { return Profile_Get("KeyboardLayout"); }
void cMenuSystem::Profile_SetKeyboardLayout(int value) { Profile_Set("KeyboardLayout", value); }
int cMenuSystem::Profile_GetControllerLayout() { return Profile_Get("ControllerLayout"); }
void cMenuSystem::Profile_SetControllerLayout(int value) { Profile_Set("ControllerLayout", value); }
int cMenuSystem::Profile_GetControllerLayout2() { return Profile_Get("ControllerLayout2"); }
void cMenuSystem::Profile_SetControllerLayout2(int value) { Profile_Set("ControllerLayout2", value); }
int cMenuSystem::Profile_GetMouseSpeed() { return Profile_Get("MouseSpeed"); }
void cMenuSystem::Profile_SetMouseSpeed(int value) { Profile_Set("MouseSpeed", value); }
int cMenuSystem::Profile_GetVibration() { return Profile_Get("Vibration"); }
void cMenuSystem::Profile_SetVibration(int value) { Profile_Set("Vibration", value); }
int cMenuSystem::Profile_GetLanguage() { return Profile_Get("Language"); }
void cMenuSystem::Profile_SetLanguage(int value) { Profile_Set("Language", value); }
int cMenuSystem::Profile_GetSubtitle() { return Profile_Get("Subtitle"); }
void cMenuSystem::Profile_SetSubtitle(int value) { Profile_Set("Subtitle", value); }
int cMenuSystem::Profile_GetMusic() { return Profile_Get("Music"); }
void cMenuSystem::Profile_SetMusic(int value) { Profile_Set("Music", value); }
int cMenuSystem::Profile_GetSound() { return Profile_Get("Sound"); }
void cMenuSystem::Profile_SetSound(int value) { Profile_Set("Sound", value); }
int cMenuSystem::Profile_GetAntialias() { return Profile_Get("Antialias"); }
void cMenuSystem::Profile_SetAntialias(int value) { Profile_Set("Antialias", value); }
int cMenuSystem::Profile_GetVsync() { return Profile_Get("Vsync"); }
void cMenuSystem::Profile_SetVsync(int value) { Profile_Set("Vsync", value); }
int cMenuSystem::Profile_GetGraphicsDetail() { return Profile_Get("GraphicsDetail"); }
void cMenuSystem::Profile_SetGraphicsDetail(int value) { Profile_Set("GraphicsDetail", value); }
int cMenuSystem::Profile_GetLostArkFound() { return Profile_Get("LostArkFound"); }
void cMenuSystem::Profile_SetLostArkFound(int value) { Profile_Set("LostArkFound", value); }
int cMenuSystem::Profile_GetInvertY() { return Profile_Get("InvertY"); }
void cMenuSystem::Profile_SetInvertY(int value) { Profile_Set("InvertY", value); }
int cMenuSystem::Profile_GetHeliKillCount() { return Profile_Get("HeliKillCount"); }
// Despite its name this adds, as do the unit, building and smash counts: with 12 stored, a value
// of 5 leaves 17. Pass the gain, not the new total.
void cMenuSystem::Profile_SetHeliKillCount(int value) { Profile_Set("HeliKillCount", value); }
int cMenuSystem::Profile_GetUnitKillCount() { return Profile_Get("UnitKillCount"); }
void cMenuSystem::Profile_SetUnitKillCount(int value) { Profile_Set("UnitKillCount", value); }
int cMenuSystem::Profile_GetBuildingKillCount() { return Profile_Get("BuildingKillCount"); }
void cMenuSystem::Profile_SetBuildingKillCount(int value) { Profile_Set("BuildingKillCount", value); }
int cMenuSystem::Profile_GetSmashCount() { return Profile_Get("SmashCount"); }
void cMenuSystem::Profile_SetSmashCount(int value) { Profile_Set("SmashCount", value); }
// A negative helicopter is an answer of its own (0), not a wrong index.
int cMenuSystem::Profile_GetHeli(int heli) { return heli < 0 ? 0 : Profile_Get("Heli", heli); }
void cMenuSystem::Profile_SetHeli(int value, int heli) { Profile_Set("Heli", value, heli); }
// Differs from Profile_GetHeli for a negative number: this one goes on to Profile_Get, which logs
// a warning before it returns 0.
int cMenuSystem::Profile_GetUsedHeli(int heli) { return Profile_Get("UsedHeli", heli); }
void cMenuSystem::Profile_SetUsedHeli(int value, int heli) { Profile_Set("UsedHeli", value, heli); }
int cMenuSystem::Profile_GetSkin(int skin) { return Profile_Get("Skin", skin); }
void cMenuSystem::Profile_SetSkin(int value, int skin) { Profile_Set("Skin", value, skin); }
int cMenuSystem::Profile_GetHiddenCrate(int crate) { return Profile_Get("HiddenCrate", crate); }
void cMenuSystem::Profile_SetHiddenCrate(int value, int crate) { Profile_Set("HiddenCrate", value, crate); }
int cMenuSystem::Profile_GetOndoKill(int character) { return Profile_Get("OndoKill", character); }
void cMenuSystem::Profile_SetOndoKill(int value, int character) { Profile_Set("OndoKill", value, character); }
// The one field returned with its sign, so a stored -1 comes back as -1 and not as 65535.
// GetControlName reads the same field for its key codes.
int cMenuSystem::Profile_GetRefineControl(int slot) { return Profile_Get("RefineControl", slot); }
void cMenuSystem::Profile_SetRefineControl(int value, int slot) { Profile_Set("RefineControl", value, slot); }

namespace
{
// Level and row are checked one by one, because the combined index alone would hide a mistake:
// level LEVEL_COUNT of row 0 has the same index as level 0 of row 1 and would pass Profile_Get's
// own check.
bool LevelInRange(const char* method, int level, int row)
{
    if (level >= 0 && level < cProfile::LEVEL_COUNT && row >= 0 && row < cProfile::LEVEL_ROWS)
        return true;
    VisError_cl::Get().Warning("%s: level %d of row %d is outside the profile's levels; nothing is read or written",
                               method, level, row);
    return false;
}
}

int cMenuSystem::Profile_GetLevel(int level, int row)
{
    if (!LevelInRange("Profile_GetLevel", level, row))
        return 0;
    // The levels lie row after row in a single field, so row 1 starts at index LEVEL_COUNT.
    // Profile_SetLevel must use the same formula.
    return Profile_Get("Level", row * cProfile::LEVEL_COUNT + level);
}

void cMenuSystem::Profile_SetLevel(int value, int level, int row)
{
    if (LevelInRange("Profile_SetLevel", level, row))
        Profile_Set("Level", value, row * cProfile::LEVEL_COUNT + level);
}

int cMenuSystem::Profile_GetResolutionWidth() { return Profile_Get("ResolutionWidth"); }
int cMenuSystem::Profile_GetResolutionHeight() { return Profile_Get("ResolutionHeight"); }

// Writes the profile's two fields only; the menu's chosen size in mResolution is separate and is
// set by SetGraphicsResolution.
void cMenuSystem::Profile_SetResolution(int width, int height)
{
    Profile_Set("ResolutionWidth", width);
    Profile_Set("ResolutionHeight", height);
}

// False means either that there is no profile or that loading it failed.
bool cMenuSystem::Profile_Load()
{
    cProfile* profile = GetProfile();
    return profile && profile->Load();
}

// The setters above make no Save call themselves, so this is the menu's explicit request to save
// the profile.
bool cMenuSystem::Profile_Save()
{
    cProfile* profile = GetProfile();
    return profile && profile->Save();
}

void cMenuSystem::Profile_UnlockAllLevelAndHeli()
{
    if (cProfile* profile = GetProfile())
        (void)profile->UnlockAll();
}

void cMenuSystem::Profile_ResetAllLevelAndHeli()
{
    if (cProfile* profile = GetProfile())
        (void)profile->ResetProgress();
}

// ---- Sessions, lobby, platform

namespace
{
// Null when there is no network manager or it has no platform manager. Looking it up on each call
// avoids holding a pointer to a manager that has since gone.
cPlatformManager* Platform()
{
    cNetworkManager* network = cNetworkManager::Instance();
    return network ? network->GetPlatformManager() : nullptr;
}
}

void cMenuSystem::CreateSession(int role, int levelIndex, int difficulty, int rankedMode)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    // The session is requested first, so the lobby information is filled in with that request
    // already made.
    network->CreateSession(role, levelIndex, difficulty, rankedMode);
    if (cPlatformManager* platform = network->GetPlatformManager())
        platform->FillLobbyInfo(true);
}

void cMenuSystem::SearchSessions(bool quickMatch)
{
    if (cNetworkManager* network = cNetworkManager::Instance())
    {
        // The search is started for both values of quickMatch; the flag is passed on afterwards.
        network->SearchSessions();
        network->FindQuickMatch(quickMatch);
    }
}

int cMenuSystem::GetNumSessions() const
{
    const cPlatformManager* platform = Platform();
    return platform ? platform->GetNumSessions() : 0;
}

// An unknown session, a null key or an absent platform gives an empty text, because the shared
// string is cleared before the lookup.
const char* cMenuSystem::GetFoundSessionInfo(int session, const char* key) const
{
    gSessionInfoText.clear();
    cPlatformManager* platform = Platform();
    const cPropertyList* info = platform && key ? platform->GetFoundSessionInfo(session) : nullptr;
    if (info)
        gSessionInfoText = info->GetString(key);
    return gSessionInfoText.c_str();
}

void cMenuSystem::JoinToSession(int session)
{
    cPlatformManager* platform = Platform();
    // Sessions are numbered from 1 here and from 0 in the platform manager. With four found, 1
    // joins session 0 and 4 joins session 3, while 0 and 5 are ignored.
    if (platform && session >= 1 && session <= platform->GetNumSessions())
        platform->JoinToSession(session - 1);
}

bool cMenuSystem::CheckSinglePlayerFeature() const
{
    const cPlatformManager* platform = Platform();
    return platform && platform->CheckSinglePlayerFeature();
}

// The argument has no influence on the answer; it is accepted and ignored.
bool cMenuSystem::CheckOnlineStatus(bool) const
{
    const cPlatformManager* platform = Platform();
    return platform && platform->CheckOnlineStatus();
}

bool cMenuSystem::IsUserOnline() const
{
    const cPlatformManager* platform = Platform();
    return platform && platform->IsUserOnline();
}

// Points into the platform manager, which keeps ownership, so callers must not delete it and must
// expect null.
cLobbyInfo* cMenuSystem::GetLobbyInfo() const
{
    cPlatformManager* platform = Platform();
    return platform ? &platform->GetLobbyInfo() : nullptr;
}

void cMenuSystem::UpdateReadyStatus(bool ready)
{
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->SetReady(ready);
}

void cMenuSystem::HostStartGame()
{
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->HostStartGame();
}

// Leaves the session but keeps the network manager, so another session can be requested
// afterwards.
void cMenuSystem::DestroyMultiplayer()
{
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->LeaveSession();
}

void cMenuSystem::ShowGamerCard(int player)
{
    if (cPlatformManager* platform = Platform())
        platform->ShowGamerCard(player);
}

void cMenuSystem::ShowAchievements()
{
    if (cPlatformManager* platform = Platform())
        platform->ShowAchievements();
}

void cMenuSystem::UnlockAchievement(int achievement)
{
    if (cPlatformManager* platform = Platform())
        platform->UnlockAchievement(achievement);
}

void cMenuSystem::ShowStatsOverlay()
{
    if (cPlatformManager* platform = Platform())
        platform->ShowStatsOverlay();
}

bool cMenuSystem::WriteScoreToLeaderboard(long long board, long long score, long long time, long long extra)
{
    // Logged before the platform is looked up, so the attempt leaves a trace even when the method
    // returns false for lack of one.
    VisError_cl::Get().SystemMessage("[LDB] MenuSystem::WriteScoreToLeaderboard(%lld, %lld, %lld)", board, score, time);
    cPlatformManager* platform = Platform();
    return platform && platform->WriteScoreToLeaderboard(board, score, time, extra);
}

// The four numbers are accepted for the caller's sake but not used. The resulting rows are read
// with GetTotalNumberOfRows and GetLeaderboardQueryResult.
void cMenuSystem::QueryLeaderboard(float, float, float, float)
{
    if (cPlatformManager* platform = Platform())
        platform->QueryLeaderboard();
}

void cMenuSystem::QueryBestScore(int board)
{
    if (cPlatformManager* platform = Platform())
        platform->QueryBestScore(board);
}

const char* cMenuSystem::GetLeaderboardQueryResult(int row, int column) const
{
    cPlatformManager* platform = Platform();
    // Rows count from 0 up to the total. For columns only negative numbers are refused here; a
    // column that yields null becomes an empty text below.
    if (!platform || row < 0 || row >= platform->GetTotalNumberOfRows() || column < 0)
        return "";
    const char* text = platform->GetLeaderboardQueryResult(row, column);
    return text ? text : "";
}

int cMenuSystem::GetTotalNumberOfRows() const
{
    const cPlatformManager* platform = Platform();
    return platform ? platform->GetTotalNumberOfRows() : 0;
}

// ---- Notices

void cMenuSystem::WriteScoreToLeaderboardFinished() { (void)ExecuteScript("WriteScoreToLeaderboardFinished()"); }
// The script function's name in each of these notices is a contract with the menu script: rename
// one side and the notice no longer reaches it. ExecuteScript's result is dropped, so a failure
// goes unreported here.
void cMenuSystem::QueryLeaderboardFinished() { (void)ExecuteScript("UpdateLeaderboardQueryResult()"); }
void cMenuSystem::NotifyUpdateBestScore() { (void)ExecuteScript("UpdateBestScore()"); }
void cMenuSystem::NotifySessionsFound() { (void)ExecuteScript("SessionsFound()"); }
void cMenuSystem::NotifyJoinedToSession() { (void)ExecuteScript("JoinedToSession()"); }
void cMenuSystem::NotifyJoinToSessionFailed() { (void)ExecuteScript("JoinToSessionFailed()"); }
void cMenuSystem::NotifySocketConnectionFailed() { (void)ExecuteScript("SocketConnectionFailed()"); }
void cMenuSystem::NotifyCreateQuickMatchSession() { (void)ExecuteScript("CreateQuickMatchSession()"); }
void cMenuSystem::NotifyJoinQuickMatchSession() { (void)ExecuteScript("JoinQuickMatchSession()"); }
void cMenuSystem::UpdateLobbyInfo() { (void)ExecuteScript("UpdateLobbyInfo()"); }
void cMenuSystem::NotifySubSigninSuccessful() { (void)ExecuteScript("SubSigninSuccessful();"); }

// ---- Score and time

void cMenuSystem::SetScore(int score, int seconds)
{
    VisError_cl::Get().SystemMessage("[LDB] MenuSystem::SetScore(%d, %d)", score, seconds);
    // These two members carry the result of the mission over to the menu; GetMissionTime and
    // GetTimeScore depend on the seconds set here.
    mMissionScore = score;
    mMissionTime = seconds;
}

const char* cMenuSystem::GetMissionTime() const
{
    const int t = mMissionTime;
    // For 3725 seconds: 3725 / 3600 is 1, the remaining 125 / 60 is 2 and 3725 % 60 is 5, giving
    // "(1:02:05)". Hours are not padded.
    std::snprintf(gMissionTimeText, sizeof(gMissionTimeText), "(%d:%02d:%02d)", t / 3600, t % 3600 / 60, t % 60);
    return gMissionTimeText;
}

// Turns the time left under a limit into a bonus. With the start values below, 60 seconds leave
// 300; 300 * 1 / 3000 is 0.1, which gives 300 points, 450 on difficulty 2 and 900 on difficulty 3.
int cMenuSystem::GetTimeScore() const
{
    int maxTime = 360;
    int multiplier = 1;
    int maxScore = 3000;
    float power = 1.0f;
    // The keys are built from the previous level's name. Without such a level or a settings
    // database, the start values above are used.
    const cLevelInfo* level = cLevelLoadingState::GetPreviousLevel();
    if (level && Settings())
    {
        const cSettingsGroup& global = Settings()->GetGroup("Global");
        // The 32 extra characters hold the longest prefix, "BonusScoreMax_" with 14 letters, and
        // the terminator.
        char key[cLevelInfo::TEXT_CHARS + 32];
        std::snprintf(key, sizeof(key), "BonusTimeMax_%s", level->mName);
        (void)global.GetInt(key, &maxTime);
        std::snprintf(key, sizeof(key), "BonusTimeMul_%s", level->mName);
        (void)global.GetInt(key, &multiplier);
        std::snprintf(key, sizeof(key), "BonusScoreMax_%s", level->mName);
        (void)global.GetInt(key, &maxScore);
        (void)global.GetFloat("BonusTimePow", &power);
    }
    // maxScore is the divisor below, so 0 has to be caught here; a multiplier of 0 means there is
    // no time bonus.
    if (multiplier == 0 || maxScore == 0)
        return 0;
    float ratio = static_cast<float>(maxTime - mMissionTime) * static_cast<float>(multiplier) / static_cast<float>(maxScore);
    if (!std::isfinite(ratio))
        ratio = 0.0f;
    // A mission slower than the limit gives a negative ratio, which becomes 0. This must come
    // before pow, which returns NaN for a negative base with a fractional exponent.
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    const float raw = std::pow(ratio, power) * static_cast<float>(maxScore);
    // A negative power with a ratio of 0 gives infinity, which counts as no bonus. The ceiling of
    // a quarter of INT32_MAX leaves room for the tripling below without overflow.
    int bonus = std::isfinite(raw) ? static_cast<int>(std::clamp(raw, 0.0f, static_cast<float>(INT32_MAX / 4))) : 0;
    // std::clamp needs its upper bound not to be below the lower one, so a negative maxScore is
    // raised to 0 here.
    bonus = std::clamp(bonus, 0, std::max(maxScore, 0));
    // Applied after the cap, so a harder difficulty can exceed maxScore: a full 3000 becomes 9000
    // on difficulty 3. Halving drops the fraction, so 301 becomes 451 on difficulty 2.
    switch (GetDifficulty())
    {
    case 2: bonus += bonus / 2; break;
    case 3: bonus *= 3; break;
    default: break;
    }
    return bonus;
}
