/*
 * Keeps the one shared set of input devices, built on the first call to Get, and passes each frame
 * start or reset on to the keyboard, mouse and pads.
 */
#include "Vision/VInputDeviceManagerPC.h"

VInputDeviceManagerPC& VInputDeviceManagerPC::Get()
{
    static VInputDeviceManagerPC devices;
    return devices;
}

VPadPC* VInputDeviceManagerPC::GetPad(int index)
{
    return index >= 0 && index < PAD_COUNT ? &mPads[index] : nullptr;
}

void VInputDeviceManagerPC::BeginFrame()
{
    mKeyboard.BeginFrame();
    mMouse.BeginFrame();
    for (VPadPC& pad : mPads)
        pad.BeginFrame();
}

void VInputDeviceManagerPC::Reset()
{
    mKeyboard.Reset();
    mMouse.Reset();
    for (VPadPC& pad : mPads)
        pad.Reset();
}
