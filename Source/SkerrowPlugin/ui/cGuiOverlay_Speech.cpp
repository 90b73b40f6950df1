// The overlay's spoken parts: subtitles with their radio lines, and the voice events.
#include "ui/cGuiOverlay.h"

#include "MyGameManager.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "audio/cSoundManager.h"
#include "states/cGameState.h"
#include "core/cMersenneTwister.h"
#include "mission/cLevelInfo.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/ControlTokens.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cKeyCurve.h"
#include "ui/cLocTable.h"
#include "ui/cMenuSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* DEFAULT_PORTRAIT = "data\\gui\\subtitle\\char1.dds";
constexpr float SUBTITLE_WRAP = 500.0f;
constexpr float SUBTITLE_VIEW_MARGIN = 16.0f;
constexpr float SUBTITLE_FRAME_X = 85.0f;
constexpr float SUBTITLE_BOTTOM = 65.0f;
constexpr const char* CHAT_BACKGROUND = "data\\gui\\subtitle\\ChatBg.dds";
// Stands in for a sound length that is zero, negative or not finite.
constexpr float NO_LENGTH_SECONDS = 3.0f;

// The clamp comes before the cast because converting an out-of-range float to uint8_t is
// undefined.
VColorRef WhiteWithAlpha(float alpha)
{
    return VColorRef(255, 255, 255, static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

void FadeGameVolume(float target, float seconds)
{
    if (cSoundManager* sound = GetSoundManager())
        sound->FadeGameVolume(target, seconds);
}
}

bool cGuiOverlay::IsCriticalHitFadeRunning() const
{
    const cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    return player && player->IsCriticalHitFadeRunning();
}

// While the critical hit fade of player 0 runs, the overlay leaves the game volume alone.
void cGuiOverlay::FadeGameVolumeBack()
{
    if (!IsCriticalHitFadeRunning())
        FadeGameVolume(1.0f, mVoiceOverGameFadeIn);
}

// ---- Subtitles

std::u16string cGuiOverlay::SubtitleLine(int textId, char (&speaker)[SPEAKER_CHARS + 1], bool* marked)
{
    // The speaker is what stands between the first two hash signs: "#abc#Hello" gives the speaker
    // "abc" and the text "Hello". Without a pair the text comes back whole, the speaker is empty
    // and marked is false.
    speaker[0] = '\0';
    if (marked)
        *marked = false;
    const char16_t* source = GetLocalizedText(textId);
    std::u16string text(source ? source : u"");
    const cLocTable* table = cLocTable::Instance();
    // A name found in the row's key is put in front, so it is the first pair and wins over one
    // written in the text.
    if (!text.empty() && textId >= 1 && textId <= cLocTable::ROW_COUNT && table)
        if (const char* name = FindIconNameInKey(table->GetKeyName(textId)))
            text = u"#" + std::u16string(name, name + std::strlen(name)) + u"#" + text;
    const size_t open = text.find(u'#');
    const size_t close = open == std::u16string::npos ? open : text.find(u'#', open + 1);
    if (close == std::u16string::npos)
        return text;
    // Longer names are cut to the buffer, and units outside ASCII become underscores.
    const size_t nameLength = std::min(close - open - 1, static_cast<size_t>(SPEAKER_CHARS));
    for (size_t i = 0; i < nameLength; ++i)
    {
        const char16_t c = text[open + 1 + i];
        speaker[i] = c < 0x80 ? static_cast<char>(c) : '_';
    }
    speaker[nameLength] = '\0';
    // Set even for an empty name, so "##Hello" counts as marked.
    if (marked)
        *marked = true;
    // Erases by the marker's real length, not by nameLength, so a cut name leaves no remains in
    // the text.
    text.erase(open, close - open + 1);
    return text;
}

void cGuiOverlay::ShowSubtitle(int textId, float time)
{
    // Happens before the room check, so even a subtitle that is turned away silences the voice
    // events.
    StopAllVoiceEvents();
    const char16_t* source = GetLocalizedText(textId);
    // Counted on the raw text, with any speaker marker still in it.
    const float lengthTime = static_cast<float>(source ? std::char_traits<char16_t>::length(source) : 0) *
                             mSubtitleTimePerChar;
    if (!std::isfinite(time))
        time = 0.0f;
    // A negative time replaces the queue: -4 clears it and lasts four seconds, -1 clears it and
    // lasts by text length. Zero queues behind the others and lasts by text length.
    if (time < 0.0f)
    {
        ClearSubtitles();
        time = time == -1.0f ? lengthTime : -time;
    }
    else if (time == 0.0f)
        time = lengthTime;
    // Applied last, so derived and given times alike respect the minimum.
    time = std::max(time, mSubtitleMinimumTime);
    if (!QueueHasRoom(mSubtitles.size(), "subtitle"))
        return;

    cSubtitle entry;
    entry.mTextId = textId;
    entry.mTime = time;
    // mRemaining counts down and mShown up, while mTotal stays as the measure for the fades.
    // OnRadioSoundLength replaces mRemaining and mTotal once the recording's length is known.
    entry.mRemaining = time;
    entry.mTotal = time;
    bool marked = false;
    const std::u16string text = SubtitleLine(textId, entry.mSpeaker, &marked);
    // Two marked lines in a row from one speaker keep the portrait still: the earlier line does
    // not slide out and this one does not slide in. Both still fade.
    if (marked && !mSubtitles.empty() && std::strcmp(mSubtitles.back().mSpeaker, entry.mSpeaker) == 0)
    {
        mSubtitles.back().mSlideOut = false;
        entry.mSlideIn = false;
    }
    const char* portrait = entry.mSpeaker[0] ? FindIconTexture(entry.mSpeaker) : nullptr;
    entry.mPortrait = portrait ? portrait : DEFAULT_PORTRAIT;
    entry.mText = VUniString(text.c_str());
    mSubtitles.push_back(std::move(entry));
}

const cGuiOverlay::cSubtitle* cGuiOverlay::GetSubtitle(int index) const
{
    return index >= 0 && index < GetSubtitleCount() ? &mSubtitles[static_cast<size_t>(index)] : nullptr;
}

void cGuiOverlay::ClearSubtitles()
{
    mSubtitles.clear();
    // This also drops the briefing's mark of -2, so UpdateVoiceDucking no longer watches for that
    // line's end.
    mRadioTextId = 0;
    mRadioSound = false;
    HideSubtitleImages();
    FadeGameVolumeBack();
}

void cGuiOverlay::HideSubtitleImages()
{
    for (VSmartPtr<VisScreenMask_cl>* mask : {&mPortraitMask, &mChatBackground, &mChatLine})
        if (*mask)
            (*mask)->SetVisibleBitmask(0);
}

// A view narrower than the frame (half a split screen) draws the whole line smaller, from the
// same lower-left corner, so frame and text stay inside it.
float cGuiOverlay::SubtitleFit(const cTextScreen& screen, float& frameWidth, float& frameHeight) const
{
    // Zero sizes tell the caller that the frame could not be measured; the fit is then 1.
    frameWidth = frameHeight = 0.0f;
    const VTextureObject* texture =
        mChatBackground ? VisTextureManager_cl::GlobalManager().Load2DTexture(CHAT_BACKGROUND) : nullptr;
    if (!texture || texture->IsMissing() || !texture->HasSize() || !screen.IsUp())
        return 1.0f;
    frameWidth = static_cast<float>(texture->GetWidth());
    frameHeight = static_cast<float>(texture->GetHeight());
    // With a frame 600 wide the right edge is 685. A view of 640 units leaves room for 624, so the
    // fit is 624 / 685, about 0.91.
    const float right = SUBTITLE_FRAME_X + frameWidth;
    const float room = screen.mWidth / screen.mScale - SUBTITLE_VIEW_MARGIN;
    return right > room ? room / right : 1.0f;
}

// Gives the frame's top and right edges in pixels. On false neither output has been written.
bool cGuiOverlay::GetSubtitleFrame(float& top, float& right) const
{
    const cTextScreen screen = GetTextScreen();
    float frameWidth = 0.0f, frameHeight = 0.0f;
    const float fit = SubtitleFit(screen, frameWidth, frameHeight);
    if (frameWidth <= 0.0f)
        return false;
    // The frame stands 10 units below SUBTITLE_BOTTOM. In a view 720 high, with a frame 150 high
    // and fit and scale 1, top is 720 - 205 = 515.
    top = screen.mHeight - (SUBTITLE_BOTTOM - 10.0f + frameHeight) * fit * screen.mScale;
    right = (SUBTITLE_FRAME_X + frameWidth) * fit * screen.mScale;
    return true;
}

void cGuiOverlay::DrawSubtitles(float dt)
{
    if (mSubtitles.empty())
        return;
    cSubtitle& front = mSubtitles.front();
    // Runs before the visibility test, so lines are spoken and timed out even when subtitles are
    // switched off.
    UpdateRadioLine(front, dt);
    // UpdateRadioLine may have popped the line, which leaves the reference dangling. Only its
    // address is compared, and the next line waits for the next call.
    if (mSubtitles.empty() || &mSubtitles.front() != &front)
        return;
    if (!mShowSubtitles || !IsAnyHudActive())
    {
        HideSubtitleImages();
        return;
    }
    // Lines under two seconds split their time between the fades: a total of 1.2 fades in for 0.6
    // and out for 0.6.
    const float fade = front.mTotal < 2.0f ? front.mTotal * 0.5f : 1.0f;
    float alpha = 1.0f;
    float slide = 0.5f;
    if (fade > 0.0f && front.mShown < fade)
    {
        alpha = front.mShown / fade;
        // Without a slide the value stays at 0.5, the resting place, and only alpha changes.
        if (front.mSlideIn)
            slide = alpha * 0.5f;
    }
    else if (fade > 0.0f && front.mRemaining < fade)
    {
        alpha = front.mRemaining / fade;
        if (front.mSlideOut)
            slide = 1.0f - alpha * 0.5f;
    }
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    const float curve = OverlaySlideCurve(slide);
    const float x = slide < 0.5f ? 100.0f + curve * 200.0f : 100.0f - curve * 200.0f;
    const cTextScreen screen = GetTextScreen();
    // While hidden the cutscene's lower letterbox band holds the line.
    const float bandUnits = screen.IsUp()
                                ? std::max(0.0f, (screen.mHeight - screen.mWidth * 544.0f / 1280.0f) * 0.5f) /
                                      screen.mScale
                                : 0.0f;
    // At 1280 by 720 and scale 1 the picture is 544 high, which leaves bands of 88; the line then
    // sits at 44 instead of 65.
    const float bottom = mHidden ? std::min(SUBTITLE_BOTTOM, bandUnits * 0.5f) : SUBTITLE_BOTTOM;
    const VColorRef colour = WhiteWithAlpha(alpha);

    PlaceScreenMask(mChatBackground.GetPtr(), mChatBackground->GetTextureFileName(), 85.0f, bottom - 10.0f,
                    ALIGN_LEFT_BOTTOM);
    float frameWidth = 0.0f, frameHeight = 0.0f;
    const float fit = SubtitleFit(screen, frameWidth, frameHeight);
    // Offsets and sizes shrink by the same factor, so the parts keep their arrangement. The mask
    // is first placed at full size, then its target size is read and reduced, and AlignBox finds
    // the corner again for the smaller box.
    auto place = [&](VisScreenMask_cl* mask, const char* texture, float px, float py) {
        PlaceScreenMask(mask, texture, px * fit, py * fit, ALIGN_LEFT_BOTTOM);
        if (fit >= 1.0f || !screen.IsUp())
            return;
        const float w = mask->GetTargetWidth() * fit;
        const float h = mask->GetTargetHeight() * fit;
        float left = 0.0f, top = 0.0f;
        AlignBox(screen, ALIGN_LEFT_BOTTOM, px * fit, py * fit, w / screen.mScale, h / screen.mScale, left, top);
        mask->SetPos(left - 0.5f, top - 0.5f);
        mask->SetTargetSize(w, h);
    };
    // The portrait slides in and out from its place; on a split screen not past its view's left edge.
    place(mPortraitMask.GetPtr(), front.mPortrait.AsChar(), IsSplit() ? std::max(x, 0.0f) : x, bottom);
    place(mChatBackground.GetPtr(), mChatBackground->GetTextureFileName(), 85.0f, bottom - 10.0f);
    place(mChatLine.GetPtr(), mChatLine->GetTextureFileName(), 230.0f, bottom + 75.0f);
    for (VSmartPtr<VisScreenMask_cl>* mask : {&mPortraitMask, &mChatBackground, &mChatLine})
    {
        (*mask)->SetColor(colour);
        (*mask)->SetVisibleBitmask(0xFFFFFFFFu);
    }
    const float heightUnits = screen.IsUp() ? screen.mHeight / screen.mScale : 720.0f;
    // The text is placed from the top, so the height is turned round: 720 - (65 + 85) = 570 at fit
    // 1. The wrap width shrinks with the font scale, so the lines break at about the same places.
    if (cFontCache* fonts = cFontCache::Instance())
        DrawTextBlockW(fonts->GetFont(cFontCache::THIN20), 230.0f * fit, heightUnits - (bottom + 85.0f) * fit,
                       front.mText.AsUnits(), ALIGN_LEFT_TOP, colour, nullptr, SUBTITLE_WRAP * fit, fit,
                       VColorRef(0, 0, 0, 255));
}

// ---- Radio lines

void cGuiOverlay::SetVoiceSeam(iVoiceSeam* seam) { mVoiceSeam = seam ? seam : mRecordedSeam.get(); }

VString cGuiOverlay::GetRadioFileName() const
{
    // mRadioTextId is the table id less one: id 42 is stored as 41 and looked up as 42 again. A
    // value of -1 means no row, and the name "none" is returned for it.
    if (mRadioTextId == -1)
        return VString("none");
    std::string name = "data/sound/radio/";
    if (const cLevelInfo* level = cGameState::GetCurrentLevel())
        name += std::string(level->mName) + "/";
    const cLocTable* table = cLocTable::Instance();
    name += table ? table->GetKeyName(mRadioTextId + 1) : "";
    name += ".wav";
    return VString(name.c_str());
}

// State 1 is a line waiting for its sound. With no sound to come it moves to state 2 and runs for
// the time it was queued with.
void cGuiOverlay::OnRadioSoundCreated(bool hasSound)
{
    mRadioSound = hasSound;
    if (!hasSound && !mSubtitles.empty() && mSubtitles.front().mState == 1)
        mSubtitles.front().mState = 2;
}

void cGuiOverlay::OnRadioSoundLength(float seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0f)
        seconds = NO_LENGTH_SECONDS;
    // The recording's length replaces the queued time, but not below the minimum. Lines in other
    // states keep their timing.
    if (!mSubtitles.empty() && mSubtitles.front().mState == 1)
    {
        cSubtitle& front = mSubtitles.front();
        front.mRemaining = front.mTotal = std::max(seconds, mSubtitleMinimumTime);
        front.mState = 2;
    }
    // A playing voice event has already lowered the game volume, and the critical hit fade must
    // not be disturbed.
    if (!IsCriticalHitFadeRunning() && !IsAnyVoiceEventPlaying())
        FadeGameVolume(mVoiceOverGameVolume, mVoiceOverGameFadeOut);
}

void cGuiOverlay::StopRadioLine()
{
    // A briefing line, marked -2, is left playing.
    if (mRadioTextId == -2)
        return;
    mRadioInstance.Stop();
    mRadioSound = false;
}

// Returns null when the level has no valid briefing text or its file does not exist. The returned
// instance is the overlay's own member, shared with the subtitle radio lines, so the next line
// stops and reuses it.
cSoundInstance* cGuiOverlay::PlayBriefingLine()
{
    const cLevelInfo* level = cGameState::GetCurrentLevel();
    if (!level || level->mBriefingTextId < 1 || level->mBriefingTextId > cLocTable::ROW_COUNT)
        return nullptr;
    // The real row has to be set first, because GetRadioFileName builds the path from it.
    mRadioTextId = level->mBriefingTextId - 1;
    const VString file = GetRadioFileName();
    IVFileStreamManager* files = GetFileManager();
    if (!files || !files->Exists(file.AsChar()))
    {
        mRadioTextId = -1;
        return nullptr;
    }
    mRadioInstance.Stop();
    mVoiceSeam->StartRadioLine(*this, file.AsChar(), mRadioInstance);
    // Marked as a briefing line so that its end is seen; the seam reported during the start.
    mRadioTextId = -2;
    return &mRadioInstance;
}

// A line goes from 0, not started, to 1, waiting for the sound's length, to 2, counting down, to
// 3, finished. The tests follow one another without else, so one call can pass through several
// states.
void cGuiOverlay::UpdateRadioLine(cSubtitle& front, float dt)
{
    if (front.mState == 0)
    {
        mRadioInstance.Stop();
        mRadioSound = false;
        // A line's radio file is named by its row's key; an id outside the table (from a
        // script or a peer) has none, and -2 must stay the briefing's mark.
        const bool inTable = front.mTextId >= 1 && front.mTextId <= cLocTable::ROW_COUNT;
        mRadioTextId = inTable ? front.mTextId - 1 : -1;
        const VString file = GetRadioFileName();
        IVFileStreamManager* files = GetFileManager();
        // The state must be set before StartRadioLine, since the seam can report during that call
        // and the callbacks change only a line in state 1. Without a file the line goes straight
        // to 2 and keeps its queued time.
        front.mState = files && files->Exists(file.AsChar()) ? 1 : 2;
        mVoiceSeam->StartRadioLine(*this, file.AsChar(), mRadioInstance);
    }
    if (front.mState == 1)
    {
        // The line's time does not count in this state, so a pause costs it nothing.
        if (const cMenuSystem* menus = cMenuSystem::MainMenu(); menus && menus->IsGamePaused())
            mRadioInstance.Pause();
        return;
    }
    if (front.mState == 2)
    {
        front.mRemaining -= dt;
        front.mShown += dt;
        if (front.mRemaining <= 0.0f)
            front.mState = 3;
    }
    if (front.mState == 3)
    {
        mRadioInstance.Stop();
        // This destroys front, so nothing below may read it.
        mSubtitles.pop_front();
        // The volume comes back only when the queue is empty; between two queued lines it stays
        // lowered.
        if (mSubtitles.empty())
        {
            HideSubtitleImages();
            FadeGameVolumeBack();
            mRadioSound = false;
        }
    }
}

// ---- Voice events

void cGuiOverlay::PlayVoiceEvent(int eventIndex)
{
    if (eventIndex < 0 || eventIndex >= VOICE_EVENT_COUNT)
        return;
    if (!mVoiceOverEnabled)
        return;
    // Counts requests, including those turned down by the tests below.
    ++mVoiceEventRequests[eventIndex];
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    if (mRadioSound || (menus && menus->IsPauseMenuOpen()) || mHidden)
        return;
    cVoiceEvent& event = mVoiceEvents[eventIndex];
    // Written as a negation so that NaN is refused too.
    if (!(event.mPercent > 0.0f))
        return;
    // With mPercent at 25, a draw of 0.4 gives 40 and the event stays silent.
    if (cMersenneTwister::Global().NextFloat() * 100.0f > event.mPercent)
        return;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const float now = mMissionTimeOverride >= 0.0f ? mMissionTimeOverride : mission ? mission->GetMissionTime() : 0.0f;
    // Zero marks an event that has not played yet. With a delay of 10 and a last time of 50, a
    // request at 55 is refused.
    if (event.mLastPlayTime != 0.0f && now - event.mLastPlayTime < event.mDelay)
        return;
    // Stamped before the next test, so an event that gives way to a subtitle or another voice
    // still starts its delay.
    event.mLastPlayTime = now;
    if (!mSubtitles.empty() || IsAnyVoiceEventPlaying())
        return;
    const int speaker = mFirstSpeaker ? 0 : 1;
    if (!event.mTemplates[speaker].Play(event.mInstances[speaker]))
        return;   // no template in the settings: nothing plays
    event.mPlaying = true;
    if (!IsCriticalHitFadeRunning())
        FadeGameVolume(mVoiceOverGameVolume, mVoiceOverGameFadeOut);
    mDucking = true;
    // UpdateVoiceDucking looks for the end of the voice only after the fade-out time has passed.
    mDuckingTimer = mVoiceOverGameFadeOut;
}

// The game volume is not raised here, and with mDucking cleared UpdateVoiceDucking will not raise
// it either. After ShowSubtitle that falls to the end of the subtitle queue.
void cGuiOverlay::StopAllVoiceEvents()
{
    for (cVoiceEvent& event : mVoiceEvents)
    {
        event.mInstances[0].Stop();
        event.mInstances[1].Stop();
        event.mPlaying = false;
    }
    mDucking = false;
}

// Reads the flags, not the sounds: an event whose sound has ended counts as playing until
// UpdateVoiceDucking clears it.
bool cGuiOverlay::IsAnyVoiceEventPlaying() const
{
    return std::any_of(std::begin(mVoiceEvents), std::end(mVoiceEvents),
                       [](const cVoiceEvent& event) { return event.mPlaying; });
}

bool cGuiOverlay::IsVoiceEventPlaying(int eventIndex) const
{
    return eventIndex >= 0 && eventIndex < VOICE_EVENT_COUNT && mVoiceEvents[eventIndex].mPlaying;
}

const cSoundInstance& cGuiOverlay::GetVoiceInstance(int eventIndex, bool firstSpeaker) const
{
    // A static empty instance gives a bad index something valid to refer to.
    static const cSoundInstance none;
    if (eventIndex < 0 || eventIndex >= VOICE_EVENT_COUNT)
        return none;
    return mVoiceEvents[eventIndex].mInstances[firstSpeaker ? 0 : 1];
}

void cGuiOverlay::UpdateVoiceDucking(float dt)
{
    if (mDucking)
    {
        mDuckingTimer -= dt;
        // The timer is not restarted, so once it has run out the events are examined on every call
        // until one has ended.
        if (mDuckingTimer <= 0.0f)
        {
            bool cleared = false;
            // An event ends when neither speaker's instance is playing. The volume is raised only
            // if this pass cleared one.
            for (cVoiceEvent& event : mVoiceEvents)
                if (event.mPlaying && !event.mInstances[0].IsPlaying() && !event.mInstances[1].IsPlaying())
                {
                    event.mPlaying = false;
                    cleared = true;
                }
            if (cleared)
            {
                mDucking = false;
                FadeGameVolumeBack();
            }
        }
    }
    // Notices the end of a briefing line. mRadioSound is required because a line whose sound was
    // never created would otherwise look finished.
    if (mRadioTextId == -2 && mRadioSound && !mVoiceSeam->IsRadioLinePlaying(mRadioInstance))
    {
        mRadioTextId = -1;
        mRadioSound = false;
        // A subtitle still waiting for its sound is released to run on its own time.
        if (!mSubtitles.empty() && mSubtitles.front().mState == 1)
            mSubtitles.front().mState = 2;
    }
}
