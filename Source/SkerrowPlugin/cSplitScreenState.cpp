/*
 * Runs a level in play for one local player or two, with a split view for co-op. Update gathers
 * mouse movement once a frame, and TakeStepInputDelta hands it on in portions that fit steps of
 * 0.05 seconds. PreThink and PostThink update the mission before and after a step. FrameTick
 * clears the mark by which Render does its per-view work once a frame. DeInit joins the views and
 * lets go of what the cameras hold before it resets players and mission.
 */
#include "cSplitScreenState.h"

#include "PostProcesses/cFXAAPostProcessor.h"
#include "audio/cSoundManager.h"

#include "MyGameManager.h"
#include "cObjectGridCuller.h"
#include "cLevelLoadingState.h"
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
#include "ui/cMenuSystem.h"
#include "Vision/VisError_cl.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int TRIGGER_COUNT = 16;
constexpr int ALTERNATIVE_COUNT = 2;
constexpr float STEP_SECONDS = 0.05f;
constexpr float COMMAND_LINE_END_DELAY_SECONDS = 1.0f;
// GetTreeWaveHandle returns a reference, so a row out of range needs an object that outlives the
// call.
const cEntityHandle NO_HANDLE;
}

cSplitScreenState::cSplitScreenState() : cGameState(PLAY) {}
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
    game.InitPlayersInput();
    // The developer network tests play their level for their frames.
    const cNetworkManager* network = cNetworkManager::Instance();
    const bool networkTest =
        network && (network->GetTestOptions().IsActive() || network->GetTestOptions().IsSessionActive());
    // A level launched directly ends itself after a second, unless it is to be played to its
    // result or a network test drives it.
    if (game.GetStartLevel() != -1 && !game.IsPlayToResult() && !networkTest)
        if (cMission* mission = game.GetMission())
            mission->DelayedCall(COMMAND_LINE_END_DELAY_SECONDS, COMMAND_LINE_END_STATEMENT, false);

    if (cPlatformManager* platform = cPlatformManager::Instance())
    {
        const bool coop = game.GetPlayerMode() == 1;
        for (int controller = 0; controller < cPlatformManager::CONTROLLER_COUNT; ++controller)
        {
            // 0 marks a controller no local player uses, 1 the single player's, 2 either one in
            // co-op. In co-op with users 0 and 2, controllers 0, 1 and 2 get 2, 0 and 2.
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
    // Units change hands before the views do, so the split is applied to the new arrangement.
    MyGameManager::GlobalManager().AssignPlayerUnits(playerMode);
    ApplySplitView(playerMode);
}

void cSplitScreenState::Start()
{
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
    {
        mission->CollectHeliBases();
    }
    // Init left the view whole; the split is applied here from the player mode in force when the
    // level starts.
    ApplySplitView(MyGameManager::GlobalManager().GetPlayerMode());
}

void cSplitScreenState::EndRunWhenThePeerLeft()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    if (!network || !network->GetTestOptions().mPlayToResult ||
        !(network->GetTestOptions().IsActive() || network->GetTestOptions().IsSessionActive()))
        return;
    const uint32_t players = network->GetPlayerCount();
    // The highest count seen tells a peer that left from one that has yet to join: a run that has
    // only ever had 1 player goes on, while one that had 2 and is down to 1 ends.
    mMostNetworkPlayers = std::max(mMostNetworkPlayers, players);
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
}

void cSplitScreenState::AccumulateInput(float deltaX, float deltaY, float wheel, float frameSeconds)
{
    iGameAppFrame* frame = iGameAppFrame::Get();
    const bool paused = frame && frame->GamePaused();
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (paused || (overlay && overlay->IsHidden()))
    {
        // Nothing moved while paused is carried into the resumed game.
        mInputX = mInputY = mInputWheel = mInputSeconds = 0.0f;
        return;
    }
    // A NaN added to a sum would stay in it, so one bad value drops all three movements of the
    // frame. An open console drops them too, but the time below still counts.
    if (!Vision::IsConsoleActive() && std::isfinite(deltaX) && std::isfinite(deltaY) && std::isfinite(wheel))
    {
        // X and Y are stored with their sign turned and the wheel as it comes: a delta of 3 lowers
        // mInputX by 3.
        mInputX -= deltaX;
        mInputY -= deltaY;
        mInputWheel += wheel;
    }
    if (std::isfinite(frameSeconds) && frameSeconds > 0.0f)
        mInputSeconds += frameSeconds;
}

void cSplitScreenState::Update()
{
    const VMousePC& mouse = VInputDeviceManagerPC::Get().GetMouse();
    // The mouse reports each direction as a control of its own; the difference is the signed
    // movement.
    const float deltaX = mouse.GetControlValue(CT_MOUSE_DELTA_POS_X) - mouse.GetControlValue(CT_MOUSE_DELTA_NEG_X);
    const float deltaY = mouse.GetControlValue(CT_MOUSE_DELTA_POS_Y) - mouse.GetControlValue(CT_MOUSE_DELTA_NEG_Y);
    AccumulateInput(deltaX, deltaY, mouse.GetWheelDelta(), MyGameManager::GlobalManager().mFrameTime);
}

// Empties what AccumulateInput gathered, so it must be called once per step: a second call in the
// same step would get only the remainder.
void cSplitScreenState::TakeStepInputDelta(float& outX, float& outY, float& outWheel)
{
    if (mInputSeconds > STEP_SECONDS)
    {
        // Only the share of the whole steps is handed out, and the rest waits. With 0.12 seconds
        // gathered and an X of 12, there are 2 whole steps, the share is 0.1 / 0.12, 10 goes out,
        // and 2 stays with 0.02 seconds.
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
        // Up to one step's time, everything is handed over and the clock restarts, so a short
        // frame's movement is not held back.
        outX = mInputX;
        outY = mInputY;
        mInputX = mInputY = mInputSeconds = 0.0f;
    }
    // The wheel is not shared out: the whole turn goes to this step.
    outWheel = mInputWheel;
    mInputWheel = 0.0f;
}

void cSplitScreenState::PostThink()
{
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->PostStep();
    ObjectGrid_Update(false);
}

// Neither player view has side -1, so the first Render for each of them in the new frame passes
// the test.
void cSplitScreenState::FrameTick() { mLastViewSide = -1; }

void cSplitScreenState::Render()
{
    // Without a split view everything is drawn into the first view; its set-up runs once a frame.
    int side = 1;
    if (mSplitView)
    {
        const VisRenderContext_cl* current = VisRenderContext_cl::GetCurrentContext();
        // The main view is side 1, the second player's view 0, and any other context -1.
        if (current && current != VisRenderContext_cl::GetMainRenderContext())
            side = current == GetPlayerView(1) ? 0 : -1;
    }
    if (side == mLastViewSide)
        return;
    mLastViewSide = side;
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer::RefreshThermalColours(game.GetRenderTime() - game.GetPrevRenderTime());
    TreeWave_RenderPass(*this);
}

// False means only that the list is full. Adding a listed tree or removing an unlisted one changes
// nothing and still succeeds.
bool cSplitScreenState::SetTreeWaveEntity(const cRefTargetEntity* entity, bool enable)
{
    const cEntityHandle handle(entity);
    if (enable)
    {
        // Listed twice, a tree would wave twice as hard and outlive its removal.
        for (int row = 0; row < mTreeWaveCount; ++row)
            if (mTreeWaveEntities[row] == handle)
                return true;
        if (mTreeWaveCount >= TREE_WAVE_CAPACITY)
            return false;
        mTreeWaveEntities[mTreeWaveCount++] = handle;
        return true;
    }
    for (int row = 0; row < mTreeWaveCount; ++row)
    {
        if (mTreeWaveEntities[row] != handle)
            continue;
        // The last row fills the gap, so the used rows stay together but their order changes:
        // taking A out of A, B, C leaves C, B. The freed row is cleared so it doesn't keep an old
        // handle.
        mTreeWaveEntities[row] = mTreeWaveEntities[mTreeWaveCount - 1];
        mTreeWaveEntities[--mTreeWaveCount].Clear();
        return true;
    }
    return true;
}

const cEntityHandle& cSplitScreenState::GetTreeWaveHandle(int row) const
{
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
    // Comes after the cameras dropped their carried objects and the mission its second camera, so
    // none of them still refers to what is reset here.
    game.ResetPlayersForLevel();
    if (!Vision::IsInEditor())
    {
        if (cNetworkManager* network = cNetworkManager::Instance())
            network->ClearQueues();
        if (cMission* mission = game.GetMission())
            mission->Reset();
    }
    if (cRaycastScene* rays = cRaycastScene::Instance())
        rays->ReleaseAllActors();
}
