#pragma once

#include "Vision/VCallback.h"

// What the engine's scene and editor callbacks carry besides their sender.
class VisSceneCallbackData_cl : public IVisCallbackDataObject_cl
{
public:
    VisSceneCallbackData_cl(VCallback* sender, const char* sceneFileName)
        : IVisCallbackDataObject_cl(sender), mSceneFileName(sceneFileName ? sceneFileName : "")
    {
    }
    const char* mSceneFileName;
};

class VisEditorModeChangedData_cl : public IVisCallbackDataObject_cl
{
public:
    VisEditorModeChangedData_cl(VCallback* sender, int oldMode, int newMode)
        : IVisCallbackDataObject_cl(sender), mOldMode(oldMode), mNewMode(newMode)
    {
    }
    int mOldMode;
    int mNewMode;
};

// Render hook stages the application triggers after the scene each frame.
constexpr unsigned int VIS_RENDERHOOK_SPRITES = 0x8000u;
constexpr unsigned int VIS_RENDERHOOK_PLAYER_SPRITES = 0x10000u;

class VisRenderHookData_cl : public IVisCallbackDataObject_cl
{
public:
    VisRenderHookData_cl(VCallback* sender, unsigned int stage) : IVisCallbackDataObject_cl(sender), mStage(stage) {}
    unsigned int mStage;
};
