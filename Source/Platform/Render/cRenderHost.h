#pragma once
#include "Vision/IVisRenderBackend.h"

#include <memory>
#include <string>
#include <vector>

class cEglContext;
class cGLRenderer;
class cSdlWindow;

// A picture of one frame the player asked for on the command line.
struct cSnapshotRequest
{
    long long mFrame = 0;
    std::string mFileName;
};

// The engine's render back end: a GL context (an SDL window, or EGL off-screen), the
// renderer drawing into it and the frames to save as pictures. Installed on the engine's
// video while it lives. Off-screen, only the frames something asks for are drawn, so a
// headless run pays nothing for frames nobody sees.
class cRenderHost : public IVisRenderBackend
{
public:
    static constexpr int MAX_SIDE_PIXELS = 8192;

    ~cRenderHost() override;

    // Null, with the reason, when no context can be had. The size is the window's or the
    // off-screen picture's, each side 1..MAX_SIDE_PIXELS.
    static std::unique_ptr<cRenderHost> CreateOffscreen(int width, int height, std::string& reason);
    static std::unique_ptr<cRenderHost> CreateWindow(const char* title, int width, int height, std::string& reason);

    // Becomes the engine's back end; the main render context takes the picture's size.
    void Install();
    void Uninstall();
    // The snapshots to write, each after its frame has been drawn.
    void SetSnapshots(std::vector<cSnapshotRequest> snapshots);
    // Snapshots whose frame has not come (yet).
    const std::vector<cSnapshotRequest>& GetPendingSnapshots() const { return mSnapshots; }
    bool IsWindowed() const { return mWindow != nullptr; }
    // The window's swaps wait for the display's refresh; false off-screen or when the driver
    // refuses.
    bool SetVerticalSync(bool on);
    void SetShowPaths(bool show);

    void PollEvents(VInputDeviceManagerPC& devices, bool& quitRequested) override;
    void PresentFrame(long long frameIndex) override;
    [[nodiscard]] bool SaveScreenShot(const char* fileName) override;

    // Draws the current scene into the picture now (off-screen: the framebuffer).
    void DrawNow();
    // Only clears the picture, as a frame's drawing begins: the baseline of its cost.
    void ClearNow();
    // Returns once the GL has finished everything asked of it.
    void WaitForPicture();
    // The picture's pixels, RGBA, top row first.
    void ReadPicture(std::vector<uint8_t>& rgba);
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

private:
    cRenderHost();
    [[nodiscard]] bool StartRenderer(std::string& reason);
    void MakeCurrent();
    // The picture drawn last into the file; false with the reason.
    [[nodiscard]] bool WritePicture(const char* fileName, const char*& reason);

    std::unique_ptr<cEglContext> mOffscreen;
    std::unique_ptr<cSdlWindow> mWindow;
    std::unique_ptr<cGLRenderer> mRenderer;
    std::vector<cSnapshotRequest> mSnapshots;
    std::vector<uint8_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
    bool mInstalled = false;
};
