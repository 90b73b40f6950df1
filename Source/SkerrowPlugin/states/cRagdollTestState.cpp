/*
 * Runs a test scene without a mission, so Update steps the physics passes and the component list
 * itself before it looks at the input. Init ties keys and mouse axes to trigger numbers, and
 * Update polls them for the quit request, the limiter toggle, the view angles and the ragdoll
 * drop. One flag shared by all ragdolls decides whether a drop starts them or resets them.
 */
#include "states/cRagdollTestState.h"

#include "core/iGameAppFrame.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cPhysXEntity.h"
#include "physics/cCopyPhysicsToRender.h"
#include "physics/cNoPhysics.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <cstring>

namespace
{
enum eTrigger
{
    TRIGGER_QUIT = 0,
    TRIGGER_YAW = 1,
    TRIGGER_PITCH = 2,
    TRIGGER_FRAME_LIMITER = 3,
    TRIGGER_PICK = 4,
    TRIGGER_RAGDOLLS = 5,
};
// A mouse axis value of 0.25 turns the view by 25 degrees.
constexpr float LOOK_DEGREES_PER_UNIT = 100.0f;
constexpr float PICK_THRESHOLD = 0.2f;
}

cRagdollTestState::cRagdollTestState() : cGameState(RAGDOLL_TEST) {}
cRagdollTestState::~cRagdollTestState() = default;

void cRagdollTestState::Init(bool inEditor)
{
    if (!inEditor)
        (void)LoadScene(TEST_SCENE, false, true);
    mInputMap = std::make_unique<VInputMap>(16, 16);
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    VKeyboardPC& keyboard = devices.GetKeyboard();
    VMousePC& mouse = devices.GetMouse();
    (void)mInputMap->MapTrigger(TRIGGER_QUIT, keyboard, CT_KB_ESC, VInputOptions::Once());
    (void)mInputMap->MapTriggerAxis(TRIGGER_YAW, mouse, CT_MOUSE_DELTA_NEG_X, CT_MOUSE_DELTA_POS_X);
    (void)mInputMap->MapTriggerAxis(TRIGGER_PITCH, mouse, CT_MOUSE_DELTA_NEG_Y, CT_MOUSE_DELTA_POS_Y);
    (void)mInputMap->MapTrigger(TRIGGER_FRAME_LIMITER, keyboard, CT_KB_ENTER, VInputOptions::Once());
    (void)mInputMap->MapTrigger(TRIGGER_PICK, mouse, CT_MOUSE_LEFT_BUTTON, VInputOptions::Value(PICK_THRESHOLD));
    (void)mInputMap->MapTrigger(TRIGGER_RAGDOLLS, keyboard, CT_KB_SPACE, VInputOptions::Once());
    mYawDegrees = 180.0f;
    mPitchDegrees = 0.0f;
    mFrameLimiter = false;
    mRagdollsStarted = false;
}

void cRagdollTestState::DeInit() { mInputMap.reset(); }

void cRagdollTestState::Update()
{
    // No mission runs here: the state drives the body passes and the components itself.
    cNoPhysicsManager::Instance().Pass();
    CopyPhysicsToRender_StepPass();
    ComponentManagers_UpdateFrameList();
    // Without a map, as after DeInit, the passes above still run and only the input is skipped.
    if (!mInputMap)
        return;
    if (mInputMap->GetTrigger(TRIGGER_QUIT) > 0.0f)
        if (iGameAppFrame* frame = iGameAppFrame::Get())
            frame->QuitRequested() = true;
    if (mInputMap->GetTrigger(TRIGGER_FRAME_LIMITER) > 0.0f)
        mFrameLimiter = !mFrameLimiter;
    const float yaw = mInputMap->GetTrigger(TRIGGER_YAW);
    const float pitch = mInputMap->GetTrigger(TRIGGER_PITCH);
    // The angles are running sums, so a single NaN would stay in them for good. One bad axis drops
    // the motion of both.
    if (std::isfinite(yaw) && std::isfinite(pitch))
    {
        // From 180 degrees, a yaw value of 0.5 gives 130; the same pitch value raises the pitch by
        // 50.
        mYawDegrees -= yaw * LOOK_DEGREES_PER_UNIT;
        mPitchDegrees += pitch * LOOK_DEGREES_PER_UNIT;
    }
    if (mInputMap->GetTrigger(TRIGGER_RAGDOLLS) > 0.0f)
        DropRagdolls();
}

void cRagdollTestState::DropRagdolls()
{
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        // The cast gives null for entities of other types, so they are skipped with those whose
        // key differs.
        auto* entity = dynamic_cast<cPhysXEntity*>(game.GetEntity(i));
        if (!entity || std::strcmp(entity->GetEntityKey(), RAGDOLL_KEY) != 0)
            continue;
        if (!mRagdollsStarted)
            (void)entity->StartRagdoll(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(0.0f, 0.0f, 0.0f), false);
        else
            entity->ResetRagdollPose();
    }
    // Set after the loop, not inside it, so that every matching entity of the first drop is
    // started. Set earlier, it would send the second entity to the reset branch.
    mRagdollsStarted = true;
}
