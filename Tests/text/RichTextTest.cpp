/*
 * Lays out texts with cRichText and checks the runs of letters and the icons they split into.
 * SetText does the splitting and placing, so the device mode is set before it wherever tokens
 * matter; Draw then moves the finished layout by an offset and hands the letters to the renderer,
 * where TakeTexts collects them. The last test covers the other way of showing a token, in which
 * keyboard play writes the bound key's name into the caller's own buffer.
 */
#include "text/cTextFixture.h"

#include "Vision/VisScreenMask_cl.h"
#include "core/cProfile.h"
#include "player/cPlayer.h"
#include "ui/ControlTokens.h"
#include "ui/cFontCache.h"
#include "ui/cRichText.h"

namespace
{
class RichText : public cTextFixture
{
protected:
    // Returns a string so that paths compare by characters, not by pointer; a null icon gives an
    // empty one.
    static std::string IconTexture(const cRichText& text, int index)
    {
        const cRichText::cIcon* icon = text.GetIcon(index);
        return icon ? icon->mMask->GetTextureFileName() : "";
    }
};
}

TEST_F(RichText, TokensBecomeThePicturesOfThePlayersDevice)
{
    struct cCase
    {
        // Icons and runs are listed apart, each in text order, so how they interleave is not
        // checked here.
        int device;
        const char* text;
        std::vector<std::string> icons;
        std::vector<std::string> runs;
    } cases[] = {
        {cPlayer::DEVICE_PAD, "Fire #FirePrimary# now", {"data\\gui\\buttons\\button_x_rt.dds"}, {"Fire ", " now"}},
        {cPlayer::DEVICE_KEYBOARD, "Fire #FirePrimary# now", {"data\\gui\\buttons\\button_pc_mouse_leftbutton.dds"},
         {"Fire ", " now"}},
        // Back to back, both become icons; an empty token yields nothing; an unknown one takes no room.
        {cPlayer::DEVICE_PAD, "#FirePrimary##FirePrimary#", {"data\\gui\\buttons\\button_x_rt.dds",
                                                              "data\\gui\\buttons\\button_x_rt.dds"}, {}},
        {cPlayer::DEVICE_PAD, "a##b#Nothing#c", {}, {"a", "b", "c"}},
        {cPlayer::DEVICE_PAD, "lone # sign", {}, {"lone # sign"}},
    };
    for (const cCase& c : cases)
    {
        SetKeyboardMode(c.device == cPlayer::DEVICE_KEYBOARD);
        cRichText text;
        const VUniString wide{VString(c.text)};
        text.SetText(mFont.GetPtr(), 0, 100, wide.AsUnits(), ALIGN_CENTER_CENTER, 1000, nullptr, 0, 0.0f, 1.0f);
        // A wrong count ends the test here, before the loop asks for an icon that does not exist.
        ASSERT_EQ(text.GetIconCount(), static_cast<int>(c.icons.size())) << c.text;
        for (size_t i = 0; i < c.icons.size(); ++i)
        {
            EXPECT_EQ(IconTexture(text, static_cast<int>(i)), c.icons[i]) << c.text;
            EXPECT_EQ(text.GetIcon(static_cast<int>(i))->mMask->GetOrder(), 1000);
            EXPECT_EQ(text.GetIcon(static_cast<int>(i))->mMask->GetVisibleBitmask(), 0u) << "hidden until drawn";
        }
        ASSERT_EQ(text.GetRunCount(), static_cast<int>(c.runs.size())) << c.text;
        for (size_t i = 0; i < c.runs.size(); ++i)
            EXPECT_EQ(std::string(text.GetRun(static_cast<int>(i))->mText.ToUtf8().AsChar()), c.runs[i]) << c.text;
    }
}

TEST_F(RichText, ALineIsPlacedAsOneBoxAndDrawnWithItsIcons)
{
    SetKeyboardMode(false);
    cRichText text;
    // "ab" 20 wide, the 32-pixel picture, "cd" 20: 72 in all, centred.
    text.SetText(mFont.GetPtr(), 0, 0, u"ab#FirePrimary#cd", ALIGN_CENTER_CENTER, 1000, nullptr, 1, 0.0f, 1.0f);
    ASSERT_EQ(text.GetRunCount(), 2);
    ASSERT_EQ(text.GetIconCount(), 1);
    // The box starts at 640 - 36 = 604, the picture follows at 604 + 20 = 624 and "cd" at 624 + 32
    // = 656.
    EXPECT_FLOAT_EQ(text.GetRun(0)->mX, 640.0f - 36.0f);
    EXPECT_FLOAT_EQ(text.GetRun(0)->mY, 350.0f);
    EXPECT_STREQ(text.GetRun(0)->mText.ToUtf8().AsChar(), "AB") << "upper case asked";
    EXPECT_FLOAT_EQ(text.GetIcon(0)->mX, 640.0f - 16.0f);
    EXPECT_FLOAT_EQ(text.GetIcon(0)->mY, 350.0f + 10.0f - 16.0f) << "its centre on the line's";
    EXPECT_FLOAT_EQ(text.GetRun(1)->mX, 640.0f + 16.0f);
    // The four letters count singly and the picture by a fixed amount; the token's 13 characters
    // do not count.
    EXPECT_EQ(text.GetReadingLength(), 4 + cRichText::ICON_READING_LENGTH);

    // The offset is added to the layout: 604 + 10 and 350 + 80 for the first run, 624 + 10 less
    // half a pixel for the picture. Alpha 128 is the 0x80 in both colours.
    text.Draw(10.0f, 80.0f, VColorRef(255, 255, 255, 128));
    const auto texts = TakeTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FLOAT_EQ(texts[0].mX, 614.0f);
    EXPECT_FLOAT_EQ(texts[0].mY, 430.0f);
    EXPECT_EQ(texts[0].mColour, 0x80FFFFFFu);
    const VisScreenMask_cl& icon = *text.GetIcon(0)->mMask;
    EXPECT_EQ(icon.GetVisibleBitmask(), 1u);
    EXPECT_FLOAT_EQ(icon.GetPosX(), 633.5f);
    EXPECT_EQ(icon.GetColor().GetARGB(), 0x80FFFFFFu);
    text.Clear();
    EXPECT_EQ(text.GetIconCount(), 0);
}

TEST_F(RichText, WrappedTextIsCutIntoRunsWithoutTokens)
{
    cRichText text;
    // "aaaa bbbb" is 90 wide and fits in 100; the token would overflow, so it starts the second
    // line, still as plain letters.
    text.SetText(mFont.GetPtr(), 0, 0, u"aaaa bbbb #Zoom#", ALIGN_LEFT_TOP, 0, nullptr, 0, 100.0f, 1.0f);
    EXPECT_EQ(text.GetIconCount(), 0);
    ASSERT_EQ(text.GetRunCount(), 2);
    EXPECT_STREQ(text.GetRun(0)->mText.ToUtf8().AsChar(), "aaaa bbbb");
    EXPECT_STREQ(text.GetRun(1)->mText.ToUtf8().AsChar(), "#Zoom#");
    EXPECT_FLOAT_EQ(text.GetRun(1)->mY, 40.0f);

    // Long texts are cut at the work buffer: 2047 wrapped, 511 in one line.
    const std::u16string longText(5000, u'x');
    // Even 2047 letters are only 20470 wide, so the buffer makes the cut here and not the wrap
    // width.
    text.SetText(mFont.GetPtr(), 0, 0, longText.c_str(), ALIGN_LEFT_TOP, 0, nullptr, 0, 100000.0f, 1.0f);
    EXPECT_EQ(text.GetReadingLength(), cRichText::MAX_WRAPPED_CHARS);
    text.SetText(mFont.GetPtr(), 0, 0, longText.c_str(), ALIGN_LEFT_TOP, 0, nullptr, 0, 0.0f, 1.0f);
    EXPECT_EQ(text.GetReadingLength(), cRichText::MAX_LINE_CHARS);
}

TEST_F(RichText, KeyboardPlaySpellsTheBoundKeysOut)
{
    cProfile* profile = GetProfile();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->Set(cProfile::Field::RefineControl, 143, 16));   // "#Zoom#": E
    SetKeyboardMode(false);
    std::u16string text = u"Zoom with #Zoom#.";
    // The text is replaced in place, so it needs spare room. The added zeros end the string, and
    // comparing through c_str() leaves them out.
    text.resize(64);
    ReplaceControlTokens(text.data(), 64);
    EXPECT_EQ(std::u16string(text.c_str()), u"Zoom with #Zoom#.") << "a pad keeps the token for its icon";

    SetKeyboardMode(true);
    ReplaceControlTokens(text.data(), 64);
    EXPECT_EQ(std::u16string(text.c_str()), u"Zoom with E.");

    // Growing text keeps to its buffer.
    ASSERT_TRUE(profile->Set(cProfile::Field::RefineControl, 132, 16));   // CAPS LOCK
    std::u16string small = u"#Zoom##Zoom#";
    small.resize(16);
    ReplaceControlTokens(small.data(), 16);
    // Two names of 9 letters need 18 units; 16 hold 15 letters and the closing zero, so the second
    // name stops after 6.
    EXPECT_EQ(std::u16string(small.c_str()), u"CAPS LOCKCAPS L");

    EXPECT_EQ(std::u16string(GetKeyDisplayName(76)), u"L SHIFT");
    EXPECT_EQ(std::u16string(GetKeyDisplayName(215)), u"UNSUPPORTED");
    // Null is a different answer from the "UNSUPPORTED" text above, so a caller has to check for
    // it.
    EXPECT_EQ(GetKeyDisplayName(75), nullptr);
    EXPECT_EQ(GetKeyDisplayName(222), nullptr);
    EXPECT_EQ(FindActionByName("PauseBack"), 18);
    // Case matters: a small first letter is enough to miss, and a miss is -1.
    EXPECT_EQ(FindActionByName("firePrimary"), -1);
    EXPECT_EQ(GetIconTableSize(), 64);
}
