#pragma once

class cAiUnit;

// The plug-in's developer console commands ("god", "kill", "filter" ...): one VAction
// class each, registered with the plug-in's module when the plug-in loads.

// What the commands switch that other code reads.
bool ConsoleActions_IsPlayerInvulnerable();
bool ConsoleActions_WasInvulnerabilityUsed();   // "god" was used this session
bool ConsoleActions_IsGameStatisticsShown();    // the mission draws its statistics
int ConsoleActions_GetTextureFilterMode();      // the mode the next "filter" applies
// Back to the values the plug-in loads with.
void ConsoleActions_ResetState();

// Services of subsystems that arrive later, which the commands hand their work to; a
// command whose service is unset does its checks and prints, and changes nothing more.
struct cConsoleServices
{
    void (*SetInfiniteAmmo)(cAiUnit& unit, bool on) = nullptr;   // every weapon of every group
    void (*ApplyActionMode)(cAiUnit& unit) = nullptr;            // the unit's mode to its weapon groups
    void (*SetPlayerUnit)(const char* objectKey) = nullptr;
    void (*ChangeHeliConfig)(const char* objectKey, const char* settingsKey, int flag) = nullptr;
    void (*WinCurrentWave)() = nullptr;
    void (*ExportVPFX)() = nullptr;
    // Whether a wave controller exists ("wavewin" answers "No wave!" without one).
    bool (*HasWave)() = nullptr;
};
cConsoleServices& ConsoleActions_Services();
