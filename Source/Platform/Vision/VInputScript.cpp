/*
 * Plays a text script of timed input into the engine's devices. Parsing goes line by line: each
 * line becomes one event with a time in seconds or a frame number, and the first bad line refuses
 * the whole script with source name and line number. The accepted events are kept in file order,
 * with one sorted index list for each clock. Once per frame the caller asks for the due events;
 * two cursors advance through the lists and each event is handed to the keyboard, mouse, a pad or
 * the console queue. Rewinding moves only the cursors, so a script can be played again without
 * parsing.
 */
#include "Vision/VInputScript.h"

#include "System/cReadableFile.h"

#include "Vision/VConsole.h"
#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VPrintableText.h"
#include "Vision/VString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace
{
// The longest event, a pad stick with its two numbers, takes seven words. The spare eighth entry
// lets WordCountIs quote the first surplus word.
constexpr int MAX_WORDS = 8;
// Frame start times are sums of float frame times; this absorbs their rounding so an
// event at 0.5 s falls on frame 30 at 60 frames per second.
constexpr double DUE_TOLERANCE_SECONDS = 1e-6;

// The words are views into the script text, so they must not outlive it.
struct cWords
{
    std::string_view mWord[MAX_WORDS];
    int mCount = 0;
};

// False on a control character or too many words.
bool SplitWords(const char* begin, const char* end, cWords& words, VString& reason)
{
    // Stops at the end or at a '#', which starts a comment even in the middle of a word.
    const char* at = begin;
    while (at < end)
    {
        const unsigned char c = static_cast<unsigned char>(*at);
        if (c == '#')
            break;
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++at;
            continue;
        }
        const char* start = at;
        // A control character also ends a word. The word before it is stored, and the next round
        // then starts on that character, finds no progress and refuses the line.
        while (at < end)
        {
            const unsigned char w = static_cast<unsigned char>(*at);
            if (w == ' ' || w == '\t' || w == '\r' || w == '#' || w < 0x20 || w == 0x7F)
                break;
            ++at;
        }
        if (at == start)
        {
            reason.Format("holds the control character 0x%02X", c);
            return false;
        }
        if (words.mCount == MAX_WORDS)
        {
            reason = "has too many words";
            return false;
        }
        words.mWord[words.mCount++] = std::string_view(start, static_cast<size_t>(at - start));
    }
    return true;
}

// Callers take AsChar() of the returned temporary inside the Format call itself; it lives until
// that statement ends, so the pointer must not be kept longer.
VString Quoted(std::string_view word)
{
    VString text;
    text.Format("'%s'", VPrintableText(word, 64).c_str());
    return text;
}

// from_chars stops at the first character it cannot use, so the end pointer must reach the end of
// the word: "1.5x" is refused. It also accepts "inf" and "nan", which the finite test turns away.
// The output is written only on success.
bool ParseFloat(std::string_view word, float low, float high, float& out)
{
    double value = 0.0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size() || !std::isfinite(value) ||
        value < low || value > high)
        return false;
    out = static_cast<float>(value);
    return true;
}

// "90f" is frame 90, while "1.5s" and a bare "1.5" are both seconds. Frame numbers are parsed as
// integers, so "1.5f" is refused because parsing stops at the point. The outputs may have been
// written even when the result is false.
bool ParseWhen(std::string_view word, double& seconds, long long& frame, bool& byFrame)
{
    if (word.size() > 1 && word.back() == 'f')
    {
        word.remove_suffix(1);
        const auto result = std::from_chars(word.data(), word.data() + word.size(), frame);
        byFrame = true;
        return result.ec == std::errc() && result.ptr == word.data() + word.size() && frame >= 0 &&
               frame <= VInputScript::MAX_FRAME;
    }
    if (word.size() > 1 && word.back() == 's')
        word.remove_suffix(1);
    const auto result = std::from_chars(word.data(), word.data() + word.size(), seconds);
    byFrame = false;
    return result.ec == std::errc() && result.ptr == word.data() + word.size() && std::isfinite(seconds) &&
           seconds >= 0.0 && seconds <= VInputScript::MAX_SECONDS;
}

// The name look-up gets a terminated string, which a view into the line is not, hence the copy.
// The size test leaves room for the terminator, so 63 characters is the longest name accepted.
bool FindControl(std::string_view word, int& control)
{
    char name[64];
    if (word.size() >= sizeof(name))
        return false;
    memcpy(name, word.data(), word.size());
    name[word.size()] = '\0';
    return VInputControlFromName(name, control);
}

// On any other word this returns false and leaves down false, so the result has to be checked
// before the value is used.
bool ParseDownUp(std::string_view word, bool& down)
{
    down = word == "down";
    return down || word == "up";
}

// Sets the reason only when the count is wrong. The surplus word is read at index `expected`,
// which must therefore stay below MAX_WORDS.
bool WordCountIs(const cWords& words, int expected, VString& reason)
{
    if (words.mCount < expected)
        reason = "has too few words";
    else if (words.mCount > expected)
        reason.Format("has words after the event: %s", Quoted(words.mWord[expected]).AsChar());
    return words.mCount == expected;
}

bool IsMouseButton(int control)
{
    return control == CT_MOUSE_LEFT_BUTTON || control == CT_MOUSE_MIDDLE_BUTTON || control == CT_MOUSE_RIGHT_BUTTON;
}

bool IsKey(int control) { return VInputControlDeviceKind(control) == VInputDeviceKind::Keyboard; }

// "<control> down|up" as the last two words, from word `at` on.
bool ParseControlChange(const cWords& words, int at, bool (*fits)(int), const char* unknown, const char* hint,
                        int& control, bool& down, VString& reason)
{
    // The caller must have made sure that word `at` exists. The name is judged before the word
    // count, so a misspelt control is reported as unknown even if the line is also too short.
    if (!FindControl(words.mWord[at], control) || !fits(control))
    {
        reason.Format("%s %s%s", unknown, Quoted(words.mWord[at]).AsChar(), hint);
        return false;
    }
    if (!WordCountIs(words, at + 2, reason))
        return false;
    if (!ParseDownUp(words.mWord[at + 1], down))
    {
        reason.Format("%s is neither down nor up", Quoted(words.mWord[at + 1]).AsChar());
        return false;
    }
    return true;
}

// The last `count` words (one or two) as numbers in [low, high], from word `at` on.
bool ParseNumbers(const cWords& words, int at, int count, float low, float high, const char* unit, float& first,
                  float& second, VString& reason)
{
    // The count is settled first, so the loop below reads only words that were filled in. With a
    // count of 1, `second` is left as it was.
    if (!WordCountIs(words, at + count, reason))
        return false;
    for (int i = 0; i < count; ++i)
    {
        if (!ParseFloat(words.mWord[at + i], low, high, i == 0 ? first : second))
        {
            reason.Format("%s is not a number%s from %g to %g", Quoted(words.mWord[at + i]).AsChar(), unit, low, high);
            return false;
        }
    }
    return true;
}
}

// Returns true in two cases, told apart by outIsConsole: the line was a console event and is
// complete, or it is something else and the event is untouched. False means a console line that
// was refused.
bool VInputScript::ParseConsoleLine(const char* begin, const char* end, cEvent& event, VString& reason,
                                    bool& outIsConsole)
{
    // The console's text is taken as it stands rather than split into words.
    outIsConsole = false;
    auto skipBlanks = [end](const char* at) {
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        return at;
    };
    auto wordEnd = [end](const char* at) {
        while (at < end && *at != ' ' && *at != '\t' && *at != '\r' && *at != '#')
            ++at;
        return at;
    };
    const char* whenBegin = skipBlanks(begin);
    const char* whenEnd = wordEnd(whenBegin);
    const char* kindBegin = skipBlanks(whenEnd);
    const char* kindEnd = wordEnd(kindBegin);
    // A '#' ends a word here too, so a commented-out "console" gives an empty kind and the line
    // goes on to the ordinary parser.
    if (std::string_view(kindBegin, static_cast<size_t>(kindEnd - kindBegin)) != "console")
        return true;
    outIsConsole = true;
    const std::string_view when(whenBegin, static_cast<size_t>(whenEnd - whenBegin));
    if (!ParseWhen(when, event.mSeconds, event.mFrame, event.mByFrame))
    {
        reason.Format("bad time %s: seconds from 0 to %.0f, or a frame number such as 90f", Quoted(when).AsChar(),
                      MAX_SECONDS);
        return false;
    }
    const char* textBegin = skipBlanks(kindEnd);
    // The text runs to the first '#', then loses its trailing blanks: "2s console say  hi  # note"
    // yields "say  hi", inner spaces kept. A console line therefore cannot contain a '#'.
    const char* textEnd = textBegin;
    while (textEnd < end && *textEnd != '#')
        ++textEnd;
    while (textEnd > textBegin && (textEnd[-1] == ' ' || textEnd[-1] == '\t' || textEnd[-1] == '\r'))
        --textEnd;
    // A tab inside the text counts as a control character and is refused, although tabs before and
    // after it are skipped. The cast keeps bytes of 0x80 and above from looking negative and being
    // refused as well.
    for (const char* at = textBegin; at < textEnd; ++at)
        if (static_cast<unsigned char>(*at) < 0x20 || *at == 0x7F)
        {
            reason.Format("holds the control character 0x%02X", static_cast<unsigned char>(*at));
            return false;
        }
    const long length = static_cast<long>(textEnd - textBegin);
    // Checked after trimming, so a line with only blanks or a comment after the word is refused as
    // empty.
    if (length == 0 || length > VConsole::MAX_LINE_BYTES)
    {
        reason.Format("console needs a line of 1 to %d bytes", VConsole::MAX_LINE_BYTES);
        return false;
    }
    event.mKind = Kind::Console;
    event.mConsoleLine.assign(textBegin, static_cast<size_t>(length));
    return true;
}

bool VInputScript::ParseLine(const char* begin, const char* end, cEvent& event, VString& reason, bool& outEmpty)
{
    // The console form is tried first because its free text may hold more words than SplitWords
    // accepts.
    bool console = false;
    outEmpty = false;
    if (!ParseConsoleLine(begin, end, event, reason, console))
        return false;
    if (console)
        return true;
    cWords words;
    if (!SplitWords(begin, end, words, reason))
        return false;
    // Blank and comment-only lines succeed with outEmpty set; Parse counts them for line numbers
    // but stores no event.
    outEmpty = words.mCount == 0;
    if (outEmpty)
        return true;
    // From here on words 0 to 2 can be read without another check; the pad branch tests again
    // before it goes further.
    if (words.mCount < 3)
    {
        reason = "has too few words: <when> <device> <event>";
        return false;
    }
    const std::string_view* w = words.mWord;
    if (!ParseWhen(w[0], event.mSeconds, event.mFrame, event.mByFrame))
    {
        reason.Format("bad time %s: seconds from 0 to %.0f, or a frame number such as 90f", Quoted(w[0]).AsChar(),
                      MAX_SECONDS);
        return false;
    }

    if (w[1] == "key")
    {
        event.mKind = Kind::Key;
        return ParseControlChange(words, 2, &IsKey, "unknown key", "", event.mControl, event.mDown, reason);
    }

    if (w[1] == "mouse")
    {
        if (w[2] == "move")
        {
            event.mKind = Kind::MouseMove;
            return ParseNumbers(words, 3, 2, -MAX_MOUSE_PIXELS, MAX_MOUSE_PIXELS, " of pixels", event.mX, event.mY,
                                reason);
        }
        if (w[2] == "wheel")
        {
            // Only mX receives the notches. mY is passed because ParseNumbers takes two outputs,
            // but with a count of 1 it is not written.
            event.mKind = Kind::MouseWheel;
            return ParseNumbers(words, 3, 1, -MAX_WHEEL_NOTCHES, MAX_WHEEL_NOTCHES, " of notches", event.mX, event.mY,
                                reason);
        }
        // Any word other than move or wheel is tried as a button name, which is why the refusal
        // lists all three choices.
        event.mKind = Kind::MouseButton;
        return ParseControlChange(words, 2, &IsMouseButton, "unknown mouse event",
                                  ": move, wheel or a CT_MOUSE_ button", event.mControl, event.mDown, reason);
    }

    if (w[1] == "pad")
    {
        // The whole word has to be the number, so "1a" is refused, and the range test keeps the
        // stored index valid for GetPad.
        const auto padResult = std::from_chars(w[2].data(), w[2].data() + w[2].size(), event.mPad);
        if (padResult.ec != std::errc() || padResult.ptr != w[2].data() + w[2].size() || event.mPad < 0 ||
            event.mPad >= VInputDeviceManagerPC::PAD_COUNT)
        {
            reason.Format("pad number %s is not 0 to %d", Quoted(w[2]).AsChar(), VInputDeviceManagerPC::PAD_COUNT - 1);
            return false;
        }
        if (words.mCount < 4)
        {
            reason = "has too few words: <when> pad <number> <event>";
            return false;
        }
        if (w[3] == "stick" || w[3] == "trigger" || w[3] == "slider")
        {
            const bool stick = w[3] == "stick";
            const bool slider = w[3] == "slider";
            event.mKind = stick ? Kind::PadStick : slider ? Kind::PadSlider : Kind::PadTrigger;
            if (words.mCount < 5)
            {
                reason = "has too few words";
                return false;
            }
            // Both views come from literals, so their data() is terminated and can go to Format as
            // plain strings.
            const std::string_view first = slider ? "1" : "left";
            const std::string_view second = slider ? "2" : "right";
            if (w[4] != first && w[4] != second)
            {
                reason.Format("%s is neither %s nor %s", Quoted(w[4]).AsChar(), first.data(), second.data());
                return false;
            }
            // Side 0 is left or slider 1, side 1 is right or slider 2.
            event.mControl = w[4] == first ? 0 : 1;
            // Triggers run from 0 to 1, sticks and sliders from -1 to 1. "1.5s pad 0 stick left
            // 0.5 -1" ends up as side 0 with mX 0.5 and mY -1.
            const float low = event.mKind == Kind::PadTrigger ? 0.0f : -1.0f;
            return ParseNumbers(words, 5, stick ? 2 : 1, low, 1.0f, "", event.mX, event.mY, reason);
        }
        event.mKind = Kind::PadButton;
        return ParseControlChange(words, 3, &VPadPC::IsButton, "unknown pad event",
                                  ": stick, trigger, slider or a CT_PAD_ button", event.mControl, event.mDown, reason);
    }

    reason.Format("unknown device %s: key, mouse or pad", Quoted(w[1]).AsChar());
    return false;
}

// Everything is built in local lists and moved into the members only at the end, so a refused text
// leaves the script loaded before, and its position, unchanged.
bool VInputScript::Parse(const char* text, size_t length, const char* sourceName, VString& outError)
{
    const std::string shownSource = VPrintableText(sourceName ? sourceName : "input script");
    const char* source = shownSource.c_str();
    if (!text && length > 0)
    {
        outError.Format("%s: no text", source);
        return false;
    }
    std::vector<cEvent> events;
    const char* end = text + length;
    const char* lineStart = text;
    int lineNumber = 0;
    while (lineStart < end)
    {
        ++lineNumber;
        // The last line need not end in a newline; it then runs to the end of the text.
        const char* lineEnd = static_cast<const char*>(memchr(lineStart, '\n', static_cast<size_t>(end - lineStart)));
        if (!lineEnd)
            lineEnd = end;
        VString reason;
        bool empty = false;
        cEvent event;
        event.mLine = lineNumber;
        // Tested before parsing, and on the raw line: blanks, comments and a trailing carriage
        // return all count towards the limit.
        if (lineEnd - lineStart > MAX_LINE_LENGTH)
        {
            outError.Format("%s:%d: line is longer than %d characters", source, lineNumber, MAX_LINE_LENGTH);
            return false;
        }
        if (!ParseLine(lineStart, lineEnd, event, reason, empty))
        {
            outError.Format("%s:%d: %s", source, lineNumber, reason.AsChar());
            return false;
        }
        if (!empty)
        {
            // Checked before the push, so exactly MAX_EVENTS events are accepted and the next one
            // is refused.
            if (static_cast<int>(events.size()) == MAX_EVENTS)
            {
                outError.Format("%s:%d: more than %d events", source, lineNumber, MAX_EVENTS);
                return false;
            }
            events.push_back(event);
        }
        lineStart = lineEnd + 1;
    }

    // Seconds and frame numbers have no common scale here, so each clock gets its own list. The
    // lists hold indices into the events, which therefore must not be reordered afterwards.
    std::vector<int> bySeconds;
    std::vector<int> byFrame;
    for (int i = 0; i < static_cast<int>(events.size()); ++i)
        (events[i].mByFrame ? byFrame : bySeconds).push_back(i);
    // The sort is stable so that events with the same time keep their file order; a key's down and
    // up at the same moment would otherwise be able to swap.
    std::stable_sort(bySeconds.begin(), bySeconds.end(),
                     [&events](int a, int b) { return events[a].mSeconds < events[b].mSeconds; });
    std::stable_sort(byFrame.begin(), byFrame.end(),
                     [&events](int a, int b) { return events[a].mFrame < events[b].mFrame; });
    mEvents = std::move(events);
    mBySeconds = std::move(bySeconds);
    mByFrame = std::move(byFrame);
    // The old cursors belong to the lists just replaced.
    Rewind();
    return true;
}

bool VInputScript::LoadFromFile(const char* path, VString& outError)
{
    const char* name = path ? path : "";
    cReadableFile file;
    std::vector<char> text;
    // Only a missing file gets this message. Any other failure to open falls through to the next
    // test, which passes on the file's own error text.
    if (!file.Open(name) && file.IsMissing())
    {
        outError.Format("%s: cannot be opened", VPrintableText(name).c_str());
        return false;
    }
    if (!file.IsOpen() || !file.ReadAll(text, uint64_t(MAX_FILE_BYTES)))
    {
        outError = file.GetError().c_str();
        return false;
    }
    // An empty file is no error: a length of 0 parses to a script without events, which is
    // finished at once.
    return Parse(text.data(), text.size(), name, outError);
}

bool VInputScript::IsFinished() const
{
    return mNextBySeconds >= mBySeconds.size() && mNextByFrame >= mByFrame.size();
}

void VInputScript::Rewind()
{
    mNextBySeconds = 0;
    mNextByFrame = 0;
}

// Applies everything due by this frame and returns how many events that was. Due means at or
// before the given time or frame, so events passed over by a long frame are applied late rather
// than lost.
int VInputScript::ApplyDueEvents(double frameStartSeconds, long long frame, VInputDeviceManagerPC& devices)
{
    int applied = 0;
    for (;;)
    {
        // Each round looks only at the next event of each list. This is enough because the lists
        // are sorted: if the head is not due, nothing behind it is.
        const cEvent* timed = nullptr;
        const cEvent* framed = nullptr;
        if (mNextBySeconds < mBySeconds.size())
        {
            const cEvent& next = mEvents[static_cast<size_t>(mBySeconds[mNextBySeconds])];
            if (next.mSeconds <= frameStartSeconds + DUE_TOLERANCE_SECONDS)
                timed = &next;
        }
        if (mNextByFrame < mByFrame.size())
        {
            const cEvent& next = mEvents[static_cast<size_t>(mByFrame[mNextByFrame])];
            if (next.mFrame <= frame)
                framed = &next;
        }
        if (!timed && !framed)
            return applied;
        // Both clocks' due events go in the order the file lists them.
        if (timed && (!framed || timed->mLine < framed->mLine))
        {
            Apply(*timed, devices);
            ++mNextBySeconds;
        }
        else
        {
            Apply(*framed, devices);
            ++mNextByFrame;
        }
        ++applied;
    }
}

// Hands one event to its device, reading only the fields that its kind filled in during parsing.
void VInputScript::Apply(const cEvent& event, VInputDeviceManagerPC& devices)
{
    // Looked up for every kind of event but used only by the pad cases, which each test it for
    // null before calling.
    VPadPC* pad = devices.GetPad(event.mPad);
    bool accepted = true;
    switch (event.mKind)
    {
    case Kind::Key:
        accepted = devices.GetKeyboard().SetKeyDown(event.mControl, event.mDown);
        break;
    case Kind::MouseButton:
        accepted = devices.GetMouse().SetButtonDown(event.mControl, event.mDown);
        break;
    case Kind::MouseMove:
        devices.GetMouse().MoveBy(event.mX, event.mY);
        break;
    case Kind::MouseWheel:
        // The notches were parsed into mX, the first of the two numbers.
        devices.GetMouse().TurnWheel(event.mX);
        break;
    case Kind::PadButton:
        accepted = pad && pad->SetButtonDown(event.mControl, event.mDown);
        break;
    case Kind::PadStick:
        accepted = pad && pad->SetStick(event.mControl, event.mX, event.mY);
        break;
    case Kind::PadTrigger:
        accepted = pad && pad->SetTrigger(event.mControl, event.mX);
        break;
    case Kind::PadSlider:
        accepted = pad && pad->SetSlider(event.mControl, event.mX);
        break;
    case Kind::Console:
        // The game runs it when its console may: a full queue drops it with a warning.
        (void)VConsole::Get().QueueLine(event.mConsoleLine.c_str());
        break;
    }
    // Parsing checked every field the devices check.
    (void)accepted;
}
