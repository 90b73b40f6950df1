/*
 * Turns the program's command line into the fields of VAppOptions and settles whether the run gets
 * a window. Parse walks the arguments once, with the small helpers above it checking each value,
 * and gathers what is not an option into one text for the game. Rules that depend on several
 * options, such as frame limits, absolute output paths and exclusive network roles, are applied
 * after the walk, so the order of options does not matter to them. ChooseWindowOrHeadless comes
 * after Parse, because it acts on the mWindowByDefault that Parse works out.
 */
#include "Vision/VAppOptions.h"
#include "Vision/VPrintableText.h"

#include <cctype>
#include <string>

#include <charconv>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace
{
// A value repeated in a refusal: its start, enough to know it by.
constexpr size_t SHOWN_VALUE_BYTES = 64;
// Counts the whole GROUP.KEY=VALUE text, not the value alone.
constexpr size_t MAX_SETTING_BYTES = 1024;

// Takes a whole decimal number of 0 or more. from_chars skips no blanks and takes no plus sign,
// and the text must be used up, so "12" passes while "", "+12", " 12" and "12x" do not. A number
// too large for long long fails through result.ec. A negative one is refused only after it has
// been stored, so out means nothing when the answer is false.
bool ParseCount(const char* text, long long& out)
{
    const char* end = text + strlen(text);
    const auto result = std::from_chars(text, end, out);
    return result.ec == std::errc() && result.ptr == end && out >= 0;
}

// Also takes null, so that callers can pass a missing value straight in; out is left alone when
// the answer is false.
bool TakePath(const char* text, VString& out)
{
    if (!text || text[0] == '\0')
        return false;
    out = text;
    return true;
}

// "WxH", each side 1..MAX_WINDOW_SIDE.
bool ParseSize(const char* text, int& width, int& height)
{
    const char* end = text + strlen(text);
    const auto first = std::from_chars(text, end, width);
    // For "1280x720" the first parse stops at the 'x' with width 1280 and the second starts just
    // after it. "1280" ends too early and "1280X720" has the wrong separator, so both are refused
    // here.
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != 'x')
        return false;
    const auto second = std::from_chars(first.ptr + 1, end, height);
    // The range is checked last, when both numbers are known to be read. Either side may already
    // be overwritten when this answers false.
    return second.ec == std::errc() && second.ptr == end && width >= 1 && height >= 1 &&
           width <= VAppOptions::MAX_WINDOW_SIDE && height <= VAppOptions::MAX_WINDOW_SIDE;
}

// "FRAME:FILE", a frame 0 or later and a file name that is not empty.
bool ParseSnapshot(const char* text, VAppSnapshot& out)
{
    // The first colon splits the text, so a file name may hold more of them: "30:a:b.png" is frame
    // 30 and file "a:b.png".
    const char* colon = strchr(text, ':');
    if (!colon || colon[1] == '\0')
        return false;
    // The parse is bounded by the colon and must reach it, which refuses ":a.png" and "3x:a.png".
    const auto result = std::from_chars(text, colon, out.mFrame);
    if (result.ec != std::errc() || result.ptr != colon || out.mFrame < 0)
        return false;
    out.mFileName = colon + 1;
    return true;
}

// Port 0 is accepted. The number is read as long long and compared with 65535 before it is
// narrowed, so a large value is refused instead of wrapping into a valid port.
bool ParsePort(const char* text, int& out)
{
    long long port = 0;
    if (!text || !ParseCount(text, port) || port > 65535)
        return false;
    out = static_cast<int>(port);
    return true;
}

// from_chars also reads "inf" and "nan" as numbers, hence the isfinite test. Zero is refused and
// 10 is the largest value taken.
bool ParseSeconds(const char* text, double& out)
{
    const char* end = text + strlen(text);
    const auto result = std::from_chars(text, end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out) && out > 0.0 && out <= 10.0;
}
}

// The answer is a string literal, so the caller frees nothing. The defaults it quotes (1280x720,
// 180 frames, 0.016667 seconds) are typed in by hand and have to follow the field initialisers in
// VAppOptions.
const char* VAppOptions::GetHelpText()
{
    // README.md's option table repeats these lines; a program test keeps the two equal.
    return "Usage: ValdrakeGame [options] [game words...]\n"
           "Without options (or only --window-size, --data-root, --verbose, --setting, --audio, --quick-start\n"
           "and --console) the game opens its window where there is a display (DISPLAY or WAYLAND_DISPLAY)\n"
           "and plays until it is closed; with no display it says so and runs 180 frames headless.\n"
           "Every other option and every game word keeps the run headless unless --window is given.\n"
           "Options of the application frame:\n"
           "  --headless          run without a window, as every scripted run does (the sound recorded only)\n"
           "  --window            play in a window (real-time; runs until the window is closed)\n"
           "  --window-size WxH   the window's size, or the pictures' when headless (default 1280x720)\n"
           "  --snapshot F:FILE   after frame F (from 0) write the picture to FILE as PNG; repeatable\n"
           "  --draw-list F:FILE  after frame F (from 0) write its 2D draw list to FILE as text; repeatable\n"
           "  --frames N          run N rendered frames, then quit (default 180, three seconds at 60 fps)\n"
           "  --frame-time T      seconds per frame of the scripted clock (default 0.016667)\n"
           "  --realtime          use the wall clock, pacing frames at the frame time\n"
           "  --data-root DIR     the game's folder holding data/ and archives/ (default: the program's)\n"
           "  --input-script FILE play the timed key, mouse and pad events listed in FILE\n"
           "  --play LEVEL        play LEVEL until its mission is won or lost, then quit\n"
           "  --quick-start       after the title, open the developer's quick-start menu of every level\n"
           "  --verbose           print the engine's warnings and messages\n"
           "  --host              host the developer network test\n"
           "  --join ADDRESS      join the developer network test's host at ADDRESS (a name or IPv4 address; its port: --port)\n"
           "  --host-session      host a session of the level in the store's lobbies; start it once the joiner is ready\n"
           "  --join-session      search the store's lobbies until one is listed, join it and get ready\n"
           "  --port N            the host's UDP port (0: any free one)\n"
           "  --peer-port N       the joining peer's own UDP port (0: any free one)\n"
           "  --net-trace FILE    write each executed message and a clock line a second to FILE\n"
           "  --net-probe F       at network frame F the host halves the first destructible entity's hit points\n"
           "  --menu-trace FILE   write each menu statement, delayed call, scene and navigation to FILE, a line each\n"
           "  --trace-units S     in play, every S seconds of game time, print one line per live unit\n"
           "  --setting G.K=V     (development) after the settings load, key K of group G reads V; repeatable\n"
           "  --console LINE      a console line (at most 255 bytes) run on the first play frame; repeatable\n"
           "  --audio             play the sound on the sound device (the default in a window)\n"
           "  --audio-out FILE    write the run's sound mix to FILE (WAV, 48 kHz stereo)\n"
           "  --audio-trace FILE  write each change of music, sounds, volumes, filters and reverb to FILE\n"
           "  --help              this text\n"
           "Game words: the name of a level the game's folder holds starts that level; pc, ps3 or xbox set the\n"
           "platform; a word holding cook sets cooking; +connect N joins the store's lobby N.\n";
}

namespace
{
// A window is played by a person: in real time, until it is closed, on the sound device.
void PlayInWindow(VAppOptions& options)
{
    options.mHeadless = false;
    options.mRealTime = true;
    // A limit from --frames still holds in a window. Without one, -1 replaces whatever count was
    // set before, the play limit included.
    if (!options.mFramesGiven)
        options.mFrames = -1;
    options.mAudioDevice = true;
}

// "GROUP.KEY=VALUE" as a settings line; the last '.' before the '=' ends the group, as in the files.
bool MakeSettingLine(const char* text, VString& line)
{
    const std::string whole = text;
    // The first '=' ends the name, so the value may hold others: "A.B.Key=x=y" gives the name
    // "A.B.Key" and the value "x=y".
    const size_t equals = whole.find('=');
    if (equals == std::string::npos || whole.size() > MAX_SETTING_BYTES)
        return false;
    const std::string name = whole.substr(0, equals);
    const std::string value = whole.substr(equals + 1);
    // Both the group and the key need at least one character: "Key=1", ".Key=1" and "Group.=1" are
    // refused.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return false;
    // The cast matters because isalnum is undefined for negative values, which a byte above 127
    // becomes where char is signed.
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'))
            return false;
    // The value is put between quotes on a line of its own, so a quote or a line break in it would
    // end the value early or begin another setting. An empty value is allowed.
    for (const char c : value)
        if (c == '"' || c == '\n' || c == '\r' || c == '\0')
            return false;
    // "Group.Key=5" becomes the line Group.Key = "5" with its line break.
    line = VString((name + " = \"" + value + "\"\n").c_str());
    return true;
}
}  // namespace

// Stops at the first bad argument and leaves the fields read so far as they are, so the options
// are fit for use only when the answer is true. For a repeated single-value option the last one
// wins; --snapshot, --draw-list, --setting and --console collect theirs in order.
bool VAppOptions::Parse(int argc, const char* const* argv, VString& outError)
{
    // Options a player starting the game may give; any other option or game word is a scripted
    // run (a test, a trace, a network pair, a level check) that stays headless as it always was.
    static const char* const PLAYER_OPTIONS[] = {"--window-size", "--data-root", "--verbose", "--setting",
                                                 "--audio",       "--quick-start", "--console"};
    // Becomes true at the first argument outside PLAYER_OPTIONS. That includes --headless and
    // --window, since either one names the way to run.
    bool wayChosen = false;
    for (int i = 1; i < argc; ++i)
    {
        // A null argument is handled as an empty word, so the comparisons below need no null test.
        const char* arg = argv[i] ? argv[i] : "";
        // Tells only that a next argument exists, not that it suits the option. Each branch that
        // uses the value steps i past it, which keeps the value from being read as an option or a
        // game word.
        const bool hasValue = i + 1 < argc && argv[i + 1];
        bool playerOption = false;
        for (const char* name : PLAYER_OPTIONS)
            playerOption = playerOption || strcmp(arg, name) == 0;
        if (!playerOption)
            wayChosen = true;
        if (strcmp(arg, "--headless") == 0)
            mHeadless = true;
        else if (strcmp(arg, "--window") == 0)
            mHeadless = false;
        else if (strcmp(arg, "--window-size") == 0)
        {
            if (!hasValue || !ParseSize(argv[i + 1], mWindowWidth, mWindowHeight))
            {
                // The 8192 here repeats MAX_WINDOW_SIDE by hand; the two must change together.
                outError = "--window-size needs WIDTHxHEIGHT, each 1 to 8192";
                return false;
            }
            ++i;
        }
        else if (strcmp(arg, "--snapshot") == 0)
        {
            VAppSnapshot snapshot;
            if (!hasValue || !ParseSnapshot(argv[i + 1], snapshot))
            {
                outError = "--snapshot needs FRAME:FILE.png, a frame from 0 and a file name";
                return false;
            }
            // Tested before the push, so the 1024th snapshot is still taken and the next one
            // refused. The message spells the limit out and must follow MAX_SNAPSHOTS.
            if (static_cast<int>(mSnapshots.size()) >= MAX_SNAPSHOTS)
            {
                outError = "--snapshot is given more than 1024 times";
                return false;
            }
            mSnapshots.push_back(snapshot);
            ++i;
        }
        else if (strcmp(arg, "--draw-list") == 0)
        {
            VAppSnapshot drawList;
            if (!hasValue || !ParseSnapshot(argv[i + 1], drawList))
            {
                outError = "--draw-list needs FRAME:FILE, a frame from 0 and a file name";
                return false;
            }
            if (static_cast<int>(mDrawLists.size()) >= MAX_SNAPSHOTS)
            {
                outError = "--draw-list is given more than 1024 times";
                return false;
            }
            mDrawLists.push_back(drawList);
            ++i;
        }
        else if (strcmp(arg, "--realtime") == 0)
            mRealTime = true;
        else if (strcmp(arg, "--verbose") == 0)
            mVerbose = true;
        else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0)
            mHelp = true;
        else if (strcmp(arg, "--play") == 0)
        {
            // The order of these tests matters: TakePath has already ruled out an empty name when
            // the first character is looked at. A leading '-' means the level was forgotten and
            // the next option would be swallowed, as in "--play --verbose". A blank would split
            // the name into two words once it joins the game's command line.
            if (!hasValue || !TakePath(argv[i + 1], mPlayLevel) || argv[i + 1][0] == '-' ||
                strchr(argv[i + 1], ' '))
            {
                outError = "--play needs a level name";
                return false;
            }
            ++i;
        }
        else if (strcmp(arg, "--frames") == 0)
        {
            if (!hasValue || !ParseCount(argv[i + 1], mFrames))
            {
                outError = "--frames needs a whole number of frames, 0 or more";
                return false;
            }
            // Remembered apart from the number, because a given 180 could not be told from the
            // default and would be replaced by the longer limits below.
            mFramesGiven = true;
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
        else if (strcmp(arg, "--trace-units") == 0)
        {
            if (!hasValue || !ParseSeconds(argv[i + 1], mTraceUnitsSeconds))
            {
                outError = "--trace-units needs seconds above 0 and at most 10";
                return false;
            }
            ++i;
        }
        else if (strcmp(arg, "--host") == 0)
            mNetHost = true;
        else if (strcmp(arg, "--quick-start") == 0)
            mQuickStart = true;
        else if (strcmp(arg, "--host-session") == 0)
            mNetHostSession = true;
        else if (strcmp(arg, "--join-session") == 0)
            mNetJoinSession = true;
        else if (strcmp(arg, "--console") == 0)
        {
            if (!hasValue || argv[i + 1][0] == '\0' || std::strlen(argv[i + 1]) > 255)
            {
                outError = "--console needs a console line of 1 to 255 bytes";
                return false;
            }
            mConsoleLines.emplace_back(argv[i + 1]);
            ++i;
        }
        else if (strcmp(arg, "--setting") == 0)
        {
            VString line;
            // MakeSettingLine refuses overlong text as well, but testing the length first gives
            // that case its own message, which shows just the start of the value.
            if (hasValue && std::strlen(argv[i + 1]) > MAX_SETTING_BYTES)
            {
                outError.Format("--setting %s is longer than the %zu bytes a setting takes",
                                VPrintableText(argv[i + 1], SHOWN_VALUE_BYTES).c_str(), MAX_SETTING_BYTES);
                return false;
            }
            if (!hasValue || !MakeSettingLine(argv[i + 1], line))
            {
                outError = "--setting needs GROUP.KEY=VALUE (a value without quotes or line breaks)";
                return false;
            }
            mSettingOverrides.push_back(line);
            ++i;
        }
        else if (strcmp(arg, "--audio") == 0)
            mAudioDevice = true;
        else if (strcmp(arg, "--audio-out") == 0 || strcmp(arg, "--audio-trace") == 0)
        {
            // The two options differ only in the field they fill and the message they give.
            const bool out = strcmp(arg, "--audio-out") == 0;
            if (!TakePath(hasValue ? argv[i + 1] : nullptr, out ? mAudioOutFile : mAudioTraceFile))
            {
                outError = out ? "--audio-out needs a file" : "--audio-trace needs a file";
                return false;
            }
            ++i;
        }
        else if (strcmp(arg, "--menu-trace") == 0)
        {
            if (!TakePath(hasValue ? argv[i + 1] : nullptr, mMenuTraceFile))
            {
                outError = "--menu-trace needs a file";
                return false;
            }
            ++i;
        }
        else if (strcmp(arg, "--join") == 0 || strcmp(arg, "--net-trace") == 0)
        {
            const bool join = strcmp(arg, "--join") == 0;
            if (!TakePath(hasValue ? argv[i + 1] : nullptr, join ? mNetJoinAddress : mNetTraceFile))
            {
                outError = join ? "--join needs the host's address" : "--net-trace needs a file";
                return false;
            }
            ++i;
        }
        else if (strcmp(arg, "--port") == 0 || strcmp(arg, "--peer-port") == 0)
        {
            // ParsePort writes straight into the chosen field; a port left at -1 was not given.
            if (!hasValue || !ParsePort(argv[i + 1], strcmp(arg, "--port") == 0 ? mNetPort : mNetPeerPort))
            {
                outError.Format("%s needs a port from 0 to 65535", arg);
                return false;
            }
            ++i;
        }
        else if (strcmp(arg, "--net-probe") == 0)
        {
            if (!hasValue || !ParseCount(argv[i + 1], mNetProbeFrame))
            {
                outError = "--net-probe needs a frame number, 0 or more";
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
        else if (arg[0] == '-' && arg[1] != '\0')
        {
            outError.Format("unknown option %s", VPrintableText(arg).c_str());
            return false;
        }
        else
        {
            // Words are joined with single blanks in the order given, so quoting from the shell is
            // lost: a word with a blank in it reads as two.
            if (!mGameCommandLine.IsEmpty())
                mGameCommandLine += ' ';
            mGameCommandLine += arg;
        }
    }
    // The played level is a game word, marked to end with its result; headless, it runs for
    // at most ten minutes of game time unless told otherwise.
    if (!mPlayLevel.IsEmpty())
    {
        // Added after the walk, so the level follows the other game words wherever --play stood:
        // "--play harbor pc" gives "pc harbor play".
        if (!mGameCommandLine.IsEmpty())
            mGameCommandLine += ' ';
        mGameCommandLine += mPlayLevel;
        mGameCommandLine += " play";
        if (!mFramesGiven)
            mFrames = PLAY_FRAME_LIMIT;
    }
    // A network run plays its level to the result too, or until its peer leaves.
    const bool network = mNetHost || !mNetJoinAddress.IsEmpty() || mNetHostSession || mNetJoinSession;
    if (network && !mFramesGiven)
        mFrames = PLAY_FRAME_LIMIT;
    mWindowByDefault = !wayChosen;
    // Has to come after the frame limits above. With --play and --window, mFrames goes from 180 to
    // PLAY_FRAME_LIMIT and then to -1, so the window stays until it is closed; the other order
    // would end it at the limit.
    if (!mHeadless)
        PlayInWindow(*this);
    // The program moves to its own folder before the game opens the trace.
    char folder[4096];
    // Holds pointers to the fields so that they are rewritten in place. Those into mDrawLists stay
    // valid because nothing is added to that vector any more.
    std::vector<VString*> outputs = {&mNetTraceFile, &mMenuTraceFile, &mAudioOutFile, &mAudioTraceFile};
    for (VAppSnapshot& drawList : mDrawLists)
        outputs.push_back(&drawList.mFileName);
    // Only a relative name is changed: started in /tmp/run, "net.txt" becomes "/tmp/run/net.txt".
    // An empty name means no output and stays empty. When getcwd fails, the name is kept as given.
    for (VString* trace : outputs)
        if (!trace->IsEmpty() && trace->AsChar()[0] != '/' && getcwd(folder, sizeof(folder)))
        {
            VString absolute;
            absolute.Format("%s/%s", folder, trace->AsChar());
            *trace = absolute;
        }
    // This pair is also caught by the count below; tested first, it gets the shorter message.
    if (mNetHost && !mNetJoinAddress.IsEmpty())
    {
        outError = "--host and --join exclude each other";
        return false;
    }
    // Each network role counts one. None at all is fine and means a run without a network.
    const int ways = (mNetHost ? 1 : 0) + (mNetJoinAddress.IsEmpty() ? 0 : 1) + (mNetHostSession ? 1 : 0) +
                     (mNetJoinSession ? 1 : 0);
    if (ways > 1)
    {
        outError = "--host, --join, --host-session and --join-session exclude each other";
        return false;
    }
    return true;
}

// Changes the run only when Parse left it to the default. In that case --frames was not given, so
// a window opened here runs until it is closed.
void VAppOptions::ChooseWindowOrHeadless(const char* x11Display, const char* waylandDisplay, VString& outNote)
{
    // Cleared before the early return, so a note from an earlier call cannot remain.
    outNote.Reset();
    if (!mWindowByDefault || !mHeadless)
        return;
    // A variable that is set but empty counts as no display. One of the two is enough.
    const bool display = (x11Display && x11Display[0]) || (waylandDisplay && waylandDisplay[0]);
    if (display)
        PlayInWindow(*this);
    else
        outNote.Format("no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running headless for %lld frames",
                       mFrames);
}
