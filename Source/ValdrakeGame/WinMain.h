#pragma once

struct VAppOptions;

// The program's start-up, main loop and shutdown. Returns the process exit
// code: 0 after a normal run, a refused second instance or a failed store start;
// -1 when the engine could not be initialised.
// The fixed steps the run made go to outFixedSteps when given.
int WinMain(bool anotherInstanceRunning, const VAppOptions& options, unsigned long long* outFixedSteps = nullptr);

// The single-instance lock's name; one process of the game per user.
extern const char* const SINGLE_INSTANCE_NAME;
