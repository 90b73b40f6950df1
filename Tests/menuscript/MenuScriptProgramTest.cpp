// The program without a level named: the title hands over to Menu.lua's main menu, whose
// lines start the outpost or open the options, which save the profile.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
class MenuScriptProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = std::filesystem::temp_directory_path() /
                  ("menuscript_" + std::to_string(::getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* sub : {"runtime", "data"})
        {
            std::filesystem::create_directories(mFolder / sub);
            std::filesystem::permissions(mFolder / sub, std::filesystem::perms::owner_all);
        }
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    // The program's standard output; the exit status in `status`. Every run shares the folder's data;
    // its errors go to the file named.
    std::string Run(const std::string& arguments, int& status, const std::string& errors = "/dev/null") const
    {
        const std::filesystem::path out = mFolder / "out.txt";
        const std::string command = "XDG_RUNTIME_DIR=" + (mFolder / "runtime").string() +
                                    " XDG_DATA_HOME=" + (mFolder / "data").string() +
                                    " VALDRAKE_USER_NAME=menuscript " VALDRAKE_BIN_DIR "/ValdrakeGame " + arguments +
                                    " >" + out.string() + " 2>" + errors;
        status = std::system(command.c_str());
        return Read("out.txt");
    }
    std::string Read(const char* name) const
    {
        std::ifstream in(mFolder / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The profile's music volume (a 16-bit value at offset 20); -1 without a profile.
    int ProfileMusic() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(mFolder / "data" / "Valdrake"))
        {
            if (entry.path().extension() != ".profile")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            char bytes[22] = {};
            if (!in.read(bytes, sizeof(bytes)))
                return -1;
            int16_t music = 0;
            std::memcpy(&music, bytes + 20, sizeof(music));
            return music;
        }
        return -1;
    }

    std::filesystem::path mFolder;
};
}

TEST_F(MenuScriptProgram, TheMainMenuRunsFromTheScriptShowsStartGameAndItsFirstLinePlaysTheOutpost)
{
    int status = -1;
    const std::string list = (mFolder / "list.txt").string();
    const std::string trace = (mFolder / "trace.txt").string();
    const std::string out = Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_outpost.txt --frames 6000"
                                " --draw-list 640:" + list + " --menu-trace " + trace,
                                status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Game state at exit: 9"), std::string::npos) << out;
    const std::string ran = Read("trace.txt");
    EXPECT_NE(ran.find(" statement StartMainMenu() ran\n"), std::string::npos) << ran;
    EXPECT_NE(ran.find(" statement StartOutpost() ran\n"), std::string::npos) << ran;
    const std::string drawn = Read("list.txt");
    // The font draws the English "Start game" in capitals.
    EXPECT_NE(drawn.find(" START GAME\n"), std::string::npos) << drawn;
}

TEST_F(MenuScriptProgram, TheOptionsLowerTheMusicAndTheNextRunKeepsIt)
{
    int status = -1;
    const std::string title =
        Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/press_enter.txt --frames 900", status);
    EXPECT_EQ(status, 0) << title;
    const int before = ProfileMusic();
    ASSERT_GT(before, 1);
    const std::string options = " --input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_options.txt --frames 900";
    (void)Run(options, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ProfileMusic(), before - 1);
    // The next run reads the lowered volume back: its step starts from there.
    (void)Run(options, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ProfileMusic(), before - 2);
}

// Esc in play opens the pause menu; its first line (Enter) or Esc closes it, once, and the
// level plays on as long after either.
TEST_F(MenuScriptProgram, EscInPlayOpensThePauseMenuWhichItsFirstLineOrEscCloses)
{
    std::string fixedSteps[2];
    const char* const inputs[] = {"menu_pause.txt", "menu_pause_back.txt"};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(inputs[i]);
        int status = -1;
        const std::string trace = (mFolder / "trace.txt").string();
        const std::string out = Run(std::string("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/") + inputs[i] +
                                        " --frames 1800 --menu-trace " + trace,
                                    status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(out.find("Game state at exit: 9"), std::string::npos) << out;
        const std::string ran = Read("trace.txt");
        const size_t pause = ran.find(" statement StartPauseMenu() ran\n");
        ASSERT_NE(pause, std::string::npos) << ran;
        const size_t resume = ran.find(" statement Menus():PauseResume() ran\n", pause);
        EXPECT_NE(resume, std::string::npos) << ran;
        EXPECT_EQ(ran.find("StartPauseMenu()", resume), std::string::npos) << "the closing Esc paused again\n" << ran;
        EXPECT_EQ(ran.find("Menus():PauseQuit()"), std::string::npos) << ran;
        const size_t steps = out.find("Fixed steps run: ");
        ASSERT_NE(steps, std::string::npos) << out;
        fixedSteps[i] = out.substr(steps, out.find('\n', steps) - steps);
    }
    EXPECT_EQ(fixedSteps[0], fixedSteps[1]);
}

// The missions' co-op line opens the sign-in page; its two confirmations (control type, then
// roles) close it, which the script hears as canceled and then successful, and the outpost
// starts for two players.
TEST_F(MenuScriptProgram, TheCoopLineOpensTheSigninPageWhoseConfirmationsStartTheOutpost)
{
    int status = -1;
    const std::string trace = (mFolder / "trace.txt").string();
    const std::string out = Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_coop.txt --frames 1800"
                                " --menu-trace " + trace,
                                status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Game state at exit: 9"), std::string::npos) << out;
    const std::string ran = Read("trace.txt");
    const size_t scene = ran.find(" scene CoopMenu\n");
    ASSERT_NE(scene, std::string::npos) << ran;
    const size_t open = ran.find(" statement StartCoopMenu() ran\n", scene);
    ASSERT_NE(open, std::string::npos) << ran;
    const size_t canceled = ran.find(" statement SubSigninCanceled(); ran\n", open);
    ASSERT_NE(canceled, std::string::npos) << ran;
    const size_t success = ran.find(" statement SubSigninSuccessful(); ran\n", canceled);
    EXPECT_NE(success, std::string::npos) << ran;
    EXPECT_EQ(ran.find(" statement StartCoopMenu() ran\n", open + 1), std::string::npos) << "the page opened once";
}

// The menu level's camera stands at the main view while the main menu shows (from 9.5 s until
// Down at 10.5 s), and flies along the level's paths over to the missions once their line is
// clicked (Enter at 11.5 s).
TEST_F(MenuScriptProgram, TheMenuLevelsCameraFliesFromTheMainViewToTheMissions)
{
    int status = -1;
    const std::filesystem::path errors = mFolder / "err.txt";
    const std::string pictures = " --snapshot 590:" + (mFolder / "main1.png").string() + " --snapshot 620:" +
                                 (mFolder / "main2.png").string() + " --snapshot 700:" +
                                 (mFolder / "fly1.png").string() + " --snapshot 730:" +
                                 (mFolder / "fly2.png").string();
    (void)Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_coop.txt --frames 740" + pictures, status,
              errors.string());
    const std::string said = Read("err.txt");
    if (status != 0 && said.find("needs an OpenGL context") != std::string::npos)
        GTEST_SKIP() << said;
    ASSERT_EQ(status, 0) << said;
    for (const char* picture : {"main1.png", "main2.png", "fly1.png", "fly2.png"})
        ASSERT_FALSE(Read(picture).empty()) << picture;
    EXPECT_TRUE(Read("main1.png") == Read("main2.png")) << "the camera stands at the main view";
    EXPECT_TRUE(Read("fly1.png") != Read("fly2.png")) << "the camera flies to the missions";
}

// Frame 900 of the menus' outpost run is the loading screen waiting for Space: the level's
// picture on black, its description and the prompt, with nothing opaque laid over them (the
// opening cutscene, set up while the level loaded, begins with play).
TEST_F(MenuScriptProgram, TheLoadingScreenShowsThePictureTheTextAndThePromptUncovered)
{
    int status = -1;
    const std::string list = (mFolder / "list.txt").string();
    (void)Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_outpost.txt --frames 901 --draw-list 900:" + list,
              status);
    ASSERT_EQ(status, 0);
    std::istringstream lines(Read("list.txt"));
    bool picture = false;
    bool description = false;
    bool prompt = false;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        std::string kind, order, contexts, x, y, w, h, colour, texture;
        fields >> kind;
        if (kind == "text")
        {
            description = description || line.find(" AN ENEMY OUTPOST. ") != std::string::npos;
            prompt = prompt || line.find(" START GAME") != std::string::npos;
            continue;
        }
        if (kind != "mask")
            continue;
        fields >> order >> contexts >> x >> y >> w >> h >> colour >> texture;
        if (texture == "data\\menu\\asset\\loading\\outpost.dds")
        {
            picture = true;
            continue;
        }
        // Painted bottom first: over the picture only the description's see-through backdrop.
        if (picture)
        {
            EXPECT_TRUE(colour.rfind("FF", 0) != 0 || texture == "data\\menu\\asset\\loading_icons\\text_background.dds")
                << line;
        }
    }
    EXPECT_TRUE(picture) << Read("list.txt");
    EXPECT_TRUE(description) << Read("list.txt");
    EXPECT_TRUE(prompt) << Read("list.txt");
}
