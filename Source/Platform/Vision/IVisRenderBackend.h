#pragma once

class VInputDeviceManagerPC;

// What draws the engine's frames when there is something to draw to: a window or an
// off-screen picture. Without one the engine runs on its recording back end. Installed on
// VisVideo_cl; not owned there.
class IVisRenderBackend
{
public:
    virtual ~IVisRenderBackend() = default;
    // Window events into the engine's devices, once a frame before the scene update.
    // quitRequested turns true when the player closed the window.
    virtual void PollEvents(VInputDeviceManagerPC& devices, bool& quitRequested) = 0;
    // Draws the scene as the game left it and the frame's draw list, and shows it.
    // frameIndex counts rendered frames from 0; -1 for a redraw inside a frame (loading).
    virtual void PresentFrame(long long frameIndex) = 0;
    // Writes the picture last presented as a PNG file; false with the reason on stderr.
    [[nodiscard]] virtual bool SaveScreenShot(const char* fileName) = 0;
};
