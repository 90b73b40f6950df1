#pragma once

class IVisApp_cl;
class VisionApp_cl;
class IVTimer;
struct VisCallbacks_cl;
class VisGame_cl;
class VisVector_cl;
class VActionManager;
class VisMatrix3x3_cl;

// The engine's global services.
namespace Vision
{
void SetApplication(IVisApp_cl* app);
IVisApp_cl* GetApplication();
// The current application when it is a full engine application, else null.
VisionApp_cl* GetVisionApp();

// The frame timer; a timer set here is not owned, null restores the wall clock.
IVTimer* GetTimer();
void SetTimer(IVTimer* timer);

VisCallbacks_cl& Callbacks();
VisGame_cl& Game();

// Inside the level editor the game runs in mode 1 (editing), 2 or 3 (the two play modes).
bool IsInEditor();
int GetEditorMode();
void SetEditorState(bool inEditor, int mode);

// The world the scene loader fills. De-initialising it does not fire the unload
// callbacks: the caller announces the unload around it.
void InitWorld();
void DeInitWorld();

void UpdateSceneManager(float seconds);
void HandleAllLightSources(float seconds);
void HandleAllNodeTransitions();
void UpdateInternalStatusPreRender();
void UpdateProfiling();

// The terrain renderer's shortcut for long play sessions.
void SetTerrainRenderHack(bool on);
bool GetTerrainRenderHack();

// An open console takes the keyboard, so game input ignores keys while it is active.
void SetConsoleOpen(bool open);
bool IsConsoleActive();
// The console's command runner.
VActionManager& GetActionManager();

// Draws the screen masks (2D overlays) into the current render context.
void RenderScreenMasks();

// Where the main render context's camera stands; the origin until a camera is placed.
const VisVector_cl& GetMainCameraPosition();
void SetMainCameraPosition(const VisVector_cl& position);
// Its orientation: looking along the rotation's x axis, y to the left, z up.
const VisMatrix3x3_cl& GetMainCameraRotation();
void SetMainCameraRotation(const VisMatrix3x3_cl& rotation);

// Ends the engine's global state; the next start begins afresh.
void Shutdown();
}
