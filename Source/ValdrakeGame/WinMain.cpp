#include "WinMain.h"

#include "cGameRun.h"

#include "System/cMessageBox.h"

#include <csignal>

const char* const SINGLE_INSTANCE_NAME = "Global\\{3C5A91E2-7B40-4f1d-A6E8-Harbour-lantern}";

namespace
{
volatile std::sig_atomic_t gQuitSignal = 0;

extern "C" void OnQuitSignal(int signal) { gQuitSignal = signal; }
}

// Taken before the window's library starts, which then leaves them alone; one-shot, so a second
// signal still ends a run that hangs.
void CatchQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    (void)sigaction(SIGTERM, &action, nullptr);
    (void)sigaction(SIGINT, &action, nullptr);
}

bool IsQuitSignalled() { return gQuitSignal != 0; }

int WinMain(bool anotherInstanceRunning, const VAppOptions& options, cRunSummary* outSummary)
{
    if (anotherInstanceRunning)
    {
        cMessageBox::Show(nullptr, "Valdrake already running!", cMessageBox::ICON_ERROR);
        return 0;
    }
    cGameRun run;
    int exitCode = 0;
    if (!run.Start(options, exitCode))
        return exitCode;
    while (run.RunFrame())
    {
    }
    return run.Finish(outSummary);
}
