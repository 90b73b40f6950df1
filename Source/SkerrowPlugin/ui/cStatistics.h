#pragma once

#include <memory>

class VInputMap;

// The end-of-mission screen: when it is shown it chooses the menu that follows the level
// (lose, win or the final credits) from the mission's result and the profile. Its two
// triggers: 0 go on (start, A, space, enter), 1 back (back, B, escape).
class cStatistics
{
public:
    static constexpr int TRIGGER_COUNT = 2;
    static constexpr int ALTERNATIVES = 16;
    // The campaign's last level in the table of levels played.
    static constexpr int FINAL_LEVEL_INDEX = 8;

    cStatistics();
    virtual ~cStatistics();
    cStatistics(const cStatistics&) = delete;
    cStatistics& operator=(const cStatistics&) = delete;

    virtual void SetActivate(bool active);
    bool IsActive() const { return mActive; }
    VInputMap* GetInputMap() const { return mInputMap.get(); }

    enum class eNextMenu
    {
        None,
        Lose,
        Win,
        FinalCredits,
    };
    // What follows a level: won only with the mission won and no death of the driving
    // player's unit; the credits for the final level when the other twelve are done and
    // the final one is not yet recorded.
    static eNextMenu ChooseNextMenu(int endState, int deaths, int levelIndex, const short (&levels)[3][13]);
    eNextMenu GetLastChoice() const { return mLastChoice; }
    // The won level's score goes to the store once, whichever screen follows the win; a store
    // that takes nothing is warned about once. True when this call posted.
    static bool PostWonMissionScore();

private:
    std::unique_ptr<VInputMap> mInputMap;
    bool mActive = false;
    eNextMenu mLastChoice = eNextMenu::None;
};
