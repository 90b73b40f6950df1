// The post-processing passes drawn with OpenGL through EGL on small frames, pixel by pixel.
#include "postfx/PostFxFixture.h"

#include "Render/cEglContext.h"
#include "Render/cPostFxRenderer.h"

#include "Vision/VPostProcessFrame.h"
#include "Vision/VisPostProcessContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// A 64 x 36 frame to draw on; skipped where no OpenGL 3.3 context can be had.
class PostFxPixels : public PostFxFixture
{
protected:
    static constexpr int WIDTH = 64;
    static constexpr int HEIGHT = 36;

    void SetUp() override
    {
        PostFxFixture::SetUp();
        const char* reason = "";
        if (!mGl.Create(WIDTH, HEIGHT, reason))
            GTEST_SKIP() << "no off-screen OpenGL 3.3 context (" << reason << ")";
        mGl.MakeCurrent();
        mGl.BindFramebuffer();
        mFrame = ScratchTexturePool_cl::CreateEmpty2DTextureObject("Frame", WIDTH, HEIGHT);
        mScratch = ScratchTexturePool_cl::CreateEmpty2DTextureObject("Scratch", WIDTH, HEIGHT);
        mFrameContext = new VisPostProcessContext(WIDTH, HEIGHT, 5.0f, 1000.0f);
        mFrameContext->SetRenderTarget(0, mFrame.GetPtr());
        mScratchContext = new VisPostProcessContext(WIDTH, HEIGHT, 5.0f, 1000.0f);
        mScratchContext->SetRenderTarget(0, mScratch.GetPtr());
        for (int i = 0; i < 16; i += 5)
            mView.mViewProjection[i] = 1.0f;
        mView.mWidth = WIDTH;
        mView.mHeight = HEIGHT;
        VPostProcessFrame::Begin();
    }

    void TearDown() override
    {
        VPostProcessFrame::Begin();
        mRenderer.Shutdown();
        mFrameContext = nullptr;
        mScratchContext = nullptr;
        mGl.Destroy();
        PostFxFixture::TearDown();
    }

    // Grey levels, the bottom row first, as GL keeps them.
    void Fill(const std::function<uint8_t(int x, int y)>& grey)
    {
        std::vector<uint8_t> rgba(static_cast<size_t>(WIDTH) * HEIGHT * 4);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
            {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)) * 4];
                p[0] = p[1] = p[2] = grey(x, y);
                p[3] = 255;
            }
        GLuint texture = 0;
        GLuint framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, WIDTH, HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glGenFramebuffers(1, &framebuffer);
        mGl.BindFramebuffer();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBlitFramebuffer(0, 0, WIDTH, HEIGHT, 0, 0, WIDTH, HEIGHT, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        mGl.BindFramebuffer();
        mBefore = Read();
    }

    // The frame's red channel, the bottom row first.
    std::vector<int> Read()
    {
        std::vector<uint8_t> rgba(static_cast<size_t>(WIDTH) * HEIGHT * 4);
        mGl.BindFramebuffer();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<int> red(static_cast<size_t>(WIDTH) * HEIGHT);
        for (size_t i = 0; i < red.size(); ++i)
            red[i] = rgba[i * 4];
        return red;
    }

    void DrawFrame()
    {
        mRenderer.Draw(VPostProcessFrame::GetCommands(), {mFrame.GetPtr()}, mView);
        mAfter = Read();
    }

    VCompiledTechnique* Technique(const char* library, const char* name)
    {
        EXPECT_TRUE(VisShaders_cl::LoadShaderLibrary(library, 0)) << library;
        mTechniques.emplace_back(VisShaders_cl::CreateTechnique(name, "", nullptr, 0, nullptr));
        return mTechniques.back().GetPtr();
    }

    static int At(const std::vector<int>& picture, int x, int y)
    {
        return picture[static_cast<size_t>(std::clamp(y, 0, HEIGHT - 1)) * WIDTH + static_cast<size_t>(std::clamp(x, 0, WIDTH - 1))];
    }

    cEglContext mGl;
    cPostFxRenderer mRenderer;
    cPostFxRenderer::cView mView;
    VSmartPtr<VTextureObject> mFrame;
    VSmartPtr<VTextureObject> mScratch;
    VSmartPtr<VisPostProcessContext> mFrameContext;
    VSmartPtr<VisPostProcessContext> mScratchContext;
    std::vector<VSmartPtr<VCompiledTechnique>> mTechniques;
    std::vector<int> mBefore;
    std::vector<int> mAfter;
};

// The copy pass there and back gives the frame as it was.
TEST_F(PostFxPixels, CopyPassThereAndBackIsTheIdentity)
{
    Fill([](int x, int y) { return static_cast<uint8_t>((x * 97 + y * 31 + (x * y) % 13) & 0xFF); });
    VCompiledTechnique* copy = Technique("shaders\\SkerrowFXAA_Low.ShaderLib", "FXAA_Copy");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(VPostProcessDraw::DrawFullScreenPass(mScratchContext.GetPtr(), copy, mFrame.GetPtr()));
    ASSERT_TRUE(VPostProcessDraw::DrawFullScreenPass(mFrameContext.GetPtr(), copy, mScratch.GetPtr()));
    const unsigned long long passes = cPostFxRenderer::GetPassesDrawn();
    ASSERT_NE(At(mBefore, 1, 0), At(mBefore, 0, 0)) << "the frame holds the picture";
    DrawFrame();
    EXPECT_EQ(cPostFxRenderer::GetPassesDrawn(), passes + 2);
    EXPECT_EQ(mAfter, mBefore);
    EXPECT_TRUE(mWarnings.empty());
}

// FXAA at each quality, after its copy as the game draws it: a staircase edge one pixel high
// a step turns to shades between its two sides next to the edge, and nothing away from it moves.
TEST_F(PostFxPixels, FxaaSoftensAnAliasedEdgeAndLeavesFlatAreas)
{
    for (const char* library : {"shaders\\SkerrowFXAA_Low.ShaderLib", "shaders\\SkerrowFXAA_Medium.ShaderLib",
                                "shaders\\SkerrowFXAA_High.ShaderLib"})
    {
        SCOPED_TRACE(library);
        VPostProcessFrame::Begin();
        // White below the line y = x / 2 + 4, black above.
        auto white = [](int x, int y) { return 2 * y < x + 8; };
        Fill([&white](int x, int y) { return static_cast<uint8_t>(white(x, y) ? 255 : 0); });
        VCompiledTechnique* copy = Technique(library, "FXAA_Copy");
        VCompiledTechnique* fxaa = Technique(library, "FXAA");
        ASSERT_NE(fxaa, nullptr);
        VPostProcessPass* pass = fxaa->GetShader(0);
        ASSERT_TRUE(pass->SetRegister(pass->FindRegister("rcpFrame"), 1.0f / WIDTH, 1.0f / HEIGHT, 0.0f, 0.0f));
        ASSERT_TRUE(VPostProcessDraw::DrawFullScreenPass(mScratchContext.GetPtr(), copy, mFrame.GetPtr()));
        ASSERT_TRUE(VPostProcessDraw::DrawFullScreenPass(mFrameContext.GetPtr(), fxaa, mScratch.GetPtr()));
        DrawFrame();
        int softened = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
            {
                bool nearEdge = false;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        nearEdge |= white(x + dx, y + dy) != white(x, y);
                const int after = At(mAfter, x, y);
                if (!nearEdge)
                {
                    EXPECT_EQ(after, At(mBefore, x, y)) << x << ", " << y;
                }
                softened += after > 20 && after < 235;
            }
        // Both sides of most of the edge's 64 columns.
        EXPECT_GE(softened, 48);
    }
    EXPECT_TRUE(mWarnings.empty());
}

// The heat haze: the frame copied, then a sprite reads the copy shifted by its distortion,
// and only inside the sprite's square.
TEST_F(PostFxPixels, HeatHazeShiftsTheCopyInsideTheSpriteOnly)
{
    // Columns of 4 pixels, each a step brighter; every row alike.
    Fill([](int x, int) { return static_cast<uint8_t>(20 + (x / 4) * 14); });
    VCompiledTechnique* haze = Technique("shaders\\HeatHaze\\Shaders\\HeatHazeHWS.ShaderLib", "HeatHaze");
    ASSERT_NE(haze, nullptr);
    VPostProcessPass* pass = haze->GetShader(0);
    auto scene = VSmartPtr<VTextureObject>(ScratchTexturePool_cl::CreateEmpty2DTextureObject("SceneTexture", WIDTH, HEIGHT));
    pass->SetSamplerTexture(pass->GetSamplerIndexByName("FrameBufferTex"), scene.GetPtr());
    // A tenth of the frame at most: six pixels across.
    ASSERT_TRUE(pass->SetRegister(pass->FindRegister("distortionScale"), 0.2f, 0.2f, 0.0f, 0.0f));
    mFrameContext->Activate();
    VPostProcessDraw::CopyToTexture(scene.GetPtr(), 0, 0, WIDTH, HEIGHT);
    VPostProcessCommand sprite;
    sprite.mKind = VPostProcessCommand::SPRITES;
    sprite.mPass = pass;
    for (int i = 0; i < pass->GetSamplerCount(); ++i)
        sprite.mSamplers.emplace_back(pass->GetSamplerTexture(i));
    sprite.mRegisters.assign(pass->GetRegister(0), pass->GetRegister(0) + 4);
    sprite.mTarget = mFrame;
    // Centred, half a side 0.25 of the frame's half width and height: x 24-39, y 13-22.
    sprite.mSprites.emplace_back(0.0f, 0.0f, 0.5f, 0.25f);
    VPostProcessFrame::Add(sprite);
    DrawFrame();
    int moved = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
        {
            const int after = At(mAfter, x, y);
            const bool inside = x >= 24 && x < 40 && y >= 13 && y < 23;
            if (!inside)
            {
                EXPECT_EQ(after, At(mBefore, x, y)) << x << ", " << y;
                continue;
            }
            moved += after != At(mBefore, x, y);
            // What shows is the row's picture a few pixels aside.
            EXPECT_GE(after, At(mBefore, x - 7, y) - 1) << x << ", " << y;
            EXPECT_LE(after, At(mBefore, x + 7, y) + 1) << x << ", " << y;
        }
    EXPECT_GE(moved, 30);
    EXPECT_TRUE(mWarnings.empty());
}

// A pass its library marks "multiply" darkens the frame by its colour, one marked "add" brightens
// it; the occlusion pass is one that multiplies.
TEST_F(PostFxPixels, APassBlendsAsItsLibrarySays)
{
    const auto shaders = mData.GetRoot() / "shaders";
    std::filesystem::create_directories(shaders / "blend");
    std::filesystem::copy_file(shaders / "FullScreen.vert", shaders / "blend" / "FullScreen.vert");
    {
        std::ofstream(shaders / "blend" / "Half.frag") << "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.5); }\n";
        std::ofstream(shaders / "blend" / "Blend.ShaderLib")
            << R"({"techniques": {"Multiply": [{"vertex": "FullScreen.vert", "pixel": "Half.frag", "blend": "multiply"}],
                                   "Add": [{"vertex": "FullScreen.vert", "pixel": "Half.frag", "blend": "add"}]}})";
    }
    VCompiledTechnique* occlusion = Technique("shaders\\SkerrowShaders.ShaderLib", "SK_AO");
    ASSERT_NE(occlusion, nullptr);
    EXPECT_EQ(occlusion->GetShader(0)->mTransparency, 2);
    struct Case
    {
        const char* technique;
        int expected;   // from 100
    };
    for (const Case& c : {Case{"Multiply", 50}, Case{"Add", 228}})
    {
        SCOPED_TRACE(c.technique);
        VPostProcessFrame::Begin();
        Fill([](int, int) { return static_cast<uint8_t>(100); });
        VCompiledTechnique* technique = Technique("shaders\\blend\\Blend.ShaderLib", c.technique);
        ASSERT_NE(technique, nullptr);
        ASSERT_TRUE(VPostProcessDraw::DrawFullScreenPass(mFrameContext.GetPtr(), technique, nullptr));
        DrawFrame();
        for (int y = 0; y < HEIGHT; y += 7)
            for (int x = 0; x < WIDTH; x += 9)
                EXPECT_NEAR(At(mAfter, x, y), c.expected, 1) << x << ", " << y;
    }
    EXPECT_TRUE(mWarnings.empty());
}

// A pass whose GLSL does not compile is skipped with one warning naming its file: the frame
// stays as it was, and drawing it again warns no more.
TEST_F(PostFxPixels, APassThatDoesNotCompileLeavesTheFrameAndWarnsOnce)
{
    const auto shaders = mData.GetRoot() / "shaders";
    std::filesystem::create_directories(shaders / "broken");
    std::filesystem::copy_file(shaders / "FullScreen.vert", shaders / "broken" / "FullScreen.vert");
    {
        std::ofstream(shaders / "broken" / "Broken.frag") << "#version 330 core\nout vec4 c;\nvoid main() { c = nothing; }\n";
        std::ofstream(shaders / "broken" / "Broken.ShaderLib")
            << R"({"techniques": {"Broken": [{"vertex": "FullScreen.vert", "pixel": "Broken.frag", "samplers": ["BaseTexture"]}]}})";
    }
    Fill([](int x, int y) { return static_cast<uint8_t>(x * 4 + y); });
    VCompiledTechnique* broken = Technique("shaders\\broken\\Broken.ShaderLib", "Broken");
    ASSERT_NE(broken, nullptr);
    for (int frame = 0; frame < 2; ++frame)
    {
        VPostProcessFrame::Begin();
        ASSERT_TRUE(VPostProcessDraw::DrawFullScreenPass(mFrameContext.GetPtr(), broken, mScratch.GetPtr()));
        DrawFrame();
        EXPECT_EQ(mAfter, mBefore);
    }
    ASSERT_EQ(mWarnings.size(), 1u);
    EXPECT_NE(mWarnings[0].find("broken/broken.frag"), std::string::npos) << mWarnings[0];
}
}  // namespace
