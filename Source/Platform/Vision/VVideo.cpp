/*
 * Holds one process-wide mode list for adapter 0 and answers queries from it. The first query
 * fills the list from the environment setting, or from the built-in table when that text is
 * missing or unusable. Setting modes explicitly beforehand marks the list as loaded, so the
 * environment is then not read.
 */
#include "Vision/VVideo.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace
{
struct cModeList
{
    VVideoMode mModes[VVideo::MAX_MODES];
    int mCount = 0;
    bool mLoaded = false;
};

cModeList gModes;

const VVideoMode DEFAULT_MODES[] = {
    {1920, 1080, 32, 60}, {1680, 1050, 32, 60}, {1600, 900, 32, 60},
    {1280, 720, 32, 60},  {1024, 768, 32, 60},  {800, 600, 32, 60},
};

bool ParseDimension(const char*& at, const char* end, int& out)
{
    // Parsing stops at the first non-digit, so "1920x1080" yields 1920 and leaves the cursor on
    // the 'x'; on failure the cursor does not move.
    const auto result = std::from_chars(at, end, out);
    if (result.ec != std::errc() || out <= 0 || out > 32767)
        return false;
    at = result.ptr;
    return true;
}

// "WxH" entries separated by commas or blanks; malformed entries are skipped.
int ParseModes(const char* text, VVideoMode* out, int capacity, bool& allValid)
{
    allValid = true;
    int count = 0;
    const char* at = text;
    const char* end = text + strlen(text);
    while (at < end)
    {
        while (at < end && (*at == ',' || *at == ' '))
            ++at;
        if (at >= end)
            break;
        const char* entryEnd = at;
        while (entryEnd < end && *entryEnd != ',' && *entryEnd != ' ')
            ++entryEnd;
        VVideoMode mode;
        const char* cursor = at;
        // The entry must be used up exactly: "1280x720" passes, while "1280x" fails for want of a
        // height and "1280x720p" for the trailing letter. Depth and frequency keep the VVideoMode
        // defaults.
        const bool ok = ParseDimension(cursor, entryEnd, mode.mWidth) && cursor < entryEnd &&
                        (*cursor == 'x' || *cursor == 'X') && ParseDimension(++cursor, entryEnd, mode.mHeight) &&
                        cursor == entryEnd;
        if (ok && count < capacity)
            out[count++] = mode;
        else
            allValid = false;
        at = entryEnd;
    }
    return count;
}

void EnsureLoaded()
{
    if (gModes.mLoaded)
        return;
    gModes.mLoaded = true;
    const char* setting = getenv("VALDRAKE_DISPLAY_MODES");
    // A setting that is present but empty is accepted as a list of no modes, so the defaults stay
    // out; "abc" is refused and brings them in.
    if (setting && VVideo::SetModesFromText(setting))
        return;
    VVideo::ResetToDefaultModes();
}
}

void VVideo::SetModes(const VVideoMode* modes, int count)
{
    gModes.mLoaded = true;
    gModes.mCount = 0;
    for (int i = 0; i < count && i < MAX_MODES; ++i)
        gModes.mModes[gModes.mCount++] = modes[i];
}

void VVideo::ResetToDefaultModes()
{
    SetModes(DEFAULT_MODES, static_cast<int>(sizeof(DEFAULT_MODES) / sizeof(DEFAULT_MODES[0])));
}

bool VVideo::SetModesFromText(const char* text)
{
    if (!text)
        return false;
    // Parsing goes into a local array first, so refused text leaves the current modes as they
    // were.
    VVideoMode parsed[MAX_MODES];
    bool allValid = true;
    const int count = ParseModes(text, parsed, MAX_MODES, allValid);
    if (count == 0 && text[0] != '\0')
        return false;
    SetModes(parsed, count);
    return true;
}

bool VVideo::GetAdapterMode(int adapter, VVideoMode& outMode)
{
    return EnumAdapterModes(adapter, 0, outMode);
}

bool VVideo::EnumAdapterModes(int adapter, int modeIndex, VVideoMode& outMode)
{
    EnsureLoaded();
    if (adapter != 0 || modeIndex < 0 || modeIndex >= gModes.mCount)
        return false;
    outMode = gModes.mModes[modeIndex];
    return true;
}
