#pragma once

#include "core/GameWalkFixture.h"
#include "render/cRenderFixture.h"

#include <memory>
#include <string>
#include <vector>

// The game walked as the program runs it, with an off-screen renderer of the given size as
// the engine's back end. Skipped, never failed, where no OpenGL 3.3 context can be had.
class cRenderedGameWalk : public GameWalkFixture
{
protected:
    cRenderedGameWalk(int width, int height) : mWidth(width), mHeight(height) {}

    void SetUp() override
    {
        std::string reason;
        mHost = cRenderHost::CreateOffscreen(mWidth, mHeight, reason);
        if (!mHost)
            GTEST_SKIP() << "no off-screen OpenGL 3.3 context (" << reason << ")";
        mHost->Install();
        GameWalkFixture::SetUp();
    }
    void TearDown() override
    {
        if (!mHost)
            return;
        GameWalkFixture::TearDown();
        mHost.reset();
        VisDrawList_cl::Frame().Clear();
        VisRenderContext_cl::GetMainRenderContext()->SetViewport(1280, 720);
    }
    // The outpost named on the command line, through the splashes and Enter, into play.
    void PlayOutpost()
    {
        MyGameManager::GlobalManager().SetCommandLine("outpost");
        RunThroughTheSplashes();
        TapKey(CT_KB_ENTER);
        RunFrame();
        ASSERT_TRUE(RunFramesUntil([] { return cGameState::GetCurrentGameState() == cGameState::PLAY; }, 10));
        // The loading screen listed its masks while it drew itself: a frame of play lists its own,
        // as the application's frame does.
        VisDrawList_cl::Frame().Clear();
        RunFrame();
        Vision::RenderScreenMasks();
    }
    // The main view's camera at eye, looking towards target, its left side level.
    static void LookFrom(const VisVector_cl& eye, const VisVector_cl& target)
    {
        VisVector_cl forward(target.x - eye.x, target.y - eye.y, target.z - eye.z);
        forward.Normalize();
        VisVector_cl left(-forward.y, forward.x, 0.0f);
        left.Normalize();
        const VisVector_cl up(forward.y * left.z - forward.z * left.y, forward.z * left.x - forward.x * left.z,
                              forward.x * left.y - forward.y * left.x);
        VisRenderContext_cl::GetMainRenderContext()->SetCamera(
            eye, VisMatrix3x3_cl(forward.x, left.x, up.x, forward.y, left.y, up.y, forward.z, left.z, up.z));
    }
    // The scene and the draw list as they stand, drawn and read back.
    std::vector<uint8_t> Draw()
    {
        std::vector<uint8_t> pixels;
        mHost->DrawNow();
        mHost->ReadPicture(pixels);
        return pixels;
    }
    cRgb PixelAt(const std::vector<uint8_t>& pixels, int x, int y) const
    {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    const int mWidth;
    const int mHeight;
    std::unique_ptr<cRenderHost> mHost;
};
