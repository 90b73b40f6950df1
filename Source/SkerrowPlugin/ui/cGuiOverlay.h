#pragma once

#include "core/tGlobalInstance.h"

class cPlayer;

// The in-game overlay as the game flow sees it before the HUD exists: one object
// per loaded scene, none between scenes.
class cGuiOverlay : public tGlobalInstance<cGuiOverlay>
{
public:
    void Destroy() {}
    void Draw() {}
    void StepUpdate() {}

    // The local player whose view the overlay shows; not owned.
    void SetPlayer(cPlayer* player) { mPlayer = player; }
    cPlayer* GetPlayer() const { return mPlayer; }

    // Set by the HUD; while it is set the game does not count as running, so destruction
    // is not held back by a slow frame rate.
    bool mFirstFlag = false;

    // Hidden while a cutscene runs; background loading then takes larger steps.
    void SetHidden(bool hidden) { mHidden = hidden; }
    bool IsHidden() const { return mHidden; }

    static constexpr int VOICE_EVENT_COUNT = 24;
    // Radio reactions to what the player did; the index names a row of the event table.
    // Until the radio exists the overlay only counts the requests; other indices are ignored.
    void PlayVoiceEvent(int eventIndex)
    {
        if (mVoiceOverEnabled && eventIndex >= 0 && eventIndex < VOICE_EVENT_COUNT)
            ++mVoiceEventRequests[eventIndex];
    }
    int GetVoiceEventRequests(int eventIndex) const
    {
        return eventIndex >= 0 && eventIndex < VOICE_EVENT_COUNT ? mVoiceEventRequests[eventIndex] : 0;
    }

    // While a radio voice-over plays, the pilot's own cues keep quiet.
    bool IsVoiceOverPlaying() const { return mVoiceOverPlaying; }
    void SetVoiceOverPlaying(bool playing) { mVoiceOverPlaying = playing; }

    // The script's voice-over switches, both on at every level start: off, no radio
    // voice-over event plays; the speaker switch picks the first speaker's variants
    // ("VOEvent_MaxCrankle_") or, clear, the second's ("VOEvent_MaxVessa_").
    void SetVoiceOverEnabled(bool on) { mVoiceOverEnabled = on; }
    bool IsVoiceOverEnabled() const { return mVoiceOverEnabled; }
    void SetFirstSpeaker(bool on) { mFirstSpeaker = on; }
    bool IsFirstSpeaker() const { return mFirstSpeaker; }
    const char* GetVoiceEventPrefix() const { return mFirstSpeaker ? "VOEvent_MaxCrankle_" : "VOEvent_MaxVessa_"; }

    // The second bar: how full the radar meter or the fullest building alarm is, in percent.
    void SetBar2Visible(bool visible) { mBar2Visible = visible; }
    void SetBar2Value(float percent) { mBar2Value = percent; }
    bool IsBar2Visible() const { return mBar2Visible; }
    float GetBar2Value() const { return mBar2Value; }

    // The mission's count-down display: the clock text ("12:34"), the elapsed and remaining
    // seconds, the direction and the icon; cleared, nothing shows.
    void SetTimerDisplay(const char* clock, float elapsed, float remaining, int direction, int icon)
    {
        int length = 0;
        for (; clock && clock[length] != '\0' && length < TIMER_TEXT_CHARS - 1; ++length)
            mTimerClock[length] = clock[length];
        mTimerClock[length] = '\0';
        mTimerElapsed = elapsed;
        mTimerRemaining = remaining;
        mTimerDirection = direction;
        mTimerIcon = icon;
        mTimerShown = true;
    }
    void ClearTimerDisplay() { mTimerShown = false; mTimerClock[0] = '\0'; }
    bool IsTimerShown() const { return mTimerShown; }
    const char* GetTimerClock() const { return mTimerClock; }
    float GetTimerElapsed() const { return mTimerElapsed; }
    float GetTimerRemaining() const { return mTimerRemaining; }

private:
    static constexpr int TIMER_TEXT_CHARS = 16;
    char mTimerClock[TIMER_TEXT_CHARS] = {};
    float mTimerElapsed = 0.0f;
    float mTimerRemaining = 0.0f;
    int mTimerDirection = 0;
    int mTimerIcon = 0;
    bool mTimerShown = false;
    cPlayer* mPlayer = nullptr;
    bool mBar2Visible = false;
    float mBar2Value = 0.0f;
    bool mVoiceOverPlaying = false;
    bool mVoiceOverEnabled = true;
    bool mFirstSpeaker = true;
    bool mHidden = false;
    int mVoiceEventRequests[VOICE_EVENT_COUNT] = {};

    // ---- What the mission's script shows, recorded until the HUD draws it: subtitles,
    // hints, radio and objective lines, the bar-2 text, the objective list switch, the
    // "awesome" banner and the debug lines.
public:
    static constexpr int TEXT_CHARS = 256;
    struct cSubtitle
    {
        int mTextId = 0;
        float mTime = 0.0f;
    };
    struct cHint
    {
        int mTextId = 0;
        float mTime = 0.0f;
        bool mAutoHide = true;
        int mType = 0;
        bool mClosing = false;
        char mCommand[TEXT_CHARS] = {};
    };
    struct cBanner
    {
        int mTextId = 0;
        char mText[64] = {};
        unsigned mColour = 0;
        char mNumber[16] = {};
        unsigned mNumberColour = 0;
        bool mShown = false;
    };
    static constexpr int MAX_QUEUED = 16;
    static constexpr int DEBUG_LINES = 10;
    // A negative time clears the queue first.
    void ShowSubtitle(int textId, float time);
    int GetSubtitleCount() const { return mSubtitleCount; }
    const cSubtitle* GetSubtitle(int index) const;
    void ShowHint(int textId, float time, bool autoHide, const char* command, int type);
    int GetHintCount() const { return mHintCount; }
    const cHint* GetHint(int index) const;
    void CloseCurrentHint();
    void RemoveAllHints() { mHintCount = 0; }
    // A radio or objective line: kind 0 radio.
    void AddMessage(const char* text, int kind);
    int GetMessageCount() const { return mMessageCount; }
    const char* GetMessage(int index) const;
    void SetBar2TextId(int textId) { mBar2TextId = textId; }
    int GetBar2TextId() const { return mBar2TextId; }
    void SetObjectivesShown(bool shown) { mObjectivesShown = shown; }
    bool AreObjectivesShown() const { return mObjectivesShown; }
    void ShowBanner(const cBanner& banner) { mBanner = banner; mBanner.mShown = true; }
    const cBanner& GetBanner() const { return mBanner; }
    // At most 10 lines, the oldest dropped.
    void AddDebugMessage(const char* text, int kind);
    int GetDebugMessageCount() const { return mDebugCount; }
    const char* GetDebugMessage(int index) const;
    int GetDebugMessageKind(int index) const;

private:
    cSubtitle mSubtitles[MAX_QUEUED];
    int mSubtitleCount = 0;
    cHint mHints[MAX_QUEUED];
    int mHintCount = 0;
    char mMessages[MAX_QUEUED][TEXT_CHARS] = {};
    int mMessageCount = 0;
    int mBar2TextId = 0;
    bool mObjectivesShown = true;
    cBanner mBanner;
    char mDebugLines[DEBUG_LINES][TEXT_CHARS] = {};
    int mDebugKinds[DEBUG_LINES] = {};
    int mDebugCount = 0;
};
