/*
 * Holds the engine's process-wide state and hands out its shared services. The application, timer,
 * editor state, camera and console flag are plain variables behind getters and setters, while the
 * callbacks, game, action manager and default timer are built on first use. The world and
 * per-frame functions log their call, and some then pass work on to the game, the particle groups,
 * the profiler or the draw list. The application and a set timer are stored as bare pointers, so
 * whoever set them must keep them alive while they are in use.
 */
#include "Vision/Vision.h"
#include "Vision/VisProfiling_cl.h"

#include "Vision/IVTimer.h"
#include "Vision/VActionManager.h"
#include "Vision/VCallback.h"
#include "Vision/VConsole.h"
#include "Vision/VisCallbackData.h"
#include "Vision/VRecorder.h"
#include "Vision/VThreadManager.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisionApp_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"
#include "Vision/VisParticleGroupManager_cl.h"

namespace
{
IVisApp_cl* gApplication = nullptr;
IVTimer* gTimer = nullptr;
bool gInEditor = false;
int gEditorMode = 0;
bool gTerrainRenderHack = false;
bool gConsoleOpen = false;
VisVector_cl gMainCameraPosition(0.0f, 0.0f, 0.0f);
VisMatrix3x3_cl gMainCameraRotation;

// Built on the first call, so GetTimer gives a usable timer even before SetTimer has run.
VDefaultTimer& DefaultTimer()
{
    static VDefaultTimer timer;
    return timer;
}
}

namespace Vision
{
void SetApplication(IVisApp_cl* app) { gApplication = app; }
IVisApp_cl* GetApplication() { return gApplication; }
// The cast also gives null when no application is set.
VisionApp_cl* GetVisionApp() { return dynamic_cast<VisionApp_cl*>(gApplication); }

IVTimer* GetTimer() { return gTimer ? gTimer : &DefaultTimer(); }
void SetTimer(IVTimer* timer) { gTimer = timer; }

VisCallbacks_cl& Callbacks()
{
    static VisCallbacks_cl callbacks;
    return callbacks;
}

VisGame_cl& Game()
{
    static VisGame_cl game;
    return game;
}

bool IsInEditor() { return gInEditor; }
int GetEditorMode() { return gEditorMode; }
void SetEditorState(bool inEditor, int mode)
{
    // The old mode is saved and both variables are written before the callback fires, so a handler
    // that asks for the mode already gets the new one.
    const int oldMode = gEditorMode;
    gInEditor = inEditor;
    gEditorMode = mode;
    // Only a changed mode inside the editor is announced. From the start state, (true, 1) fires
    // with old mode 0 and new mode 1, a second (true, 1) fires nothing, and (false, 0) is stored
    // silently.
    if (inEditor && oldMode != mode)
    {
        VisEditorModeChangedData_cl data(&Callbacks().OnEditorModeChanged, oldMode, mode);
        Callbacks().OnEditorModeChanged.TriggerCallbacks(&data);
    }
}

void InitWorld() { VRecorder::Record("Vision::InitWorld"); }
void DeInitWorld()
{
    VRecorder::Record("Vision::DeInitWorld");
    // The world's entities go with it: the next scene starts without the last one's.
    VisGame_cl& game = Game();
    bool freed = false;
    // An index may hold no entity, hence the null test. Entities are freed one by one here, and
    // the removed ones are cleared in a single call after the loop.
    for (int i = 0; i < game.GetEntityCount(); ++i)
        if (VisBaseEntity_cl* entity = game.GetEntity(i))
        {
            entity->Free();
            freed = true;
        }
    if (freed)
        game.FreeRemovedEntities();
}

void UpdateSceneManager(float seconds)
{
    VRecorder::Record("SceneManager::Update %.4f", seconds);
    // Particle groups advance by the same seconds as the scene, before the think functions that
    // VisionApp_cl::UpdateScene runs next.
    VisParticleGroupManager_cl::GlobalManager().Tick(seconds);
}
void HandleAllLightSources(float seconds) { VRecorder::Record("HandleAllLightSources %.4f", seconds); }
void HandleAllNodeTransitions() { VRecorder::Record("HandleAllNodeTransitions"); }
void UpdateInternalStatusPreRender() { VRecorder::Record("UpdateInternalStatusPreRender"); }
void UpdateProfiling()
{
    VRecorder::Record("Profiling::Update");
    VisProfiling_cl::Update();
}
void RenderScreenMasks()
{
    VRecorder::Record("RenderScreenMasks");
    // VisionApp_cl::Run gathers the masks itself near the end of a frame if the draw list has none
    // by then.
    VisDrawList_cl::Frame().GatherScreenMasks();
}

void SetTerrainRenderHack(bool on) { gTerrainRenderHack = on; }
bool GetTerrainRenderHack() { return gTerrainRenderHack; }

const VisVector_cl& GetMainCameraPosition() { return gMainCameraPosition; }
void SetMainCameraPosition(const VisVector_cl& position) { gMainCameraPosition = position; }
const VisMatrix3x3_cl& GetMainCameraRotation() { return gMainCameraRotation; }
void SetMainCameraRotation(const VisMatrix3x3_cl& rotation) { gMainCameraRotation = rotation; }

void SetConsoleOpen(bool open) { gConsoleOpen = open; }
bool IsConsoleActive() { return gConsoleOpen; }

VActionManager& GetActionManager()
{
    static VActionManager manager;
    return manager;
}

void Shutdown()
{
    // Only the pointer is dropped; the application object is not deleted here.
    gApplication = nullptr;
    gTerrainRenderHack = false;
    // An engine started again in this process finds its console as the first one did.
    VConsole::Get().Reset();
    VThreadManager::Get().Shutdown();
    Game().ResetFrameCounter();
    VRecorder::Record("Vision::Shutdown");
}
}
