// Text lines in the game's faces drawn by the GL renderer: a line's picture is kept only where
// it can show, and a frame's pictures stay within their bytes, while the screen shows the same.
#include "render/cRenderFixture.h"

#include "Render/cGLRenderer.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisFont_cl.h"
#include "platform/cTempFolder.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const VColorRef WHITE(255, 255, 255);

// A face at the largest size a description may give, as a modder's may be.
class cLineTextDraw : public cRenderFixture
{
protected:
    static constexpr int SLOT = 60;

    void SetUp() override
    {
        cRenderFixture::SetUp();
        if (IsSkipped())
            return;
        mFolder.WriteFile("largest.fnt", R"({ "face": "DejaVuSans-Bold.ttf", "size": 512 })");
        ASSERT_TRUE(UseDataFolder(mFolder.Path().c_str()));
        mFont = VisFont_cl::LoadFont("largest.fnt", SLOT);
        ASSERT_TRUE(mFont);
        if (!mFont->HasFace())
            GTEST_SKIP() << "no DejaVu face in " << VisFont_cl::GetFontFolder();
        MeasureFirstBytes();
    }
    // The built-in font's picture is the GL's only one-channel texture before any line.
    void MeasureFirstBytes()
    {
        Draw();
        mFirstBytes = OneChannelTextureBytes();
    }
    // A view of another size in place of the fixture's.
    void UseView(int width, int height)
    {
        mHost.reset();
        std::string reason;
        mHost = cRenderHost::CreateOffscreen(width, height, reason);
        ASSERT_TRUE(mHost) << reason;
        mHost->Install();
        VisDrawList_cl::Frame().Clear();
    }
    void TearDown() override
    {
        cRenderFixture::TearDown();
        VisFile_cl::Get().RemoveAllDataDirectories();
    }

    // Bytes of every one-channel texture the GL holds: the line pictures and the built-in font.
    static size_t OneChannelTextureBytes()
    {
        size_t bytes = 0;
        for (GLuint name = 1; name < 4096; ++name)
        {
            if (!glIsTexture(name))
                continue;
            GLint format = 0, width = 0, height = 0;
            glBindTexture(GL_TEXTURE_2D, name);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            if (format == GL_R8)
                bytes += static_cast<size_t>(width) * static_cast<size_t>(height);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return bytes;
    }
    size_t LinePictureBytes() const { return OneChannelTextureBytes() - mFirstBytes; }

    static void AddLine(float x, float y, const std::string& text, float lineHeight, float angle = 0.0f,
                        float pivotX = 0.0f, float pivotY = 0.0f)
    {
        ASSERT_TRUE(VisDrawList_cl::Frame().AddText(x, y, text.c_str(), WHITE, 0, lineHeight, 0xFFFFFFFFu, SLOT, angle,
                                                    pivotX, pivotY));
    }

    cTempFolder mFolder;
    VSmartPtr<VisFont_cl> mFont;
    size_t mFirstBytes = 0;
};

// Lines a few letters long as wide as a picture may be, 400 pixels high.
const std::string WIDE_LINE = "WIDE LINE WIDE LINE";

struct cPlace
{
    const char* mName;
    float mX, mY, mAngle, mPivotX, mPivotY;
};
}

TEST_F(cLineTextDraw, LinesThatCannotShowAreNotPicturedAndTheRestOnlyAsFarAsTheyShow)
{
    // Off the view each way, far off, and turned away from it about a pivot off its side.
    const cPlace away[] = {{"left", -5000.0f, 0.0f, 0.0f, 0.0f, 0.0f},      {"right", 330.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                           {"above", 0.0f, -1100.0f, 0.0f, 0.0f, 0.0f},     {"below", 0.0f, 250.0f, 0.0f, 0.0f, 0.0f},
                           {"far", 90000.0f, -70000.0f, 0.0f, 0.0f, 0.0f}, {"turned", 0.0f, 0.0f, 90.0f, -100.0f, 0.0f}};
    for (const cPlace& place : away)
        AddLine(place.mX, place.mY, WIDE_LINE, 400.0f, place.mAngle, place.mPivotX, place.mPivotY);
    Draw();
    EXPECT_EQ(LinePictureBytes(), 0u) << "lines that cannot show were pictured";

    // Cut by each edge, and turned across the view: each keeps no more than the view and a
    // pixel round it for the filter.
    VisDrawList_cl::Frame().Clear();
    const cPlace cut[] = {{"left", -2000.0f, 10.0f, 0.0f, 0.0f, 0.0f},   {"right", 200.0f, 10.0f, 0.0f, 0.0f, 0.0f},
                          {"top", 0.0f, -300.0f, 0.0f, 0.0f, 0.0f},      {"bottom", 0.0f, 150.0f, 0.0f, 0.0f, 0.0f},
                          {"turned", 0.0f, 0.0f, 30.0f, 160.0f, 120.0f}};
    for (const cPlace& place : cut)
        AddLine(place.mX, place.mY, WIDE_LINE, 400.0f, place.mAngle, place.mPivotX, place.mPivotY);
    Draw();
    const size_t bytes = LinePictureBytes();
    EXPECT_GT(bytes, 0u);
    EXPECT_LE(bytes, std::size(cut) * (WIDTH + 2) * (HEIGHT + 2));
}

// Rows of lines, each picture about as wide as a 1024-pixel view: together past the frame's
// bytes. The lines drawn before the pictures gave up their storage still show as they do
// without.
TEST_F(cLineTextDraw, AFramesLinePicturesStayWithinTheirBytesAndEveryLineShowsAsItDoesAlone)
{
    constexpr int ROWS = 4;
    constexpr int PER_ROW = 40;
    constexpr float ROW_PIXELS = 60.0f;
    UseView(1024, 512);
    MeasureFirstBytes();
    const auto addRow = [&](int row) {
        for (int k = 0; k < PER_ROW; ++k)
        {
            // Spaces either side of the letter reach past both sides of the view.
            const std::string text = std::string(40, ' ') + static_cast<char>('A' + k % 26) + std::string(40, ' ');
            AddLine(static_cast<float>(7 * k - 300), ROW_PIXELS * static_cast<float>(row), text, ROW_PIXELS);
        }
    };
    for (int row = 0; row < ROWS; ++row)
        addRow(row);
    Draw();
    EXPECT_LE(LinePictureBytes(), cGLRenderer::MAX_LINE_PICTURE_BYTES);
    const std::vector<uint8_t> whole = mPixels;

    // Each row alone stays within the bytes; the rows' letters do not meet.
    VisDrawList_cl::Frame().Clear();
    Draw();
    const std::vector<uint8_t> bare = mPixels;
    std::vector<uint8_t> rows = bare;
    for (int row = 0; row < ROWS; ++row)
    {
        VisDrawList_cl::Frame().Clear();
        addRow(row);
        Draw();
        for (size_t at = 0; at < mPixels.size(); ++at)
            if (mPixels[at] != bare[at])
                rows[at] = mPixels[at];
    }
    EXPECT_LE(LinePictureBytes(), cGLRenderer::MAX_LINE_PICTURE_BYTES);
    size_t differing = 0;
    for (size_t at = 0; at < whole.size(); ++at)
        differing += whole[at] != rows[at];
    EXPECT_EQ(differing, 0u);
    EXPECT_NE(rows, bare) << "the letters show";
}

// A line cut by the view shows there as it does where a larger view holds it whole.
TEST_F(cLineTextDraw, ALineCutByTheViewShowsAsTheWholeLineDoes)
{
    const cPlace cut[] = {{"left", -150.0f, 20.0f, 0.0f, 0.0f, 0.0f},
                          {"right", 180.0f, 60.0f, 0.0f, 0.0f, 0.0f},
                          {"top", 40.0f, -35.0f, 0.0f, 0.0f, 0.0f},
                          {"bottom", 30.0f, 200.0f, 0.0f, 0.0f, 0.0f},
                          {"turned", 20.0f, 90.0f, 35.0f, 150.5f, 110.25f},
                          {"between pixels", -80.375f, 140.625f, 0.0f, 0.0f, 0.0f}};
    for (const cPlace& place : cut)
        AddLine(place.mX, place.mY, "Cut line Wg", 90.0f, place.mAngle, place.mPivotX, place.mPivotY);
    Draw();
    const std::vector<uint8_t> small = mPixels;

    // The same lines a view's size further in, in a view three times as large.
    UseView(3 * WIDTH, 3 * HEIGHT);
    for (const cPlace& place : cut)
        AddLine(place.mX + WIDTH, place.mY + HEIGHT, "Cut line Wg", 90.0f, place.mAngle, place.mPivotX + WIDTH,
                place.mPivotY + HEIGHT);
    mHost->DrawNow();
    std::vector<uint8_t> large;
    mHost->ReadPicture(large);
    int worst = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            for (int channel = 0; channel < 3; ++channel)
            {
                const int a = small[(static_cast<size_t>(y) * WIDTH + x) * 4 + channel];
                const int b = large[((static_cast<size_t>(y) + HEIGHT) * 3 * WIDTH + x + WIDTH) * 4 + channel];
                worst = std::max(worst, std::abs(a - b));
            }
    EXPECT_LE(worst, 1);
    EXPECT_NE(small, std::vector<uint8_t>(small.size(), small[0])) << "the lines show";
}

// A long list at the largest size and outline, a thousand lines and their outlines off the view on
// every side, within a line of it: they draw no glyph and leave the screen as the few lines that
// show leave it. A line far wider than the view draws only the glyphs near it.
TEST_F(cLineTextDraw, LinesAndPartsOfLinesThatCannotShowDrawNoGlyph)
{
    constexpr int OUTLINED = SLOT + 1;
    constexpr float LINE = 300.0f;
    mFolder.WriteFile("outlined.fnt", R"({ "face": "DejaVuSans-Bold.ttf", "size": 512, "outline": 64 })");
    // Each part anew, so that the fonts keep only the glyphs that part drew.
    VSmartPtr<VisFont_cl> outlined;
    const auto freshFonts = [&] {
        mFont = nullptr;
        outlined = nullptr;
        mFont = VisFont_cl::LoadFont("largest.fnt", SLOT);
        outlined = VisFont_cl::LoadFont("outlined.fnt", OUTLINED);
        VisDrawList_cl::Frame().Clear();
    };
    const auto keptBytes = [&] { return mFont->GetKeptGlyphBytes() + outlined->GetKeptGlyphBytes(); };
    const auto addOutlined = [&](float x, float y, const std::string& text) {
        ASSERT_TRUE(VisDrawList_cl::Frame().AddText(x, y, text.c_str(), VColorRef(0, 0, 0), 0, LINE, 0xFFFFFFFFu, OUTLINED));
        AddLine(x, y, text, LINE);
    };
    // The lines that show use letters no hidden line has.
    const auto addShown = [&] {
        addOutlined(-60.0f, -150.0f, "Abc");
        addOutlined(100.0f, 60.0f, "defg");
    };
    // Left and right of the view, as long as a line may be measured; above and below it, less
    // than a line's height away.
    const std::string hidden = "QRSTUVWXYZ qrstuvwxyz 0123456789";
    const float places[][2] = {{-5500.0f, 0.0f}, {1300.0f, 0.0f}, {0.0f, -450.0f}, {-2000.0f, 500.0f}};
    const auto addHidden = [&] {
        for (int line = 0; line < 1000; ++line)
        {
            const float* place = places[line % std::size(places)];
            addOutlined(place[0] - static_cast<float>(line % 7) * 40.0f, place[1] + static_cast<float>(line % 5) * 2.0f,
                        hidden.substr(static_cast<size_t>(line) % 10));
        }
    };

    freshFonts();
    addShown();
    Draw();
    const size_t shownBytes = keptBytes();
    const std::vector<uint8_t> shown = mPixels;
    ASSERT_GT(shownBytes, 0u);

    freshFonts();
    addShown();
    addHidden();
    Draw();
    EXPECT_EQ(keptBytes(), shownBytes) << "glyphs of lines off the view were drawn";
    EXPECT_EQ(mPixels, shown);

    // Twelve letters across some 2,300 pixels, the view showing its last few; then the whole
    // line in a view that holds it.
    const std::string wide = "ABCDEFGHJKLM";
    freshFonts();
    AddLine(-2000.0f, 0.0f, wide, LINE);
    Draw();
    const size_t cutBytes = mFont->GetKeptGlyphBytes();
    UseView(4096, 512);
    freshFonts();
    AddLine(0.0f, 0.0f, wide, LINE);
    Draw();
    EXPECT_GT(cutBytes, 0u);
    EXPECT_LT(cutBytes * 2, mFont->GetKeptGlyphBytes()) << "glyphs far off the view were drawn";
}

