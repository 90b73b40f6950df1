// The co-op sign-in page as the program draws it from the missions' co-op line, in English and
// in Russian, at 800 x 600 and 1920 x 1080: every text measured in its font stands clear of the
// key caps, the arrows, the control-type picture and the other texts; the first row names the
// player signed in.
#include "menu/cMenuFixture.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr float ITALIC_LEAN = 0.2f;

struct cBox
{
    float mX0, mY0, mX1, mY1;
    std::string mWhat;
};

// UTF-8 to UTF-16 for the menus' Latin and Cyrillic texts (code points below U+10000).
std::u16string Utf16(const std::string& text)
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

class SigninPageProgram : public cMenuFixture
{
protected:
    void SetUp() override
    {
        cMenuFixture::SetUp();
        mRun = std::filesystem::temp_directory_path() / ("signin_" + std::to_string(::getpid()));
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
    // The draw list's pictures and its white texts, each text as wide as its font draws it at the
    // menus' scale of the screen (the page's texts are drawn at scale 1 of their font).
    std::vector<cBox> Drawn(const std::string& file, float screenScale, std::vector<cBox>& texts)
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
                if (texture.find("menu_dialogue_panel1") == std::string::npos)
                    pictures.push_back({x, y, x + w, y + h, texture});
                continue;
            }
            if (kind != "text")
                continue;
            std::string slot, colour, words;
            fields >> slot >> colour;
            std::getline(fields, words);
            words.erase(0, words.find_first_not_of(' '));
            if (colour != "FFFFFFFF" || words.empty() || slot == "-")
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

bool Apart(const cBox& a, const cBox& b)
{
    return a.mX1 <= b.mX0 || b.mX1 <= a.mX0 || a.mY1 <= b.mY0 || b.mY1 <= a.mY0;
}
}

TEST_F(SigninPageProgram, EveryLabelStandsClearOfItsKeyCapPictureAndArrowInBothLanguages)
{
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    std::string accountName = account->pw_name;
    std::transform(accountName.begin(), accountName.end(), accountName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    struct cSize
    {
        const char* mName;
        float mScale;   // the menus' 1280 x 720 box in the window
    };
    const cSize sizes[] = {{"800x600", 0.625f}, {"1920x1080", 1.5f}};
    const char* const languages[] = {"English", "Russian"};
    const std::string coop = "--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_coop.txt --frames 951 ";
    for (const char* language : languages)
    {
        // The options switch the profile to Russian; the runs after it read the profile.
        if (std::string(language) == "Russian")
        {
            ASSERT_EQ(Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_language.txt --frames 900"), 0);
        }
        for (const cSize& size : sizes)
        {
            SCOPED_TRACE(std::string(language) + " at " + size.mName);
            const std::string type = (mRun / "type.txt").string();
            const std::string role = (mRun / "role.txt").string();
            ASSERT_EQ(Run(coop + "--window-size " + size.mName + " --draw-list 880:" + type + " --draw-list 950:" + role),
                      0);
            for (const std::string& page : {type, role})
            {
                SCOPED_TRACE(page == type ? "control type" : "roles");
                std::vector<cBox> texts;
                const std::vector<cBox> pictures = Drawn(page, size.mScale, texts);
                ASSERT_GE(texts.size(), page == type ? 3u : 7u);
                ASSERT_GE(pictures.size(), page == type ? 5u : 6u);
                for (size_t a = 0; a < texts.size(); ++a)
                {
                    for (const cBox& picture : pictures)
                    {
                        EXPECT_TRUE(Apart(texts[a], picture))
                            << texts[a].mWhat << " (" << texts[a].mX0 << " .. " << texts[a].mX1 << ", " << texts[a].mY0
                            << " .. " << texts[a].mY1 << ") over " << picture.mWhat << " (" << picture.mX0 << " .. "
                            << picture.mX1 << ", " << picture.mY0 << " .. " << picture.mY1 << ")";
                    }
                    for (size_t b = a + 1; b < texts.size(); ++b)
                    {
                        EXPECT_TRUE(Apart(texts[a], texts[b])) << texts[a].mWhat << " over " << texts[b].mWhat;
                    }
                }
                if (page == role)
                {
                    const bool named = std::any_of(texts.begin(), texts.end(),
                                                   [&](const cBox& text) { return text.mWhat == accountName; });
                    EXPECT_TRUE(named) << "the first row does not name " << accountName;
                }
            }
        }
    }
}
