#pragma once

class cMusicManager;

// The mission object as the game flow sees it before missions exist: the level's
// balance multipliers and water height, and the per-step and per-frame hooks
// the game manager calls. Owned by the game manager.
class cMission
{
public:
    static constexpr int BALANCE_ENTRIES = 12;  // side x kind x difficulty, difficulty fastest
    static constexpr float NO_WATER_HEIGHT = -20000.0f;

    virtual ~cMission();

    void Update() {}
    void PostStep() {}
    void FrameTick() {}
    void FrameTick2() {}
    void Reset() {}

    cMusicManager* GetMusicManager();
    float GetWaterHeight() const { return mWaterHeight; }

    float mBalanceMultipliers[BALANCE_ENTRIES] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float mWaterHeight = NO_WATER_HEIGHT;
    int mDifficulty = 2;
};

