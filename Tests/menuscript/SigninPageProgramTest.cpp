// The co-op sign-in page as the program draws it from the missions' co-op line, in English and
// in Russian, at 800 x 600 and 1920 x 1080: every text measured in its font stands clear of the
// key caps, the arrows, the control-type picture and the other texts; the first row names the
// player signed in.
#include "menuscript/cMenuProgramFixture.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using SigninPageProgram = cMenuProgramFixture;
using cBox = cMenuProgramFixture::cBox;
constexpr auto Apart = cMenuProgramFixture::Apart;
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
