#include "Vision/VisFont_cl.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisDrawList_cl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const VColorRef YELLOW(255, 230, 40);
const VColorRef BLACK(0, 0, 0);

// The draw list's texts bottom first, each as "<slot>:<text>".
std::vector<std::string> PaintedTexts(const VisDrawList_cl& list)
{
    std::vector<int> order;
    list.GetPaintOrder(order);
    std::vector<std::string> painted;
    for (int index : order)
        if (const VisDrawItem2D* item = list.GetItem(index); item->mKind == VisDrawItem2D::KIND_TEXT)
            painted.push_back(std::to_string(item->mFontSlot) + ":" + item->mText.AsChar());
    return painted;
}

bool Print(VisFont_cl& font, const char16_t* text, VColorRef colour, int order)
{
    return font.PrintText(0.0f, 0.0f, text, -1, colour, 1.0f, order);
}
}

// The HUD's digits: the fill's font is made before its outline's, and each digit gives its
// outline first. Fonts made in the other order must paint alike.
TEST(VisFont_cl, TextsOfEveryFontPaintInTheOrderGivenWhicheverFontWasMadeFirst)
{
    for (const bool fillMadeFirst : {true, false})
    {
        SCOPED_TRACE(fillMadeFirst ? "fill made first" : "outline made first");
        VSmartPtr<VisFont_cl> earlier = VisFont_cl::CreateBuiltIn(50.0f, fillMadeFirst ? 1 : 2);
        VSmartPtr<VisFont_cl> later = VisFont_cl::CreateBuiltIn(50.0f, fillMadeFirst ? 2 : 1);
        VisFont_cl& fill = fillMadeFirst ? *earlier : *later;
        VisFont_cl& outline = fillMadeFirst ? *later : *earlier;
        ASSERT_TRUE(Print(outline, u"0", BLACK, 0));
        ASSERT_TRUE(Print(fill, u"0", YELLOW, 0));
        ASSERT_TRUE(Print(outline, u"7", BLACK, 0));
        ASSERT_TRUE(Print(fill, u"7", YELLOW, 0));
        VisDrawList_cl list;
        VisFont_cl::FlushAllTextEntries(list);
        EXPECT_EQ(PaintedTexts(list), (std::vector<std::string>{"2:0", "1:0", "2:7", "1:7"}));
        EXPECT_EQ(fill.GetTextEntryCount(), 0);
        EXPECT_EQ(outline.GetTextEntryCount(), 0);
    }
}

TEST(VisFont_cl, ALowerOrderValuePaintsOnTopAcrossFonts)
{
    VSmartPtr<VisFont_cl> first = VisFont_cl::CreateBuiltIn(20.0f, 3);
    VSmartPtr<VisFont_cl> second = VisFont_cl::CreateBuiltIn(20.0f, 4);
    // Given top first: the order values, not the fonts, put them back bottom first.
    ASSERT_TRUE(Print(*first, u"top", YELLOW, -5));
    ASSERT_TRUE(Print(*second, u"middle", YELLOW, 0));
    ASSERT_TRUE(Print(*first, u"bottom", YELLOW, 900));
    VisDrawList_cl list;
    VisFont_cl::FlushAllTextEntries(list);
    EXPECT_EQ(PaintedTexts(list), (std::vector<std::string>{"3:bottom", "4:middle", "3:top"}));
}

TEST(VisFont_cl, AFontsClearedOrGoneTextsLeaveTheOthersInPlace)
{
    VSmartPtr<VisFont_cl> kept = VisFont_cl::CreateBuiltIn(20.0f, 0);
    VSmartPtr<VisFont_cl> cleared = VisFont_cl::CreateBuiltIn(20.0f, 1);
    VSmartPtr<VisFont_cl> released = VisFont_cl::CreateBuiltIn(20.0f, 2);
    ASSERT_TRUE(Print(*kept, u"a", YELLOW, 0));
    ASSERT_TRUE(Print(*cleared, u"b", YELLOW, 0));
    ASSERT_TRUE(Print(*released, u"c", YELLOW, 0));
    ASSERT_TRUE(Print(*kept, u"d", YELLOW, 0));
    cleared->ClearTextEntries();
    released = nullptr;   // its text must not reach the list through a font that is gone
    EXPECT_EQ(kept->GetTextEntryCount(), 2);
    VisDrawList_cl list;
    VisFont_cl::FlushAllTextEntries(list);
    EXPECT_EQ(PaintedTexts(list), (std::vector<std::string>{"0:a", "0:d"}));
}

TEST(VisFont_cl, OneFontsFullQueueRefusesOnlyThatFontsText)
{
    VSmartPtr<VisFont_cl> busy = VisFont_cl::CreateBuiltIn(20.0f, 0);
    VSmartPtr<VisFont_cl> other = VisFont_cl::CreateBuiltIn(20.0f, 1);
    for (int i = 0; i < VisFont_cl::MAX_QUEUED_ENTRIES; ++i)
        ASSERT_TRUE(Print(*busy, u"x", YELLOW, 0)) << i;
    EXPECT_FALSE(Print(*busy, u"x", YELLOW, 0));
    EXPECT_TRUE(Print(*other, u"y", YELLOW, 0));
    VisDrawList_cl list;
    VisFont_cl::FlushAllTextEntries(list);
    EXPECT_EQ(list.GetItemCount(), VisFont_cl::MAX_QUEUED_ENTRIES + 1);
    EXPECT_TRUE(Print(*busy, u"x", YELLOW, 0)) << "the flush empties the queue";
    busy->ClearTextEntries();
    other->ClearTextEntries();
}
