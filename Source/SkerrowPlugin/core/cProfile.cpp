/*
 * Keeps the player's settings and campaign progress in one byte block that is both the state in
 * memory and the image of the file: 16-bit entries at fixed offsets, then a CRC-32. Load fills the
 * block, Check afterwards verifies, repairs or replaces it, and Save stamps the checksum and
 * writes everything. Get and Set reach entries through the layout table and touch memory only, so
 * a change lasts only once Save has run. Load does not verify the checksum or put defaults in
 * place of a failed read; that is left to Check.
 */
#include "core/cProfile.h"

#include "core/cProfileListener.h"
#include "core/iUserNameQuery.h"
#include "System/cReadableFile.h"
#include "System/cSystemFolders.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VPrintableText.h"
#include "Vision/IVFileInStream.h"
#include "Vision/IVFileOutStream.h"
#include "Vision/VVideo.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using Field = cProfile::Field;

// The profile constructed last; GetProfile hands it out, and it is null when that one is gone.
cProfile* gProfile = nullptr;

struct cFieldLayout
{
    int offset;
    // Counted in 16-bit entries, while the offset is in bytes.
    int count;
};

// Byte offsets are the file format; the check below keeps the table gapless and in step
// with the enumeration.
constexpr cFieldLayout FIELD_LAYOUT[] = {
    {0, 1},     // Version
    {2, 1},     // Continue
    {4, 1},     // Control
    {6, 1},     // KeyboardLayout
    {8, 1},     // ControllerLayout
    {10, 1},    // ControllerLayout2
    {12, 1},    // MouseSpeed
    {14, 1},    // Vibration
    {16, 1},    // Language
    {18, 1},    // Subtitle
    {20, 1},    // Music
    {22, 1},    // Sound
    {24, 1},    // Antialias
    {26, 1},    // Vsync
    {28, 1},    // ResolutionWidth
    {30, 1},    // ResolutionHeight
    {32, 1},    // GraphicsDetail
    {34, cProfile::LEVEL_ROWS * cProfile::LEVEL_COUNT},  // Level
    {112, 16},  // Heli
    {144, 16},  // UsedHeli
    {176, 6},   // Skin
    {188, 1},   // HeliKillCount
    {190, 1},   // UnitKillCount
    {192, 1},   // BuildingKillCount
    {194, 1},   // SmashCount
    {196, 25},  // HiddenCrate
    {246, 13},  // OndoKill
    {272, 1},   // LostArkFound
    {274, 31},  // RefineControl
    {336, 1},   // InvertY
    {338, 1},   // Reserved
};
// Rows are picked by the enumerator's value, so a new field needs its row at the same position in
// the table.
constexpr int FIELD_COUNT = static_cast<int>(Field::Count);
static_assert(sizeof(FIELD_LAYOUT) / sizeof(FIELD_LAYOUT[0]) == FIELD_COUNT, "one layout row per field");

// Walks the rows and demands that each starts where the one before ended, at two bytes per entry:
// Heli starts at 112 and has 16 entries, so UsedHeli must start at 144. The last row ends at 340,
// where the checksum begins.
constexpr bool IsLayoutGapless()
{
    int end = 0;
    for (const cFieldLayout& field : FIELD_LAYOUT)
    {
        if (field.offset != end)
            return false;
        end += field.count * 2;
    }
    return end == cProfile::CHECKSUM_OFFSET;
}
static_assert(IsLayoutGapless(), "fields must tile the block up to the checksum");
// RefineControl starts at 274 and three entries take 6 bytes, so the old size is 280.
static_assert(FIELD_LAYOUT[static_cast<int>(Field::RefineControl)].offset + 3 * 2 == cProfile::OLD_FILE_SIZE,
              "an old profile ends after the third key binding");

// Keyboard control codes of W, S, A, D, the four arrows, E, Q, right shift, right control,
// left alt, F, 1, 2, space and C; then the triggers of the left, right and middle mouse
// buttons: fire primary, fire secondary, chaff.
constexpr int16_t DEFAULT_BINDINGS[] = {161, 157, 139, 142, 102, 103, 104, 105, 143, 155, 77,
                                        79,  80,  144, 123, 124, 106, 141, 8,   9,   13};
// There are 21 codes for 31 entries: 18 for the keyboard and 3 triggers, the same split
// FIELD_RANGES checks. Entries 21 to 30 get no default of their own and are zero after
// WriteDefaults.
constexpr int DEFAULT_BINDING_COUNT = static_cast<int>(sizeof(DEFAULT_BINDINGS) / sizeof(DEFAULT_BINDINGS[0]));

// Both limits are inclusive. `first` and `count` select a run of entries inside the field, so one
// field can have several rules, as RefineControl does.
struct cFieldRange
{
    Field field;
    int first;
    int count;
    int16_t minValue;
    int16_t maxValue;
};

// What the game's own code relies on. Every other field means what the menu script makes
// of it (options, progress, wrapping counters), and any 16-bit value is in range there.
constexpr cFieldRange FIELD_RANGES[] = {
    {Field::Language, 0, 1, 1, INT16_MAX},
    {Field::ResolutionWidth, 0, 1, 1, INT16_MAX},
    {Field::ResolutionHeight, 0, 1, 1, INT16_MAX},
    {Field::GraphicsDetail, 0, 1, 0, 4},
    {Field::Heli, 0, 16, 0, 1},
    {Field::UsedHeli, 0, 16, 0, 1},
    {Field::Skin, 0, 6, 0, 1},
    {Field::HiddenCrate, 0, 25, 0, 1},
    {Field::OndoKill, 0, 13, 0, 1},
    {Field::LostArkFound, 0, 1, 0, 1},
    {Field::RefineControl, 0, 18, 76, 222},  // the keyboard's control codes
    {Field::RefineControl, 18, 3, 0, 39},    // a player's input map has 40 triggers
    {Field::InvertY, 0, 1, 0, 1},
};

const cFieldLayout& Layout(Field field) { return FIELD_LAYOUT[static_cast<int>(field)]; }

bool IsField(Field field) { return static_cast<int>(field) >= 0 && static_cast<int>(field) < FIELD_COUNT; }

// Puts the low byte first whatever the machine's byte order. The step through uint16_t keeps the
// sign: bytes FF FF become 65535 and then -1.
int16_t Read16(const uint8_t* block, int offset)
{
    return static_cast<int16_t>(static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8)));
}

// The counterpart of Read16: 1920 is 0x0780 and is stored as 80 07.
void Write16(uint8_t* block, int offset, int16_t value)
{
    const uint16_t bits = static_cast<uint16_t>(value);
    block[offset] = static_cast<uint8_t>(bits & 0xFF);
    block[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

void Fill(uint8_t* block, Field field, int16_t value)
{
    const cFieldLayout& layout = Layout(field);
    for (int i = 0; i < layout.count; ++i)
        Write16(block, layout.offset + 2 * i, value);
}

// The index is not checked here, so callers must stay inside the field or they overwrite its
// neighbour. Heli entry 5 lands at byte 112 + 10 = 122.
void WriteEntry(uint8_t* block, Field field, int index, int16_t value)
{
    Write16(block, Layout(field).offset + 2 * index, value);
}

// The inner call gives zlib's starting value. Only the bytes before the checksum are covered, so
// storing the result does not change what it is computed from.
uint32_t ComputeChecksum(const uint8_t* block)
{
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), block, cProfile::CHECKSUM_OFFSET));
}

uint32_t ReadChecksum(const uint8_t* block)
{
    const uint8_t* at = block + cProfile::CHECKSUM_OFFSET;
    // Each byte is widened before its shift; shifted as a plain int, a top byte of 0x80 or more
    // would run into the sign bit.
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

void WriteChecksum(uint8_t* block)
{
    const uint32_t checksum = ComputeChecksum(block);
    for (int i = 0; i < 4; ++i)
        block[cProfile::CHECKSUM_OFFSET + i] = static_cast<uint8_t>(checksum >> (8 * i));
}

int16_t ClampToInt16(int value) { return static_cast<int16_t>(value < 0 ? 0 : (value > INT16_MAX ? INT16_MAX : value)); }

// Writes the first 21 entries and leaves the rest of the field alone. New profiles and upgraded
// old files both get their bindings here.
void WriteBindingDefaults(uint8_t* block)
{
    for (int i = 0; i < DEFAULT_BINDING_COUNT; ++i)
        WriteEntry(block, Field::RefineControl, i, DEFAULT_BINDINGS[i]);
}

// Shared by WriteDefaults and ResetProgress, so a new profile and a reset one start with the same
// unlocks. The clearing must come first, or it would wipe the entries set below.
void WriteProgressDefaults(uint8_t* block)
{
    Fill(block, Field::Heli, 0);
    Fill(block, Field::UsedHeli, 0);
    Fill(block, Field::Skin, 0);
    WriteEntry(block, Field::Heli, 5, 1);      // the helicopter every campaign starts with
    WriteEntry(block, Field::UsedHeli, 5, 1);
    WriteEntry(block, Field::Skin, 0, 1);
}

void WriteDefaults(uint8_t* block)
{
    // Whatever is not set below stays zero, among it Version, Continue, Level and the checksum
    // bytes, which are filled in only when Save runs.
    std::memset(block, 0, cProfile::FILE_SIZE);
    Write16(block, Layout(Field::MouseSpeed).offset, 8);
    Write16(block, Layout(Field::Vibration).offset, 1);
    Write16(block, Layout(Field::Language).offset, 1);
    Write16(block, Layout(Field::Subtitle).offset, 1);
    Write16(block, Layout(Field::Music).offset, 10);
    Write16(block, Layout(Field::Sound).offset, 10);
    Write16(block, Layout(Field::Antialias).offset, 1);
    Write16(block, Layout(Field::Vsync).offset, 1);
    // The primary screen's size; without any display mode the game program picks one.
    VVideoMode screen;
    // Without a display mode both resolution entries stay 0, a value ApplyFieldRanges has to
    // tolerate.
    if (VVideo::GetAdapterMode(0, screen))
    {
        Write16(block, Layout(Field::ResolutionWidth).offset, ClampToInt16(screen.mWidth));
        Write16(block, Layout(Field::ResolutionHeight).offset, ClampToInt16(screen.mHeight));
    }
    Write16(block, Layout(Field::GraphicsDetail).offset, 2);
    WriteProgressDefaults(block);
    WriteBindingDefaults(block);
}

// Puts each out-of-range entry back to its default; true when anything changed.
bool ApplyFieldRanges(uint8_t* block)
{
    uint8_t defaults[cProfile::FILE_SIZE];
    // A whole default block is built so that one offset finds both an entry and its fallback.
    WriteDefaults(defaults);
    bool changed = false;
    for (const cFieldRange& range : FIELD_RANGES)
    {
        for (int i = range.first; i < range.first + range.count; ++i)
        {
            const int offset = Layout(range.field).offset + 2 * i;
            const int16_t value = Read16(block, offset);
            const int16_t fallback = Read16(defaults, offset);
            // A value equal to its default passes even outside the limits. With no display mode
            // the default width is 0, below the minimum of 1; without this test every check would
            // warn, write the same 0 and cause another save.
            if ((value >= range.minValue && value <= range.maxValue) || value == fallback)
                continue;
            VisError_cl::Get().Warning("Player profile: value %d at byte %d is out of range, %d used instead", value,
                                       offset, fallback);
            Write16(block, offset, fallback);
            changed = true;
        }
    }
    return changed;
}

// Read may deliver less than asked, so it is repeated until the buffer is full. Zero or a negative
// count before that is a failure, and the buffer then holds only the part already read.
bool ReadWhole(IVFileInStream& in, uint8_t* buffer, int size)
{
    int done = 0;
    while (done < size)
    {
        const int read = in.Read(buffer + done, size - done);
        if (read <= 0)
            return false;
        done += read;
    }
    return true;
}
}

// Either pointer may be null: the user name then stays "unknown", or no one is notified. Defaults
// are set at once, so Get gives usable values before Load.
cProfile::cProfile(const iUserNameQuery* network, cProfileListener* listener)
    : mNetwork(network)
    , mListener(listener)
{
    gProfile = this;
    SetDefaults();
}

cProfile::~cProfile()
{
    // A profile made later has taken the pointer over, and destroying an older one must not clear
    // it.
    if (gProfile == this)
        gProfile = nullptr;
}

cProfile* GetProfile() { return gProfile; }

// Prefers the application data folder, then the current folder, then the bare file name. On
// failure the path is left empty and callers skip the file access.
bool cProfile::GetFilePath(char (&path)[PATH_BUFFER_SIZE]) const
{
    char user[iUserNameQuery::NAME_BUFFER_SIZE] = "unknown";
    if (mNetwork)
        mNetwork->QueryUserName(user);
    const std::string name = cSystemFolders::MakeFileName(user, ".profile");
    const char* fileName = name.c_str();

    int length = 0;
    VString folder;
    if (cSystemFolders::GetApplicationDataFolder(folder))
    {
        folder += "/Valdrake";
        // A failure only warns. The path is still built, and the open or create that uses it shows
        // whether it works.
        if (!cSystemFolders::CreateFolder(folder.AsChar()))
            VisError_cl::Get().Warning("Player profile: cannot create the folder %s",
                                       VPrintableText(folder.AsChar()).c_str());
        length = std::snprintf(path, PATH_BUFFER_SIZE, "%s/%s", folder.AsChar(), fileName);
    }
    else if (cSystemFolders::GetCurrentFolder(folder))
    {
        length = std::snprintf(path, PATH_BUFFER_SIZE, "%s/%s", folder.AsChar(), fileName);
    }
    else
    {
        length = std::snprintf(path, PATH_BUFFER_SIZE, "%s", fileName);
    }
    // snprintf returns the length it wanted to write, so a value equal to the buffer size already
    // means that the last character was cut for the terminator.
    if (length > 0 && length < PATH_BUFFER_SIZE)
        return true;
    // A cut path would name some other file.
    VisError_cl::Get().Warning("Player profile: the path for %s is longer than %d bytes",
                               VPrintableText(fileName).c_str(), PATH_BUFFER_SIZE - 1);
    path[0] = '\0';
    return false;
}

namespace
{
// Something stands at the profile's path that no open could read. Such a thing is never
// replaced by defaults behind the player's back.
bool IsThereButUnreadable(const char* path)
{
    std::string diskPath;
    // The probe needs a real disk path, so the name is resolved first. A name that resolves to
    // nothing is an absent profile, which Check may replace with defaults.
    if (!VisFile_cl::Get().GetDiskManager()->ResolveForReading(path, diskPath))
        return false;
    cReadableFile probe;
    return !probe.Open(diskPath.c_str()) && !probe.IsMissing();
}
}

bool cProfile::Load()
{
    // Settings held before are gone even when loading fails; the block then has zeros, or the part
    // of the file that was read, until Check runs.
    std::memset(mBlock, 0, sizeof(mBlock));
    bool loaded = false;
    char path[PATH_BUFFER_SIZE];
    const bool named = GetFilePath(path);
    IVFileInStream* in = named ? VisFile_cl::Get().Open(path) : nullptr;
    // Probed only when a path exists and the open failed. Check reads this flag to decide whether
    // defaults may be saved over what is there.
    mUnreadableOnDisk = named && !in && IsThereButUnreadable(path);
    if (in)
    {
        const int64_t size = in->GetSize();
        if (size == OLD_FILE_SIZE)
        {
            loaded = ReadWhole(*in, mBlock, OLD_FILE_SIZE);
            // Closed before the upgrade, because Save creates a file at the same path.
            in->Close();
            // The old file knew three bindings; the upgrade writes the full set and the
            // new layout, so the old file is read only once.
            WriteBindingDefaults(mBlock);
            if (loaded)
                (void)Save();
        }
        else
        {
            if (size == FILE_SIZE)
                loaded = ReadWhole(*in, mBlock, FILE_SIZE);
            else
                VisError_cl::Get().Warning("Player profile: %s has %lld bytes, not %d", VPrintableText(path).c_str(),
                                           static_cast<long long>(size), FILE_SIZE);
            in->Close();
        }
    }
    // The listener's flag means failure, so it is the inverse of the return value; ProfileSaved
    // works the same way.
    if (mListener)
        mListener->ProfileLoaded(!loaded);
    return loaded;
}

bool cProfile::Save()
{
    // The checksum is set before anything can fail: the block in memory always passes its
    // own check, so an upgrade whose save failed is not mistaken for a damaged file.
    WriteChecksum(mBlock);
    bool saved = false;
    char path[PATH_BUFFER_SIZE];
    if (GetFilePath(path))
    {
        if (IVFileOutStream* out = VisFile_cl::Get().Create(path))
        {
            const bool written = out->Write(mBlock, FILE_SIZE) == FILE_SIZE;
            // Close comes first in the condition so that it runs even after a short write. A
            // failing Close also makes the save count as failed.
            saved = out->Close() && written;
        }
        if (!saved)
            VisError_cl::Get().Warning("Player profile: cannot write %s", VPrintableText(path).c_str());
    }
    if (mListener)
        mListener->ProfileSaved(!saved);
    return saved;
}

// With `verify` the block is kept if its checksum matches, after out-of-range entries are
// repaired. Without it, or on a mismatch, defaults replace the block and are saved, except where
// Load found a file it could not read.
void cProfile::Check(bool verify)
{
    if (!verify && mUnreadableOnDisk)
    {
        char path[PATH_BUFFER_SIZE];
        VisError_cl::Get().Warning("Player profile: %s cannot be read; defaults used, the file left as it is",
                                   GetFilePath(path) ? VPrintableText(path).c_str() : "(no path)");
        SetDefaults();
        return;
    }
    if (verify && ReadChecksum(mBlock) == ComputeChecksum(mBlock))
    {
        // A matching checksum shows only that the bytes are those that were saved, not that the
        // values are usable, so the ranges are checked as well. The file is rewritten only if an
        // entry changed.
        if (ApplyFieldRanges(mBlock))
            (void)Save();
        return;
    }
    if (verify)
        VisError_cl::Get().Warning("Player profile: checksum mismatch, defaults restored");
    SetDefaults();
    (void)Save();
}

void cProfile::SetDefaults() { WriteDefaults(mBlock); }

// Changes the block first and returns the result of Save, so the unlocks stay in memory even if
// writing fails.
bool cProfile::UnlockAll()
{
    Write16(mBlock, Layout(Field::Continue).offset, 0);
    Fill(mBlock, Field::Level, 3);
    Fill(mBlock, Field::Heli, 1);
    Fill(mBlock, Field::UsedHeli, 1);
    Fill(mBlock, Field::Skin, 1);
    return Save();
}

// Options, key bindings and the kill counters keep their values, but the resolution is set again
// from the display.
bool cProfile::ResetProgress()
{
    Write16(mBlock, Layout(Field::Continue).offset, 0);
    Fill(mBlock, Field::Level, 0);
    WriteProgressDefaults(mBlock);
    Fill(mBlock, Field::HiddenCrate, 0);
    Fill(mBlock, Field::OndoKill, 0);
    Fill(mBlock, Field::LostArkFound, 0);
    int adapter = 0;
    // Uses the adapter the running application is configured for, or 0 without an application. If
    // it reports no mode, the stored resolution stays.
    if (const VisionApp_cl* app = Vision::GetVisionApp())
        adapter = app->mVideoConfig.mAdapter;
    VVideoMode mode;
    if (VVideo::GetAdapterMode(adapter, mode))
        SetResolution(ClampToInt16(mode.mWidth), ClampToInt16(mode.mHeight));
    return Save();
}

// The name is kept beside the block, so Save does not write it and the file path does not depend
// on it.
void cProfile::SetName(const VString& name)
{
    int length = name.GetLength();
    if (length > MAX_NAME_BYTES)
    {
        length = MAX_NAME_BYTES;
        // Looks at the first byte to be dropped. UTF-8 continuation bytes have the form 10xxxxxx;
        // if the limit falls on the third byte of a character, this steps back two bytes to its
        // lead byte and the whole character goes.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;   // inside a character: cut before it
    }
    mUserName = VString(name.AsChar(), length);
}

void cProfile::SetNameW(const VUniString& name) { SetName(name.ToUtf8()); }

// An unknown field has count 0, so the index tests in Get and Set refuse it before the layout
// table is read.
int cProfile::GetFieldCount(Field field) { return IsField(field) ? Layout(field).count : 0; }

int16_t cProfile::Get(Field field, int index) const
{
    // A refused index gives 0, which a caller cannot tell from a stored 0.
    if (index < 0 || index >= GetFieldCount(field))
        return 0;
    return Read16(mBlock, Layout(field).offset + 2 * index);
}

bool cProfile::Set(Field field, int16_t value, int index)
{
    if (index < 0 || index >= GetFieldCount(field))
        return false;
    // Only the index has been checked. A value outside FIELD_RANGES is stored as given and stays
    // until a verifying Check puts the default back.
    WriteEntry(mBlock, field, index, value);
    return true;
}

void cProfile::SetResolution(int16_t width, int16_t height)
{
    Write16(mBlock, Layout(Field::ResolutionWidth).offset, width);
    Write16(mBlock, Layout(Field::ResolutionHeight).offset, height);
}
