#pragma once

#include "core/GameWalkFixture.h"
#include "cRenderFixture.h"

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
