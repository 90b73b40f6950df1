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
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One item of a draw list: a picture's box or a text's top-left corner and its white fill's
// words (outlines and shadows are left out).
struct cDrawn
{
    bool mText = false;
    float mX = 0.0f, mY = 0.0f, mW = 0.0f, mH = 0.0f;
    std::string mWhat;
    std::string mFont;     // a text's font slot
    std::string mColour;   // AARRGGBB
};

std::vector<cDrawn> ParseDrawList(const std::string& list)
{
    std::vector<cDrawn> items;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        std::string kind, order, contexts, font, colour;
        cDrawn item;
        fields >> kind >> order >> contexts >> item.mX >> item.mY;
        if (kind == "text")
        {
            fields >> font >> colour;
            if (colour == "FF000000")
                continue;
            item.mText = true;
            item.mFont = font;
            item.mColour = colour;
            std::getline(fields, item.mWhat);
            item.mWhat.erase(0, item.mWhat.find_first_not_of(' '));
        }
        else if (kind == "quad")
        {
            float u0, v0, u1, v1;
            fields >> item.mW >> item.mH >> u0 >> v0 >> u1 >> v1 >> colour >> item.mWhat;
        }
        else
            continue;
        items.push_back(item);
    }
    return items;
}

const cDrawn* FindDrawn(const std::vector<cDrawn>& items, bool text, const std::string& what)
{
    for (const cDrawn& item : items)
        if (item.mText == text && item.mWhat == what)
            return &item;
    return nullptr;
}

int CountTexts(const std::vector<cDrawn>& items, const std::string& what)
{
    int count = 0;
    for (const cDrawn& item : items)
        count += item.mText && item.mWhat == what;
    return count;
}

// A list line's name drawn once, and its value (when it has one) after it on the same row.
void ExpectLine(const std::vector<cDrawn>& items, const std::string& name, const std::string& value)
{
    SCOPED_TRACE(name + " | " + value);
    ASSERT_EQ(CountTexts(items, name), 1);
    if (value.empty())
        return;
    const cDrawn* left = FindDrawn(items, true, name);
    bool beside = false;
    for (const cDrawn& item : items)
        beside = beside || (item.mText && item.mWhat == value && item.mY == left->mY && item.mX > left->mX);
    EXPECT_TRUE(beside) << "the value does not follow its name on its row";
}

// The words of the texts drawn below `above` and above `below`, a note wrapped over lines, joined
// by one space.
std::string WordsBetween(const std::vector<cDrawn>& items, const std::string& above, const std::string& below)
{
    const cDrawn* top = FindDrawn(items, true, above);
    const cDrawn* bottom = FindDrawn(items, true, below);
    std::string words;
    if (!top || !bottom)
        return words;
    for (const cDrawn& item : items)
    {
        if (!item.mText || item.mY <= top->mY || item.mY >= bottom->mY)
            continue;
        std::string line = item.mWhat;
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        words += (words.empty() ? "" : " ") + line;
    }
    return words;
}

// The focus is on the line `selected` (drawn in the highlight's orange) and on no other line.
void ExpectSelected(const std::vector<cDrawn>& items, const std::string& selected,
                    const std::vector<std::string>& others)
{
    const cDrawn* line = FindDrawn(items, true, selected);
    ASSERT_NE(line, nullptr) << selected;
    EXPECT_EQ(line->mColour, "FFFFC850") << selected << " is not the selected line";
    for (const std::string& other : others)
    {
        const cDrawn* item = FindDrawn(items, true, other);
        ASSERT_NE(item, nullptr) << other;
        EXPECT_EQ(item->mColour, "FFFFFFFF") << other << " is selected too";
    }
}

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

// The co-op sign-in page at both sizes: the control-type step shows its title and no other, the
// role step its own title alone, in the same outlined face, above the panel; the players' names
// start inside the dialogue panel and clear of the arrows before them, the role labels end before
// the arrows after them, and the two rows' arrows stand apart.
TEST_F(MenuScriptProgram, TheSigninPageDrawsOneTitleAPageAndItsNamesInsideThePanel)
{
    for (const char* size : {"800x600", "1920x1080"})
    {
        SCOPED_TRACE(size);
        int status = -1;
        const std::filesystem::path errors = mFolder / "err.txt";
        (void)Run(std::string("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_coop.txt --frames 951 "
                              "--window-size ") +
                      size + " --snapshot 950:" + (mFolder / "role.png").string() + " --draw-list 880:" +
                      (mFolder / "type.txt").string() + " --draw-list 950:" + (mFolder / "role.txt").string(),
                  status, errors.string());
        const std::string said = Read("err.txt");
        if (status != 0 && said.find("needs an OpenGL context") != std::string::npos)
            GTEST_SKIP() << said;
        ASSERT_EQ(status, 0) << said;
        const std::vector<cDrawn> type = ParseDrawList(Read("type.txt"));
        const std::vector<cDrawn> role = ParseDrawList(Read("role.txt"));
        EXPECT_EQ(CountTexts(type, "SELECT CONTROL TYPE"), 1) << Read("type.txt");
        EXPECT_EQ(CountTexts(type, "ROLE"), 0) << Read("type.txt");
        EXPECT_EQ(CountTexts(role, "ROLE"), 1) << Read("role.txt");
        EXPECT_EQ(CountTexts(role, "SELECT CONTROL TYPE"), 0) << "the role title is drawn over the other\n"
                                                              << Read("role.txt");
        const cDrawn* panel = FindDrawn(role, false, "data\\menu\\asset\\menu_dialogue_panel1.dds");
        ASSERT_NE(panel, nullptr) << Read("role.txt");
        std::vector<const cDrawn*> leftArrows, rightArrows;
        for (const cDrawn& item : role)
        {
            if (item.mWhat == "data\\menu\\asset\\arrow_left.dds")
                leftArrows.push_back(&item);
            if (item.mWhat == "data\\menu\\asset\\arrow_right.dds")
                rightArrows.push_back(&item);
        }
        ASSERT_EQ(leftArrows.size(), 2u);
        ASSERT_EQ(rightArrows.size(), 2u);
        for (const char* name : {"MENUSCRIPT", "SECOND PLAYER"})
        {
            SCOPED_TRACE(name);
            const cDrawn* text = FindDrawn(role, true, name);
            ASSERT_NE(text, nullptr) << Read("role.txt");
            EXPECT_GE(text->mX, panel->mX);
            for (const cDrawn* arrow : leftArrows)
                EXPECT_GT(text->mX, arrow->mX + arrow->mW + 2.0f) << "the arrow touches the name";
        }
        for (const cDrawn* arrow : rightArrows)
            EXPECT_LE(arrow->mX + arrow->mW, panel->mX + panel->mW);
        for (const cDrawn* arrow : leftArrows)
            EXPECT_GE(arrow->mX, panel->mX);
        for (const std::vector<const cDrawn*>& side : {leftArrows, rightArrows})
        {
            const bool firstAbove = side[0]->mY < side[1]->mY;
            const cDrawn& upper = firstAbove ? *side[0] : *side[1];
            const cDrawn& lower = firstAbove ? *side[1] : *side[0];
            EXPECT_GE(lower.mY - (upper.mY + upper.mH), upper.mH * 0.5f) << "the rows' arrows touch\n"
                                                                          << Read("role.txt");
        }
        const cDrawn* typeTitle = FindDrawn(type, true, "SELECT CONTROL TYPE");
        const cDrawn* roleTitle = FindDrawn(role, true, "ROLE");
        ASSERT_NE(typeTitle, nullptr);
        ASSERT_NE(roleTitle, nullptr);
        EXPECT_EQ(roleTitle->mFont, typeTitle->mFont) << "the role title reads unlike the other titles";
        // The titles' outline is the stroke face (slot 6) drawn black under the letters.
        EXPECT_TRUE(std::regex_search(Read("role.txt"), std::regex("\\ntext \\S+ \\S+ \\S+ \\S+ 6 FF000000 ROLE\\n")))
            << "the role title is not outlined as the other titles are\n" << Read("role.txt");
        EXPECT_LT(roleTitle->mY, panel->mY) << "the role title is not above the panel";
    }
}

// The options at 800 x 600 read in words, and their resolution line names the window's size;
// Esc on them brings the main menu back a few frames later.
TEST_F(MenuScriptProgram, TheOptionsShowWordsAndTheWindowsSizeAndEscLeavesThemAtOnce)
{
    int status = -1;
    const std::filesystem::path errors = mFolder / "err.txt";
    (void)Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_options.txt --frames 781 --window-size 800x600"
              " --snapshot 780:" + (mFolder / "options.png").string() + " --draw-list 780:" +
                  (mFolder / "options.txt").string(),
              status, errors.string());
    const std::string said = Read("err.txt");
    if (status != 0 && said.find("needs an OpenGL context") != std::string::npos)
        GTEST_SKIP() << said;
    ASSERT_EQ(status, 0) << said;
    const std::vector<cDrawn> options = ParseDrawList(Read("options.txt"));
    // Enter on the first line lowered the music by one step from the profile's 10.
    const char* const lines[][2] = {{"MUSIC", "[|||||||||.]"},   {"SOUND", "[||||||||||]"},
                                    {"LANGUAGE", "ENGLISH"},       {"SUBTITLES", "ON"},
                                    {"VIBRATION", "ON"},           {"ANTI-ALIASING", "ON"},
                                    {"MOUSE SPEED", "[||||||||..]"}, {"VSYNC", "ON"},
                                    {"INVERT Y", "OFF"},           {"RESOLUTION", "800 X 600"}};
    for (const auto& line : lines)
        ExpectLine(options, line[0], line[1]);
    for (const cDrawn& item : options)
    {
        if (item.mText && item.mWhat != "800 X 600")
        {
            EXPECT_TRUE(item.mWhat.find_first_of("0123456789") == std::string::npos) << item.mWhat;
        }
    }

    // Esc at 12.5 s (frame 750).
    (void)Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_options_back.txt --frames 760 --draw-list 749:" +
                  (mFolder / "before.txt").string() + " --draw-list 755:" + (mFolder / "after.txt").string(),
              status);
    ASSERT_EQ(status, 0);
    const std::vector<cDrawn> before = ParseDrawList(Read("before.txt"));
    const std::vector<cDrawn> after = ParseDrawList(Read("after.txt"));
    EXPECT_EQ(CountTexts(before, "KEYS"), 1) << Read("before.txt");
    EXPECT_EQ(CountTexts(after, "KEYS"), 0) << "the options still show\n" << Read("after.txt");
    EXPECT_EQ(CountTexts(after, "START GAME"), 1) << Read("after.txt");
}

// The pointer is left out while the mouse rests, and drawn where it went once it moves.
TEST_F(MenuScriptProgram, ThePointerIsDrawnOnceTheMouseMoves)
{
    int status = -1;
    (void)Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_pointer.txt --frames 700 --draw-list 640:" +
                  (mFolder / "resting.txt").string() + " --draw-list 690:" + (mFolder / "moved.txt").string(),
              status);
    ASSERT_EQ(status, 0);
    const std::vector<cDrawn> resting = ParseDrawList(Read("resting.txt"));
    const std::vector<cDrawn> moved = ParseDrawList(Read("moved.txt"));
    EXPECT_EQ(CountTexts(resting, "START GAME"), 1) << "the main menu shows\n" << Read("resting.txt");
    EXPECT_EQ(FindDrawn(resting, false, "data\\menu\\asset\\pc_cursor.dds"), nullptr) << Read("resting.txt");
    const cDrawn* pointer = FindDrawn(moved, false, "data\\menu\\asset\\pc_cursor.dds");
    ASSERT_NE(pointer, nullptr) << Read("moved.txt");
    EXPECT_FLOAT_EQ(pointer->mX, 200.0f);
    EXPECT_FLOAT_EQ(pointer->mY, 150.0f);
}

// The language chosen on the options screen is the language of every line there at once: each
// option's name and its value, the languages' names too (Data/input/menu_language.txt switches
// to Russian). Esc then brings the main menu back with the options' line selected, and from the
// leaderboards with theirs; the leaderboards of a fresh profile say there are no scores yet
// and how a player posts one, in Russian too.
TEST_F(MenuScriptProgram, EveryMenuLineReadsInTheLanguageChosenAndEscSelectsTheLineLeft)
{
    int status = -1;
    std::string lists;
    for (const char* frame : {"820", "880", "960", "1020"})
        lists += std::string(" --draw-list ") + frame + ":" + (mFolder / (std::string(frame) + ".txt")).string();
    (void)Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_language.txt --frames 1021" + lists, status);
    ASSERT_EQ(status, 0);

    const std::vector<cDrawn> options = ParseDrawList(Read("820.txt"));
    const char* const lines[][2] = {
        {"МУЗЫКА", "[||||||||||]"},       {"ЗВУКИ", "[||||||||||]"},   {"ЯЗЫК", "РУССКИЙ"},
        {"СУБТИТРЫ", "ВКЛ."},             {"ВИБРАЦИЯ", "ВКЛ."},        {"СГЛАЖИВАНИЕ", "ВКЛ."},
        {"СКОРОСТЬ МЫШИ", "[||||||||..]"}, {"ВЕРТ. СИНХРОНИЗАЦИЯ", "ВКЛ."}, {"ИНВЕРСИЯ ОСИ Y", "ВЫКЛ."},
        {"РАЗРЕШЕНИЕ", "1280 X 720"},     {"КЛАВИШИ", ""},             {"НАЗАД", ""}};
    EXPECT_EQ(CountTexts(options, "НАСТРОЙКИ"), 1) << Read("820.txt");
    for (const auto& line : lines)
        ExpectLine(options, line[0], line[1]);
    // No English word is left: Latin letters only where Russian writes them too.
    for (const cDrawn& item : options)
    {
        if (!item.mText || item.mWhat == "ИНВЕРСИЯ ОСИ Y" || item.mWhat == "1280 X 720")
            continue;
        EXPECT_EQ(item.mWhat.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), std::string::npos)
            << item.mWhat;
    }
    ExpectSelected(options, "ЯЗЫК", {"МУЗЫКА", "НАЗАД"});

    const std::vector<std::string> mainLines{"НАЧАТЬ ИГРУ", "МИССИИ", "НАСТРОЙКИ", "ТАБЛИЦЫ РЕКОРДОВ", "ПРОФИЛЬ",
                                             "ВЫХОД"};
    const auto others = [&](const std::string& selected) {
        std::vector<std::string> rest;
        for (const std::string& line : mainLines)
            if (line != selected)
                rest.push_back(line);
        return rest;
    };
    {
        SCOPED_TRACE("Esc on the options");
        ExpectSelected(ParseDrawList(Read("880.txt")), "НАСТРОЙКИ", others("НАСТРОЙКИ"));
    }
    const std::vector<cDrawn> boards = ParseDrawList(Read("960.txt"));
    EXPECT_EQ(WordsBetween(boards, "ТАБЛИЦЫ РЕКОРДОВ", "НАЗАД"),
              "РЕКОРДОВ ПОКА НЕТ. ВЫПОЛНИТЕ ЗАДАНИЕ, ЧТОБЫ ЗАПИСАТЬ СВОЙ ПЕРВЫЙ РЕЗУЛЬТАТ.")
        << Read("960.txt");
    {
        SCOPED_TRACE("Esc on the leaderboards");
        ExpectSelected(ParseDrawList(Read("1020.txt")), "ТАБЛИЦЫ РЕКОРДОВ", others("ТАБЛИЦЫ РЕКОРДОВ"));
    }
}

// A fresh profile's leaderboards in English: the note between the title and the way back says
// there are no scores yet and how one is made; Esc returns to the main menu with the leaderboards' line selected.
TEST_F(MenuScriptProgram, TheLeaderboardsOfAFreshProfileSayHowAScoreIsPostedAndEscSelectsTheirLine)
{
    int status = -1;
    (void)Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_leaderboards.txt --frames 821 --draw-list 760:" +
                  (mFolder / "boards.txt").string() + " --draw-list 820:" + (mFolder / "main.txt").string(),
              status);
    ASSERT_EQ(status, 0);
    const std::vector<cDrawn> boards = ParseDrawList(Read("boards.txt"));
    EXPECT_EQ(WordsBetween(boards, "LEADERBOARDS", "BACK"), "NO SCORES YET. WIN A MISSION TO POST YOUR FIRST SCORE.")
        << Read("boards.txt");
    ExpectSelected(ParseDrawList(Read("main.txt")), "LEADERBOARDS",
                   {"START GAME", "MISSIONS", "OPTIONS", "PROFILE", "EXIT"});
}

// The outpost won alone, and the same profile's leaderboards opened from the main menu: its best score,
// and the campaign's total that counts it, take the place of the note that there are none.
TEST_F(MenuScriptProgram, AfterAWonOutpostTheLeaderboardsShowItsBestScoreAndNoLongerSayThereIsNone)
{
    int status = -1;
    const std::string won = Run("--play outpost --input-script " VALDRAKE_SOURCE_DIR "/Data/input/outpost_win.txt"
                                " --frames 1400",
                                status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(won.find("Mission result: won"), std::string::npos) << won;
    (void)Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_leaderboards.txt --frames 761 --draw-list 760:" +
                  (mFolder / "boards.txt").string(),
              status);
    ASSERT_EQ(status, 0);
    const std::vector<cDrawn> boards = ParseDrawList(Read("boards.txt"));
    const cDrawn* outpost = FindDrawn(boards, true, "OUTPOST");
    ASSERT_NE(outpost, nullptr) << Read("boards.txt");
    std::string score;
    for (const cDrawn& item : boards)
        if (item.mText && item.mY == outpost->mY && item.mX > outpost->mX)
            score = item.mWhat;
    ASSERT_FALSE(score.empty()) << Read("boards.txt");
    EXPECT_EQ(score.find_first_not_of("0123456789"), std::string::npos) << score;
    EXPECT_GT(std::atol(score.c_str()), 0) << score;
    EXPECT_EQ(WordsBetween(boards, "LEADERBOARDS", "BACK"), "YOUR BEST SCORES OUTPOST " + score + " CAMPAIGN " + score)
        << Read("boards.txt");
}

// The armament screen of the running game shows the gunship's nine description values from the
// shipped data as scales of ten marks, in three rows of three columns under its list, left of the
// helicopter and above the description: armour 7, speed 6, manoeuvre 5; countermeasure 4, 3, 5;
// gun 6, 7, 4.
TEST_F(MenuScriptProgram, TheArmamentScreenDrawsTheChosenHelicoptersValues)
{
    int status = -1;
    (void)Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_armament.txt --frames 901 --draw-list 900:" +
                  (mFolder / "armament.txt").string(),
              status);
    ASSERT_EQ(status, 0);
    const std::vector<cDrawn> screen = ParseDrawList(Read("armament.txt"));
    const int values[3][3] = {{7, 6, 5}, {4, 3, 5}, {6, 7, 4}};
    const cDrawn* back = FindDrawn(screen, true, "BACK");
    const cDrawn* note = FindDrawn(screen, true, "A TWO-SEAT GUNSHIP WITH A CHAIN GUN, ROCKET PODS AND GUIDED MISSILES.");
    ASSERT_NE(back, nullptr) << Read("armament.txt");
    ASSERT_NE(note, nullptr) << Read("armament.txt");
    // Scales drawn once each on the screen, where two values are alike: their place tells them apart.
    std::vector<const cDrawn*> scales;
    for (const cDrawn& item : screen)
        if (item.mText && item.mWhat.size() == 12 && item.mWhat.front() == '[' && item.mWhat.back() == ']')
            scales.push_back(&item);
    ASSERT_EQ(scales.size(), 9u) << Read("armament.txt");
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
            const cDrawn& scale = *scales[static_cast<size_t>(3 * row + column)];
            const int value = values[row][column];
            EXPECT_EQ(scale.mWhat, "[" + std::string(static_cast<size_t>(value), '|') +
                                       std::string(static_cast<size_t>(10 - value), '.') + "]");
            EXPECT_GT(scale.mY, back->mY) << "under the list";
            EXPECT_LT(scale.mY, note->mY) << "above the description";
            EXPECT_LT(scale.mX, 640.0f) << "in the list's half, left of the helicopter";
            if (column > 0)
            {
                EXPECT_EQ(scale.mY, scales[static_cast<size_t>(3 * row + column - 1)]->mY) << "one row";
                EXPECT_GT(scale.mX, scales[static_cast<size_t>(3 * row + column - 1)]->mX) << "left to right";
            }
            if (row > 0)
            {
                EXPECT_GT(scale.mY, scales[static_cast<size_t>(3 * row - 3 + column)]->mY) << "top to bottom";
            }
        }
}
