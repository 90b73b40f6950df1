// The program with --quick-start: the title hands over to the quick-start menu, which
// shows every level and starts the one chosen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Runs the built executable through the shell and judges it by exit status, standard output and
// the files it writes. Each test works in a temporary folder of its own.
class QuickStartProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        mFolder = std::filesystem::temp_directory_path() /
                  ("quickstart_" + std::to_string(::getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder / "runtime");
        // A runtime directory named by XDG_RUNTIME_DIR must be accessible to its owner alone,
        // hence mode 0700.
        std::filesystem::permissions(mFolder / "runtime", std::filesystem::perms::owner_all);
    }
    void TearDown() override
    {
        // With an error_code remove_all reports a failure there instead of throwing, so a failed
        // cleanup does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    // The program's standard output; the exit status in `status`.
    std::string Run(const std::string& arguments, int& status) const
    {
        const std::filesystem::path out = mFolder / "out.txt";
        const std::string command = "XDG_RUNTIME_DIR=" + (mFolder / "runtime").string() + " " VALDRAKE_BIN_DIR
                                    "/ValdrakeGame " +
                                    arguments + " >" + out.string() + " 2>/dev/null";
        // The value is a wait status, not the bare exit code: on Linux an exit code of 1 arrives
        // as 256. Zero still means a normal exit with code 0. The call returns once the command
        // has ended, so out.txt can be read straight away.
        status = std::system(command.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Read(const char* name) const
    {
        // A file that could not be opened reads as an empty string, so the caller's searches fail.
        std::ifstream in(mFolder / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path mFolder;
};
}

TEST_F(QuickStartProgram, UpAndEnterInTheMenuPlayTheOutpost)
{
    int status = -1;
    const std::string out =
        Run("--quick-start --input-script " VALDRAKE_SOURCE_DIR "/Data/input/quickstart_outpost.txt --frames 1800",
            status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Game state at exit: 9"), std::string::npos) << out;
}

TEST_F(QuickStartProgram, TheMenusDrawListShowsTheLevelsOptionsDescriptionAndHighlight)
{
    int status = -1;
    // The program writes its draw list to this path, given after the colon of --draw-list, and
    // Read fetches it from the same folder.
    const std::string list = (mFolder / "list.txt").string();
    const std::string out = Run("--quick-start --input-script " VALDRAKE_SOURCE_DIR
                                "/Data/input/press_enter.txt --frames 620 --draw-list 610:" + list,
                                status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Game state at exit: 3"), std::string::npos) << out;
    const std::string drawn = Read("list.txt");
    // The blank in front and the line end behind tie each text to the end of a line: " OUTPOST\n"
    // would not match a line that ends in "OUTPOST 2".
    for (const char* text : {" Kestova MS5\n", " TEST MENU\n", " OUTPOST\n", " COLOMBIA 4\n", " [Single player]\n",
                             " Press (X) or M to change\n", " Difficulty: Normal\n", " Description:\n",
                             " data\\gui\\level_selection.tga\n", " Textures\\plainwhite.dds\n"})
        EXPECT_NE(drawn.find(text), std::string::npos) << text << "\n" << drawn;
}
