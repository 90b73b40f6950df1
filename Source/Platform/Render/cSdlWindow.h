#pragma once

class VInputDeviceManagerPC;

// The game's window: SDL2 with an OpenGL 3.3 core context drawn into directly. Its
// keyboard, mouse and game-controller events feed the engine's input devices.
class cSdlWindow
{
public:
    static constexpr int MAX_PADS = 4;

    cSdlWindow() = default;
    ~cSdlWindow();
    cSdlWindow(const cSdlWindow&) = delete;
    cSdlWindow& operator=(const cSdlWindow&) = delete;

    // False, with the reason, without a display or a GL 3.3 core context.
    [[nodiscard]] bool Create(const char* title, int width, int height, const char*& reason);
    void MakeCurrent();
    void Swap();
    // On: each swap waits for the display's refresh. False when the driver refuses it.
    bool SetVerticalSync(bool on);
    // The framebuffer's size in pixels.
    void GetDrawableSize(int& width, int& height) const;
    // Every waiting event into the devices; closed turns true when the player closed the window.
    void PollEvents(VInputDeviceManagerPC& devices, bool& closed);
    void Destroy();

private:
    void OpenController(int deviceIndex);
    int PadOfInstance(int instanceId) const;   // -1 when not one of ours

    void* mWindow = nullptr;
    void* mContext = nullptr;
    void* mControllers[MAX_PADS] = {};
    int mControllerIds[MAX_PADS] = {-1, -1, -1, -1};
    char mError[256] = {};
};
