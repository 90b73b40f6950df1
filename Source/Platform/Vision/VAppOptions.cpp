#include "Vision/VAppOptions.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
bool ParseCount(const char* text, long long& out)
{
    const char* end = text + strlen(text);
    const auto result = std::from_chars(text, end, out);
    return result.ec == std::errc() && result.ptr == end && out >= 0;
}

bool TakePath(const char* text, VString& out)
{
    if (!text || text[0] == '\0')
        return false;
    out = text;
    return true;
}

bool ParseSeconds(const char* text, double& out)
{
    const char* end = text + strlen(text);
    const auto result = std::from_chars(text, end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out) && out > 0.0 && out <= 10.0;
}
}

const char* VAppOptions::GetHelpText()
{
    return "Usage: ValdrakeGame [options] [game words...]\n"
           "Options of the application frame:\n"
           "  --headless          run without a window (the default and, for now, the only mode)\n"
           "  --frames N          run N rendered frames, then quit (default 180, three seconds at 60 fps)\n"
           "  --frame-time T      seconds per frame of the scripted clock (default 0.016667)\n"
           "  --realtime          use the wall clock, pacing frames at the frame time\n"
           "  --data-root DIR     the game's folder holding data/ and archives/ (default: the program's)\n"
           "  --input-script FILE play the timed key, mouse and pad events listed in FILE\n"
           "  --verbose           print the engine's warnings and messages\n"
           "  --help              this text\n"
           "Game words: a level name starts that level; pc, ps3 or xbox set the platform; cook sets cooking.\n";
}

bool VAppOptions::Parse(int argc, const char* const* argv, VString& outError)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i] ? argv[i] : "";
        const bool hasValue = i + 1 < argc && argv[i + 1];
        if (strcmp(arg, "--headless") == 0)
            mHeadless = true;
        else if (strcmp(arg, "--realtime") == 0)
            mRealTime = true;
        else if (strcmp(arg, "--verbose") == 0)
            mVerbose = true;
        else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0)
            mHelp = true;
        else if (strcmp(arg, "--frames") == 0)
        {
            if (!hasValue || !ParseCount(argv[i + 1], mFrames))
            {
                outError = "--frames needs a whole number of frames, 0 or more";
                return false;
            }
            ++i;
        }
        else if (strcmp(arg, "--frame-time") == 0)
        {
            if (!hasValue || !ParseSeconds(argv[i + 1], mFrameTime))
            {
                outError = "--frame-time needs seconds above 0 and at most 10";
                return false;
            }
            ++i;
        }
        else if (strcmp(arg, "--data-root") == 0)
        {
            if (!TakePath(hasValue ? argv[i + 1] : nullptr, mDataRoot))
            {
                outError = "--data-root needs a folder";
                return false;
            }
            ++i;
        }
        else if (strcmp(arg, "--input-script") == 0)
        {
            if (!TakePath(hasValue ? argv[i + 1] : nullptr, mInputScript))
            {
                outError = "--input-script needs a file";
                return false;
            }
            ++i;
        }
        else if (strncmp(arg, "--", 2) == 0)
        {
            outError.Format("unknown option %s", arg);
            return false;
        }
        else
        {
            if (!mGameCommandLine.IsEmpty())
                mGameCommandLine += ' ';
            mGameCommandLine += arg;
        }
    }
    return true;
}
