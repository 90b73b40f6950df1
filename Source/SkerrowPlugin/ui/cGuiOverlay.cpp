/*
 * Draws the in-game overlay once a frame and keeps its message queue, debug lines, mission clock
 * times and voice settings. Draw works out the frame time, redoes stored texts if the language
 * changed, and then passes the time to one drawing routine after another. Messages wait in
 * mMessages; the front one is drawn by mMessageAge and dropped when its life is over. StepUpdate
 * advances the clock separately, at the fixed step. IsHudVisible decides between the second bar
 * and the letterbox, and SetHidden cuts speech and subtitles short when the overlay becomes
 * hidden.
 */
#include "ui/cGuiOverlay.h"

#include "audio/cSoundManager.h"
#include "audio/cVoiceLineSeam.h"

#include "MyGameManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "audio/cSoundManager.h"
#include "states/cGameState.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cLevelInfo.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cKeyCurve.h"
#include "ui/cLocTable.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"
#include "ui/cRichText.h"
#include "Vision/VisRenderContext_cl.h"
#include "states/cSplitScreenState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int MESSAGE_BACKGROUND_ORDER = 1450;
// Well above the middle, where the crosshairs are: a line there is read, not aimed through.
constexpr float MESSAGE_Y = -340.0f;
constexpr float VIEW_MARGIN = 16.0f;
constexpr float DEBUG_X = 50.0f;
constexpr float DEBUG_Y = 300.0f;
constexpr float DEBUG_LINE_HEIGHT = 25.0f;
constexpr float STEP_SECONDS = 0.05f;

// Fills the recorded seam's part: there is no sound system that streams files yet.
class cRecordedVoiceSeam : public iVoiceSeam
{
public:
    void StartRadioLine(cGuiOverlay& overlay, const char*, cSoundInstance& instance) override
    {
        instance.Start(cGuiOverlay::RADIO_EVENT);
        overlay.OnRadioSoundCreated(false);
    }
    bool IsRadioLinePlaying(const cSoundInstance&) const override { return false; }
};

cSettingsGroup* Group(const char* name)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    return settings ? &settings->GetGroup(name) : nullptr;
}

VColorRef KindColour(int kind, float alpha)
{
    const uint8_t a = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    if (kind == 2 || kind == 5)
        return VColorRef(64, 240, 40, a);
    if (kind == 3)
        return VColorRef(255, 41, 0, a);
    return VColorRef(255, 255, 255, a);
}

VColorRef WithAlpha(VColorRef colour, float alpha)
{
    // The low 24 bits keep the colour and the top byte is replaced: opaque white at 0.5 becomes
    // 0x7FFFFFFF.
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return VColorRef::FromARGB((colour.GetARGB() & 0x00FFFFFFu) | (a << 24));
}

}

bool cGuiOverlay::QueueHasRoom(size_t size, const char* what)
{
    if (size < static_cast<size_t>(MAX_QUEUED))
        return true;
    VisError_cl::Get().Warning("Overlay: the %s queue holds %d entries; the new one is dropped", what, MAX_QUEUED);
    return false;
}

// The names complete the settings keys built in the constructor, and the index decides which
// events read a chance and spacing: 13 is Onhit, and from Timeisup on they keep 100 percent and no
// delay.
const char* const cGuiOverlay::VOICE_EVENT_NAMES[VOICE_EVENT_COUNT] = {
    "Boost",   "Boring",      "Collision", "Detecting",   "Dontshootcvbuilding", "Dontshootcvunit",
    "Dontshootfrbuilding", "Dontshootfrunit", "Furymode", "Idle", "Missionarea", "Neardeath",
    "Nmidown", "Onhit",       "Timeisup",  "Warning",     "Timeremain1",         "Timeremain2",
    "Timeremain3", "Timeremain4", "Timeremain5", "Timeremain10", "Timeremain30", "Timeremain60",
};

cGuiOverlay::cGuiOverlay() : mRecordedSeam(std::make_unique<cRecordedVoiceSeam>())
{
    // Radio lines stream through the sound system once it runs; the recorded seam otherwise.
    mVoiceSeam = GetSoundManager()->GetEventSystem() ? static_cast<iVoiceSeam*>(&cVoiceLineSeam::Get()) : mRecordedSeam.get();
    if (cSettingsGroup* global = Group("Global"))
    {
        global->GetBool("ShowSubtitles", &mShowSubtitles);
        global->GetBool("EnableDebugMessages", &mDebugEnabled);
    }
    if (cSettingsGroup* gui = Group("GUI"))
    {
        gui->GetFloat("SubtitleMinimumTime", &mSubtitleMinimumTime);
        gui->GetFloat("SubtitleTimePerChar", &mSubtitleTimePerChar);
        gui->GetFloat("HintTimePerChar", &mHintTimePerChar);
    }
    cSettingsGroup* sound = Group("Sound");
    if (sound)
    {
        sound->GetFloat("VoiceOverGameVolume", &mVoiceOverGameVolume);
        sound->GetFloat("VoiceOverGameFadeOut", &mVoiceOverGameFadeOut);
        sound->GetFloat("VoiceOverGameFadeIn", &mVoiceOverGameFadeIn);
    }
    for (int e = 0; e < VOICE_EVENT_COUNT; ++e)
    {
        cVoiceEvent& event = mVoiceEvents[e];
        if (!sound)
            continue;
        char key[96];
        std::snprintf(key, sizeof(key), "VOEvent_MaxCrankle_%s", VOICE_EVENT_NAMES[e]);
        event.mTemplates[0].SetEventName(sound->GetString(key));
        std::snprintf(key, sizeof(key), "VOEvent_MaxVessa_%s", VOICE_EVENT_NAMES[e]);
        event.mTemplates[1].SetEventName(sound->GetString(key));
        // Only the first fourteen events read their chance and spacing.
        if (e <= 13)
        {
            std::snprintf(key, sizeof(key), "VOPercent_%s", VOICE_EVENT_NAMES[e]);
            sound->GetFloat(key, &event.mPercent);
            std::snprintf(key, sizeof(key), "VODelay_%s", VOICE_EVENT_NAMES[e]);
            sound->GetFloat(key, &event.mDelay);
        }
    }
    mRadioTemplate.SetEventName(RADIO_EVENT);

    mPortraitMask = CreateScreenMask("data\\gui\\subtitle\\char1.dds", 100.0f, 65.0f, ALIGN_LEFT_BOTTOM, 1000, false);
    mChatBackground = CreateScreenMask("data\\gui\\subtitle\\ChatBg.dds", 85.0f, 55.0f, ALIGN_LEFT_BOTTOM, 1020, false);
    mChatLine = CreateScreenMask("data\\gui\\subtitle\\ChatLine.dds", 230.0f, 140.0f, ALIGN_LEFT_BOTTOM, 1010, false);
    mMessageBackground = CreateScreenMask("data\\gui\\objective_text\\ObjectiveBg.dds", 0.0f, 0.0f,
                                          ALIGN_CENTER_CENTER, MESSAGE_BACKGROUND_ORDER, false);
    // Remembered so that the first Draw does not take the starting language for a change and lay
    // everything out again.
    if (const cLocTable* table = cLocTable::Instance())
        mLayoutLanguage = table->GetCurrentLanguage();
    MakeStatusMasks();
}

cGuiOverlay::~cGuiOverlay() { Destroy(); }

void cGuiOverlay::Destroy()
{
    StopAllVoiceEvents();
    StopRadioLine();
    mSubtitles.clear();
    RemoveAllHints();
    mMessages.clear();
    HideStatusMasks();
    mObjectiveList.clear();
    mAwards.clear();
    mSkipPrompt.reset();
    mSkipPromptOther.reset();
    for (VSmartPtr<VisScreenMask_cl>* mask : {&mPortraitMask, &mChatBackground, &mChatLine, &mMessageBackground})
        if (*mask)
            (*mask)->SetVisibleBitmask(0);
}

float cGuiOverlay::FrameTime() const
{
    if (mFrameTimeOverride >= 0.0f)
        return mFrameTimeOverride;
    const MyGameManager& manager = MyGameManager::GlobalManager();
    const float dt = manager.GetRenderTime() - manager.GetPrevRenderTime();
    // A clock that stood still, ran back or gave no finite number counts as no time, so message
    // ages never go backwards.
    return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
}

bool cGuiOverlay::IsAnyHudActive() const
{
    if (const cMenuSystem* menus = cMenuSystem::MainMenu(); menus && menus->IsMenuActive())
        return false;
    MyGameManager& manager = MyGameManager::GlobalManager();
    for (int i = 0; i < 2; ++i)
        if (cPlayer* player = manager.GetPlayer(i); player && player->GetHud() && player->GetHud()->GetShownFlag())
            return true;
    return false;
}

// Stricter than IsAnyHudActive: with one of two local HUDs switched off, that gives true and this
// false. It is still asked here because the loop below would pass when there are no players.
bool cGuiOverlay::IsHudVisible() const
{
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    if (!menus || menus->IsMenuActive() || mHidden || !IsAnyHudActive())
        return false;
    // Every local HUD must be switched on.
    MyGameManager& manager = MyGameManager::GlobalManager();
    for (int i = 0; i < 2; ++i)
        if (cPlayer* player = manager.GetPlayer(i); player && player->GetHud() && !player->GetHud()->GetShownFlag())
            return false;
    return true;
}

void cGuiOverlay::SetHidden(bool hidden, bool secondFlag)
{
    // Only the change from shown to hidden clears things; a repeated call just stores the flags.
    // Queued messages are not cleared here and go on ageing unseen in DrawMessages.
    if (hidden && !mHidden)
    {
        ClearSubtitles();
        StopRadioLine();
        StopAllVoiceEvents();
        mAwards.clear();
        mAwardAge = 0.0f;
        // The players' HUD warnings end with the view they warned about.
        MyGameManager& manager = MyGameManager::GlobalManager();
        for (int i = 0; i < 2; ++i)
            if (cPlayer* player = manager.GetPlayer(i); player && player->GetHud())
                player->GetHud()->ClearWarnings();
    }
    mHidden = hidden;
    mHiddenSecondFlag = secondFlag;
}

void cGuiOverlay::StepUpdate()
{
    // The clock runs on by the step; the mission sets it again before the next one.
    mTimerPrevElapsed = mTimerElapsed;
    mTimerPrevRemaining = mTimerRemaining;
    if (mTimerShown)
    {
        mTimerElapsed += STEP_SECONDS;
        mTimerRemaining -= STEP_SECONDS;
    }
}

bool cGuiOverlay::IsSplit()
{
    const cSplitScreenState* split = cSplitScreenState::Instance();
    return split && split->IsSplitView();
}

// An unsplit screen gives the first bit. On a split one, a negative index gives every view and a
// player index that view's own mask, or 0 when the view is missing, which selects none.
uint32_t cGuiOverlay::ViewContexts(int playerIndex)
{
    if (!IsSplit())
        return 1u;
    if (playerIndex < 0)
        return 0xFFFFFFFFu;
    const VisRenderContext_cl* view = cSplitScreenState::GetPlayerView(playerIndex);
    return view ? view->GetRenderFilterMask() : 0u;
}

void cGuiOverlay::Draw()
{
    const float dt = FrameTime();
    // Every view of a split screen is a whole HUD: the overlay's texts go to each.
    const cTextContexts views(ViewContexts(-1));
    // Hints and subtitles store finished text, so a language change has to redo them before the
    // draws below. Messages with a text id look theirs up each frame and need nothing here.
    if (const cLocTable* table = cLocTable::Instance(); table && table->GetCurrentLanguage() != mLayoutLanguage)
    {
        mLayoutLanguage = table->GetCurrentLanguage();
        for (cHint& hint : mHints)
            LayOutHint(hint);
        // Queued lines read in the new language; their times stay.
        for (cSubtitle& subtitle : mSubtitles)
            subtitle.mText = VUniString(SubtitleLine(subtitle.mTextId, subtitle.mSpeaker).c_str());
        LayOutSkipPrompt();
    }
    DrawMessages(dt);
    DrawSubtitles(dt);
    UpdateVoiceDucking(dt);
    DrawHints(dt);
    DrawAwards(dt);
    DrawClock(dt);
    DrawSkipPrompt();
    DrawObjectives(dt);
    // Bar 2 shows with a HUD; without one, a hidden overlay shows the letterbox.
    if (IsHudVisible())
    {
        PlaceLetterbox(false);
        DrawBar2(dt);
    }
    else
    {
        PlaceLetterbox(mHidden);
        HideBar2();
    }
    DrawDebugLines(dt);
}

// ---- Messages

const char* cGuiOverlay::GetMessage(int index) const
{
    return index >= 0 && index < GetMessageCount() ? mMessages[static_cast<size_t>(index)].mText : nullptr;
}

int cGuiOverlay::GetMessageTextId(int index) const
{
    return index >= 0 && index < GetMessageCount() ? mMessages[static_cast<size_t>(index)].mTextId : 0;
}

void cGuiOverlay::DrawMessages(float dt)
{
    if (mMessages.empty())
    {
        mMessageBackground->SetVisibleBitmask(0);
        return;
    }
    // The line fades in over 1.064918 s (0.9390394 is one over that), stays full to 3.2236066 s
    // and fades out by 4 s; at 3.8 s alpha is 0.2 * 1.288, about 0.26. From 4 s to MESSAGE_LIFE it
    // is 0, a short gap before the next line.
    const float a = mMessageAge;
    float alpha = 0.0f;
    if (a < 0.0f)
        alpha = 0.0f;
    else if (a <= 1.064918f)
        alpha = a * 0.9390394f;
    else if (a <= 3.2236066f)
        alpha = 1.0f;
    else if (a <= 4.0f)
        alpha = (4.0f - a) * 1.2880068f;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (IsHudVisible())
    {
        const cMessage& front = mMessages.front();
        // Each view of a split screen centres its own line.
        float x = OverlaySlideCurve(a * 0.25f) * 2600.0f;
        // A local copy, because ConvertCase writes in place and the localized text must stay as it
        // is. A missing localized text leaves it empty, and the extra element keeps room for the
        // terminator.
        char16_t text[MESSAGE_CHARS + 1] = {};
        const char16_t* source = front.mTextId != 0 ? GetLocalizedText(front.mTextId) : nullptr;
        // Plain bytes are widened through unsigned char so that those from 0x80 up become Latin-1
        // characters; 0xE9 gives 0x00E9 where a signed char would give 0xFFE9.
        int length = 0;
        if (front.mTextId != 0)
            for (; source && source[length] != 0 && length < MESSAGE_CHARS; ++length)
                text[length] = source[length];
        else
            for (; front.mText[length] != '\0' && length < MESSAGE_CHARS; ++length)
                text[length] = static_cast<unsigned char>(front.mText[length]);
        text[length] = 0;
        cFontCache::ConvertCase(text, 1);
        // Centred on the line: the centred alignment halves the offset it is given, as it does the line's.
        PlaceScreenMask(mMessageBackground.GetPtr(), mMessageBackground->GetTextureFileName(), x, MESSAGE_Y,
                        ALIGN_CENTER_CENTER);
        // A view narrower than the band (half a split screen) shrinks band and line to fit it.
        const cTextScreen screen = GetTextScreen();
        // Sizes are compared in reference units, pixels divided by the screen's scale. At scale 1
        // a 640-wide view leaves 608 between its margins, so an 800-wide band gives 608 / 800 =
        // 0.76, and the text is drawn at the same share.
        float fit = 1.0f;
        if (screen.IsUp())
        {
            const float bandWidth = mMessageBackground->GetTargetWidth() / screen.mScale;
            const float viewWidth = screen.mWidth / screen.mScale - 2.0f * VIEW_MARGIN;
            if (bandWidth > viewWidth && bandWidth > 0.0f)
                fit = viewWidth / bandWidth;
        }
        cFontCache* fonts = cFontCache::Instance();
        if (screen.IsUp() && fonts)
        {
            // It enters from the right and leaves to the left, fading, but never past its view's edges:
            // a label is read whole while it shows. The centred alignment halves the offset.
            float lineWidth = 0.0f, lineHeight = 0.0f;
            MeasureTextBlockW(fonts->GetFont(cFontCache::THIN50), text, lineWidth, lineHeight, 0.0f, fit);
            // How far the line's centre may move before an edge enters the margin. In a 1280-wide
            // view at scale 1, a 600-wide line gets 340 - 16 = 324, so x is limited to 648 either
            // way, which the halving turns back into 324. A line wider than the view gets no room
            // and stays centred.
            const float room = std::max(0.0f, (screen.mWidth / screen.mScale - lineWidth) * 0.5f - VIEW_MARGIN);
            const float kept = std::clamp(x, -2.0f * room, 2.0f * room);
            if (kept != x)
                PlaceScreenMask(mMessageBackground.GetPtr(), mMessageBackground->GetTextureFileName(), kept,
                                MESSAGE_Y, ALIGN_CENTER_CENTER);
            x = kept;
        }
        // Comes after the clamp because the smaller band needs the final x. AlignBox is given
        // reference units, so the pixel sizes are divided by the scale.
        if (fit < 1.0f)
        {
            const float w = mMessageBackground->GetTargetWidth() * fit;
            const float h = mMessageBackground->GetTargetHeight() * fit;
            float px = 0.0f, py = 0.0f;
            AlignBox(screen, ALIGN_CENTER_CENTER, x, MESSAGE_Y, w / screen.mScale, h / screen.mScale, px, py);
            mMessageBackground->SetPos(px - 0.5f, py - 0.5f);
            mMessageBackground->SetTargetSize(w, h);
        }
        if (fonts)
            DrawTextBlockW(fonts->GetFont(cFontCache::THIN50), x, MESSAGE_Y, text, ALIGN_CENTER_CENTER,
                           KindColour(front.mKind, alpha), fonts->GetFont(cFontCache::THIN50BOLD), 0.0f, fit,
                           VColorRef(0, 0, 0, 255));
        mMessageBackground->SetColor(WithAlpha(VColorRef(255, 255, 255, 255), alpha));
        mMessageBackground->SetVisibleBitmask(0xFFFFFFFFu);
    }
    else
        mMessageBackground->SetVisibleBitmask(0);
    // Age runs on whether or not a HUD is visible, so a message can expire unseen. It is added
    // after drawing, which lets a message that starts an empty queue be drawn first at age 0.
    mMessageAge += dt;
    if (mMessageAge > MESSAGE_LIFE)
    {
        mMessages.pop_front();
        // The surplus is carried over: 4.34 s leaves the next message about 0.012 s old. At most
        // one message goes per frame, however long the frame was; an empty queue drops the surplus
        // so that a later message starts its fade from zero.
        mMessageAge -= MESSAGE_LIFE;
        if (mMessages.empty())
            mMessageAge = 0.0f;
    }
}

// ---- Debug lines

void cGuiOverlay::AddDebugMessage(const char* text, int kind)
{
    // A full list moves up one place, text and kind together, so index 0 stays the oldest and the
    // new line goes last.
    if (mDebugCount == DEBUG_LINES)
    {
        for (int i = 1; i < DEBUG_LINES; ++i)
        {
            std::memcpy(mDebugLines[i - 1], mDebugLines[i], sizeof(mDebugLines[i]));
            mDebugKinds[i - 1] = mDebugKinds[i];
        }
        --mDebugCount;
    }
    std::snprintf(mDebugLines[mDebugCount], sizeof(mDebugLines[mDebugCount]), "%s", text ? text : "");
    mDebugKinds[mDebugCount] = kind;
    ++mDebugCount;
    // Tops up to at least 5 s but never shortens: 8 s left stay 8, while a time that ran out goes
    // back to 5, which brings the older kept lines back too.
    mDebugDisplayTime = std::max(mDebugDisplayTime, 5.0f);
}

const char* cGuiOverlay::GetDebugMessage(int index) const
{
    return index >= 0 && index < mDebugCount ? mDebugLines[index] : nullptr;
}

int cGuiOverlay::GetDebugMessageKind(int index) const
{
    return index >= 0 && index < mDebugCount ? mDebugKinds[index] : 0;
}

VColorRef cGuiOverlay::GetDebugMessageColour(int index) const
{
    // An index outside the list gives kind 0 and so white. These kinds have their own palette: 2
    // is yellow here but green in KindColour.
    switch (GetDebugMessageKind(index))
    {
    case 1: return VColorRef(0, 255, 0, 255);
    case 2: return VColorRef(255, 255, 0, 255);
    case 3: return VColorRef(255, 0, 0, 255);
    case 4: return VColorRef(255, 128, 0, 255);
    default: return VColorRef(255, 255, 255, 255);
    }
}

void cGuiOverlay::DrawDebugLines(float dt)
{
    // Time runs only while there are lines and they are enabled, so switching them off holds the
    // countdown. Lines whose time is over stay stored until newer ones push them out.
    if (mDebugCount == 0 || !mDebugEnabled || mDebugDisplayTime <= 0.0f)
        return;
    mDebugDisplayTime -= dt;
    cFontCache* fonts = cFontCache::Instance();
    if (!fonts)
        return;
    for (int i = 0; i < mDebugCount; ++i)
        DrawTextBlock(fonts->GetFont(cFontCache::BOLD25), DEBUG_X, DEBUG_Y + DEBUG_LINE_HEIGHT * i, mDebugLines[i],
                      ALIGN_LEFT_TOP, GetDebugMessageColour(i), fonts->GetFont(cFontCache::BOLD25STROKE), 0.0f, 1.0f,
                      VColorRef(0, 0, 0, 255));
}
