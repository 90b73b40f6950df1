#pragma once

#include "core/tGlobalInstance.h"

// The menu system as the game flow sees it before the menus exist: one object,
// made after the first scene load and deleted when the application quits.
class cMenuSystem : public tGlobalInstance<cMenuSystem>
{
public:
    static cMenuSystem* MainMenu() { return Instance(); }
    void UpdateInput() {}
    bool IsPauseMenuOpen() const { return false; }
};

// Records the desktop resolution for the menus' resolution choices.
void MenuSystem_ReadDesktopResolution();
// The resolution recorded last; 0 x 0 before the first read.
void MenuSystem_GetDesktopResolution(int& width, int& height);
