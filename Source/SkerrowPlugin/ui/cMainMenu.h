#pragma once

// The developer quick-start menu as the menu state sees it before the menus exist: a GUI
// context that the state owns and switches on in mode 0.
class cMainMenu
{
public:
    void SetActivate(bool active) { mActive = active; }
    bool IsActive() const { return mActive; }

private:
    bool mActive = false;
};
