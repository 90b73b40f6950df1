#include "Vision/VisionApp_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VPostProcessFrame.h"

#include "Vision/VisMeshBuffer_cl.h"

#include "Vision/VisGame_cl.h"

#include "Vision/IVTimer.h"
#include "Vision/IVisRenderBackend.h"
#include "Vision/VCallback.h"
#include "Vision/VisCallbackData.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VInputScript.h"
#include "Vision/VModelTable.h"
#include "Vision/VRecorder.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/VisVideo_cl.h"
#include "Vision/Vision.h"
#include "System/cOutputFile.h"

#include <chrono>
#include <string>
#include <thread>

namespace
{
IVisPhysicsModule_cl* gDefaultPhysicsModule = nullptr;
// What the model files would tell the engine; the table stands in for all of them.
constexpr const char* MODEL_TABLE_FILE = "data\\models.json";
}

VisionApp_cl::VisionApp_cl() = default;

void VisionApp_cl::SetDefaultPhysicsModule(IVisPhysicsModule_cl* module)
{
    gDefaultPhysicsModule = module;
}

VisionApp_cl::~VisionApp_cl()
{
    if (Vision::GetApplication() == this)
        Vision::SetApplication(nullptr);
}

bool VisionApp_cl::InitEngine()
{
    // The headless display accepts any sane mode but, like a real device, no empty one.
    if (mVideoConfig.mWidth <= 0 || mVideoConfig.mHeight <= 0 || mVideoConfig.mWidth > 32768 ||
        mVideoConfig.mHeight > 32768)
    {
        VRecorder::Record("InitEngine failed %dx%d", mVideoConfig.mWidth, mVideoConfig.mHeight);
        return false;
    }
    mEngineInitialized = true;
    mFramesRun = 0;
    if (!mPhysicsModule)
        mPhysicsModule = gDefaultPhysicsModule;
    // Game data without a table is fine (the empty start scene needs no model); what the
    // table refused stays in its messages.
    (void)VModelTable::Global().Load(MODEL_TABLE_FILE);
    VRecorder::Record("InitEngine %dx%d", mVideoConfig.mWidth, mVideoConfig.mHeight);
    Vision::Callbacks().OnEngineInit.TriggerCallbacks();
    return true;
}

void VisionApp_cl::DeInitEngine()
{
    if (!mEngineInitialized)
        return;
    // The scene goes with the engine: handlers see it unloaded and its entities freed while
    // the game's storage still stands, before the engine stops.
    Vision::Callbacks().OnWorldDeInit.TriggerCallbacks();
    Vision::DeInitWorld();
    Vision::Callbacks().OnWorldDeInitDone.TriggerCallbacks();
    Vision::Callbacks().OnEngineDeInit.TriggerCallbacks();
    VModelTable::Global().Clear();
    mEngineInitialized = false;
    VRecorder::Record("DeInitEngine");
}

bool VisionApp_cl::Run()
{
    // A file the game could not use at its load ends the run before another frame plays.
    if (VLoadFailure::HasFailed())
        mWantsToQuit = true;
    if (mWantsToQuit)
        return false;
    if (mFrameLimit >= 0 && mFramesRun >= mFrameLimit)
    {
        mWantsToQuit = true;
        return false;
    }
    IVTimer* timer = Vision::GetTimer();
    const double frameStart = timer->GetTickCount();
    timer->SetMostGameFrameTime(GetMostGameFrameTime());
    timer->Update();
    VisDrawList_cl& drawList = VisDrawList_cl::Frame();
    drawList.Clear();
    VisRenderLoopHelper_cl::ClearFrameDraws();
    FeedInputDevices(timer->GetGameFrameTime());
    UpdateScene();
    OnRenderScene();
    // The sprite passes after the scene: first every sprite batch, then the player's second pass.
    for (unsigned int stage : {VIS_RENDERHOOK_SPRITES, VIS_RENDERHOOK_PLAYER_SPRITES})
    {
        VisRenderHookData_cl hook(&Vision::Callbacks().OnRenderHook, stage);
        Vision::Callbacks().OnRenderHook.TriggerCallbacks(&hook);
    }
    // The post-processing contexts of every node, after the scene and its sprites.
    VPostProcessFrame::Begin();
    for (int slot = 0; slot < VisRendererNode_cl::MAX_NODES; ++slot)
        if (VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(slot))
            node->RenderContexts();
    VisFont_cl::FlushAllTextEntries(drawList);
    if (!drawList.HasScreenMasks())
        drawList.GatherScreenMasks();
    if (IVisRenderBackend* backend = VisVideo_cl::GetRenderBackend(); backend && !VisVideo_cl::IsRenderingSuspended())
        backend->PresentFrame(mFramesRun);
    for (const auto& [frame, fileName] : mDrawListRequests)
        if (frame == mFramesRun)
            (void)drawList.WriteText(fileName.AsChar());   // a failure is named and ends the run with exit code 2
    ++mFramesRun;
    if (mFramePacingSeconds > 0.0)
    {
        const double left = mFramePacingSeconds - (timer->GetTickCount() - frameStart);
        if (left > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
    return !mWantsToQuit;
}

void VisionApp_cl::AddDrawListRequest(long long frame, const char* fileName)
{
    mDrawListRequests.emplace_back(frame, VString(fileName));
}

void VisionApp_cl::ReportUnreachedDrawLists() const
{
    for (const auto& [frame, fileName] : mDrawListRequests)
        if (frame >= mFramesRun)
        {
            const std::string reason = "frame " + std::to_string(frame) + " was never drawn";
            cOutputFile::ReportLost("the draw list", fileName.AsChar(), reason.c_str());
        }
}

void VisionApp_cl::SetInputScript(std::unique_ptr<VInputScript> script)
{
    mInputScript = std::move(script);
    if (mInputScript)
        mInputScript->Rewind();
    mInputScriptSeconds = 0.0;
    mInputScriptFrame = 0;
}

// The frame's input is complete before the scene update reads any of it.
void VisionApp_cl::FeedInputDevices(float frameTime)
{
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    devices.BeginFrame();
    if (IVisRenderBackend* backend = VisVideo_cl::GetRenderBackend())
    {
        bool closed = false;
        backend->PollEvents(devices, closed);
        if (closed)
            mWantsToQuit = true;
    }
    if (!mInputScript)
        return;
    mInputScript->ApplyDueEvents(mInputScriptSeconds, mInputScriptFrame, devices);
    mInputScriptSeconds += frameTime;
    ++mInputScriptFrame;
}

void VisionApp_cl::UpdateScene()
{
    const float frameTime = Vision::GetTimer()->GetTimeDifference();
    Vision::UpdateSceneManager(frameTime);
    RunPreThink(frameTime);
    RunThink(frameTime);
    RunUpdateLoop();
}

void VisionApp_cl::OnRenderScene() { VRecorder::Record("RenderScene"); }

void VisionApp_cl::RunPreThink(float seconds)
{
    VRecorder::Record("RunPreThink %.4f", seconds);
    Vision::Game().RunPreThink();
}

void VisionApp_cl::RunThink(float seconds)
{
    VRecorder::Record("RunThink %.4f", seconds);
    Vision::Game().RunThink();
}
void VisionApp_cl::RunUpdateLoop() { VRecorder::Record("RunUpdateLoop"); }

void VisionApp_cl::RunPhysics(float seconds)
{
    VRecorder::Record("RunPhysics %.4f", seconds);
    if (mPhysicsModule)
        mPhysicsModule->Step(seconds);
}

void VisionApp_cl::FetchPhysicsResults()
{
    VRecorder::Record("FetchPhysicsResults");
    if (mPhysicsModule)
        mPhysicsModule->FetchResults();
}
