#pragma once

// A local player's counters for the statistics screen and the mission's statistics text.
struct cGameStatistics
{
    // Kill counters, as units report which one their kill raises.
    static constexpr int KILL_INFANTRY = 0;
    static constexpr int KILL_CIVIL_INFANTRY = 1;
    static constexpr int KILL_HELICOPTER = 2;
    static constexpr int KILL_TANK = 3;
    static constexpr int KILL_OTHER = 4;
    static constexpr int KILL_KINDS = 5;

    // An unknown kind counts as "other" rather than writing outside the counters.
    void AddKill(int kind) { ++mKills[(kind >= 0 && kind < KILL_KINDS) ? kind : KILL_OTHER]; }

    int mHits = 0;
    int mKills[KILL_KINDS] = {};
    int mLostUnits = 0;

    // Objectives completed in the level, primary and secondary.
    void AddPrimaryObjectiveCompleted() { ++mPrimaryObjectivesCompleted; }
    void AddSecondaryObjectiveCompleted() { ++mSecondaryObjectivesCompleted; }
    int mPrimaryObjectivesCompleted = 0;
    int mSecondaryObjectivesCompleted = 0;
};
