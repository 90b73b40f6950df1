#pragma once

#include "audio/cSoundInstance.h"
#include "audio/cSoundTemplate.h"
#include "core/tGlobalInstance.h"
#include "Vision/VColorRef.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

#include <cmath>
#include <deque>
#include <memory>
#include <string>

class cPlayer;
class cRichText;
class cGuiOverlay;
class VisScreenMask_cl;
struct cTextScreen;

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
    // The seam stands for the sound system's file streaming, which lies outside the game: tests
    // hand in one of their own.
    void SetVoiceSeam(iVoiceSeam* seam);
    VString GetRadioFileName() const;
    void OnRadioSoundCreated(bool hasSound);
    void OnRadioSoundLength(float seconds);
    // The current level's briefing line as a radio line when its file exists; the instance
    // playing it, or null.
    cSoundInstance* PlayBriefingLine();
    void StopRadioLine();
    // The voice-over instance the menus pause and resume.
    cSoundInstance& GetRadioInstance() { return mRadioInstance; }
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
    // Where the subtitle frame stands in each view, shown or not: its top and right edges in
    // pixels of the view. False when the screen or the frame's picture is not there.
    [[nodiscard]] bool GetSubtitleFrame(float& top, float& right) const;
    // The options' subtitle switch; off, queued subtitles are not shown.
    void SetShowSubtitles(bool show) { mShowSubtitles = show; }
    bool IsShowingSubtitles() const { return mShowSubtitles; }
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
        // On a split screen mText is the first view's, this the second's: each names its
        // player's keys or buttons.
        std::shared_ptr<cRichText> mSecondText;
    };
    void ShowHint(int textId, float time, bool autoHide, const char* command, int type);
    int GetHintCount() const { return static_cast<int>(mHints.size()); }
    const cHint* GetHint(int index) const;
    float GetHintTimer() const { return mHintTimer; }
    // The mission's HideHint: the front hint fades out once its time has run.
    void CloseCurrentHint();
    void RemoveAllHints();

    // ---- Messages: a radio or objective line (kind 0 radio), shown 4.327869 s each.
    // Kinds 2 and 5 are green, 3 red, the rest white.
    static constexpr int KIND_RADIO = 0;
    static constexpr int KIND_NEW = 1;
    static constexpr int KIND_COMPLETED = 2;
    static constexpr int KIND_FAILED = 3;
    static constexpr int KIND_NEW_SUB = 4;
    static constexpr int KIND_MISSION_COMPLETED = 5;
    void AddMessage(const char* text, int kind) { AddMessage(text, 0, kind, false, false, 0); }
    void AddMessageId(int textId, int kind) { AddMessage(nullptr, textId, kind, false, false, 0); }
    // Kinds: 0 radio, 1 new objective, 4 new sub-objective, 2 completed, 3 failed. A score of 0
    // or more makes a completed line an award of points instead; `listed` updates the
    // objective list (state = kind).
    void AddMessage(const char* text, int textId, int kind, bool primary, bool listed, int score);
    int GetMessageCount() const { return static_cast<int>(mMessages.size()); }
    const char* GetMessage(int index) const;
    int GetMessageTextId(int index) const;
    float GetMessageAge() const { return mMessageAge; }

    // ---- The second bar: how full the radar meter or the fullest alarm is, in percent.
    // Modes: 0 hidden, 1 red, 2 green; others hide it.
    static constexpr int BAR2_PARTS = 3;
    static constexpr int BAR2_ANIMATION_FRAMES = 4;
    void SetBar2Visible(int mode) { mBar2Mode = mode == 1 || mode == 2 ? mode : 0; }
    void SetBar2Value(float percent) { mBar2Value = std::isfinite(percent) ? percent : 0.0f; }
    bool IsBar2Visible() const { return mBar2Mode != 0; }
    int GetBar2Mode() const { return mBar2Mode; }
    float GetBar2Value() const { return mBar2Value; }
    void SetBar2Text(int textId) { mBar2TextId = textId; }
    int GetBar2TextId() const { return mBar2TextId; }

    // The mission's count-down display: the clock text ("12:34"), the elapsed and remaining
    // seconds, the direction and the icon. An empty text hides the clock at once; cleared, a
    // drawn clock slides out over 3 s. Each step the times run on by the step, so frames
    // between steps show them interpolated.
    // The icon is the clock's colour kind: 2 green, else red.
    static constexpr float CLOCK_SLIDE_TIME = 3.0f;
    void SetTimerDisplay(const char* clock, float elapsed, float remaining, int direction, int icon);
    void ClearTimerDisplay();
    bool IsTimerShown() const { return mTimerShown; }
    bool IsTimerSlidingOut() const { return mTimerSlideOut >= 0.0f; }
    const char* GetTimerClock() const { return mTimerClock; }
    float GetTimerElapsed() const { return mTimerElapsed; }
    float GetTimerRemaining() const { return mTimerRemaining; }

    void SetObjectivesShown(bool shown) { mObjectivesShown = shown; }
    bool AreObjectivesShown() const { return mObjectivesShown; }

    // ---- The objective list (top right): each entry blends from its previous state's colour
    // to its state's over 2 s; finished and secondary ones then hold 3.5 s and fade out.
    static constexpr int OBJECTIVE_STATE_GONE = 5;
    struct cObjectiveEntry
    {
        char16_t mText[MESSAGE_CHARS + 1] = {};
        int mTextId = 0;
        int mPreviousState = OBJECTIVE_STATE_GONE;
        int mState = 0;
        bool mPrimary = false;
        bool mSubEntry = false;
        int mValue = 0;
        float mHold = 0.0f;
        float mBlend = 0.0f;
        bool mChanging = true;
        VSmartPtr<VisScreenMask_cl> mMark;
    };
    int GetObjectiveCount() const { return static_cast<int>(mObjectiveList.size()); }
    const cObjectiveEntry* GetObjective(int index) const;
    void RemovePrimaryObjectives();
    // The colour an objective entry is drawn in now.
    VColorRef GetObjectiveColour(const cObjectiveEntry& entry) const;

    // ---- Awards: a title and a number line, 2 s each, one after the other.
    static constexpr int AWARD_CHARS = 63;
    static constexpr float AWARD_LIFE = 2.0f;
    struct cAward
    {
        char16_t mTitle[AWARD_CHARS + 1] = {};
        VColorRef mTitleColour;
        char16_t mNumber[AWARD_CHARS + 1] = {};
        VColorRef mNumberColour;
    };
    // Nothing while the overlay is hidden.
    void ShowAward(int titleTextId, VColorRef titleColour, const char* number, VColorRef numberColour);
    int GetAwardCount() const { return static_cast<int>(mAwards.size()); }
    const cAward* GetAward(int index) const;
    float GetAwardAge() const { return mAwardAge; }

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
    // Kept as the last banner and shown as an award of its text id.
    void ShowBanner(const cBanner& banner);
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
    void MakeStatusMasks();
    void HideStatusMasks();
    void DrawAwards(float dt);
    void DrawClock(float dt);
    void DrawSkipPrompt();
    void DrawObjectives(float dt);
    void DrawBar2(float dt);
    void HideBar2();
    void PlaceLetterbox(bool shown);
    void LayOutSkipPrompt();
    void UpdateObjectiveList(const char16_t* text, int textId, int kind, bool primary, int score);
    void QueueAward(const char16_t* title, VColorRef titleColour, const char* number, VColorRef numberColour);
    void EndTimerDisplay();
    void UpdateVoiceDucking(float dt);
    void UpdateRadioLine(cSubtitle& front, float dt);
    // A line's text in the current language without its speaker's mark, and the speaker.
    static std::u16string SubtitleLine(int textId, char (&speaker)[SPEAKER_CHARS + 1], bool* marked = nullptr);
    void LayOutHint(cHint& hint) const;
    // The views of a split screen, 0 when not split: both, or a player's own.
    static bool IsSplit();
    static uint32_t ViewContexts(int playerIndex);
    void HideSubtitleImages();
    // The share the subtitle is drawn at in a view, and its frame's picture size (0 without one).
    float SubtitleFit(const cTextScreen& screen, float& frameWidth, float& frameHeight) const;
    void FadeGameVolumeBack();
    bool IsCriticalHitFadeRunning() const;
    // False, with a warning naming the queue, when it is full.
    static bool QueueHasRoom(size_t size, const char* what);

    static constexpr int TIMER_TEXT_CHARS = 16;
    char mTimerClock[TIMER_TEXT_CHARS] = {};
    float mTimerElapsed = 0.0f;
    float mTimerRemaining = 0.0f;
    float mTimerPrevElapsed = 0.0f;     // at the last step, for frames between steps
    float mTimerPrevRemaining = 0.0f;
    float mTimerSlideOut = -1.0f;       // seconds since cleared while drawn; -1 none
    int mTimerDirection = 0;
    int mTimerIcon = 0;
    bool mTimerShown = false;
    int mTimerColourKind = 0;
    float mTimerDisplayTime = 0.0f;
    int mTimerLastSecond = -1;
    cPlayer* mPlayer = nullptr;
    int mBar2Mode = 0;
    float mBar2Value = -100.0f;
    int mBar2TextId = 0;
    float mBar2BlinkPhase = 0.0f;
    float mBar2BlinkThreshold = 0.2f;
    // Red set then green set: three parts, four animation pictures; the frames; the clock.
    VSmartPtr<VisScreenMask_cl> mBar2Parts[2][BAR2_PARTS];
    VSmartPtr<VisScreenMask_cl> mBar2Animation[2][BAR2_ANIMATION_FRAMES];
    VSmartPtr<VisScreenMask_cl> mBar2Frames[BAR2_PARTS];
    VSmartPtr<VisScreenMask_cl> mClockPicture;
    VSmartPtr<VisScreenMask_cl> mLetterbox[2];
    std::unique_ptr<cRichText> mSkipPrompt;
    // On a split screen, the other player's button before the prompt when his device differs.
    std::unique_ptr<cRichText> mSkipPromptOther;
    bool mSkipPromptKeyboard = false;
    bool mSkipPromptOtherKeyboard = false;
    std::deque<cObjectiveEntry> mObjectiveList;
    float mObjectiveScorePrimary = 0.0f;
    float mObjectiveScoreSecondary = 0.0f;
    std::deque<cAward> mAwards;
    float mAwardAge = 0.0f;
    VSmartPtr<VisScreenMask_cl> mSplatter;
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
        bool mPrimary = false;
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
