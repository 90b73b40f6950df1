/*
 * Tests the list of 2D items painted over a frame, first as plain data and then by the pixels it
 * leaves. The TEST cases fill a list of their own and look at its order, limits and refusals. The
 * cMaskPicture cases create screen masks or add text to the shared frame list, call
 * Vision::RenderScreenMasks, then Draw, and probe single pixels. Masks are not handed to the list:
 * gathering finds those that exist, so a test holds its smart pointers until the picture is drawn.
 */
#include "Vision/VisDrawList_cl.h"

#include "render/cRenderFixture.h"
#include "platform/cTempFolder.h"

#include "Render/cPngWriter.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
VSmartPtr<VisScreenMask_cl> MakeMask(float x, float y, float size, VColorRef color, int order)
{
    VSmartPtr<VisScreenMask_cl> mask = new VisScreenMask_cl("data\\gui\\panel.dds");
    mask->SetPos(x, y);
    mask->SetTargetSize(size, size);
    mask->SetColor(color);
    mask->SetOrder(order);
    return mask;
}

// The picture tests repeat these channel values in their expected pixels, so a change here has to
// be made there too.
const VColorRef RED(230, 20, 20);
const VColorRef BLUE(20, 20, 230);
const VColorRef GREEN(20, 230, 20);
}

TEST(VisDrawList_cl, PaintsHigherOrdersFirstAndKeepsTheAddingOrderOfEqualOnes)
{
    VisDrawList_cl list;
    ASSERT_TRUE(list.AddText(0, 0, "a", RED, 5, 8.0f));
    ASSERT_TRUE(list.AddText(0, 0, "b", RED, 9, 8.0f));
    ASSERT_TRUE(list.AddText(0, 0, "c", RED, 5, 8.0f));
    ASSERT_TRUE(list.AddText(0, 0, "d", RED, -1, 8.0f));
    // The paint order holds indices into the list, not items, and the items keep their places.
    // Orders 5, 9, 5, -1 for a, b, c, d give b first, then a and c as they were added, then d.
    std::vector<int> order;
    list.GetPaintOrder(order);
    std::string painted;
    for (int index : order)
        painted += list.GetItem(index)->mText.AsChar();
    EXPECT_EQ(painted, "bacd");
}

TEST(VisDrawList_cl, TakesVisibleMasksOnceAFrameAndRefusesWhatCannotBeDrawn)
{
    VisDrawList_cl list;
    VSmartPtr<VisScreenMask_cl> shown = MakeMask(10, 20, 30, RED, 3);
    VSmartPtr<VisScreenMask_cl> hidden = MakeMask(0, 0, 5, BLUE, 1);
    hidden->SetVisible(false);
    // Visible in itself, but with no context bit set no context could show it, so it takes no
    // entry.
    VSmartPtr<VisScreenMask_cl> nowhere = MakeMask(0, 0, 5, BLUE, 1);
    nowhere->SetVisibleBitmask(0);
    list.GatherScreenMasks();
    list.GatherScreenMasks();   // a loading redraw and the frame's end: still one entry a mask
    ASSERT_EQ(list.GetItemCount(), 1);
    const VisDrawItem2D* item = list.GetItem(0);
    EXPECT_EQ(item->mKind, VisDrawItem2D::KIND_MASK);
    EXPECT_STREQ(item->mTexture.AsChar(), "data\\gui\\panel.dds");
    EXPECT_EQ(item->mX, 10.0f);
    EXPECT_EQ(item->mHeight, 30.0f);
    EXPECT_EQ(item->mOrder, 3);

    // NaN compares false with everything, so a plain range check can let it slip through; it is
    // tried here on text, lines and mask positions.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(list.AddText(nan, 0, "x", RED, 0, 8.0f));
    EXPECT_FALSE(list.AddText(0, 0, "x", RED, 0, 0.0f));
    EXPECT_FALSE(list.AddText(0, 0, nullptr, RED, 0, 8.0f));
    EXPECT_FALSE(list.AddLine(VisVector_cl(nan, 0, 0), VisVector_cl(), RED));
    std::string longText(5000, 'x');
    ASSERT_TRUE(list.AddText(0, 0, longText.c_str(), RED, 0, 8.0f));
    // Index 1 follows the mask directly, which shows that the refused items took no place. Text
    // that is too long is cut, not refused.
    EXPECT_EQ(list.GetItem(1)->mText.GetLength(), VisDrawList_cl::MAX_TEXT_CHARS);

    // The whole position has to be a number for either part to be taken, while a negative size
    // below is not ignored but becomes 0.
    shown->SetPos(nan, 4);
    EXPECT_EQ(shown->GetPosX(), 10.0f) << "a position that is not a number is ignored";
    shown->SetTargetSize(-3, 7);
    EXPECT_EQ(shown->GetTargetWidth(), 0.0f);
}

TEST(VisDrawList_cl, StopsAtItsCapacity)
{
    VisDrawList_cl list;
    for (int i = 0; i < VisDrawList_cl::MAX_ITEMS; ++i)
        ASSERT_TRUE(list.AddText(0, 0, "x", RED, 0, 8.0f));
    EXPECT_FALSE(list.AddText(0, 0, "x", RED, 0, 8.0f));
    VSmartPtr<VisScreenMask_cl> mask = MakeMask(0, 0, 1, RED, 0);
    list.GatherScreenMasks();
    EXPECT_EQ(list.GetItemCount(), VisDrawList_cl::MAX_ITEMS);
    // One for the text past the limit and one for the mask, so gathering counts what it cannot fit
    // just as AddText does.
    EXPECT_EQ(list.GetDroppedCount(), 2);
}

using cMaskPicture = cRenderFixture;

TEST_F(cMaskPicture, LowerOrderIsOnTopAndEachMaskOnlyInItsContexts)
{
    // Made bottom first and top last, and the other way round: the order value decides.
    VSmartPtr<VisScreenMask_cl> low = MakeMask(40, 40, 100, RED, 1);
    // Covers 90 to 190 both ways and the red mask 40 to 140, so they overlap from 90 to 140. The
    // probes at 60, 120 and 170 hit red alone, the overlap and blue alone.
    VSmartPtr<VisScreenMask_cl> high = MakeMask(90, 90, 100, BLUE, 7);
    VSmartPtr<VisScreenMask_cl> elsewhere = MakeMask(200, 20, 60, GREEN, 0);
    elsewhere->SetVisibleBitmask(2);   // a context other than the main one
    Vision::RenderScreenMasks();
    Draw();
    EXPECT_TRUE(IsNear(PixelAt(60, 60), {230, 20, 20}, 2)) << PixelAt(60, 60);
    EXPECT_TRUE(IsNear(PixelAt(120, 120), {230, 20, 20}, 2)) << "the overlap is the lower order's";
    EXPECT_TRUE(IsNear(PixelAt(170, 170), {20, 20, 230}, 2)) << PixelAt(170, 170);
    EXPECT_FALSE(IsNear(PixelAt(230, 50), {20, 230, 20}, 40)) << "not shown in the main context";

    // A second context, its viewport in the picture's lower right: masks sit relative to it.
    VisRenderContext_cl second;
    second.SetViewport(100, 80);
    second.SetViewportOrigin(WIDTH - 100, HEIGHT - 80);
    // Shares bit 2 with the green mask's bitmask, which is what lets this context show it.
    second.SetRenderFilterMask(2);
    elsewhere->SetPos(10, 10);
    elsewhere->SetTargetSize(20, 20);
    // The mask has moved since the first picture, so it is gathered again. At 10, 10 in the
    // viewport and 20 wide, its centre is 20, 20 from the viewport's corner, where the probe
    // looks.
    Vision::RenderScreenMasks();
    Draw();
    EXPECT_TRUE(IsNear(PixelAt(WIDTH - 100 + 20, HEIGHT - 80 + 20), {20, 230, 20}, 2))
        << PixelAt(WIDTH - 100 + 20, HEIGHT - 80 + 20);
}

TEST_F(cMaskPicture, TextIsDrawnInTheBuiltInFontAndHalfTransparentMasksBlend)
{
    VisDrawList_cl& list = VisDrawList_cl::Frame();
    ASSERT_TRUE(list.AddText(10, 10, "VALDRAKE 33", VColorRef(255, 255, 255), 0, 16.0f));
    Vision::RenderScreenMasks();
    Draw();
    int inked = 0;
    // The text has 11 characters of 16 pixels, so the loops cover its 176 x 16 box from 10, 10.
    for (int y = 10; y < 26; ++y)
        for (int x = 10; x < 10 + 11 * 16; ++x)
            inked += IsNear(PixelAt(x, y), {255, 255, 255}, 2);
    // Eleven 16-pixel cells of 5 x 7 glyphs doubled: a good part of them is ink, not all.
    EXPECT_GT(inked, 200);
    // Half of the box's 2816 pixels is 1408. Ten glyphs filled solid at 10 x 14 would make 1400,
    // so solid cells fail here.
    EXPECT_LT(inked, 11 * 16 * 16 / 2);

    // A half-transparent black mask halves what lies under it.
    const cRgb bare = PixelAt(30, 180);
    VSmartPtr<VisScreenMask_cl> veil = MakeMask(0, 150, 60, VColorRef(0, 0, 0, 128), 0);
    Vision::RenderScreenMasks();
    Draw();
    const cRgb veiled = PixelAt(30, 180);
    // The veil's alpha of 128 is a little over half of 255: a channel of 200 becomes about 99.6,
    // not 100. The tolerance of 3 takes up this and the rounding.
    EXPECT_NEAR(veiled.r, bare.r / 2, 3) << veiled << " over " << bare;
    EXPECT_NEAR(veiled.b, bare.b / 2, 3) << veiled << " over " << bare;
}

TEST_F(cMaskPicture, PngPicturesAreDrawnWithTheirTextureRangeAndOthersAsTheMasksColour)
{
    cTempFolder folder;
    // Directories left from elsewhere could hold a file of the same name, so the temporary folder
    // is made the only place to look.
    VisFile_cl::Get().RemoveAllDataDirectories();
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(folder.Path().c_str()));
    // Two pixels: red on the left, blue on the right.
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    const char* reason = "";
    ASSERT_TRUE(cPngWriter::WriteRgba((folder / "flag.png").c_str(), 2, 1, pixels, reason)) << reason;
    // Begins with the eight signature bytes of a real PNG but holds no valid chunk after them, so
    // looking at the signature alone would not tell that it is unreadable.
    folder.WriteFile("broken.png", "\x89PNG\r\n\x1a\n not really a picture at all, cut short");

    VSmartPtr<VisScreenMask_cl> whole = MakeMask(0, 0, 100, VColorRef(255, 255, 255), 0);
    // Written with a capital F on purpose of the check: the file on disk is flag.png, so the name
    // has to be found whatever its case, also where the file system tells them apart.
    whole->SetTextureFileName("Flag.png");
    VSmartPtr<VisScreenMask_cl> rightHalf = MakeMask(120, 0, 100, VColorRef(255, 255, 255), 0);
    rightHalf->SetTextureFileName("flag.png");
    rightHalf->SetTextureRange(0.5f, 0.0f, 1.0f, 1.0f);
    VSmartPtr<VisScreenMask_cl> broken = MakeMask(0, 120, 100, GREEN, 0);
    broken->SetTextureFileName("broken.png");
    Vision::RenderScreenMasks();
    Draw();
    // The directory list outlives this test and the folder does not. The draw is done, so the
    // pictures are no longer needed.
    VisFile_cl::Get().RemoveAllDataDirectories();

    EXPECT_TRUE(IsNear(PixelAt(25, 50), {255, 0, 0}, 3)) << PixelAt(25, 50);
    EXPECT_TRUE(IsNear(PixelAt(75, 50), {0, 0, 255}, 3)) << PixelAt(75, 50);
    EXPECT_TRUE(IsNear(PixelAt(205, 50), {0, 0, 255}, 3)) << "only the right half of the picture";
    // The range maps x 125 to about 0.53 across the picture. The pixel centres lie at 0.25 and
    // 0.75, so linear filtering mixes roughly 55 percent blue with 45 percent red.
    EXPECT_GT(PixelAt(125, 50).b, PixelAt(125, 50).r) << "its left edge starts between the two pixels";
    EXPECT_TRUE(IsNear(PixelAt(50, 170), {20, 230, 20}, 2)) << "a picture that cannot be read: the mask's colour";
}

TEST_F(cMaskPicture, ReversedRangesMirrorWrappingRepeatsAndRotationTurnsAboutItsCentrePoint)
{
    cTempFolder folder;
    VisFile_cl::Get().RemoveAllDataDirectories();
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(folder.Path().c_str()));
    // Two pixels: red on the left, blue on the right.
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    const char* reason = "";
    ASSERT_TRUE(cPngWriter::WriteRgba((folder / "flag.png").c_str(), 2, 1, pixels, reason)) << reason;
    const VColorRef white(255, 255, 255);

    VSmartPtr<VisScreenMask_cl> mirrored = MakeMask(0, 0, 100, white, 0);
    mirrored->SetTextureFileName("flag.png");
    // The range runs from 1 down to 0, so x 20 reads the picture at 0.8, which is blue, and x 80
    // at 0.2, which is red.
    mirrored->SetTextureRange(1.0f, 0.0f, 0.0f, 1.0f);
    // Twice the texture across: repeated when wrapping, else the right edge stretched.
    VSmartPtr<VisScreenMask_cl> wrapped = MakeMask(0, 120, 200, white, 0);
    // MakeMask makes squares, so the height is set apart to keep this strip clear of the one at
    // 180.
    wrapped->SetTargetSize(200, 50);
    wrapped->SetTextureFileName("flag.png");
    wrapped->SetTextureRange(0.0f, 0.0f, 2.0f, 1.0f);
    wrapped->SetWrapping(true);
    VSmartPtr<VisScreenMask_cl> clamped = MakeMask(0, 180, 200, white, 0);
    clamped->SetTargetSize(200, 50);
    clamped->SetTextureFileName("flag.png");
    clamped->SetTextureRange(0.0f, 0.0f, 2.0f, 1.0f);
    // Half a turn about its top left corner: it lies up and left of its place.
    VSmartPtr<VisScreenMask_cl> turned = MakeMask(300, 100, 50, GREEN, 0);
    turned->SetRotation(180.0f);
    // The point counts from the mask's own corner, not the screen's. Half a turn about 300, 100
    // moves the square from 300 to 350 across and 100 to 150 down to 250 to 300 and 50 to 100.
    turned->SetRotationCenter(0.0f, 0.0f);
    Vision::RenderScreenMasks();
    Draw();
    VisFile_cl::Get().RemoveAllDataDirectories();

    EXPECT_TRUE(IsNear(PixelAt(20, 50), {0, 0, 255}, 3)) << PixelAt(20, 50);
    EXPECT_TRUE(IsNear(PixelAt(80, 50), {255, 0, 0}, 3)) << PixelAt(80, 50);
    // x 125 of 200 reads at 1.25, which wraps to 0.25, the red pixel's centre; x 175 reads at 1.75
    // and wraps to the blue one's.
    EXPECT_TRUE(IsNear(PixelAt(125, 145), {255, 0, 0}, 3)) << "the second copy starts red: " << PixelAt(125, 145);
    EXPECT_TRUE(IsNear(PixelAt(175, 145), {0, 0, 255}, 3)) << PixelAt(175, 145);
    // x 110 reads at 1.1, which is held at the blue right edge; wrapped it would be 0.1 and mostly
    // red.
    EXPECT_TRUE(IsNear(PixelAt(110, 205), {0, 0, 255}, 3)) << "clamped: " << PixelAt(110, 205);
    EXPECT_TRUE(IsNear(PixelAt(275, 75), {20, 230, 20}, 2)) << PixelAt(275, 75);
    EXPECT_FALSE(IsNear(PixelAt(310, 125), {20, 230, 20}, 2)) << PixelAt(310, 125);
}
