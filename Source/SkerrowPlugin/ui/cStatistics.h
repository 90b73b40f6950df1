#pragma once

// The statistics screen after a won mission as the menu state sees it before the menus
// exist: a GUI context that the state owns and switches on in mode 2.
class cStatistics
{
public:
    void SetActivate(bool active) { mActive = active; }
    bool IsActive() const { return mActive; }

private:
    bool mActive = false;
};
