#pragma once

#include "core/iGameAppFrame.h"

#include "Vision/VisionApp_cl.h"
#include "Vision/VCallback.h"

#include <cstdint>

class VSceneLoader;

// The program's application frame: brings the engine up and down and runs the
// game's fixed-step tick once per rendered frame. The plug-in reaches mPaused,
// mPlayStepCount and mQuit through the engine's current application.
class VisSampleApp : public VisionApp_cl, public IVisCallbackHandler_cl, public iGameAppFrame
{
public:
    static constexpr int ENGINE_INIT_FLAGS = 202;
    static constexpr const char* START_SCENE = "data\\level\\empty\\empty.vscene";

    VisSampleApp();
    ~VisSampleApp() override;

    [[nodiscard]] bool InitApp(const char* dataDirectory, const char* startScene, bool fullScreen, bool verticalSync,
                               int width, int height, int engineInitFlags, int workerThreadCount);
    void DeInitApp();
    [[nodiscard]] bool LoadScene(const char* sceneName);
    bool SetupDataDirectories(const char* dataDirectory);

    bool Run() override;
    void UpdateScene() override;
    void OnRenderScene() override;
    void OnLoadSceneStatus(int status, float progress, const char* text) override;
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {}
    bool& GamePaused() override { return mPaused; }
    uint32_t& PlayStepCount() override { return mPlayStepCount; }
    bool& QuitRequested() override { return mQuit; }

    bool IsInitialised() const { return mInitialised; }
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
    VSceneLoader* mSceneLoader = nullptr;
    uint64_t mFixedStepsRun = 0;
    float mLastInterpolation = 0.0f;
};

// Matches the stored resolution against adapter 0's modes (any depth or
// frequency); when none matches, the adapter's current mode replaces it in the
// profile, which is saved. False when the adapter reports no mode at all.
bool CheckProfileResolution(int16_t& width, int16_t& height);
