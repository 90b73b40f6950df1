// The script's presentation and HUD functions: most act on this peer's screen only;
// subtitles, hints, radio lines and the health indicator also travel as messages.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "mission/cMissionScript.h"
#include "mission/cRemoteCallText.h"
#include "msggen/msGenHealthIndicator.h"
#include "msggen/msGenHint.h"
#include "msggen/msGenRadioMessage.h"
#include "msggen/msGenSubtitle.h"
#include "player/cCutsceneCamera.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"
#include "player/PlayerCameras.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/cGuiOverlay.h"
#include "ui/cHealthIndicator.h"
#include "ui/cTextIds.h"

#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int RADIO_CHARS = 255;
constexpr int BANNER_CHARS = 63;
constexpr unsigned BANNER_TEXT_COLOUR = 0xFF28F040u;   // (40, 240, 64, 255)
constexpr unsigned BANNER_NUMBER_COLOUR = 0xFF00DDFFu; // (0, 221, 255, 255)

cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }
cGuiOverlay* Overlay() { return cGuiOverlay::Instance(); }
// While the script's flag is 1, as it is during ClientInit, a command takes effect here and is not
// sent, since each peer runs that function itself.
bool LocalOnly() { return cMissionScript::sLocalOnly == 1; }

// Radio lines are shown byte by byte and bounded.
VString BoundedRadioText(const char* text)
{
    // The extra byte holds the terminator: a line of 300 bytes is cut to its first 255.
    char bounded[RADIO_CHARS + 1] = {};
    std::snprintf(bounded, sizeof(bounded), "%s", text ? text : "");
    return VString(bounded);
}

// A command that rides in a message is a plain call or nothing.
bool CheckCommand(const char* command, VString& error)
{
    // No command is a valid choice, so null and the empty text pass and leave the error untouched.
    if (!command || !*command)
        return true;
    cRemoteCallText parsed;
    return parsed.Parse(command, error);
}

// Local player i (0 or 1); a warning and null for anything else.
cPlayer* LocalPlayer(int index, const char* function)
{
    if (index < 0 || index > 1)
    {
        VisError_cl::Get().Warning("%s: player index %d is not 0 or 1, ignored", function, index);
        return nullptr;
    }
    // Even a valid index can give null, when that player does not exist; callers test for it.
    return MyGameManager::GlobalManager().GetPlayer(index);
}

bool IsVisionMode(int mode, const char* function)
{
    if (mode >= 0 && mode < cPlayer::VISION_MODE_COUNT)
        return true;
    VisError_cl::Get().Warning("%s: vision mode %d is not 0 to 11, ignored", function, mode);
    return false;
}

template <class tVisit>
void ForBothLocalPlayers(tVisit visit)
{
    // Visits each local player once. Both slots may hold the same player, who would otherwise be
    // visited twice and, for example, be given the same points two times.
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* first = game.GetPlayer(0);
    cPlayer* second = game.GetPlayer(1);
    if (first)
        visit(*first);
    if (second && second != first)
        visit(*second);
}

// The banner's text: upper case, anything outside Latin letters, digits and blanks as '_'.
void BannerText(int textId, char (&text)[BANNER_CHARS + 1])
{
    // An id without a name gives an empty banner text; a long name is cut to 63 characters.
    const char* name = cTextIds::GetName(textId);
    std::snprintf(text, sizeof(text), "%s", name ? name : "");
    for (char* c = text; *c; ++c)
    {
        // isalnum and toupper are undefined for negative values, which a plain char above 127 can
        // be, so the byte is made unsigned first.
        const unsigned char byte = static_cast<unsigned char>(*c);
        // For example, "Tank-kill 2" becomes "TANK_KILL 2".
        if (std::isalnum(byte) || byte == ' ')
            *c = static_cast<char>(std::toupper(byte));
        else
            *c = '_';
    }
}
}

// ---- Replicated

void cMission::Subtitle(int textId, float time)
{
    // The message goes to the other peers only, so the subtitle is shown here from a second, local
    // message. The sent one cannot be reused, because SendToOthers takes it over and may already
    // have released it.
    if (!LocalOnly())
        if (cMsgSubtitle* msg = CreateMsgSubtitle())
        {
            msg->mTextId = textId;
            msg->mTime = time;
            SendToOthers(msg);
        }
    cMsgSubtitle local;
    local.mTextId = textId;
    local.mTime = time;
    OnMsgSubtitle(local);
}

// Returns false, with the reason in error, only when the command does not parse; nothing is sent
// or shown in that case. True does not promise that the hint is visible, since there may be no
// overlay.
bool cMission::Hint(int textId, float time, bool autoHide, const char* command, int type, VString& error)
{
    if (!CheckCommand(command, error))
        return false;
    cMsgHint local;
    local.mTextId = textId;
    local.mTime = time;
    local.mAutoHide = autoHide;
    local.mCommand = command ? command : "";
    local.mType = type;
    if (!LocalOnly())
        if (cMsgHint* msg = CreateMsgHint())
        {
            msg->mTextId = textId;
            msg->mTime = time;
            msg->mAutoHide = autoHide;
            msg->mCommand = local.mCommand;
            msg->mType = type;
            SendToOthers(msg);
        }
    OnMsgHint(local);
    return true;
}

// As with Hint, a bad command stops the call before anything is sent or shown.
bool cMission::HealthIndicator(const char* names, int textId, const char* command, int barType, VString& error)
{
    if (!CheckCommand(command, error))
        return false;
    // With the local-only flag only the host acts.
    if (LocalOnly() && !IsHost())
        return true;
    cMsgHealthIndicator local;
    local.mObjectKey = names ? names : "";
    local.mTextId = textId;
    local.mCmd = command ? command : "";
    local.mHPBarType = barType;
    // The host sends even while the local-only flag is set, unlike the other replicated commands
    // here. A client's call without the flag gets this far too, but changes just its own screen.
    if (IsHost())
        if (cMsgHealthIndicator* msg = CreateMsgHealthIndicator())
        {
            msg->mObjectKey = local.mObjectKey;
            msg->mTextId = textId;
            msg->mCmd = local.mCmd;
            msg->mHPBarType = barType;
            SendToOthers(msg);
        }
    OnMsgHealthIndicator(local);
    return true;
}

void cMission::RadioMessage(const char* text)
{
    // Cut before sending, which keeps the message short. OnMsgRadioMessage cuts again, because a
    // line from another peer need not have come through here.
    const VString bounded = BoundedRadioText(text);
    if (!LocalOnly())
        if (cMsgRadioMessage* msg = CreateMsgRadioMessage())
        {
            msg->mText = bounded;
            SendToOthers(msg);
        }
    cMsgRadioMessage local;
    local.mText = bounded;
    OnMsgRadioMessage(local);
}

void cMission::OnMsgSubtitle(const cMsgSubtitle& msg)
{
    // The time may come from another peer, so a NaN or infinite value is replaced by 0 before the
    // overlay gets it.
    if (cGuiOverlay* overlay = Overlay())
        overlay->ShowSubtitle(msg.mTextId, std::isfinite(msg.mTime) ? msg.mTime : 0.0f);
}

void cMission::OnMsgHint(const cMsgHint& msg)
{
    cGuiOverlay* overlay = Overlay();
    if (!overlay)
        return;
    // A command that is not a plain call is dropped; the hint still shows.
    VString error;
    // Hint has already checked a local command, but one in a received message is checked here for
    // the first time.
    const bool plain = CheckCommand(msg.mCommand.AsChar(), error);
    if (!plain)
        VisError_cl::Get().Warning("Hint from peer %u: command dropped: %s", msg.mSenderPeer,
                                   VPrintableText(error.AsChar()).c_str());
    overlay->ShowHint(msg.mTextId, std::isfinite(msg.mTime) ? msg.mTime : 0.0f, msg.mAutoHide,
                      plain ? msg.mCommand.AsChar() : "", msg.mType);
}

void cMission::OnMsgHealthIndicator(const cMsgHealthIndicator& msg)
{
    VString error;
    // A command that does not parse is replaced by an empty one without a warning, and the
    // indicator still starts.
    mHealthIndicatorCommand = CheckCommand(msg.mCmd.AsChar(), error) ? msg.mCmd : VString();
    // The names are stored in the mission first, so that Start is given text that outlasts the
    // message.
    mHealthIndicatorNames = msg.mObjectKey;
    cHealthIndicator::Instance().Start(mHealthIndicatorNames.AsChar(), msg.mTextId,
                                       mHealthIndicatorCommand.AsChar(), msg.mHPBarType);
}

void cMission::OnMsgRadioMessage(const cMsgRadioMessage& msg)
{
    if (cGuiOverlay* overlay = Overlay())
        overlay->AddMessage(BoundedRadioText(msg.mText.AsChar()).AsChar(), 0);
}

// Subtitles, hints and radio lines are accepted from any peer, while the health indicator is taken
// from the host alone. Each handler looks the mission up on arrival and ignores the message if
// there is none.
void cMission::RegisterPresentationMessageHandlers()
{
    cMsgSubtitle::sHandler = [](cMsgSubtitle& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSubtitle(msg);
    };
    cMsgHint::sHandler = [](cMsgHint& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgHint(msg);
    };
    cMsgRadioMessage::sHandler = [](cMsgRadioMessage& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgRadioMessage(msg);
    };
    // The indicator and its command follow the host alone.
    cMsgHealthIndicator::sHandler = [](cMsgHealthIndicator& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgHealthIndicator(msg);
    };
}

// ---- This peer only

void cMission::HideHint()
{
    if (cGuiOverlay* overlay = Overlay())
        overlay->CloseCurrentHint();
}

void cMission::RemoveAllHints()
{
    if (cGuiOverlay* overlay = Overlay())
        overlay->RemoveAllHints();
}

void cMission::GuiSetBar2Visible(int mode)
{
    if (cGuiOverlay* overlay = Overlay())
        overlay->SetBar2Visible(mode);
}

void cMission::GuiSetBar2Text(int textId)
{
    if (cGuiOverlay* overlay = Overlay())
        overlay->SetBar2Text(textId);
}

void cMission::GuiSetBar2Value(float value)
{
    if (cGuiOverlay* overlay = Overlay())
        overlay->SetBar2Value(std::isfinite(value) ? value : 0.0f);
}

void cMission::SetShowObjectives(bool show)
{
    if (cGuiOverlay* overlay = Overlay())
        overlay->SetObjectivesShown(show);
}

// Forgets the names and the command that OnMsgHealthIndicator stored, then stops the indicator
// itself.
void cMission::DisableHealthIndicator()
{
    mHealthIndicatorNames = VString();
    mHealthIndicatorCommand = VString();
    cHealthIndicator::Instance().Stop();
}

void cMission::Fade(int fadeType, float timeIn, float timeOut) { FadeColor(fadeType, timeIn, timeOut, VColorRef(0, 0, 0, 255)); }

void cMission::FadeColor(int fadeType, float timeIn, float timeOut, VColorRef colour)
{
    // Another number fades to covered, as every kind but the two fade-ins does.
    if (fadeType < FadeIn || fadeType >= Fade_MAX)
    {
        VisError_cl::Get().Warning("Fade: fade type %d is not 0 to %d; fading out", fadeType, Fade_MAX - 1);
        fadeType = FadeOut;
    }
    // The range test above guarantees that the number is a real eFade value here; a type of -1 or
    // Fade_MAX arrives as FadeOut.
    cCutsceneCamera::AddFade(static_cast<eFade>(fadeType), timeIn, timeOut, colour, false);
}

void cMission::DebugPrint(const char* text, int kind)
{
    if (cGuiOverlay* overlay = Overlay())
        overlay->AddDebugMessage(text, kind);
}

// Shows the line just as OnMsgRadioMessage does, but on this screen alone: no message is sent,
// whatever the local-only flag says.
void cMission::RadioMessage_Objective(const char* text)
{
    if (cGuiOverlay* overlay = Overlay())
        overlay->AddMessage(BoundedRadioText(text).AsChar(), 0);
}

// Goes to the driving player's HUD alone; without a driving player or a HUD the achievement is not
// shown.
void cMission::ShowAchievement(const char* textureName, float time)
{
    cPlayer* driving = GetDrivingPlayer();
    if (cPlayerHud* hud = driving ? driving->GetHud() : nullptr)
        hud->QueueAchievement(textureName, time);
}

void cMission::AddScore(int playerIndex, int points)
{
    if (cPlayer* player = LocalPlayer(playerIndex, "AddScore"))
        player->AddScorePoints(points);
}

void cMission::AddScoreValue(float points)
{
    // One NaN added to a running total would turn it and each later total into NaN, so such a
    // value is ignored.
    if (!std::isfinite(points))
        return;
    ForBothLocalPlayers([&](cPlayer& player) {
        if (cPlayerHud* hud = player.GetHud())
            hud->AddScore(points);
    });
}

// With points, the banner shows a text and a number in two colours and the points are scored; with
// 0 points it shows the text alone, in the number's colour. Without an overlay the call ends early
// and scores nothing.
void cMission::Awesome(int textId, int points)
{
    cGuiOverlay* overlay = Overlay();
    if (!overlay)
        return;
    cGuiOverlay::cBanner banner;
    banner.mTextId = textId;
    char text[BANNER_CHARS + 1] = {};
    BannerText(textId, text);
    std::snprintf(banner.mText, sizeof(banner.mText), "%s", text);
    if (points != 0)
    {
        AddScoreValue(static_cast<float>(points));
        // Difficulty 3 shows the points times 4, difficulty 2 times 2 and others unchanged: 50
        // points at difficulty 3 read "200". The factor applies to the shown number, not to the
        // points passed on above; long long keeps the product from overflowing an int.
        const long long factor = mDifficulty == 3 ? 4 : mDifficulty == 2 ? 2 : 1;
        std::snprintf(banner.mNumber, sizeof(banner.mNumber), "%lld", static_cast<long long>(points) * factor);
        banner.mColour = BANNER_TEXT_COLOUR;
        banner.mNumberColour = BANNER_NUMBER_COLOUR;
    }
    else
        banner.mColour = BANNER_NUMBER_COLOUR;
    overlay->ShowBanner(banner);
}

void cMission::SetUnitMarkerDistance(float nearDistance, float farDistance)
{
    mUnitMarkerDistance[0] = nearDistance;
    mUnitMarkerDistance[1] = farDistance;
}

// Puts vision mode 3 on player 0, or takes it off again; player 1's view is left alone.
void cMission::SetGuiDistortion(bool on)
{
    cPlayer* driving = MyGameManager::GlobalManager().GetPlayer(0);
    if (!driving)
        return;
    if (on)
        driving->ApplyVisionMode(3);
    else
        driving->ClearVisionMode(3);
}

void cMission::AddCameraShake(float strength, float time, int first, int second)
{
    if (cPlayerTPSGameCamera* camera = GetLocalPlayerTPSCamera())
        camera->AddCameraShake(strength, time, first, second);
}

// Passes on whether a mode is allowed for the player; choosing the mode to show is the part of
// SetFlirType.
void cMission::SetEnableFlir(int playerIndex, int mode, bool allowed)
{
    cPlayer* player = LocalPlayer(playerIndex, "SetEnableFlir");
    if (player && IsVisionMode(mode, "SetEnableFlir"))
        player->SetVisionModeAllowed(mode, allowed);
}

void cMission::SetFlirType(int playerIndex, int mode)
{
    cPlayer* player = LocalPlayer(playerIndex, "SetFlirType");
    if (player && IsVisionMode(mode, "SetFlirType"))
        player->ApplyVisionMode(mode);
}

void cMission::SetToneMapping(float f1, float c1, float c2, float c3, float f2, float f3)
{
    ForBothLocalPlayers([&](cPlayer& player) { player.SetCustomToneMapping(f1, c1, c2, c3, f2, f3); });
}

void cMission::SetToneMappingDefault()
{
    // The array must keep the order of SetToneMapping's parameters: element 0 is f1, 1 to 3 are c1
    // to c3, and 4 and 5 are f2 and f3. StoreDefaultToneMapping fills it from the player's values.
    const float* d = mToneMappingDefault;
    SetToneMapping(d[0], d[1], d[2], d[3], d[4], d[5]);
}

void cMission::StoreDefaultToneMapping()
{
    cPlayer::GetToneMapping(mToneMappingDefault);
}

void cMission::AddRumble(int lowMotor, int highMotor, float seconds)
{
    // Taken as unsigned: a negative strength is a huge one.
    const auto capped = [](int value) {
        // 70000 gives 65535, and so does -1, which reads as 4294967295 when unsigned; 0 to 65535
        // pass unchanged.
        return static_cast<unsigned>(value) > 65535u ? 65535 : value;
    };
    if (cPadVibration* vibration = GetPadVibration())
        vibration->Start(capped(lowMotor), capped(highMotor), seconds);
}

void cMission::StopAllRumbles()
{
    if (cPadVibration* vibration = GetPadVibration())
        vibration->StopAll();
}

// Records the request and returns; the camera changes when BeginPathWalkerCamera next runs.
void cMission::StartPathWalkerCamera(const char* pathName, const char* secondName, float speed, bool flag)
{
    RequestPathWalkerCamera(pathName, secondName, speed, flag);
}
