#pragma once

#include "audio/cSoundInstance.h"
#include "audio/cSoundTemplate.h"
#include "core/tGlobalInstance.h"
#include "Vision/VColorRef.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

#include <deque>
#include <memory>

class cPlayer;
class cRichText;
class cGuiOverlay;
class VisScreenMask_cl;

// Where radio lines are played: the sound system's event callback reports the line's sound
// and its length to the overlay. Until the sound system streams files, the recorded seam
// keeps the file names asked for and reports no sound.
class iVoiceSeam
{
public:
    virtual ~iVoiceSeam() = default;
    // Starts the radio event for the named file into the instance; reports back through
    // OnRadioSoundCreated / OnRadioSoundLength from inside the call.
    virtual void StartRadioLine(cGuiOverlay& overlay, const char* fileName, cSoundInstance& instance) = 0;
    virtual bool IsRadioLinePlaying(const cSoundInstance& instance) const = 0;
};

// The in-game overlay: mission messages, subtitles with portraits, hints with button
// pictures, radio speech, the second bar and the clock, over the 3D view. One object per
// loaded scene, none between scenes.
class cGuiOverlay : public tGlobalInstance<cGuiOverlay>
{
public:
    static constexpr int MAX_QUEUED = 64;      // peers fill the queues: more are dropped
    static constexpr int DEBUG_LINES = 10;
    static constexpr int MESSAGE_CHARS = 127;
    static constexpr int HINT_CHARS = 255;
    static constexpr int SPEAKER_CHARS = 127;
    static constexpr float MESSAGE_LIFE = 4.327869f;
    static constexpr const char* RADIO_EVENT = "TEST/RADIO_VO";

    cGuiOverlay();
    ~cGuiOverlay();
    cGuiOverlay(const cGuiOverlay&) = delete;
    cGuiOverlay& operator=(const cGuiOverlay&) = delete;

    // Stops all speech and frees every queue, mask and rich text.
    void Destroy();
    // Once a rendered frame, before the menus and the HUDs.
    void Draw();
    // Once a fixed step: the mission clock's times.
    void StepUpdate();
    void UpdateTimers() { StepUpdate(); }

    // The local player whose view the overlay shows; not owned.
    void SetPlayer(cPlayer* player) { mPlayer = player; }
    cPlayer* GetPlayer() const { return mPlayer; }

    // Set by the HUD; while it is set the game does not count as running, so destruction
    // is not held back by a slow frame rate.
    bool mFirstFlag = false;

    // Hidden while a cutscene runs: hiding clears subtitles and stops speech.
    void SetHidden(bool hidden, bool secondFlag = false);
    bool IsHidden() const { return mHidden; }
    bool IsHudVisible() const;
    bool IsAnyHudActive() const;

    // The clock the overlay's timers read; seconds of render time (tests give their own).
    void SetFrameTimeOverride(float seconds) { mFrameTimeOverride = seconds; }
    // The mission time voice events are spaced by; negative: the mission's own.
    void SetMissionTimeOverride(float seconds) { mMissionTimeOverride = seconds; }

    // ---- Radio speech: voice events and radio lines.
    static constexpr int VOICE_EVENT_COUNT = 24;
    static const char* const VOICE_EVENT_NAMES[VOICE_EVENT_COUNT];
    void PlayVoiceEvent(int eventIndex);
    // Events raised while voice-over is on, by index, played or not.
    int GetVoiceEventRequests(int eventIndex) const
    {
        return eventIndex >= 0 && eventIndex < VOICE_EVENT_COUNT ? mVoiceEventRequests[eventIndex] : 0;
    }
    void StopAllVoiceEvents();
    bool IsAnyVoiceEventPlaying() const;
    // While a voice event plays (or the radio is said to speak), the pilot's own cues keep quiet.
    bool IsVoiceOverPlaying() const { return mVoiceOverPlaying || IsAnyVoiceEventPlaying(); }
    void SetVoiceOverPlaying(bool playing) { mVoiceOverPlaying = playing; }
    bool IsVoiceEventPlaying(int eventIndex) const;
    // The script's voice-over switches, both on at every level start: off, no voice event
    // plays; the speaker switch picks the first speaker's templates or, clear, the second's.
    void SetVoiceOverEnabled(bool on) { mVoiceOverEnabled = on; }
    bool IsVoiceOverEnabled() const { return mVoiceOverEnabled; }
    void SetFirstSpeaker(bool on) { mFirstSpeaker = on; }
    bool IsFirstSpeaker() const { return mFirstSpeaker; }
    const char* GetVoiceEventPrefix() const { return mFirstSpeaker ? "VOEvent_MaxCrankle_" : "VOEvent_MaxVessa_"; }
    const cSoundInstance& GetVoiceInstance(int eventIndex, bool firstSpeaker) const;

    // Replaces the seam radio lines go through; null brings back the recorded one. Not owned.
    void SetVoiceSeam(iVoiceSeam* seam);
    VString GetRadioFileName() const;
    void OnRadioSoundCreated(bool hasSound);
    void OnRadioSoundLength(float seconds);
    // The current level's briefing line as a radio line when its file exists; the instance
    // playing it, or null.
    cSoundInstance* PlayBriefingLine();
    void StopRadioLine();
    int GetRadioTextId() const { return mRadioTextId; }
    bool HasRadioSound() const { return mRadioSound; }
    bool IsDucking() const { return mDucking; }

    // ---- Subtitles.
    struct cSubtitle
    {
        int mTextId = 0;
        VUniString mText;
        char mSpeaker[SPEAKER_CHARS + 1] = {};
        float mRemaining = 0.0f;
        float mShown = 0.0f;
        float mTotal = 0.0f;
        int mState = 0;     // 0 new, 1 waiting for its sound, 2 timed, 3 finished
        bool mSlideIn = true;
        bool mSlideOut = true;
        VString mPortrait;
        float mTime = 0.0f;  // the time it was queued with
    };
    // Time 0: the text's length times "SubtitleTimePerChar"; negative: clears the queue
    // first (-1 the length-based time, else its absolute value); at least the minimum.
    void ShowSubtitle(int textId, float time);
    void ClearSubtitles();
    int GetSubtitleCount() const { return static_cast<int>(mSubtitles.size()); }
    const cSubtitle* GetSubtitle(int index) const;

    // ---- Hints.
    static constexpr int HT_DEFAULT = 0;
    static constexpr int HT_LOCATION = 1;
    struct cHint
    {
        int mTextId = 0;
        float mTime = 0.0f;
        bool mAutoHide = true;
        int mType = 0;
        bool mClosing = false;
        char mCommand[HINT_CHARS + 1] = {};
        std::shared_ptr<cRichText> mText;
    };
    void ShowHint(int textId, float time, bool autoHide, const char* command, int type);
    int GetHintCount() const { return static_cast<int>(mHints.size()); }
    const cHint* GetHint(int index) const;
    float GetHintTimer() const { return mHintTimer; }
    // The mission's HideHint: the front hint fades out once its time has run.
    void CloseCurrentHint();
    void RemoveAllHints();

    // ---- Messages: a radio or objective line (kind 0 radio), shown 4.327869 s each.
    void AddMessage(const char* text, int kind);
    void AddMessageId(int textId, int kind);
    int GetMessageCount() const { return static_cast<int>(mMessages.size()); }
    const char* GetMessage(int index) const;
    int GetMessageTextId(int index) const;
    float GetMessageAge() const { return mMessageAge; }

    // ---- The second bar: how full the radar meter or the fullest alarm is, in percent.
    void SetBar2Visible(bool visible) { mBar2Visible = visible; }
    void SetBar2Value(float percent) { mBar2Value = percent; }
    bool IsBar2Visible() const { return mBar2Visible; }
    float GetBar2Value() const { return mBar2Value; }
    void SetBar2TextId(int textId) { mBar2TextId = textId; }
    int GetBar2TextId() const { return mBar2TextId; }

    // The mission's count-down display: the clock text ("12:34"), the elapsed and remaining
    // seconds, the direction and the icon; cleared, nothing shows.
    void SetTimerDisplay(const char* clock, float elapsed, float remaining, int direction, int icon);
    void ClearTimerDisplay() { mTimerShown = false; mTimerClock[0] = '\0'; }
    bool IsTimerShown() const { return mTimerShown; }
    const char* GetTimerClock() const { return mTimerClock; }
    float GetTimerElapsed() const { return mTimerElapsed; }
    float GetTimerRemaining() const { return mTimerRemaining; }

    void SetObjectivesShown(bool shown) { mObjectivesShown = shown; }
    bool AreObjectivesShown() const { return mObjectivesShown; }

    // The "awesome" banner: title, colours and the points shown under it.
    struct cBanner
    {
        int mTextId = 0;
        char mText[64] = {};
        unsigned mColour = 0;
        char mNumber[16] = {};
        unsigned mNumberColour = 0;
        bool mShown = false;
    };
    void ShowBanner(const cBanner& banner) { mBanner = banner; mBanner.mShown = true; }
    const cBanner& GetBanner() const { return mBanner; }

    // ---- Debug lines: at most 10, the oldest dropped; shown 10 s, 5 s again after a new one.
    void AddDebugMessage(const char* text, int kind);
    int GetDebugMessageCount() const { return mDebugCount; }
    const char* GetDebugMessage(int index) const;
    int GetDebugMessageKind(int index) const;
    VColorRef GetDebugMessageColour(int index) const;
    float GetDebugDisplayTime() const { return mDebugDisplayTime; }

private:
    float FrameTime() const;
    void DrawMessages(float dt);
    void DrawSubtitles(float dt);
    void DrawHints(float dt);
    void DrawDebugLines(float dt);
    void UpdateVoiceDucking(float dt);
    void UpdateRadioLine(cSubtitle& front, float dt);
    void LayOutHint(cHint& hint) const;
    void HideSubtitleImages();
    void FadeGameVolumeBack();
    bool IsCriticalHitFadeRunning() const;
    // False, with a warning naming the queue, when it is full.
    static bool QueueHasRoom(size_t size, const char* what);

    static constexpr int TIMER_TEXT_CHARS = 16;
    char mTimerClock[TIMER_TEXT_CHARS] = {};
    float mTimerElapsed = 0.0f;
    float mTimerRemaining = 0.0f;
    int mTimerDirection = 0;
    int mTimerIcon = 0;
    bool mTimerShown = false;
    cPlayer* mPlayer = nullptr;
    bool mBar2Visible = false;
    float mBar2Value = -100.0f;
    int mBar2TextId = 0;
    bool mObjectivesShown = true;
    cBanner mBanner;
    bool mHidden = false;
    bool mHiddenSecondFlag = false;
    int mLayoutLanguage = -1;
    float mFrameTimeOverride = -1.0f;
    float mMissionTimeOverride = -1.0f;

    // Settings.
    bool mShowSubtitles = true;
    float mSubtitleMinimumTime = 1.0f;
    float mSubtitleTimePerChar = 0.1f;
    float mHintTimePerChar = 0.2f;
    float mVoiceOverGameVolume = 0.2f;
    float mVoiceOverGameFadeOut = 1.0f;
    float mVoiceOverGameFadeIn = 1.0f;

    std::deque<cSubtitle> mSubtitles;
    VSmartPtr<VisScreenMask_cl> mPortraitMask;
    VSmartPtr<VisScreenMask_cl> mChatBackground;
    VSmartPtr<VisScreenMask_cl> mChatLine;
    std::deque<cHint> mHints;
    float mHintTimer = 0.0f;

    struct cMessage
    {
        char mText[256] = {};
        int mTextId = 0;
        int mKind = 0;
    };
    std::deque<cMessage> mMessages;
    float mMessageAge = 0.0f;
    VSmartPtr<VisScreenMask_cl> mMessageBackground;

    char mDebugLines[DEBUG_LINES][256] = {};
    int mDebugKinds[DEBUG_LINES] = {};
    int mDebugCount = 0;
    float mDebugDisplayTime = 10.0f;
    bool mDebugEnabled = true;

    struct cVoiceEvent
    {
        cSoundTemplate mTemplates[2];
        cSoundInstance mInstances[2];
        float mPercent = 100.0f;
        float mDelay = 0.0f;
        float mLastPlayTime = 0.0f;
        bool mPlaying = false;
    };
    cVoiceEvent mVoiceEvents[VOICE_EVENT_COUNT];
    int mVoiceEventRequests[VOICE_EVENT_COUNT] = {};
    bool mVoiceOverEnabled = true;
    bool mVoiceOverPlaying = false;
    bool mFirstSpeaker = true;
    bool mDucking = false;
    float mDuckingTimer = 0.0f;
    cSoundTemplate mRadioTemplate;
    cSoundInstance mRadioInstance;
    bool mRadioSound = false;
    int mRadioTextId = -1;      // text id - 1; -1 none, -2 a briefing line
    std::unique_ptr<iVoiceSeam> mRecordedSeam;
    iVoiceSeam* mVoiceSeam = nullptr;
};
