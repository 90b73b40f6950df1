/*
 * Runs a level from its start to its teardown, split between fixed steps and frames. PreThink and
 * PostThink drive the mission around each step, while Update sums up mouse motion and time per
 * frame for TakeStepInputDelta to hand out in portions of whole steps. Physics debug lines are
 * likewise collected per step and drawn by Render. FrameTick clears the view mark by which Render
 * avoids repeating its set-up for the same view. DeInit gives the screen back to one view before
 * it resets the players and the mission.
 */
#include "states/cSplitScreenState.h"

#include "PostProcesses/cFXAAPostProcessor.h"
#include "audio/cSoundManager.h"

#include "MyGameManager.h"
#include "render/cObjectGridCuller.h"
#include "states/cLevelLoadingState.h"
#include "core/TimedDebugCircles.h"
#include "core/iGameAppFrame.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"
#include "physics/cEffectSystem.h"
#include "physics/cRaycastScene.h"
#include "player/PlayerCameras.h"
#include "player/cBulletTPSGameCamera.h"
#include "player/cCutsceneCamera.h"
#include "player/cPlayerTPSGameCamera.h"
#include "player/cPlayer.h"
#include "render/TreeWave.h"
#include "ui/cGuiOverlay.h"
#include "ui/cFontCache.h"
#include "ui/cMenuSystem.h"
#include "Vision/VisError_cl.h"

#include "Physics/vPhysXDebugRenderable.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisProfiling_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int TRIGGER_COUNT = 16;
constexpr int ALTERNATIVE_COUNT = 2;
// The length of one step, by which TakeStepInputDelta divides the gathered time.
constexpr float STEP_SECONDS = 0.05f;
constexpr float COMMAND_LINE_END_DELAY_SECONDS = 1.0f;
// GetTreeWaveHandle returns a reference, so its answer for a bad row has to outlive the call.
const cEntityHandle NO_HANDLE;
enum eTrigger
{
    TRIGGER_NEXT_PAGE = 0,
    TRIGGER_PREVIOUS_PAGE = 1,
    TRIGGER_RESET_MAXIMA = 2,
};
// The profiling pages' keys: function keys no flight layout, menu or script debug key uses.
constexpr int PROFILING_KEYS[] = {CT_KB_F9, CT_KB_F10, CT_KB_F11};
constexpr float PAGE_LEFT = 40.0f;
constexpr float PAGE_TOP = 40.0f;
constexpr float PAGE_LINE_HEIGHT = 22.0f;

// The page's lines at the top left, with the text overlay like the console's.
void DrawProfilingPage()
{
    cFontCache* fonts = cFontCache::Instance();
    if (!fonts)
        return;
    char line[VisProfiling_cl::LINE_BYTES];
    for (int i = 0; VisProfiling_cl::GetPageLine(i, line, sizeof(line)); ++i)
        fonts->DrawTextBlock(PAGE_LEFT, PAGE_TOP + PAGE_LINE_HEIGHT * static_cast<float>(i), line, 0, 1.0f);
}
}

cSplitScreenState::cSplitScreenState()
    : cGameState(PLAY),
      mPhysicsDebug{std::make_unique<vPhysXDebugRenderable>(), std::make_unique<vPhysXDebugRenderable>()}
{
}
cSplitScreenState::~cSplitScreenState()
{
    // The main view outlives the state: it gets the whole screen back.
    JoinViews();
}

void cSplitScreenState::Init(bool inEditor)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    mSplitView = false;
    mLevelScene = cLevelLoadingState::GetLevelSceneName();
    mInputMap = std::make_unique<VInputMap>(TRIGGER_COUNT, ALTERNATIVE_COUNT);
    VKeyboardPC& keyboard = VInputDeviceManagerPC::Get().GetKeyboard();
    // The trigger number is also the index into PROFILING_KEYS, so the enum and the table must
    // keep the same order and length: trigger 1 is F10.
    for (int trigger = TRIGGER_NEXT_PAGE; trigger <= TRIGGER_RESET_MAXIMA; ++trigger)
        (void)mInputMap->MapTrigger(trigger, keyboard, PROFILING_KEYS[trigger], VInputOptions::Once());
    game.InitPlayersInput();
    // The developer network tests play their level for their frames.
    const cNetworkManager* network = cNetworkManager::Instance();
    const bool networkTest =
        network && (network->GetTestOptions().IsActive() || network->GetTestOptions().IsSessionActive());
    // A level named on the command line, neither played to its result nor part of a network test,
    // is ended by a statement the mission gets with a delay of one second.
    if (game.GetStartLevel() != -1 && !game.IsPlayToResult() && !networkTest)
        if (cMission* mission = game.GetMission())
            mission->DelayedCall(COMMAND_LINE_END_DELAY_SECONDS, COMMAND_LINE_END_STATEMENT, false);

    if (cPlatformManager* platform = cPlatformManager::Instance())
    {
        const bool coop = game.GetPlayerMode() == 1;
        for (int controller = 0; controller < cPlatformManager::CONTROLLER_COUNT; ++controller)
        {
            // With active user 0 and second user 2, co-op gives controllers 0 and 2 usage 2 and
            // the others 0. In the other modes only controller 0 gets a usage, which is 1.
            int usage = 0;
            if (coop && (controller == platform->GetActiveUserIndex() || controller == platform->GetSecondUserIndex()))
                usage = 2;
            else if (!coop && controller == platform->GetActiveUserIndex())
                usage = 1;
            platform->SetControllerUsage(controller, usage);
        }
    }
    cFXAAPostProcessor::AttachToFirstPlayerNode();
}

void cSplitScreenState::OnCoopModeChanged(int playerMode)
{
    MyGameManager::GlobalManager().AssignPlayerUnits(playerMode);
    ApplySplitView(playerMode);
}

void cSplitScreenState::Start()
{
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
    {
        mission->CollectHeliBases();
    }
    // Init leaves the view marked as unsplit; the layout for the player mode is applied only here.
    ApplySplitView(MyGameManager::GlobalManager().GetPlayerMode());
}

void cSplitScreenState::EndRunWhenThePeerLeft()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    if (!network || !network->GetTestOptions().mPlayToResult ||
        !(network->GetTestOptions().IsActive() || network->GetTestOptions().IsSessionActive()))
        return;
    const uint32_t players = network->GetPlayerCount();
    mMostNetworkPlayers = std::max(mMostNetworkPlayers, players);
    // The peak count tells a peer that left from one that has not joined yet. Counts of 1, 1, 2, 1
    // end the run at the fourth step, while a lone host can wait without end.
    if (mMostNetworkPlayers < 2 || players >= 2)
        return;
    VisError_cl::Get().SystemMessage("The other peer left: the run ends");
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->Quit();
    else if (iGameAppFrame* frame = iGameAppFrame::Get())
        frame->QuitRequested() = true;
}

void cSplitScreenState::PreThink()
{
    EndRunWhenThePeerLeft();
    // A switch asked for during the step leaves the mission where it stands.
    if (GetRequestedGameState() != PLAY)
        return;
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->Update();
    UpdateTimedDebugCircles();
    cEffectSystem::Get().UpdateFlashLights();
    CollectPhysicsDebug();
}

void cSplitScreenState::SetPhysicsDebugRender(bool shapes, bool boundsAndContacts)
{
    mPhysicsDebugDraw[0] = shapes;
    mPhysicsDebugDraw[1] = boundsAndContacts;
}

void cSplitScreenState::CollectPhysicsDebug()
{
    vPhysXModule* physics = vPhysXModule::GetInstance();
    if (!physics || !physics->IsDebugRenderOn())
        return;
    // Taken once a step, so the frames between two steps draw the same wireframe.
    const vPhysXScene::eDebugView views[2] = {vPhysXScene::eDebugView::SHAPES,
                                              vPhysXScene::eDebugView::BOUNDS_AND_CONTACTS};
    // The bodies by the main view come first where the wireframe has more lines than it holds.
    const VisRenderContext_cl* mainView = VisRenderContext_cl::GetMainRenderContext();
    // Without a main view or a camera, the lines are ordered around the origin.
    const VisVector_cl viewer = mainView && mainView->HasCamera() ? mainView->GetCameraPosition()
                                                                  : VisVector_cl(0.0f, 0.0f, 0.0f);
    for (int which = 0; which < 2; ++which)
    {
        // A drawing that is switched off gives up its lines, so switching it on again does not
        // show those of an earlier step.
        if (mPhysicsDebugDraw[which])
            physics->GetScene().CollectDebugLines(views[which], *mPhysicsDebug[which], viewer);
        else
            mPhysicsDebug[which]->Clear();
    }
}

void cSplitScreenState::AccumulateInput(float deltaX, float deltaY, float wheel, float frameSeconds)
{
    iGameAppFrame* frame = iGameAppFrame::Get();
    const bool paused = frame && frame->GamePaused();
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    // A hidden overlay counts as a pause. What earlier frames gathered and no step has taken is
    // dropped too.
    if (paused || (overlay && overlay->IsHidden()))
    {
        // Nothing moved while paused is carried into the resumed game.
        mInputX = mInputY = mInputWheel = mInputSeconds = 0.0f;
        return;
    }
    // With the console open, or when one of the three values is not finite, the whole motion is
    // dropped, but the time below still counts.
    if (!Vision::IsConsoleActive() && std::isfinite(deltaX) && std::isfinite(deltaY) && std::isfinite(wheel))
    {
        // Both axes are summed with their sign turned: a motion of 3 to the right lowers mInputX
        // by 3. The wheel keeps its sign.
        mInputX -= deltaX;
        mInputY -= deltaY;
        mInputWheel += wheel;
    }
    if (std::isfinite(frameSeconds) && frameSeconds > 0.0f)
        mInputSeconds += frameSeconds;
}

void cSplitScreenState::Update()
{
    if (mInputMap && !Vision::IsConsoleActive())
    {
        // The chain allows one page action per frame, with the next page going first.
        if (mInputMap->GetTrigger(TRIGGER_NEXT_PAGE) > 0.0f)
            VisProfiling_cl::NextPage();
        else if (mInputMap->GetTrigger(TRIGGER_PREVIOUS_PAGE) > 0.0f)
            VisProfiling_cl::PreviousPage();
        else if (mInputMap->GetTrigger(TRIGGER_RESET_MAXIMA) > 0.0f)
            VisProfiling_cl::ResetProfilingMaxValues();
    }
    DrawProfilingPage();
    const VMousePC& mouse = VInputDeviceManagerPC::Get().GetMouse();
    // The mouse reports each direction as a control of its own, so the difference gives the signed
    // motion: 0 right and 3 left make -3.
    const float deltaX = mouse.GetControlValue(CT_MOUSE_DELTA_POS_X) - mouse.GetControlValue(CT_MOUSE_DELTA_NEG_X);
    const float deltaY = mouse.GetControlValue(CT_MOUSE_DELTA_POS_Y) - mouse.GetControlValue(CT_MOUSE_DELTA_NEG_Y);
    AccumulateInput(deltaX, deltaY, mouse.GetWheelDelta(), MyGameManager::GlobalManager().mFrameTime);
}

void cSplitScreenState::TakeStepInputDelta(float& outX, float& outY, float& outWheel)
{
    // Assumes the motion was spread evenly over the gathered time. With 0.12 seconds and 12 units,
    // two whole steps fit, the share is 0.1 / 0.12, and 10 units go out; 2 units and 0.02 seconds
    // stay for later.
    if (mInputSeconds > STEP_SECONDS)
    {
        const float steps = std::floor(mInputSeconds / STEP_SECONDS);
        const float share = steps * STEP_SECONDS / mInputSeconds;
        outX = mInputX * share;
        outY = mInputY * share;
        mInputX -= outX;
        mInputY -= outY;
        mInputSeconds -= steps * STEP_SECONDS;
    }
    else
    {
        // Up to one step's time, all the motion is handed over and the time starts again from
        // zero, so no remainder is carried.
        outX = mInputX;
        outY = mInputY;
        mInputX = mInputY = mInputSeconds = 0.0f;
    }
    // The wheel is not divided by time: the next step takes all of it.
    outWheel = mInputWheel;
    mInputWheel = 0.0f;
}

void cSplitScreenState::PostThink()
{
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->PostThink();
    // The grid is updated after the mission's own work, so it takes in what that work changed.
    ObjectGrid_Update(false);
}

// Neither player view has the number -1, so the next Render for either one does its set-up again.
void cSplitScreenState::FrameTick() { mLastViewSide = -1; }

void cSplitScreenState::Render()
{
    // Without a split view everything is drawn into the first view; its set-up runs once a frame.
    int side = 1;
    if (mSplitView)
    {
        const VisRenderContext_cl* current = VisRenderContext_cl::GetCurrentContext();
        // Side 1 is the main view, 0 the second player's view, and -1 a context that is neither.
        if (current && current != VisRenderContext_cl::GetMainRenderContext())
            side = current == GetPlayerView(1) ? 0 : -1;
    }
    // Repeated calls for one view stop here: sides 1, 1, 0 do the work at the first and third
    // call.
    if (side == mLastViewSide)
        return;
    mLastViewSide = side;
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer::UpdateFlirColors(game.GetRenderTime() - game.GetPrevRenderTime());
    TreeWave_RenderPass(*this);
    if (const vPhysXModule* physics = vPhysXModule::GetInstance(); physics && physics->IsDebugRenderOn())
        for (int which = 0; which < 2; ++which)
            if (mPhysicsDebugDraw[which])
                vPhysXModule::RenderDebug(*mPhysicsDebug[which]);
}

bool cSplitScreenState::SetTreeWaveEntity(const cRefTargetEntity* entity, bool enable)
{
    // Entities are compared by handle, and the used handles always fill the first mTreeWaveCount
    // rows without gaps.
    const cEntityHandle handle(entity);
    if (enable)
    {
        // Listed twice, a tree would wave twice as hard and outlive its removal.
        for (int row = 0; row < mTreeWaveCount; ++row)
            if (mTreeWaveEntities[row] == handle)
                return true;
        // Checked after the search, so an entity already listed gets true even when the list is
        // full.
        if (mTreeWaveCount >= TREE_WAVE_CAPACITY)
            return false;
        mTreeWaveEntities[mTreeWaveCount++] = handle;
        return true;
    }
    for (int row = 0; row < mTreeWaveCount; ++row)
    {
        if (mTreeWaveEntities[row] != handle)
            continue;
        // The last row fills the gap, so the order is not kept: removing A from A, B, C leaves C,
        // B. The old last row is then cleared, which also holds when it is the one removed.
        mTreeWaveEntities[row] = mTreeWaveEntities[mTreeWaveCount - 1];
        mTreeWaveEntities[--mTreeWaveCount].Clear();
        return true;
    }
    return true;
}

const cEntityHandle& cSplitScreenState::GetTreeWaveHandle(int row) const
{
    // The reference points into the table, so a later removal can change what it shows. Copy the
    // handle to keep it.
    return row >= 0 && row < mTreeWaveCount ? mTreeWaveEntities[row] : NO_HANDLE;
}

void cSplitScreenState::DeInit()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // Whatever comes next has the whole screen.
    ApplySplitView(0);
    // What the views carried belonged to the level.
    if (!game.IsAppQuitting())
    {
        if (cPlayerTPSGameCamera* driver = GetLocalPlayerTPSCamera())
            driver->SetCarriedObject(nullptr);
        if (cBulletTPSGameCamera* gunner = GetLocalPlayerBulletCamera())
            gunner->SetCarriedObject(nullptr);
    }
    // The second view's camera belongs to a player about to be reset.
    if (cMission* mission = game.GetMission())
        mission->mSecondCamera = nullptr;
    mInputMap.reset();
    game.ResetPlayersForLevel();
    // In the editor the network queues and the mission stay as they are.
    if (!Vision::IsInEditor())
    {
        if (cNetworkManager* network = cNetworkManager::Instance())
            network->ClearQueues();
        // The mission is reached through the game manager and outlives this state, so it is reset
        // here and not destroyed.
        if (cMission* mission = game.GetMission())
            mission->Reset();
    }
    // The raycast actors go last, after the mission's reset, and in the editor too.
    if (cRaycastScene* rays = cRaycastScene::Instance())
        rays->ReleaseAllActors();
}
