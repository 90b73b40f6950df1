/*
 * Joins one GL context, an SDL window's or an off-screen one, to the renderer and serves the
 * engine as its back end. The two factories choose the context, fix the picture's size and start
 * the renderer; Install then makes the engine's video use the host. PresentFrame draws, writes the
 * snapshots that are due and swaps the window, in that order. Methods that draw or read pixels
 * make the context current first, so callers need not. The snapshot list stays sorted by frame,
 * which lets the front entry alone tell whether one is due.
 */
#include "Render/cRenderHost.h"

#include "Render/cEglContext.h"
#include "Render/cGLRenderer.h"
#include "Render/cPngWriter.h"
#include "Render/cSdlWindow.h"
#include "System/cOutputFile.h"

#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisVideo_cl.h"
#include "Vision/VPrintableText.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

namespace
{
bool IsSideInRange(int pixels) { return pixels >= 1 && pixels <= cRenderHost::MAX_SIDE_PIXELS; }
}

cRenderHost::cRenderHost() = default;

cRenderHost::~cRenderHost()
{
    // The engine lets go of this back end before its parts are torn down.
    Uninstall();
    // GL objects can only be deleted with their context current, so the renderer shuts down first
    // and the window or off-screen context goes last.
    MakeCurrent();
    if (mRenderer)
        mRenderer->Shutdown();
    mRenderer.reset();
    mWindow.reset();
    mOffscreen.reset();
}

std::unique_ptr<cRenderHost> cRenderHost::CreateOffscreen(int width, int height, std::string& reason)
{
    if (!IsSideInRange(width) || !IsSideInRange(height))
    {
        reason = "the picture's size is outside 1..8192";
        return nullptr;
    }
    std::unique_ptr<cRenderHost> host(new cRenderHost());
    host->mOffscreen = std::make_unique<cEglContext>();
    const char* why = "";
    if (!host->mOffscreen->Create(width, height, why))
    {
        reason = why;
        return nullptr;
    }
    host->mWidth = width;
    host->mHeight = height;
    // When the start fails, the local host is destroyed on return and takes the context with it.
    return host->StartRenderer(reason) ? std::move(host) : nullptr;
}

std::unique_ptr<cRenderHost> cRenderHost::CreateWindow(const char* title, int width, int height, std::string& reason)
{
    if (!IsSideInRange(width) || !IsSideInRange(height))
    {
        reason = "the window's size is outside 1..8192";
        return nullptr;
    }
    std::unique_ptr<cRenderHost> host(new cRenderHost());
    host->mWindow = std::make_unique<cSdlWindow>();
    const char* why = "";
    if (!host->mWindow->Create(title, width, height, why))
    {
        reason = why;
        return nullptr;
    }
    // The drawable's pixels can differ from the size asked for, as on a high-density display, so
    // the picture takes the real size, held to 1..8192.
    host->mWindow->GetDrawableSize(host->mWidth, host->mHeight);
    host->mWidth = std::clamp(host->mWidth, 1, MAX_SIDE_PIXELS);
    host->mHeight = std::clamp(host->mHeight, 1, MAX_SIDE_PIXELS);
    return host->StartRenderer(reason) ? std::move(host) : nullptr;
}

bool cRenderHost::StartRenderer(std::string& reason)
{
    MakeCurrent();
    mRenderer = std::make_unique<cGLRenderer>();
    const char* why = "";
    if (!mRenderer->Init(why))
    {
        reason = why;
        // A renderer that failed to start is dropped here, so the destructor does not call its
        // Shutdown.
        mRenderer.reset();
        return false;
    }
    return true;
}

bool cRenderHost::SetVerticalSync(bool on) { return mWindow && mWindow->SetVerticalSync(on); }

void cRenderHost::MakeCurrent()
{
    // Off-screen drawing needs its framebuffer bound as well as its context.
    if (mWindow)
        mWindow->MakeCurrent();
    else if (mOffscreen)
    {
        mOffscreen->MakeCurrent();
        mOffscreen->BindFramebuffer();
    }
}

void cRenderHost::Install()
{
    VisVideo_cl::SetRenderBackend(this);
    VisRenderContext_cl::GetMainRenderContext()->SetViewport(mWidth, mHeight);
    mInstalled = true;
}

void cRenderHost::Uninstall()
{
    // If another back end has been installed since, it keeps its place.
    if (mInstalled && VisVideo_cl::GetRenderBackend() == this)
        VisVideo_cl::SetRenderBackend(nullptr);
    mInstalled = false;
}

void cRenderHost::SetSnapshots(std::vector<cSnapshotRequest> snapshots)
{
    mSnapshots = std::move(snapshots);
    // A stable sort keeps snapshots of the same frame in the order they were given.
    std::stable_sort(mSnapshots.begin(), mSnapshots.end(),
                     [](const cSnapshotRequest& a, const cSnapshotRequest& b) { return a.mFrame < b.mFrame; });
}

void cRenderHost::SetShowPaths(bool show)
{
    if (mRenderer)
        mRenderer->SetShowPaths(show);
}

void cRenderHost::PollEvents(VInputDeviceManagerPC& devices, bool& quitRequested)
{
    if (mWindow)
        mWindow->PollEvents(devices, quitRequested);
}

void cRenderHost::DrawNow()
{
    MakeCurrent();
    if (mRenderer)
        mRenderer->DrawFrame(mWidth, mHeight);
}

void cRenderHost::ClearNow()
{
    MakeCurrent();
    if (mRenderer)
        mRenderer->DrawClear(mWidth, mHeight);
}

void cRenderHost::WaitForPicture()
{
    MakeCurrent();
    glFinish();
}

void cRenderHost::ReadPicture(std::vector<uint8_t>& rgba)
{
    MakeCurrent();
    if (mRenderer)
        mRenderer->ReadPixels(mWidth, mHeight, rgba);
}

void cRenderHost::PresentFrame(long long frameIndex)
{
    // A negative frame index makes no snapshot due. With snapshots for frames 10 and 12 and a call
    // for frame 15, both are written from the one picture drawn here.
    const bool snapshotDue = frameIndex >= 0 && !mSnapshots.empty() && mSnapshots.front().mFrame <= frameIndex;
    if (!mWindow && !snapshotDue)
        return;
    DrawNow();
    // A snapshot whose frame passed undrawn (rendering was held while a scene loaded)
    // gets the next picture instead of none.
    while (snapshotDue && !mSnapshots.empty() && mSnapshots.front().mFrame <= frameIndex)
    {
        const char* reason = "";
        if (!WritePicture(mSnapshots.front().mFileName.c_str(), reason))
            cOutputFile::ReportLost("the picture", mSnapshots.front().mFileName.c_str(), reason);
        // The entry goes even when the write failed: the loss is reported once and not tried again
        // next frame.
        mSnapshots.erase(mSnapshots.begin());
    }
    // The swap comes after the snapshots, because the back buffer's contents are undefined once
    // swapped.
    if (mWindow)
        mWindow->Swap();
}

bool cRenderHost::SaveScreenShot(const char* fileName)
{
    // Asked between frames: the last picture is gone (swapped, or never drawn off-screen),
    // so the scene is drawn as it stands.
    DrawNow();
    const char* reason = "";
    if (WritePicture(fileName, reason))
        return true;
    fprintf(stderr, "ValdrakeGame: the screenshot %s could not be written: %s\n", VPrintableText(fileName).c_str(),
            reason);
    return false;
}

bool cRenderHost::WritePicture(const char* fileName, const char*& reason)
{
    // The pixel buffer is a member, so its memory can serve the next picture.
    ReadPicture(mPixels);
    return cPngWriter::WriteRgba(fileName, mWidth, mHeight, mPixels, reason);
}
