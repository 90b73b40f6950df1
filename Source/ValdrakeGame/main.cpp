#include "WinMain.h"
#include "VisSampleApp.h"
#include "cGamePluginImports.h"

#include "Render/cGLRenderer.h"
#include "System/cSingleInstanceLock.h"
#include "Vision/VAppOptions.h"
#include "Vision/VPrintablePath.h"
#include "Vision/VisionAppHelpers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{
// Taken before main, like the named mutex it stands for, and held until exit.
cSingleInstanceLock gInstanceLock(SINGLE_INSTANCE_NAME);

// A --data-root the game could read nothing from is refused before the engine starts.
bool CheckDataRoot(const VString& folder, VString& outError)
{
    const std::string shown = VPrintablePath(folder.AsChar(), 64);
    struct stat info;
    if (stat(folder.AsChar(), &info) != 0)
    {
        outError.Format("--data-root %s: %s", shown.c_str(), strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode))
    {
        outError.Format("--data-root %s: not a folder", shown.c_str());
        return false;
    }
    // The game's data: the system archive the program mounts, or the plain files beside it.
    const std::string root = folder.AsChar();
    struct stat part;
    if (stat((root + "/archives/system.index").c_str(), &part) != 0 && stat((root + "/data").c_str(), &part) != 0)
    {
        outError.Format("--data-root %s: holds neither archives/system.index nor data/", shown.c_str());
        return false;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    VAppOptions options;
    VString error;
    const bool parsed = options.Parse(argc, argv, error);
    if (parsed && options.mHelp)
    {
        fputs(VAppOptions::GetHelpText(), stdout);
        return 0;
    }
    const cGamePluginImports& plugin = GetGamePluginImports();
    // The folder the game will read, as WinMain sets it: a level plays only if its scene is there.
    const bool folderFound = !parsed || options.mDataRoot.IsEmpty() || CheckDataRoot(options.mDataRoot, error);
    if (parsed && folderFound && !options.mDataRoot.IsEmpty())
        VisionAppHelpers::SetApplicationDir(options.mDataRoot.AsChar());
    if (!parsed || !folderFound ||
        (plugin.CheckCommandLine &&
         !plugin.CheckCommandLine(options.mGameCommandLine.AsChar(), options.mPlayLevel.AsChar(),
                                  VisionAppHelpers::GetApplicationDir(), error)))
    {
        // One line for the fault and one for where to read on, as command-line programs answer.
        fprintf(stderr, "ValdrakeGame: %s\nTry 'ValdrakeGame --help' for the options.\n", error.AsChar());
        return 2;
    }
    VString note;
    options.ChooseWindowOrHeadless(getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"), note);
    if (!note.IsEmpty())
        fprintf(stderr, "ValdrakeGame: %s\n", note.AsChar());
    cRunSummary summary;
    const int exitCode = WinMain(gInstanceLock.IsAlreadyRunning(), options, &summary);
    const bool ran = exitCode == 0 || (exitCode == 2 && summary.mOutputsLost > 0);
    if (ran && !gInstanceLock.IsAlreadyRunning())
    {
        printf("Fixed steps run: %llu\n", summary.mFixedSteps);
        printf("Game state at exit: %d\n", summary.mFinalGameState);
        printf("Mission result: %s\n", summary.mMissionResult);
        if (summary.mActiveCamera[0] != '\0')
            printf("Active camera: %s\n", summary.mActiveCamera);
        if (cGLRenderer::GetFramesDrawn() > 0)
            printf("Mesh buffer draws rendered: %llu\n",
                   static_cast<unsigned long long>(cGLRenderer::GetMeshDrawsRendered()));
    }
    return exitCode;
}
