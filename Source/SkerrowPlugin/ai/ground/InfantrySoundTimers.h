#pragma once

class cSettingsDatabase;

// Two cool-downs every soldier shares, so a squad dying at once is heard once: each counts
// down by the step and restarts from its default when its sound plays.
struct cInfantrySoundTimers
{
    float mAttackDefault = 0.0f;
    float mAttack = 0.0f;
    float mDieDefault = 0.0f;
    float mDie = 0.0f;
    bool mLoaded = false;
};

cInfantrySoundTimers& InfantrySoundTimers();
// "Sound" group's "InfantryAttackTimerDefault" and "InfantryDieTimerDefault" (seconds), once
// a program run; a value that is missing, negative or not finite reads as 0.
void LoadInfantrySoundTimers(cSettingsDatabase& settings);
// Once a step: each running timer loses a step's time.
void TickInfantrySoundTimers();
// True when the die sound may play now; it then restarts the die timer.
[[nodiscard]] bool TakeInfantryDieSound();
