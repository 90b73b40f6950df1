#pragma once

#include "Vision/VRefCounter.h"

#include <memory>
#include <utility>
#include <vector>

#include "Vision/VString.h"

class IVisPhysicsModule_cl;
class VInputScript;
class VisPhysicsRaycastBase_cl;

struct VVideoConfig
{
    int mWidth = 0;
    int mHeight = 0;
    bool mFullScreen = false;
    bool mVSync = false;
    bool mMultiSample = false;
    int mAdapter = 0;
};

// The physics engine as the application sees it; the physics binding provides one.
class IVisPhysicsModule_cl
{
public:
    virtual ~IVisPhysicsModule_cl() = default;
    // True when physics steps once per rendered frame with the frame's game time.
    virtual bool RunsOncePerFrame() const { return false; }
    virtual void Step(float seconds) = 0;
    virtual void FetchResults() = 0;
    // Calls the query for every hit along its ray, nearest first.
    virtual void PerformRaycast(VisPhysicsRaycastBase_cl* query) {}
};

class IVisApp_cl : public VRefCounter
{
public:
    virtual bool Run() = 0;
    virtual void OnLoadSceneStatus(int status, float progress, const char* text) {}
};

// The engine's application: owns engine start and stop and runs one frame per Run.
class VisionApp_cl : public IVisApp_cl
{
public:
    VisionApp_cl();
    ~VisionApp_cl() override;

    // Starts the engine with the video configuration; false when no display mode
    // can be set (the headless display still needs a valid mode).
    [[nodiscard]] bool InitEngine();
    void DeInitEngine();
    bool IsEngineInitialized() const { return mEngineInitialized; }

    // One frame: advance the timer, update the scene, render. False once the
    // application has been asked to quit.
    bool Run() override;
    virtual void UpdateScene();
    virtual void OnRenderScene();
    // The most of a frame's time the game's clock takes (0: all of it). The input script runs
    // on that clock, so its times are the same game moments at any frame rate.
    virtual double GetMostGameFrameTime() const { return 0.0; }

    void RunPreThink(float seconds);
    void RunThink(float seconds);
    void RunUpdateLoop();
    void RunPhysics(float seconds);
    void FetchPhysicsResults();

    IVisPhysicsModule_cl* GetPhysicsModule() const { return mPhysicsModule; }
    void SetPhysicsModule(IVisPhysicsModule_cl* module) { mPhysicsModule = module; }
    // The physics plug-in's module; an engine start without a module of its own takes it.
    static void SetDefaultPhysicsModule(IVisPhysicsModule_cl* module);

    void SetWantsToQuit(bool quit) { mWantsToQuit = quit; }
    bool WantsToQuit() const { return mWantsToQuit; }
    // Headless runs end after this many frames; negative runs until asked to quit.
    void SetFrameLimit(long long frames) { mFrameLimit = frames; }
    // After each listed frame its 2D draw list goes to the file; a file that cannot be
    // written is reported and the run goes on.
    void AddDrawListRequest(long long frame, const char* fileName);
    // Names each asked-for draw list whose frame the run never reached, as a lost output.
    void ReportUnreachedDrawLists() const;
    long long GetFramesRun() const { return mFramesRun; }
    // With a real clock, each frame is stretched to at least this many seconds, as a
    // display's refresh would; 0 runs frames back to back.
    void SetFramePacing(double seconds) { mFramePacingSeconds = seconds; }
    // Timed input fed into the engine's devices; its clock starts at the next frame and runs
    // on the game's clock (the timer's game frame times).
    // Null stops playback.
    void SetInputScript(std::unique_ptr<VInputScript> script);
    const VInputScript* GetInputScript() const { return mInputScript.get(); }

    VVideoConfig mVideoConfig;
    int mEngineInitFlags = 0;

private:
    IVisPhysicsModule_cl* mPhysicsModule = nullptr;
    bool mEngineInitialized = false;
    bool mWantsToQuit = false;
    long long mFrameLimit = -1;
    long long mFramesRun = 0;
    std::vector<std::pair<long long, VString>> mDrawListRequests;
    double mFramePacingSeconds = 0.0;
    std::unique_ptr<VInputScript> mInputScript;
    double mInputScriptSeconds = 0.0;   // start of the next frame on the script's clock
    long long mInputScriptFrame = 0;

    void FeedInputDevices(float frameTime);
};
