#include "ui/cMenuSystem.h"

#include "Vision/VVideo.h"

namespace
{
int gDesktopWidth = 0;
int gDesktopHeight = 0;
}

void MenuSystem_ReadDesktopResolution()
{
    VVideoMode mode;
    if (!VVideo::GetAdapterMode(0, mode))
        return;
    gDesktopWidth = mode.mWidth;
    gDesktopHeight = mode.mHeight;
}

void MenuSystem_GetDesktopResolution(int& width, int& height)
{
    width = gDesktopWidth;
    height = gDesktopHeight;
}
