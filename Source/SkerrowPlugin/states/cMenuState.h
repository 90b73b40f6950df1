#pragma once

#include "states/cGameState.h"
#include "core/tGlobalInstance.h"

#include "Vision/VString.h"

#include <memory>

class cMainMenu;
class cStatistics;

// The menus: mode 0 the developer quick-start menu (state 3), mode 1 the scripted
// main menu (state 4), mode 2 the statistics screen after a won mission (state 6).
// Owns the menu scene loads; its teardown drops a finished level's game objects.
class cMenuState : public cGameState, public tGlobalInstance<cMenuState>
{
public:
    static constexpr int MODE_QUICK_START = 0;
    static constexpr int MODE_MAIN = 1;
    static constexpr int MODE_STATISTICS = 2;

    // The mode follows the requested state id; any other request gives the main menu.
    cMenuState();
    ~cMenuState() override;

    void Init(bool inEditor) override;
    void DeInit() override;
    // Units of a menu scene keep their per-step hook running.
    void PreThink() override;
    // The quick-start menu's tick in mode 0.
    void FrameTick() override;

    int GetMenuMode() const { return mMode; }
    // Changes mode and id in place, so a following request of the new id switches nothing.
    // A mode outside 0 to 2 is refused.
    void SetMenuMode(int mode);
    // Loads the menu scene unless it is the one loaded already; false when nothing was
    // loaded. A level named on the command line has been played when the game comes back
    // to a menu scene: the application quits.
    bool LoadMenuScene(const char* sceneName);
    const char* GetMenuScene() const { return mMenuScene.AsChar(); }
    // The title screen has loaded the main menu scene: the next menu scene load adopts it.
    static void SetMainMenuSceneLoaded(bool loaded = true);
    static bool IsMainMenuSceneLoaded();
    // A level named on the command line, or a joiner of the developer network test, who plays
    // the level its host names: the run goes through the title and menus unattended and ends
    // when its level is over.
    static bool IsCommandLineRun();

    const cMainMenu* GetQuickStartMenu() const { return mQuickStartMenu.get(); }
    cMainMenu* GetQuickStartMenu() { return mQuickStartMenu.get(); }
    const cStatistics* GetStatisticsScreen() const { return mStatistics.get(); }

private:
    void ActivateModeContext(bool active);

    int mMode = MODE_MAIN;
    VString mMenuScene;
    std::unique_ptr<cMainMenu> mQuickStartMenu;
    std::unique_ptr<cStatistics> mStatistics;
};
