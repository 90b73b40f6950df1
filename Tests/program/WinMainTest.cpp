/*
 * Runs the whole program through WinMain, from start to shutdown, with a fake game plug-in and a
 * simulated set of display modes. Each test prepares the options, the fake's stored profile or the
 * modes, calls WinMain, and then judges it by its return value, the text on stderr, the fake's
 * fields and the order of entries in VRecorder's log. WinMain can be called several times in one
 * process, so shared state has to be reset between runs: the log, the modes, the input devices,
 * the fatal-error handler and the current folder.
 */
#include "WinMain.h"

#include "program/cFakeGamePlugin.h"

#include "System/cSystemFolders.h"
#include "Vision/VAppOptions.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VRecorder.h"
#include "Vision/VThreadManager.h"
#include "Vision/VVideo.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisionAppHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
int gFatalErrors = 0;
// Only counts and then returns, so that WinMain carries on to its own failure path and its return
// value can be tested.
void CountFatalError(const char* text, void* user) { ++gFatalErrors; }

class WinMainFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can return to it, whatever folder a run leaves the process in.
        ASSERT_TRUE(cSystemFolders::GetCurrentFolder(mSavedFolder));
        mPlugin.Install();
        VVideo::ResetToDefaultModes();
        VisError_cl::Get().SetFatalHandler(&CountFatalError, nullptr);
        gFatalErrors = 0;
        // Three frames of 1/60 s reach the 0.05 s step just once, which keeps a run short but
        // still takes it through a game step.
        mOptions.mFrames = 3;
        mOptions.mDataRoot = VALDRAKE_SOURCE_DIR "/Data";
    }

    void TearDown() override
    {
        // The program watches its loads until it ends; a test's run ends here.
        VLoadFailure::Reset();
        // The handler and the modes belong to the process, not to the fixture, so they would
        // otherwise carry over into the next test.
        VisError_cl::Get().SetFatalHandler(nullptr, nullptr);
        VVideo::ResetToDefaultModes();
        cFakeGamePlugin::Uninstall();
        EXPECT_TRUE(cSystemFolders::SetCurrentFolder(mSavedFolder.AsChar()));
    }

    static std::vector<std::string> Log()
    {
        std::vector<std::string> log;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            log.emplace_back(VRecorder::GetEntry(i));
        return log;
    }

    // Matches a whole entry, arguments included; the beginning of one is not enough.
    static bool Logged(const char* entry)
    {
        for (const std::string& line : Log())
            if (line == entry)
                return true;
        return false;
    }

    // True when the entries appear in the log in this order (others may lie between).
    static ::testing::AssertionResult InOrder(const std::vector<std::string>& entries)
    {
        // A single pass is enough because the position only moves forward: an entry that lies
        // before the last match is not found again, and the search then runs off the end and
        // reports it.
        const std::vector<std::string> log = Log();
        size_t at = 0;
        for (const std::string& entry : entries)
        {
            while (at < log.size() && log[at] != entry)
                ++at;
            if (at == log.size())
                return ::testing::AssertionFailure() << "missing or out of order: " << entry;
            // Steps past the match, so an entry named twice in the list must also appear twice in
            // the log.
            ++at;
        }
        return ::testing::AssertionSuccess();
    }

    cFakeGamePlugin mPlugin;
    VAppOptions mOptions;
    VString mSavedFolder;
};
}

// The first argument says that another instance is already running. Leaving is then no failure, so
// the result is 0 and the message on stderr is the only trace.
TEST_F(WinMainFixture, SecondInstanceLeavesBeforeAnythingStarts)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(true, mOptions), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Valdrake already running!"), std::string::npos);
    EXPECT_EQ(VRecorder::GetCount(), 0) << "no plug-in or engine call";
}

// The three plug-ins go down in the reverse order of their start, and the file system is removed
// only after the engine has been shut down. The size 1280x720 is the fake's default profile.
TEST_F(WinMainFixture, StartsRunsAndShutsDownInOrder)
{
    mOptions.mGameCommandLine = "afg3 cook";
    cRunSummary summary;
    ASSERT_EQ(WinMain(false, mOptions, &summary), 0);
    EXPECT_EQ(summary.mFixedSteps, 1u) << "three frames of 1/60 s";
    EXPECT_TRUE(InOrder({
        "plugin InstallFileSystem",
        "plugin SetFileSystemDataDirectory 0",
        "plugin AddZipFile archives\\system 1 0",
        "InitPlugin vPhysX",
        "InitPlugin VisionEnginePlugin",
        "InitPlugin SkerrowPlugin",
        "plugin GetProfileDisplay",
        "plugin ReadDesktopResolution",
        "InitEngine 1280x720",
        "Renderer TextureFilterMode 7",
        "Renderer TextureLODBias -2.0000",
        "LoadScene data\\level\\empty\\empty.vscene",
        "plugin SetCommandLine afg3 cook",
        "plugin PreThink",
        "plugin ReleaseRaycastScene",
        "FetchPhysicsResults",
        "plugin ShutdownSound",
        "plugin OnQuit",
        "DeInitEngine",
        "Vision::Shutdown",
        "plugin UninstallFileSystem",
        "plugin DestroyFSProfiler",
        "DeInitPlugin SkerrowPlugin",
        "DeInitPlugin VisionEnginePlugin",
        "DeInitPlugin vPhysX",
        "UnloadAllEnginePlugins",
    }));
    EXPECT_EQ(mPlugin.mProfileSaves, 0) << "the stored resolution is a mode of the adapter";
    EXPECT_EQ(VThreadManager::Get().GetThreadCount(), VThreadManager::GetNumberOfProcessors() - 1);
}

// In these rows the first mode in the list is the adapter's current one. 1366x768 is not listed,
// so the profile becomes 1920x1080 and is saved; a listed size is neither changed nor saved.
TEST_F(WinMainFixture, ProfileResolutionIsCheckedAgainstTheAdapterModes)
{
    struct Case
    {
        const char* name;
        const char* modes;
        int16_t width, height;
        int16_t expectedWidth, expectedHeight;
        bool saved;
    };
    const Case cases[] = {
        {"unknown mode takes the current one", "1920x1080,1280x720", 1366, 768, 1920, 1080, true},
        {"a listed mode stays", "1920x1080,1280x720", 1280, 720, 1280, 720, false},
        {"the current mode itself stays", "1600x900,1280x720", 1600, 900, 1600, 900, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(VVideo::SetModesFromText(c.modes));
        mPlugin.mProfileWidth = c.width;
        mPlugin.mProfileHeight = c.height;
        // The fake adds up its saves over its whole life, so a save from the first row would
        // otherwise count for the later ones.
        mPlugin.mProfileSaves = 0;
        VRecorder::Clear();
        ASSERT_EQ(WinMain(false, mOptions), 0);
        EXPECT_EQ(mPlugin.mProfileWidth, c.expectedWidth);
        EXPECT_EQ(mPlugin.mProfileHeight, c.expectedHeight);
        EXPECT_EQ(mPlugin.mProfileSaves > 0, c.saved);
        const std::string started = "InitEngine " + std::to_string(c.expectedWidth) + "x" + std::to_string(c.expectedHeight);
        EXPECT_TRUE(Logged(started.c_str()));
    }
}

// The width divided by the height decides: 5760x1080 is 5.33 and 3840x1080 about 3.56, and both
// get the wide view, while 3240x1080, at exactly 3, does not.
TEST_F(WinMainFixture, WideDisplaysGetTheFixedVerticalView)
{
    struct Case
    {
        const char* mode;
        int16_t width, height;
        bool wideView;
    };
    const Case cases[] = {
        {"5760x1080", 5760, 1080, true},
        {"3840x1080", 3840, 1080, true},
        {"3240x1080", 3240, 1080, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(VVideo::SetModesFromText(c.mode));
        mPlugin.mProfileWidth = c.width;
        mPlugin.mProfileHeight = c.height;
        // Without this, the last row would still find the FOV entry of the rows before it.
        VRecorder::Clear();
        ASSERT_EQ(WinMain(false, mOptions), 0);
        EXPECT_EQ(Logged("MainContext FOV 0 73.73979"), c.wideView);
    }
}

// An empty mode list keeps the engine from starting. The profile is still reset and saved, but
// with no current mode to take its size from, the width ends at 0.
TEST_F(WinMainFixture, EngineThatCannotStartResetsTheProfileAndFails)
{
    VVideo::SetModes(nullptr, 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(false, mOptions), -1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to initialize the engine"), std::string::npos);
    EXPECT_GE(mPlugin.mProfileSaves, 1);
    EXPECT_EQ(mPlugin.mProfileWidth, 0);
    EXPECT_FALSE(InOrder({"plugin SetCommandLine "})) << "the game never gets its command line";
    EXPECT_FALSE(Logged("plugin OnQuit"));
}

TEST_F(WinMainFixture, MissingStartSceneIsFatalAndResetsTheProfile)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    // The new folder is empty, so the start scene cannot be found under it.
    char folder[] = "/tmp/valdrake-noscene-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    mOptions.mDataRoot = folder;
    // Differs from the adapter's current width of 1920, so that the reset shows in the result.
    mPlugin.mProfileWidth = 1600;
    mPlugin.mProfileHeight = 900;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(false, mOptions), -1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(gFatalErrors, 1);
    EXPECT_NE(err.find("empty.vscene"), std::string::npos) << err;
    EXPECT_EQ(mPlugin.mProfileWidth, 1920) << "reset to the adapter's current mode";
    EXPECT_GE(mPlugin.mProfileSaves, 1);
    rmdir(folder);
}

namespace
{
// A script file under the temporary folder, removed when the test ends.
class cInputScriptFile
{
public:
    // mkstemp writes the final name into mPath and opens the file. When it fails, mWritten stays
    // false, which is why the tests assert IsWritten before they use the path.
    explicit cInputScriptFile(const char* text)
    {
        const int fd = mkstemp(mPath);
        if (fd < 0)
            return;
        const ssize_t length = static_cast<ssize_t>(strlen(text));
        // A short write or a result of -1 both differ from the length and leave the file marked as
        // not written.
        mWritten = write(fd, text, static_cast<size_t>(length)) == length;
        close(fd);
    }
    ~cInputScriptFile() { unlink(mPath); }
    const char* Path() const { return mPath; }
    bool IsWritten() const { return mWritten; }

private:
    char mPath[64] = "/tmp/valdrake-input-XXXXXX";
    bool mWritten = false;
};
}

// The entry falls within the fixture's three frames. The script never releases the key, so it is
// still down when WinMain has returned; the first reset makes sure that it was not down before.
TEST_F(WinMainFixture, PlaysTheInputScriptIntoTheEnginesDevices)
{
    cInputScriptFile script("1f key CT_KB_A down\n");
    ASSERT_TRUE(script.IsWritten());
    VInputDeviceManagerPC::Get().Reset();
    mOptions.mInputScript = script.Path();
    EXPECT_EQ(WinMain(false, mOptions), 0);
    EXPECT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().IsKeyPressed(CT_KB_A));
    VInputDeviceManagerPC::Get().Reset();
}

TEST_F(WinMainFixture, BrokenInputScriptStopsTheStartWithItsFileAndLine)
{
    cInputScriptFile script("0 key CT_KB_A down\n0.5 key CT_KB_A sideways\n");
    ASSERT_TRUE(script.IsWritten());
    mOptions.mInputScript = script.Path();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(false, mOptions), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string(script.Path()) + ":2: 'sideways' is neither down nor up"), std::string::npos) << err;
    EXPECT_EQ(VRecorder::GetCount(), 0) << "no plug-in or engine call";
}
