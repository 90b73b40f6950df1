#pragma once
// The program run with a data folder and runtime of the test's own, and its draw lists read back:
// the pictures and the white texts, each text as wide as its font draws it at the menus' scale of
// the screen (the texts are drawn at scale 1 of their font).
#include "menu/cMenuFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class cMenuProgramFixture : public cMenuFixture
{
public:
    static constexpr float ITALIC_LEAN = 0.2f;

    struct cBox
    {
        float mX0, mY0, mX1, mY1;
        std::string mWhat;
    };

    static bool Apart(const cBox& a, const cBox& b)
    {
        return a.mX1 <= b.mX0 || b.mX1 <= a.mX0 || a.mY1 <= b.mY0 || b.mY1 <= a.mY0;
    }

    // UTF-8 to UTF-16 for the menus' Latin and Cyrillic texts (code points below U+10000).
    static std::u16string Utf16(const std::string& text)
    {
        std::u16string out;
        for (size_t i = 0; i < text.size();)
        {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80)
            {
                out += static_cast<char16_t>(c);
                ++i;
            }
            else if ((c & 0xE0) == 0xC0 && i + 1 < text.size())
            {
                out += static_cast<char16_t>(((c & 0x1F) << 6) | (text[i + 1] & 0x3F));
                i += 2;
            }
            else if ((c & 0xF0) == 0xE0 && i + 2 < text.size())
            {
                out += static_cast<char16_t>(((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F));
                i += 3;
            }
            else
                ++i;
        }
        return out;
    }

protected:
    void SetUp() override
    {
        cMenuFixture::SetUp();
        mRun = std::filesystem::temp_directory_path() /
               ("program_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* sub : {"runtime", "data"})
        {
            std::filesystem::create_directories(mRun / sub);
            std::filesystem::permissions(mRun / sub, std::filesystem::perms::owner_all);
        }
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(mRun, ignored);
        cMenuFixture::TearDown();
    }
    // No variable names the player: the game asks the system who he is.
    int Run(const std::string& arguments) const
    {
        const std::string command = "env -u USER -u LOGNAME -u VALDRAKE_USER_NAME XDG_RUNTIME_DIR=" +
                                    (mRun / "runtime").string() + " XDG_DATA_HOME=" + (mRun / "data").string() +
                                    " " VALDRAKE_BIN_DIR "/ValdrakeGame " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }
    // The draw list's pictures (all but the panels named `skipped`) and its texts of the colours
    // given (white when none), each as wide as its font draws it.
    std::vector<cBox> Drawn(const std::string& file, float screenScale, std::vector<cBox>& texts,
                            const std::vector<std::string>& colours = {"FFFFFFFF"},
                            const std::string& skipped = "menu_dialogue_panel1")
    {
        std::vector<cBox> pictures;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream fields(line);
            std::string kind, order, contexts;
            float x = 0.0f, y = 0.0f;
            fields >> kind >> order >> contexts >> x >> y;
            if (kind == "quad")
            {
                float w = 0.0f, h = 0.0f, u0, v0, u1, v1;
                std::string colour, texture;
                fields >> w >> h >> u0 >> v0 >> u1 >> v1 >> colour >> texture;
                if (texture.find(skipped) == std::string::npos)
                    pictures.push_back({x, y, x + w, y + h, texture});
                continue;
            }
            if (kind != "text")
                continue;
            std::string slot, colour, words;
            fields >> slot >> colour;
            std::getline(fields, words);
            words.erase(0, words.find_first_not_of(' '));
            bool wanted = false;
            for (const std::string& kept : colours)
                wanted = wanted || colour == kept;
            if (!wanted || words.empty() || slot == "-")
                continue;
            VisFont_cl* font = mFonts->GetFont(std::atoi(slot.c_str()));
            if (!font)
                continue;
            const std::u16string wide = Utf16(words);
            // The italic capitals lean right past their advance by about a fifth of the line's height.
            const float height = font->GetLineHeight() * screenScale;
            const float width = font->GetTextWidth(wide.c_str(), static_cast<int>(wide.size())) * screenScale;
            texts.push_back({x, y, x + width + ITALIC_LEAN * height, y + height, words});
        }
        return pictures;
    }

    std::filesystem::path mRun;
};
