#pragma once

struct VVideoMode
{
    int mWidth = 0;
    int mHeight = 0;
    int mBitsPerPixel = 32;
    int mFrequency = 60;
};

// Display adapters and their modes. There is no display here: the modes come
// from the VALDRAKE_DISPLAY_MODES setting ("1920x1080,1280x720", the first being
// the adapter's current mode), else a headless default list.
class VVideo
{
public:
    static constexpr int MAX_MODES = 64;

    [[nodiscard]] static bool GetAdapterMode(int adapter, VVideoMode& outMode);
    // Mode number 0, 1, 2 ... until the call answers false.
    [[nodiscard]] static bool EnumAdapterModes(int adapter, int modeIndex, VVideoMode& outMode);
    static int GetAdapterCount() { return 1; }

    // Replaces the modes of adapter 0; an empty list leaves no usable mode. False
    // when the text has no valid "WxH" entry but is not empty.
    static bool SetModesFromText(const char* text);
    static void SetModes(const VVideoMode* modes, int count);
    static void ResetToDefaultModes();
};
