#pragma once
#include "MyGameManager.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "player/cPlayer.h"
#include "ui/ControlTokens.h"
#include "ui/TextBlock.h"
#include "ui/cLocTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The game started as the plug-in starts it, on a 1280 x 720 screen with no engine video,
// the game's data folder on the file paths and a fixed-advance font (10 x scale a
// character, 20 a line) in slot 0. Text drawn is read back from the frame's draw list.
class cTextFixture : public testing::Test
{
protected:
    struct cText
    {
        float mX;
        float mY;
        int mSlot;
        uint32_t mColour;
        std::string mText;
        float mLineHeight;
    };

    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        MyGameManager::GlobalManager().OneTimeInit();
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        SetTextScreenFallbackSize(1280, 720);
        VisDrawList_cl::Frame().Clear();
        mFont = VisFont_cl::CreateBuiltIn(20.0f, 0);
        SetKeyboardMode(false);
    }
    void TearDown() override
    {
        mFont = nullptr;
        SetTextScreenFallbackSize(0, 0);
        VisDrawList_cl::Frame().Clear();
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        VisFile_cl::Get().RemoveAllDataDirectories();
        Vision::SetApplication(nullptr);
    }

    // The texts the fonts queued since the last call, in the order they were queued.
    static std::vector<cText> TakeTexts()
    {
        VisDrawList_cl& list = VisDrawList_cl::Frame();
        list.Clear();
        VisFont_cl::FlushAllTextEntries(list);
        std::vector<cText> texts;
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (const VisDrawItem2D* item = list.GetItem(i); item->mKind == VisDrawItem2D::KIND_TEXT)
                texts.push_back({item->mX, item->mY, item->mFontSlot, item->mColor.GetARGB(), item->mText.AsChar(),
                                 item->mHeight});
        list.Clear();
        return texts;
    }

    // Loads a localisation table from UTF-16 text (header "KEY NOTE English Russian").
    static void LoadTexts(const std::u16string& rows)
    {
        const std::u16string file = u"KEY\tNOTE\tEnglish\tRussian\n" + rows;
        std::vector<uint8_t> bytes;
        for (char16_t c : file)
        {
            bytes.push_back(static_cast<uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        ASSERT_TRUE(cLocTable::Instance()->LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
    }

    VisionApp_cl mApp;
    VSmartPtr<VisFont_cl> mFont;
};
