#pragma once

#include "states/cGameState.h"
#include "core/tGlobalInstance.h"

#include "Vision/VSmartPtr.h"

#include <memory>

class VInputMap;
class VisScreenMask_cl;
class cPressPrompt;

// Game state 2, the first state of every run: the splash screens and the press-a-button
// prompt while the main menu scene loads behind them. The first Enter or pad A picks the
// controller that drives the game and leaves for the main menu.
class cTitleScreenState : public cGameState, public tGlobalInstance<cTitleScreenState>
{
public:
    static constexpr int SPLASH_COUNT = 4;
    static constexpr double SPLASH_SECONDS = 2.0;
    static constexpr int PROMPT_TEXT_ID = 1431;
    static const char* const SPLASH_PICTURES[SPLASH_COUNT];
    static constexpr const char* MAIN_MENU_SCENE = "data\\level\\mainmenu\\mainmenu.vscene";
    // Screen mask orders: the backdrop under the splash picture; the prompt's text over both.
    static constexpr int BACKDROP_ORDER = 300;
    static constexpr int SPLASH_ORDER = 200;
    static constexpr int PROMPT_ICON_ORDER = 1000;

    cTitleScreenState();
    ~cTitleScreenState() override;

    void Init(bool inEditor) override;
    void DeInit() override;
    void Update() override;
    void FrameTick() override;
    void Render() override;

    static bool IsInstance() { return Instance() != nullptr; }
    // Called on each loading progress report: keeps the splash screens drawn while
    // a scene loads. False when no title screen is showing.
    static bool OnLoadSceneStatus();

    // Whether the next title screen is the first of the run (splashes, main menu load).
    static bool IsFirstStart();
    // The plug-in's load: the run starts with the splashes again.
    static void ResetForNewRun();
    // The program's development option: the title hands over to the quick-start menu.
    static void SetQuickStart(bool quickStart);
    static bool IsQuickStart();

    // Where a picture goes on the screen: scaled to fit 1280 x 720 into the screen, centred.
    static void FitSplash(float pictureWidth, float pictureHeight, float screenWidth, float screenHeight, float& x,
                          float& y, float& width, float& height);

    int GetSplashIndex() const { return mSplashIndex; }
    // The picture on screen; null before the first and after the last.
    const char* GetSplashPicture() const;
    bool AreSplashesDone() const { return mSplashesDone; }
    bool IsMainMenuLoadPending() const { return mMainMenuLoadPending; }
    // The prompt's alpha of the last frame, 0 to 255; -1 while it is not drawn.
    int GetPromptAlpha() const { return mPromptAlpha; }
    int GetPromptLayoutCount() const;
    // The title's screen masks; null outside Init .. DeInit.
    const VisScreenMask_cl* GetBackdropMask() const { return mBackdrop.GetPtr(); }
    const VisScreenMask_cl* GetSplashMask() const { return mSplash.GetPtr(); }
    const cPressPrompt* GetPrompt() const { return mPrompt.get(); }

private:
    void LayOutPrompt();
    void LoadMainMenuScene();
    // The controller whose button fired this frame: 0 for Enter, the pad's index for pad A,
    // -1 for none. Reading also drops presses made while input is not taken.
    int ReadController();
    // Brings the masks in line with the splash on screen and the prompt's pulse.
    void UpdateMasks();

    std::unique_ptr<VInputMap> mInputMap;
    float mPulseClock = 0.0f;
    double mSplashStart = 0.0;
    int mSplashIndex = -1;
    bool mSplashesDone = false;
    bool mMainMenuLoadPending = false;
    int mPromptAlpha = -1;
    VSmartPtr<VisScreenMask_cl> mBackdrop;
    VSmartPtr<VisScreenMask_cl> mSplash;
    std::unique_ptr<cPressPrompt> mPrompt;
};
