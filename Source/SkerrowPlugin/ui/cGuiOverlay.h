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
        if (eventIndex >= 0 && eventIndex < VOICE_EVENT_COUNT)
            ++mVoiceEventRequests[eventIndex];
    }
    int GetVoiceEventRequests(int eventIndex) const
    {
        return eventIndex >= 0 && eventIndex < VOICE_EVENT_COUNT ? mVoiceEventRequests[eventIndex] : 0;
    }

    // While a radio voice-over plays, the pilot's own cues keep quiet.
    bool IsVoiceOverPlaying() const { return mVoiceOverPlaying; }
    void SetVoiceOverPlaying(bool playing) { mVoiceOverPlaying = playing; }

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
    bool mHidden = false;
    int mVoiceEventRequests[VOICE_EVENT_COUNT] = {};
};
