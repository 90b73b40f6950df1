/*
 * Runs cProfile against real files in a scratch folder and compares the bytes on disk, the values
 * read back and the order of listener events. Start builds a new profile and loads it; the
 * listener answers the load event with Check, which puts in defaults or mends fields and saves
 * when something changed. An event list of only "loaded" therefore means the file was accepted as
 * it stood. Environment variables steer the folder and user name, and replacement stream managers
 * make saves fail or stop halfway.
 */
#include "core/cProfile.h"

#include "core/cProfileListener.h"
#include "System/cPlatformUser.h"
#include "core/iUserNameQuery.h"
#include "platform/cScopedEnv.h"
#include "platform/cTempFolder.h"
#include "Vision/IVFileInStream.h"
#include "Vision/IVFileOutStream.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VVideo.h"
#include "Vision/VisFile_cl.h"

#include "platform/cSpecialFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Field = cProfile::Field;
using Bytes = std::vector<uint8_t>;

// The default profile on a 1600 x 900 screen, worked out from the file layout by hand:
// MouseSpeed 8, Vibration 1, Language 1, Subtitle 1, Music 10, Sound 10, Antialias 1, Vsync 1,
// 1600 x 900, GraphicsDetail 2, Heli[5], UsedHeli[5] and Skin[0] set, the 21 default key
// bindings from byte 274, and the CRC-32 of bytes 0-339 (0xF7374DD9) at 340.
const Bytes DEFAULT_FILE = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x00,  // 0
    0x01, 0x00, 0x01, 0x00, 0x0A, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x01, 0x00, 0x40, 0x06, 0x84, 0x03,  // 16
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 32
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 48
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 64
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 80
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 96
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,  // 112
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 128
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,  // 144
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 160
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 176
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 192
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 208
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 224
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 240
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 256
    0x00, 0x00, 0xA1, 0x00, 0x9D, 0x00, 0x8B, 0x00, 0x8E, 0x00, 0x66, 0x00, 0x67, 0x00, 0x68, 0x00,  // 272
    0x69, 0x00, 0x8F, 0x00, 0x9B, 0x00, 0x4D, 0x00, 0x4F, 0x00, 0x50, 0x00, 0x90, 0x00, 0x7B, 0x00,  // 288
    0x7C, 0x00, 0x6A, 0x00, 0x8D, 0x00, 0x08, 0x00, 0x09, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00,  // 304
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 320
    0x00, 0x00, 0x00, 0x00, 0xD9, 0x4D, 0x37, 0xF7,                                                  // 336
};

// Byte offsets into the file, where a field is a 16-bit word with its low byte first. Music is the
// word at bytes 20 and 21, 0x0A 0x00 in the default file, which is 10.
constexpr int MUSIC_OFFSET = 20;
constexpr int LANGUAGE_OFFSET = 16;

// The cast restores the sign: bytes 0x84 0x03 give 900, while 0xFE 0xFF give 65534 as an int and
// -2 as the result. The caller must leave room for offset + 1.
int16_t Get16(const Bytes& bytes, int offset)
{
    return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Masking keeps the low 16 bits, so a negative value is stored in two's complement: -3 becomes
// 0xFD 0xFF.
void Put16(Bytes& bytes, int offset, int value)
{
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

uint32_t Crc32(const Bytes& bytes, size_t length)
{
    return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(length)));
}

// A 344-byte file whose checksum matches, as the game itself would have written it.
Bytes Sealed(Bytes bytes)
{
    // The checksum covers bytes 0-339 and is stored low byte first, so 0xF7374DD9 ends up as D9 4D
    // 37 F7. The vector must already hold 344 bytes. As it is a copy, the caller's bytes stay
    // unsealed.
    const uint32_t checksum = Crc32(bytes, 340);
    for (int i = 0; i < 4; ++i)
        bytes[340 + i] = static_cast<uint8_t>(checksum >> (8 * i));
    return bytes;
}

Bytes ReadFileBytes(const fs::path& path)
{
    // A file that cannot be opened gives an empty vector, which then fails the comparison with the
    // expected bytes instead of throwing.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& path, const Bytes& bytes)
{
    // Truncating matters when a shorter file replaces a longer one; leftover bytes would change
    // the size under test.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared with a
    // fixed list. A folder that does not exist makes the iterator throw, so these checks also
    // prove that it is there.
    std::sort(names.begin(), names.end());
    return names;
}

// Does what the platform manager does: a finished load is answered with a check.
class cRecordingListener : public cProfileListener
{
public:
    void ProfileLoaded(bool failed) override
    {
        // The event is noted before Check runs, so a save made by Check comes after it in the
        // list. A save listed before the load event was made inside Load itself, as happens in an
        // upgrade.
        mEvents.push_back(failed ? "load failed" : "loaded");
        if (mProfile)
            mProfile->Check(!failed);
    }
    void ProfileSaved(bool failed) override { mEvents.push_back(failed ? "save failed" : "saved"); }

    cProfile* mProfile = nullptr;
    std::vector<std::string> mEvents;
};

// Reads through the disk manager; every file it is asked to create cannot be created.
class cNoCreateFileManager : public VDiskFileStreamManager
{
public:
    // A null stream is how a failed create is reported, so a save gives up before it has written
    // anything.
    IVFileOutStream* Create(const char*, int) override { return nullptr; }
};

// Stands for a process killed after its new profile was written and flushed but before it
// replaced the old one: the complete new file ends up beside the profile, never over it.
class cStopBeforeRenameFileManager : public VDiskFileStreamManager
{
public:
    IVFileOutStream* Create(const char* path, int flags) override
    {
        // Only the target name changes; the writing is left to the disk manager. The save
        // therefore succeeds from the profile's point of view while the file under the real name
        // is untouched.
        return VDiskFileStreamManager::Create((std::string(path) + ".unfinished").c_str(), flags);
    }
};

// Names the profile after the environment's user name: the file naming under test does
// not depend on where the name comes from.
class cEnvironmentUserQuery : public iUserNameQuery
{
public:
    void QueryUserName(char (&name)[NAME_BUFFER_SIZE]) const override
    {
        VString userName;
        // Without a name the buffer is left as the caller passed it. A longer name is cut to fit,
        // with its terminator.
        if (cPlatformUser::GetName(userName))
            std::snprintf(name, NAME_BUFFER_SIZE, "%s", userName.AsChar());
    }
};

// Gives each test its own home, data folder, user name and screen. The scratch folder is declared
// before the variables that point into it, and the user query and listener before the profile that
// holds their addresses; members are destroyed in reverse, so the profile goes first. Keep that
// order when adding members.
class cProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.Path().empty());
        mRoot = mTemp.Path();
        mDataHome = mRoot / "data";
        fs::create_directories(mDataHome);
        fs::create_directories(mRoot / "home");
        // This single mode supplies the default width and height, which DEFAULT_FILE has at bytes
        // 28-31.
        const VVideoMode screen{1600, 900, 32, 60};
        VVideo::SetModes(&screen, 1);
        mWorkingFolder = fs::current_path();
    }

    void TearDown() override
    {
        // The profile goes before the stream manager and screen modes are put back. The working
        // folder is restored here because one test moves into the scratch folder, which is still a
        // member at this point.
        mProfile.reset();
        VisFile_cl::Get().SetManager(nullptr);
        VVideo::ResetToDefaultModes();
        fs::current_path(mWorkingFolder);
    }

    // Create and load, in the platform manager's order.
    cProfile& Start()
    {
        // Destroys the previous profile, so a reference from an earlier Start must not be used
        // again. The events are cleared too, and each list covers one start only.
        mProfile.reset();
        mListener = cRecordingListener();
        mProfile = std::make_unique<cProfile>(&mNetwork, &mListener);
        // Must be set before Load, because the load event arrives during that call and would
        // otherwise go unanswered. Load's result is ignored since many tests expect it to fail;
        // the events tell the outcome.
        mListener.mProfile = mProfile.get();
        (void)mProfile->Load();
        return *mProfile;
    }

    fs::path ProfileFolder() const { return mDataHome / "Valdrake"; }
    fs::path ProfilePath() const { return ProfileFolder() / "pilot.profile"; }

    void WriteProfile(const Bytes& bytes)
    {
        fs::create_directories(ProfileFolder());
        WriteFileBytes(ProfilePath(), bytes);
    }

    cTempFolder mTemp;
    // Both folders point into the scratch folder, so nothing here reaches the real home.
    cScopedEnv mDataHomeVariable{"XDG_DATA_HOME", (mTemp / "data").c_str()};
    cScopedEnv mHomeVariable{"HOME", (mTemp / "home").c_str()};
    cScopedEnv mUserNameVariable{"VALDRAKE_USER_NAME", "pilot"};
    fs::path mRoot;
    fs::path mDataHome;
    fs::path mWorkingFolder;
    cEnvironmentUserQuery mNetwork;
    cRecordingListener mListener;
    std::unique_ptr<cProfile> mProfile;
};

// With no file the load fails, Check puts in the defaults and saves them, which gives the two
// events in this order. The folder listing shows that no temporary file stays behind.
TEST_F(cProfileTest, FirstRunWritesTheDefaultFileByteForByte)
{
    cProfile& profile = Start();

    EXPECT_EQ(ReadFileBytes(ProfilePath()), DEFAULT_FILE);
    EXPECT_EQ(mListener.mEvents, (std::vector<std::string>{"load failed", "saved"}));
    EXPECT_EQ(profile.GetResolutionWidth(), 1600);
    EXPECT_EQ(profile.GetResolutionHeight(), 900);
    EXPECT_EQ(profile.GetVsync(), 1u);
    EXPECT_EQ(FolderEntries(ProfileFolder()), std::vector<std::string>{"pilot.profile"});
}

TEST_F(cProfileTest, SavedFieldsComeBackOnTheNextStart)
{
    struct Entry { Field field; int index; int16_t value; };
    // Includes the last entry of Level, Heli and RefineControl, a negative counter and the
    // unchecked reserved word. Values with a range lie inside it, so Check has nothing to mend and
    // the second start reports no save.
    const Entry entries[] = {
        {Field::Version, 0, 7},          {Field::Continue, 0, 1},
        {Field::Language, 0, 3},         {Field::Music, 0, 0},
        {Field::GraphicsDetail, 0, 4},   {Field::Level, 38, 3},
        {Field::Heli, 15, 1},            {Field::HeliKillCount, 0, -2},
        {Field::RefineControl, 0, 150},  {Field::RefineControl, 30, 1234},
        {Field::InvertY, 0, 1},          {Field::Reserved, 0, 0x7F7F},
    };
    cProfile& first = Start();
    for (const Entry& entry : entries)
        ASSERT_TRUE(first.Set(entry.field, entry.value, entry.index));
    first.SetResolution(1280, 720);
    ASSERT_TRUE(first.Save());

    cProfile& second = Start();
    EXPECT_EQ(mListener.mEvents, std::vector<std::string>{"loaded"});
    for (const Entry& entry : entries)
    {
        SCOPED_TRACE(static_cast<int>(entry.field));
        EXPECT_EQ(second.Get(entry.field, entry.index), entry.value);
    }
    EXPECT_EQ(second.GetResolutionWidth(), 1280);
    EXPECT_EQ(second.GetResolutionHeight(), 720);
    EXPECT_EQ(FolderEntries(ProfileFolder()), std::vector<std::string>{"pilot.profile"});
}

TEST_F(cProfileTest, AnOldProfileIsUpgradedAndKeepsItsProgress)
{
    // The older layout is 280 bytes: the same first 274, then three key bindings and no checksum.
    // The upgrade keeps the 274 bytes and fills the rest with defaults.
    Bytes old(DEFAULT_FILE.begin(), DEFAULT_FILE.begin() + 280);
    Put16(old, LANGUAGE_OFFSET, 2);
    // Level starts at byte 34 with two bytes per entry, so entry 20 is at byte 74.
    Put16(old, 34 + 2 * 20, 2);       // Level entry 20
    Put16(old, 112 + 2 * 3, 1);       // Heli[3]
    Put16(old, 188, 300);             // HeliKillCount
    // 150 to 152 are valid key codes, so they can be lost only because the upgrade drops old
    // bindings, not because a range check refused them.
    Put16(old, 274, 150);             // the old file's own first bindings
    Put16(old, 276, 151);
    Put16(old, 278, 152);
    WriteProfile(old);

    cProfile& profile = Start();

    const Bytes upgraded = ReadFileBytes(ProfilePath());
    ASSERT_EQ(upgraded.size(), 344u);
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + 274, upgraded.begin()));
    EXPECT_TRUE(std::equal(DEFAULT_FILE.begin() + 274, DEFAULT_FILE.begin() + 340, upgraded.begin() + 274))
        << "default bindings 0-20, then zeros through InvertY and the reserved word";
    // The top byte is widened to unsigned before the shift; as an int, a byte of 0x80 or more
    // moved up by 24 would not fit.
    EXPECT_EQ(static_cast<uint32_t>(upgraded[340] | upgraded[341] << 8 | upgraded[342] << 16 |
                                    static_cast<uint32_t>(upgraded[343]) << 24),
              Crc32(upgraded, 340));
    // The save comes first because Load writes the upgraded file before it reports success.
    EXPECT_EQ(mListener.mEvents, (std::vector<std::string>{"saved", "loaded"}));
    EXPECT_EQ(profile.Get(Field::Language), 2);
    EXPECT_EQ(profile.Get(Field::HeliKillCount), 300);
    // The default for binding 0 is 0xA1, or 161; the old file's 150 is gone.
    EXPECT_EQ(profile.Get(Field::RefineControl, 0), 161);
}

TEST_F(cProfileTest, AnUpgradeWhoseSaveFailsKeepsTheOldProgress)
{
    Bytes old(DEFAULT_FILE.begin(), DEFAULT_FILE.begin() + 280);
    Put16(old, LANGUAGE_OFFSET, 2);
    Put16(old, 188, 300);
    WriteProfile(old);
    VisFile_cl::Get().SetManager(new cNoCreateFileManager);

    cProfile& profile = Start();

    // A failed save does not turn the upgrade into a failed load, so Check gets a good profile and
    // does not fall back to defaults. The old 280 bytes stay on disk, ready for another try.
    EXPECT_EQ(mListener.mEvents, (std::vector<std::string>{"save failed", "loaded"}));
    EXPECT_EQ(profile.Get(Field::Language), 2);
    EXPECT_EQ(profile.Get(Field::HeliKillCount), 300);
    EXPECT_EQ(ReadFileBytes(ProfilePath()), old);
}

TEST_F(cProfileTest, ADamagedFileIsReplacedByDefaults)
{
    struct Case { const char* name; int offset; };
    const Case cases[] = {
        {"first byte", 0},
        {"a level entry", 40},
        {"reserved low byte", 338},
        {"reserved high byte", 339},
        {"the checksum itself", 342},
    };
    // Music 3 is a legal value other than the default, so reading 10 afterwards proves that the
    // whole profile was replaced and not just the damaged field.
    Bytes custom = DEFAULT_FILE;
    Put16(custom, MUSIC_OFFSET, 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes damaged = Sealed(custom);
        // Flips one bit after sealing, which a CRC-32 always detects. Offsets 338 and 339 are the
        // last bytes it covers; 342 lies in the stored checksum itself.
        damaged[c.offset] ^= 0x01;
        WriteProfile(damaged);

        cProfile& profile = Start();

        EXPECT_EQ(profile.Get(Field::Music), 10);
        EXPECT_EQ(ReadFileBytes(ProfilePath()), DEFAULT_FILE);
        // The size is right, so the load succeeds; the mismatch is found by Check, which then
        // saves the defaults.
        EXPECT_EQ(mListener.mEvents, (std::vector<std::string>{"loaded", "saved"}));
    }
}

TEST_F(cProfileTest, SomethingUnreadableInThePlaceOfTheFileIsKeptAndDefaultsServe)
{
    for (const cSpecialFile& kind : SpecialFiles())
    {
        SCOPED_TRACE(kind.mKind);
        // Opening a pipe that has no writer can block, so this case could hang where the others
        // merely fail.
        cHangGuard guard;
        std::error_code ignored;
        fs::remove_all(ProfilePath(), ignored);
        fs::create_directories(ProfileFolder());
        ASSERT_TRUE(kind.mMake(ProfilePath().string()));
        const bool isLink = std::string(kind.mKind) == "dangling link";

        cProfile& profile = Start();

        EXPECT_EQ(profile.Get(Field::Music), 10);
        if (isLink)
        {
            // A link to nothing is a missing profile: the defaults are written in its place.
            EXPECT_EQ(ReadFileBytes(ProfilePath()), DEFAULT_FILE);
            continue;
        }
        // No save event follows: the defaults serve in memory only, and what stands in the file's
        // place is not overwritten.
        EXPECT_EQ(mListener.mEvents, (std::vector<std::string>{"load failed"}));
        // symlink_status looks at the entry itself and neither follows nor opens it.
        const fs::file_status status = fs::symlink_status(ProfilePath());
        EXPECT_FALSE(fs::is_regular_file(status));   // still the folder, pipe or socket
    }
}

TEST_F(cProfileTest, AFileOfAnyOtherSizeIsReplacedByDefaults)
{
    // Surrounds the two accepted sizes, 280 and 344, by one byte on either side and adds twice the
    // full size, 688. Unlike a bad checksum, a wrong size already fails the load.
    for (size_t size : {0, 1, 279, 281, 343, 345, 688})
    {
        SCOPED_TRACE(size);
        WriteProfile(Bytes(size, 0x11));

        Start();

        EXPECT_EQ(ReadFileBytes(ProfilePath()), DEFAULT_FILE);
        EXPECT_EQ(mListener.mEvents, (std::vector<std::string>{"load failed", "saved"}));
    }
}

TEST_F(cProfileTest, AFieldOutsideItsRangeTakesItsDefault)
{
    struct Case { const char* name; int offset; int value; int16_t expected; };
    // Offsets are the field's start plus two bytes per entry: Heli starts at 112, so 112 + 10 is
    // Heli[5], whose default is 1, while Heli[0] at 112 falls back to 0. Bindings start at 274;
    // numbers 0 and 17 take keyboard codes, while 18 and 20 take trigger numbers.
    const Case cases[] = {
        {"language 0", 16, 0, 1},
        {"negative language", 16, -3, 1},
        {"zero width", 28, 0, 1600},
        {"negative height", 30, -1, 900},
        {"detail above maximum", 32, 5, 2},
        {"negative detail", 32, -1, 2},
        {"starting helicopter flag 2", 112 + 10, 2, 1},
        {"helicopter flag 7", 112, 7, 0},
        {"used helicopter flag -1", 144 + 30, -1, 0},
        {"skin flag -1", 176, -1, 1},
        {"last crate flag 2", 196 + 48, 2, 0},
        {"last character kill flag 2", 246 + 24, 2, 0},
        {"lost ark flag 2", 272, 2, 0},
        {"key binding holds a mouse code", 274, 31, 161},
        {"last key binding past the keyboard", 274 + 34, 223, 141},
        {"left mouse button past the triggers", 274 + 36, 40, 8},
        {"middle mouse button negative", 274 + 40, -1, 13},
        {"invert-y 2", 336, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes file = DEFAULT_FILE;
        Put16(file, MUSIC_OFFSET, 3);
        Put16(file, c.offset, c.value);
        // Sealing after the change keeps the checksum valid, so only the range check can object.
        WriteProfile(Sealed(file));

        Start();

        const Bytes mended = ReadFileBytes(ProfilePath());
        ASSERT_EQ(mended.size(), 344u);
        EXPECT_EQ(Get16(mended, c.offset), c.expected);
        EXPECT_EQ(Get16(mended, MUSIC_OFFSET), 3) << "fields in range stay as they were";
        // Sealing a file whose checksum is already right changes nothing, so equality proves that
        // the checksum was worked out after the field was mended.
        EXPECT_EQ(mended, Sealed(mended)) << "the mended file carries its own checksum";
        EXPECT_EQ(mListener.mEvents, (std::vector<std::string>{"loaded", "saved"}));
    }
}

TEST_F(cProfileTest, ValuesAtTheEdgeOfTheirRangeAreKept)
{
    struct Case { const char* name; int offset; int value; };
    // The limits themselves: detail 0 to 4, keyboard codes 76 to 222 and triggers 0 to 39. The
    // unused binding, the wrapped counter and the two script-owned words accept values that a
    // range check would refuse.
    const Case cases[] = {
        {"widest screen", 28, 32767},
        {"highest detail", 32, 4},
        {"lowest detail", 32, 0},
        {"first keyboard code", 274, 76},
        {"last keyboard code", 274, 222},
        {"trigger 0 on a mouse button", 274 + 36, 0},
        {"trigger 39 on a mouse button", 274 + 36, 39},
        {"unused binding", 274 + 60, -500},
        {"invert-y on", 336, 1},
        {"wrapped counter", 190, -32768},
        {"menu option the script owns", 12, 32767},
        {"level progress the script owns", 34, 99},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes file = DEFAULT_FILE;
        Put16(file, c.offset, c.value);
        WriteProfile(Sealed(file));

        Start();

        // The same bytes and no save event show that a profile in range is not rewritten on start.
        EXPECT_EQ(ReadFileBytes(ProfilePath()), Sealed(file));
        EXPECT_EQ(mListener.mEvents, std::vector<std::string>{"loaded"});
    }
}

TEST_F(cProfileTest, AUserNameNeverLeavesTheProfileFolder)
{
    struct Case { const char* user; const char* fileName; };
    // Separators, control characters and a leading dot become a percent sign and two hex digits;
    // later dots and UTF-8 bytes stay. The percent sign is escaped as well: without that, the
    // users "." and "%2E" would share the file "%2E.profile".
    const Case cases[] = {
        {"../x", "%2E.%2Fx.profile"},
        {"..", "%2E..profile"},
        {".", "%2E.profile"},
        {"a/b", "a%2Fb.profile"},
        {"a\\b", "a%5Cb.profile"},
        {"/etc/passwd", "%2Fetc%2Fpasswd.profile"},
        {"tab\tname", "tab%09name.profile"},
        {"%2E", "%252E.profile"},
        {"Pilot \xC3\xA9", "Pilot \xC3\xA9.profile"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.user);
        const cScopedEnv userName("VALDRAKE_USER_NAME", c.user);
        std::error_code ignored;
        // Clears the previous case's file, so the listing holds this user's file alone.
        fs::remove_all(ProfileFolder(), ignored);

        Start();

        EXPECT_EQ(FolderEntries(ProfileFolder()), std::vector<std::string>{c.fileName});
        // The parent folders are listed too, because an unescaped "../x" would put its file in the
        // data folder, one level up.
        EXPECT_EQ(FolderEntries(mDataHome), std::vector<std::string>{"Valdrake"});
        EXPECT_EQ(FolderEntries(mRoot), (std::vector<std::string>{"data", "home"}));
    }
}

TEST_F(cProfileTest, AnOverlongUserNameKeepsAWholeCharacterStartAndADigest)
{
    // A two-byte character across the 181 bytes a long name's start may take: the whole
    // character goes, and a digest of the whole name follows, so a name that agrees this far
    // is never the same file.
    const std::string user = std::string(180, 'a') + "\xC3\xA9" + std::string(40, 'b');
    const cScopedEnv userName("VALDRAKE_USER_NAME", user.c_str());

    Start();

    const std::vector<std::string> entries = FolderEntries(ProfileFolder());
    ASSERT_EQ(entries.size(), 1u);
    const std::string& file = entries[0];
    // The mark "%~" cannot come from escaping, since a percent sign in a name is written as "%25".
    // A shortened name is thus never mistaken for a full one.
    EXPECT_EQ(file.substr(0, 182), std::string(180, 'a') + "%~");
    // 180 kept bytes and the two-character mark make 182, followed by 32 hex digits and the 8
    // characters of ".profile".
    EXPECT_EQ(file.size(), 182u + 32u + 8u) << file;
    EXPECT_EQ(file.substr(182, 32).find_first_not_of("0123456789abcdef"), std::string::npos) << file;
    EXPECT_EQ(file.substr(214), ".profile");
    EXPECT_EQ(mListener.mEvents, (std::vector<std::string>{"load failed", "saved"}));
}

TEST_F(cProfileTest, WithoutAnyUserTheProfileBelongsToUnknown)
{
    // All three variables have to go, or the name would come from the machine that runs the test.
    const cScopedEnv noOwnName("VALDRAKE_USER_NAME", nullptr);
    const cScopedEnv noUser("USER", nullptr);
    const cScopedEnv noLogName("LOGNAME", nullptr);

    Start();

    EXPECT_EQ(FolderEntries(ProfileFolder()), std::vector<std::string>{"unknown.profile"});
}

TEST_F(cProfileTest, WithoutAnApplicationDataFolderTheProfileLivesInTheWorkingFolder)
{
    // A file where a folder should be: the data folder cannot be made.
    WriteFileBytes(mRoot / "blocker", Bytes{1});
    // A path below a regular file cannot be created, not even by a user with full rights, so the
    // fallback is certain to be taken.
    const cScopedEnv dataHome("XDG_DATA_HOME", (mRoot / "blocker" / "share").c_str());
    fs::create_directories(mRoot / "work");
    fs::current_path(mRoot / "work");

    Start();

    EXPECT_EQ(ReadFileBytes(mRoot / "work" / "pilot.profile"), DEFAULT_FILE);
}

TEST_F(cProfileTest, APathTooLongForItsBufferIsNeverCut)
{
    fs::path deep = mDataHome;
    // Each part is a legal 200-character folder name, but three of them make a path of more than
    // 600 characters.
    for (int i = 0; i < 3; ++i)
        deep /= std::string(200, 'd');
    const cScopedEnv dataHome("XDG_DATA_HOME", deep.c_str());
    cProfile& profile = Start();
    // Start has already tried to save; clearing leaves only the outcome of the call below.
    mListener.mEvents.clear();

    EXPECT_FALSE(profile.Save());

    EXPECT_EQ(mListener.mEvents, std::vector<std::string>{"save failed"});
    // The folder itself exists but is empty: a shortened path would have left a file under a wrong
    // name.
    EXPECT_TRUE(FolderEntries(deep / "Valdrake").empty());
}

TEST_F(cProfileTest, AnInterruptedSaveLeavesTheOldProfileReadable)
{
    cProfile& profile = Start();
    ASSERT_TRUE(profile.Set(Field::Music, 3));
    ASSERT_TRUE(profile.Save());
    // Music is 3 on disk here. The save of 7 below goes to the other name, so a restart has to
    // find 3 again.
    const Bytes before = ReadFileBytes(ProfilePath());

    VisFile_cl::Get().SetManager(new cStopBeforeRenameFileManager);
    ASSERT_TRUE(profile.Set(Field::Music, 7));
    ASSERT_TRUE(profile.Save());
    VisFile_cl::Get().SetManager(nullptr);

    EXPECT_EQ(ReadFileBytes(ProfilePath()), before);
    EXPECT_EQ(Get16(ReadFileBytes(ProfilePath().string() + ".unfinished"), MUSIC_OFFSET), 7)
        << "the new profile was written in full before the stop";
    cProfile& restarted = Start();
    EXPECT_EQ(restarted.Get(Field::Music), 3);
    EXPECT_EQ(mListener.mEvents, std::vector<std::string>{"loaded"});
}

TEST_F(cProfileTest, ASaveThatCannotCreateItsFileChangesNothing)
{
    cProfile& profile = Start();
    ASSERT_TRUE(profile.Set(Field::Music, 3));
    mListener.mEvents.clear();
    VisFile_cl::Get().SetManager(new cNoCreateFileManager);

    EXPECT_FALSE(profile.Save());

    // The new value stays in memory although the save failed, and the file still holds the
    // defaults from the first start.
    EXPECT_EQ(mListener.mEvents, std::vector<std::string>{"save failed"});
    EXPECT_EQ(profile.Get(Field::Music), 3);
    EXPECT_EQ(ReadFileBytes(ProfilePath()), DEFAULT_FILE);
}

TEST_F(cProfileTest, UnlockAllOpensEverythingAndResetProgressTakesOnlyProgress)
{
    cProfile& profile = Start();
    // Sets both progress and preferences away from their defaults, so each reset and each survivor
    // can be told apart later.
    ASSERT_TRUE(profile.Set(Field::Continue, 1));
    ASSERT_TRUE(profile.Set(Field::Level, 2, 5));
    ASSERT_TRUE(profile.Set(Field::HiddenCrate, 1, 3));
    ASSERT_TRUE(profile.Set(Field::OndoKill, 1, 2));
    ASSERT_TRUE(profile.Set(Field::LostArkFound, 1));
    ASSERT_TRUE(profile.Set(Field::HeliKillCount, 12));
    ASSERT_TRUE(profile.Set(Field::MouseSpeed, 4));
    ASSERT_TRUE(profile.Set(Field::RefineControl, 150, 0));

    ASSERT_TRUE(profile.UnlockAll());
    // The following checks read a fresh profile from disk, so they also prove that UnlockAll saved
    // its work. The older reference is dead from here on.
    cProfile& unlocked = Start();
    EXPECT_EQ(unlocked.Get(Field::Continue), 0);
    for (int i = 0; i < cProfile::LEVEL_ROWS * cProfile::LEVEL_COUNT; ++i)
        EXPECT_EQ(unlocked.Get(Field::Level, i), 3) << "level entry " << i;
    for (Field field : {Field::Heli, Field::UsedHeli, Field::Skin})
        for (int i = 0; i < cProfile::GetFieldCount(field); ++i)
            EXPECT_EQ(unlocked.Get(field, i), 1) << "flag " << i << " of field " << static_cast<int>(field);
    // Crates are outside what UnlockAll opens; this one is set only because the test set it above.
    EXPECT_EQ(unlocked.Get(Field::HiddenCrate, 3), 1);

    // A different screen shows that ResetProgress takes the resolution from the present mode and
    // does not keep the stored 1600 x 900.
    const VVideoMode desktop{1024, 768, 32, 60};
    VVideo::SetModes(&desktop, 1);
    ASSERT_TRUE(unlocked.ResetProgress());
    cProfile& reset = Start();
    for (int i = 0; i < cProfile::LEVEL_ROWS * cProfile::LEVEL_COUNT; ++i)
        EXPECT_EQ(reset.Get(Field::Level, i), 0) << "level entry " << i;
    for (int i = 0; i < 16; ++i)
    {
        // Helicopter 5 is the one owned from the start, so a reset leaves it set and clears the
        // rest.
        EXPECT_EQ(reset.Get(Field::Heli, i), i == 5 ? 1 : 0) << "helicopter " << i;
        EXPECT_EQ(reset.Get(Field::UsedHeli, i), i == 5 ? 1 : 0) << "helicopter " << i;
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(reset.Get(Field::Skin, i), i == 0 ? 1 : 0) << "skin " << i;
    EXPECT_EQ(reset.Get(Field::HiddenCrate, 3), 0);
    EXPECT_EQ(reset.Get(Field::OndoKill, 2), 0);
    EXPECT_EQ(reset.Get(Field::LostArkFound), 0);
    EXPECT_EQ(reset.GetResolutionWidth(), 1024);
    EXPECT_EQ(reset.GetResolutionHeight(), 768);
    // The kill counter, mouse speed and key binding are not among what a reset takes, so the
    // values set at the top survive both calls.
    EXPECT_EQ(reset.Get(Field::HeliKillCount), 12);
    EXPECT_EQ(reset.Get(Field::MouseSpeed), 4);
    EXPECT_EQ(reset.Get(Field::RefineControl, 0), 150);
}

TEST_F(cProfileTest, AccessorsStayInsideTheirField)
{
    cProfile& profile = Start();
    ASSERT_TRUE(profile.Set(Field::UsedHeli, 1, 0));   // the word right after Heli[15]

    // Heli[16] would lie at 112 + 32 = 144, the word just set to 1, so an index that ran over
    // would answer 1.
    EXPECT_EQ(profile.Get(Field::Heli, 16), 0);
    EXPECT_EQ(profile.Get(Field::Heli, -1), 0);
    // Skin[6] would lie at 176 + 12 = 188, which is HeliKillCount; the next check shows that it
    // was not written.
    EXPECT_FALSE(profile.Set(Field::Skin, 1, 6));
    EXPECT_EQ(profile.Get(Field::HeliKillCount), 0) << "the word after the last skin";
    EXPECT_FALSE(profile.Set(Field::Count, 1));
    EXPECT_EQ(profile.Get(Field::Count), 0);
    EXPECT_EQ(cProfile::GetFieldCount(Field::Level), 39);
    EXPECT_EQ(cProfile::GetFieldCount(Field::RefineControl), 31);
}

TEST_F(cProfileTest, GetProfileAnswersTheLivingProfile)
{
    // The answer follows the object's lifetime: constructing a profile is enough to be found,
    // without a load, and destroying it brings back null. That is why Start destroys the old one
    // before making another.
    EXPECT_EQ(GetProfile(), nullptr);
    {
        cProfile profile(&mNetwork, nullptr);
        EXPECT_EQ(GetProfile(), &profile);
    }
    EXPECT_EQ(GetProfile(), nullptr);
}

TEST_F(cProfileTest, TheUserNameIsKeptAsWholeCharacters)
{
    cProfile profile(&mNetwork, nullptr);

    profile.SetNameW(VUniString(u"Pilot\u00E9"));
    EXPECT_STREQ(profile.GetName().AsChar(), "Pilot\xC3\xA9");

    // 1022 bytes and a two-byte character: byte 1023 would split it.
    const std::string longName = std::string(1022, 'a') + "\xC3\xA9";
    profile.SetName(VString(longName.c_str()));
    // The split character is dropped whole, leaving 1022 bytes and not 1023.
    EXPECT_EQ(profile.GetName().GetLength(), 1022);
}
}
