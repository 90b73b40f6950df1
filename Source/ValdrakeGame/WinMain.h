#pragma once

struct VAppOptions;

// What a finished run reports on the console.
struct cRunSummary
{
    unsigned long long mFixedSteps = 0;
    int mFinalGameState = 0;
    const char* mMissionResult = "running";
    const char* mActiveCamera = "";
    int mOutputsLost = 0;   // output files (traces, mix, draw lists, pictures) that could not be written
};

// The program's start-up, main loop and shutdown. Returns the process exit
// code: 0 after a normal run, a refused second instance or a failed store start;
// -1 when the engine could not be initialised; 2 when the input script is unreadable,
// after a run that could not write an output file an option named, or one that met a file
// it could not use at the game's start or a level's load (its level is then not played).

int WinMain(bool anotherInstanceRunning, const VAppOptions& options, cRunSummary* outSummary = nullptr);

// SIGTERM and SIGINT end the run as closing the window does: the frame loop stops after its
// frame (a scene load under way stops at its next progress report) and the game releases what
// it holds. A run catches them as it starts.
void CatchQuitSignals();
// SIGTERM or SIGINT came during the run: it ends as if its window were closed.
bool IsQuitSignalled();

// The single-instance lock's name; one process of the game per user.
extern const char* const SINGLE_INSTANCE_NAME;
