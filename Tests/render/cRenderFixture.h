#pragma once

#include "Render/cRenderHost.h"

#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisRenderContext_cl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct cRgb
{
    int r = 0, g = 0, b = 0;
};

inline std::ostream& operator<<(std::ostream& out, const cRgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// An off-screen renderer of a small picture, installed as the engine's back end. Without
// EGL and OpenGL 3.3 on the machine the test is skipped, never failed.
class cRenderFixture : public ::testing::Test
{
public:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 240;

    static bool IsNear(cRgb a, cRgb b, int tolerance)
    {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }

protected:
    void SetUp() override
    {
        std::string reason;
        mHost = cRenderHost::CreateOffscreen(WIDTH, HEIGHT, reason);
        if (!mHost)
            GTEST_SKIP() << "no off-screen OpenGL 3.3 context (" << reason << ")";
        mHost->Install();
        VisDrawList_cl::Frame().Clear();
    }

    void TearDown() override
    {
        mHost.reset();
        VisDrawList_cl::Frame().Clear();
        VisRenderContext_cl::GetMainRenderContext()->SetViewport(1280, 720);
    }

    // Draws the scene and the draw list as they stand and reads the picture back.
    void Draw()
    {
        mHost->DrawNow();
        mHost->ReadPicture(mPixels);
    }

    // The engine reads files from this folder alone.
    static bool UseDataFolder(const char* folder)
    {
        VisFile_cl::Get().RemoveAllDataDirectories();
        return VisFile_cl::Get().AddDataDirectory(folder);
    }

    // The main camera at the point, looking north (forward +y, left -x, up +z).
    static void LookNorth(const VisVector_cl& at, float fieldOfView, float nearClip, float farClip)
    {
        const float a = 0.0f;
        const VisMatrix3x3_cl north(a, -1.0f, a, 1.0f, a, a, a, a, 1.0f);
        VisRenderContext_cl* camera = VisRenderContext_cl::GetMainRenderContext();
        camera->SetCamera(at, north);
        camera->SetFieldOfView(fieldOfView, 0.0f);
        camera->SetClipPlanes(nearClip, farClip);
    }

    cRgb PixelAt(float x, float y) const
    {
        const int px = static_cast<int>(x);
        const int py = static_cast<int>(y);
        if (px < 0 || py < 0 || px >= WIDTH || py >= HEIGHT)
            return {-1, -1, -1};
        const size_t at = (static_cast<size_t>(py) * WIDTH + static_cast<size_t>(px)) * 4;
        return {mPixels[at], mPixels[at + 1], mPixels[at + 2]};
    }
    std::unique_ptr<cRenderHost> mHost;
    std::vector<uint8_t> mPixels;
};
