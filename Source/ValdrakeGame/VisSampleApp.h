#pragma once

#include "core/iGameAppFrame.h"

#include "Vision/VisionApp_cl.h"
#include "Vision/VCallback.h"

#include <cstdint>

class VInputMap;
class VSceneLoader;

// The program's application frame: brings the engine up and down and runs the
// game's fixed-step tick once per rendered frame. The plug-in reaches mPaused,
// mPlayStepCount and mQuit through the engine's current application.
class VisSampleApp : public VisionApp_cl, public IVisCallbackHandler_cl, public iGameAppFrame
{
public:
    static constexpr int ENGINE_INIT_FLAGS = 202;
    static constexpr const char* START_SCENE = "data\\level\\empty\\empty.vscene";
    static constexpr int DEBUG_TRIGGER_COUNT = 79;
    static constexpr int DEBUG_ALTERNATIVE_COUNT = 20;
    static constexpr int DEBUG_TRIGGER_SCREENSHOT = 8;
    static constexpr unsigned int DEBUG_SCREENSHOT_CONTROL = 0xFF0000BFu;   // CT_KB_F8
    // Progress reports redraw the loading screen at most this often.
    static constexpr double LOADING_REDRAW_INTERVAL_SECONDS = 0.2;

    VisSampleApp();
    ~VisSampleApp() override;

    [[nodiscard]] bool InitApp(const char* dataDirectory, const char* startScene, bool fullScreen, bool verticalSync,
                               int width, int height, int engineInitFlags, int workerThreadCount);
    void DeInitApp();
    [[nodiscard]] bool LoadScene(const char* sceneName);
    bool SetupDataDirectories(const char* dataDirectory);

    bool Run() override;
    void UpdateScene() override;
    // One step's worth: below 20 fps the game runs slow instead of bursting to catch up, and a
    // load's long frame counts as one step. Network play catches up with the other peers.
    double GetMostGameFrameTime() const override;
    void OnRenderScene() override;
    void OnLoadSceneStatus(int status, float progress, const char* text) override;
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {}
    bool& GamePaused() override { return mPaused; }
    uint32_t& PlayStepCount() override { return mPlayStepCount; }
    bool& QuitRequested() override;
    bool& ClampFrameTime() override { return mClampFrameTime; }

    bool IsInitialised() const { return mInitialised; }
    // The program's debug keys; null outside InitApp .. DeInitApp.
    VInputMap* GetDebugInputMap() const { return mDebugInputMap; }
    void CreateDebugInputMap();
    void DestroyDebugInputMap();
    VSceneLoader& GetSceneLoader() { return *mSceneLoader; }
    int GetLoadNestingCount() const { return mLoadNestingCount; }
    // Fixed steps run since the frame was created; the headless job reports it.
    uint64_t GetFixedStepsRun() const { return mFixedStepsRun; }
    float GetLastInterpolation() const { return mLastInterpolation; }

    bool mPaused = false;
    uint32_t mPlayStepCount = 0;
    bool mWasPaused = false;
    bool mClampFrameTime = true;
    float mFrozenTime = 0.0f;
    float mStepAccumulator = 0.0f;
    bool mQuit = false;
    char mSavedWorkingDirectory[4096] = {};
    bool mTripleScreen = false;
    bool mInitialised = false;

private:
    bool TakeQuitSignal();   // true once SIGTERM or SIGINT came; the frame then quits
    void RunDebugInput();
    void RedrawLoadingScreen(double now);

    VSceneLoader* mSceneLoader = nullptr;
    VInputMap* mDebugInputMap = nullptr;
    // The loading screen: begin statuses minus end statuses seen, whether rendering is
    // held between redraws, and the tick counts of the outer load's start and the
    // last redraw.
    int mLoadNestingCount = 0;
    bool mRenderingSuspended = false;
    double mLoadStartTime = 0.0;
    double mLastRedrawTime = 0.0;
    uint64_t mFixedStepsRun = 0;
    float mLastInterpolation = 0.0f;
};

// Matches the stored resolution against adapter 0's modes (any depth or
// frequency); when none matches, the adapter's current mode replaces it in the
// profile, which is saved. False when the adapter reports no mode at all.
bool CheckProfileResolution(int16_t& width, int16_t& height);
