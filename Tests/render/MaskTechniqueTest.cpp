#include "render/cRenderFixture.h"
#include "Support/ReportCollector.h"
#include "platform/cTempFolder.h"

#include "Render/cPngWriter.h"

#include "Vision/IVTimer.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisShaders_cl.h"
#include "Vision/Vision.h"

#include <string>
#include <vector>

namespace
{
// A striped picture on a mask over the middle of a grey backdrop, with the shipped shader
// libraries and a scratch folder for pictures and libraries of the test's own.
class MaskTechnique : public cRenderFixture
{
protected:
    static constexpr float X = 100.0f, Y = 60.0f, SIZE = 120.0f;

    void SetUp() override
    {
        cRenderFixture::SetUp();
        if (!mHost)
            return;
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        VisShaders_cl::UnloadAll();
        ASSERT_TRUE(VisError_cl::Get().AddCallback(&CollectEveryReport, &mWarnings));
        // Eight columns, red and blue by turns, so a sideways shift shows.
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 8; ++i)
            pixels.insert(pixels.end(), {static_cast<uint8_t>(i % 2 ? 0 : 255), 0, static_cast<uint8_t>(i % 2 ? 255 : 0), 255});
        const char* reason = "";
        ASSERT_TRUE(cPngWriter::WriteRgba((mFolder / "stripes.png").c_str(), 8, 1, pixels, reason)) << reason;
        mBackdrop = new VisScreenMask_cl();
        mBackdrop->SetTargetSize(WIDTH, HEIGHT);
        mBackdrop->SetColor(VColorRef(90, 90, 90));
        mBackdrop->SetOrder(10);
        mMask = new VisScreenMask_cl("stripes.png");
        mMask->SetPos(X, Y);
        mMask->SetTargetSize(SIZE, SIZE);
        mMask->SetOrder(0);
        mTime = Vision::GetTimer()->GetTime();
        Vision::GetTimer()->SetTime(1.3f);
    }

    void TearDown() override
    {
        if (mHost)
        {
            Vision::GetTimer()->SetTime(mTime);
            VisError_cl::Get().RemoveCallback(&CollectEveryReport, &mWarnings);
            VisShaders_cl::UnloadAll();
            VisFile_cl::Get().RemoveAllDataDirectories();
        }
        mMask = nullptr;
        mBackdrop = nullptr;
        cRenderFixture::TearDown();
    }

    std::vector<uint8_t> DrawPicture()
    {
        Vision::RenderScreenMasks();
        Draw();
        return mPixels;
    }

    // Pixels that differ by more than a rounding step, inside and outside the mask's rectangle.
    void CountChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int& inside, int& outside) const
    {
        inside = outside = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
            {
                const size_t at = (static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)) * 4;
                bool differs = false;
                for (int c = 0; c < 3; ++c)
                    differs |= std::abs(a[at + c] - b[at + c]) > 2;
                if (!differs)
                    continue;
                const bool within = x >= X && x < X + SIZE && y >= Y && y < Y + SIZE;
                ++(within ? inside : outside);
            }
    }

    cTempFolder mFolder;
    std::vector<std::string> mWarnings;
    VSmartPtr<VisScreenMask_cl> mBackdrop;
    VSmartPtr<VisScreenMask_cl> mMask;
    float mTime = 0.0f;
};
}

// The shipped library's distortion compiles and moves and tints the mask's picture inside its
// rectangle only; cleared, the mask draws as before; the time moves the wave.
TEST_F(MaskTechnique, TheDistortionChangesTheMaskInsideItsRectangleOnly)
{
    ASSERT_TRUE(VisShaders_cl::LoadShaderLibrary("shaders\\BaseShaders.ShaderLib", 0));
    VSmartPtr<VCompiledTechnique> distort =
        VisShaders_cl::CreateTechnique("DistortVisual", nullptr, nullptr, 0, "shaders\\BaseShaders.ShaderLib");
    ASSERT_TRUE(distort);
    const std::vector<uint8_t> plain = DrawPicture();
    ASSERT_TRUE(IsNear(PixelAt(X + 7, Y + 60), {255, 0, 0}, 3)) << PixelAt(X + 7, Y + 60);

    mMask->SetTechnique(distort.GetPtr());
    const std::vector<uint8_t> distorted = DrawPicture();
    int inside = 0, outside = 0;
    CountChanges(plain, distorted, inside, outside);
    EXPECT_GT(inside, SIZE * SIZE / 10) << "the picture sways and takes a cast";
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(mWarnings.empty()) << mWarnings.front();

    Vision::GetTimer()->SetTime(1.55f);
    const std::vector<uint8_t> later = DrawPicture();
    CountChanges(distorted, later, inside, outside);
    EXPECT_GT(inside, 0) << "the wave moves with the game's time";
    EXPECT_EQ(outside, 0);

    mMask->SetTechnique(nullptr);
    CountChanges(plain, DrawPicture(), inside, outside);
    EXPECT_EQ(inside + outside, 0) << "cleared, the mask is plain again";
    EXPECT_EQ(distort->GetRefCount(), 1) << "the mask and the frame's list let go of it";
}

// A pass whose GLSL does not compile leaves the mask plain, with one warning however often it
// is drawn.
TEST_F(MaskTechnique, APassThatDoesNotCompileDrawsTheMaskPlainlyWithOneWarning)
{
    mFolder.WriteFile("broken/Broken.ShaderLib",
                      R"({"techniques": {"Broken": [{"vertex": "b.vert", "pixel": "b.frag", "samplers": ["BaseTexture"]}]}})");
    mFolder.WriteFile("broken/b.vert", "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n");
    mFolder.WriteFile("broken/b.frag", "#version 330 core\nout vec4 oColor;\nvoid main() { oColor = nonsense; }\n");
    ASSERT_TRUE(VisShaders_cl::LoadShaderLibrary("broken\\Broken.ShaderLib", 0));
    VSmartPtr<VCompiledTechnique> broken = VisShaders_cl::CreateTechnique("Broken", nullptr, nullptr, 0, nullptr);
    ASSERT_TRUE(broken);
    const std::vector<uint8_t> plain = DrawPicture();
    mMask->SetTechnique(broken.GetPtr());
    int inside = 0, outside = 0;
    CountChanges(plain, DrawPicture(), inside, outside);
    CountChanges(plain, DrawPicture(), inside, outside);
    EXPECT_EQ(inside + outside, 0);
    ASSERT_EQ(mWarnings.size(), 1u);
    EXPECT_NE(mWarnings[0].find("broken/b.frag"), std::string::npos) << mWarnings[0];
}

namespace
{
constexpr const char* WOBBLE_SHADER = "#version 330 core\nvoid main() {}\n";

// The folder as the only data directory, holding fx/Fx.ShaderLib's technique "Wobble" and its
// vertex file but not yet its pixel file (fx/w.frag); no library loaded.
bool WobbleLibraryFolder(const cTempFolder& folder)
{
    VisFile_cl::Get().RemoveAllDataDirectories();
    folder.WriteFile("fx/Fx.ShaderLib", R"({"techniques": {"Wobble": [{"vertex": "w.vert", "pixel": "w.frag"}]}})");
    folder.WriteFile("fx/w.vert", WOBBLE_SHADER);
    VisShaders_cl::UnloadAll();
    return VisFile_cl::Get().AddDataDirectory(folder.Path().c_str());
}
}

// The frame's list keeps a mask's technique for the frame and names it after the texture.
TEST(MaskTechniqueList, TheFramesListKeepsAMasksTechniqueAndNamesItAfterTheTexture)
{
    cTempFolder folder;
    ASSERT_TRUE(WobbleLibraryFolder(folder));
    folder.WriteFile("fx/w.frag", WOBBLE_SHADER);
    ASSERT_TRUE(VisShaders_cl::LoadShaderLibrary("fx\\Fx.ShaderLib", 0));
    VSmartPtr<VCompiledTechnique> wobble = VisShaders_cl::CreateTechnique("Wobble", nullptr, nullptr, 0, nullptr);
    ASSERT_TRUE(wobble);

    VSmartPtr<VisScreenMask_cl> plain = new VisScreenMask_cl("data\\gui\\a.dds");
    VSmartPtr<VisScreenMask_cl> wobbly = new VisScreenMask_cl("data\\gui\\b.dds");
    wobbly->SetOrder(1);
    wobbly->SetTechnique(wobble.GetPtr());
    VisDrawList_cl list;
    list.GatherScreenMasks();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItem(0)->mTechnique.GetPtr(), nullptr);
    EXPECT_EQ(list.GetItem(1)->mTechnique.GetPtr(), wobble.GetPtr());
    EXPECT_EQ(wobble->GetRefCount(), 3) << "the test, the mask and the list";
    ASSERT_TRUE(list.WriteText((folder / "list.txt").c_str()));
    const std::string text = cTempFolder::ReadFile(folder / "list.txt");
    EXPECT_NE(text.find(" data\\gui\\b.dds Wobble\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" data\\gui\\a.dds\n"), std::string::npos) << text;

    wobbly->SetTechnique(nullptr);
    list.GatherScreenMasks();
    EXPECT_EQ(wobble->GetRefCount(), 1);
    VisShaders_cl::UnloadAll();
    VisFile_cl::Get().RemoveAllDataDirectories();
}

// Every heat haze, post-process and HUD that starts asks for its library again: one that
// cannot be read is read and warned about once, until the libraries are forgotten.
TEST(MaskTechniqueList, ALibraryThatCannotBeReadIsReadAndWarnedAboutOnce)
{
    cTempFolder folder;
    ASSERT_TRUE(WobbleLibraryFolder(folder));
    std::vector<std::string> reports;
    ASSERT_TRUE(VisError_cl::Get().AddCallback(&CollectEveryReport, &reports));
    for (int frame = 0; frame < 500; ++frame)
    {
        EXPECT_FALSE(VisShaders_cl::LoadShaderLibrary("fx\\Fx.ShaderLib", 0));
        // Mended on disk after the first ask: a library read again would load from here on.
        if (frame == 0)
            folder.WriteFile("fx/w.frag", WOBBLE_SHADER);
    }
    EXPECT_EQ(reports.size(), 1u);
    VisShaders_cl::UnloadAll();
    EXPECT_TRUE(VisShaders_cl::LoadShaderLibrary("fx\\Fx.ShaderLib", 0)) << "forgetting the libraries forgets the refusal";
    EXPECT_EQ(reports.size(), 1u);
    VisError_cl::Get().RemoveCallback(&CollectEveryReport, &reports);
    VisShaders_cl::UnloadAll();
    VisFile_cl::Get().RemoveAllDataDirectories();
}
