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

    // The step's component work: the fixed-capacity frame list, heap group A, then
    // the entity notifications the components queued.
    void Update();
    void PostStep() {}
    // The frame's component work with the render time since the last frame.
    void FrameTick(float frameSeconds);
    void FrameTick2() {}
    // A level change: every component goes, fixed-capacity managers first.
    void Reset();

    cMusicManager* GetMusicManager();
    float GetWaterHeight() const { return mWaterHeight; }

    float mBalanceMultipliers[BALANCE_ENTRIES] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float mWaterHeight = NO_WATER_HEIGHT;
    int mDifficulty = 2;
};

