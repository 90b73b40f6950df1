// The helicopter's side of scripted path flight: starting a flight order on its mover.
#include "ai/heli/cHeliAI.h"

#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "player/cPlayer.h"
#include "ui/cPlayerHud.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/Vision.h"
#include "Vision/IVTimer.h"

#include <cmath>

void cHeliAI::StartMoveOnPath(const cPathMoveOrder& order) { StartPathMoveWith(order, false); }

void cHeliAI::StartMoveOnPathNew(const cPathMoveOrder& order) { StartPathMoveWith(order, true); }

void cHeliAI::StartPathMoveWith(const cPathMoveOrder& order, bool byDistance)
{
    cHeliPathMove& move = mPathMove;
    move.BeginBlend(order.mCurveBlendTime);
    move.SetHeli(this);
    // A fly time left from an earlier flight would make the speed setters ignore the speed.
    move.SetFlyTime(-1.0f, -1.0f);
    move.SetPaths(order.mMove, order.mLook, order.mUp, order.mStart, order.mTurnPhysicsOff);
    if (byDistance)
        move.SetSpeedByDistance(order.mMoveDistance, order.mMoveSpeed);
    else
        move.SetSpeed(order.mMoveSpeed, 0.0f);
    move.SetAcceleration(order.mAcceleration);
    move.SetLookDirection(2.0f * VisMath_cl::PI * order.mLookDirectionDegrees / 360.0f);
    move.SetLookMode(order.mLookMode);
    move.SetFlyTime(order.mFlyTime, order.mSmoothTime);
    if (order.mCurveBlendTime <= 0.0f && move.IsActive())
        JumpToPathStart();
    // The script flies the helicopter now: the player's own views and warnings step aside.
    cPlayer* player = mLocalControllers[0] ? mLocalControllers[0] : mLocalControllers[1];
    if (!player)
        return;
    player->StopBulletCamera(true);
    if (cPlayerHud* hud = player->GetHud())
        hud->SetMissionAreaWarning(false);
    player->SetDepthOfField(nullptr, 0.0f, 0.0f);
}

void cHeliAI::JumpToPathStart()
{
    // Without a blend the flight starts where the path starts, facing its look point.
    cHeliPathMove& move = mPathMove;
    const VisVector_cl at = move.GetPosition();
    const VisVector_cl look = move.GetLookTarget();
    Teleport(at);
    const float yaw = (look.x != at.x || look.y != at.y) ? VisMath_cl::RadToDeg(std::atan2(look.y - at.y, look.x - at.x))
                                                         : GetRotationMatrix().GetEulerAngles().x;
    VisMatrix3x3_cl rotation;
    rotation.SetEuler(yaw, 0.0f, 0.0f);
    TeleportRotation(rotation);
    if (cHeliDriver* driver = GetHeliDriver())
    {
        driver->Teleport(at);
        driver->SetOrientation(VisVector_cl(yaw, 0.0f, 0.0f, 1.0f));
        driver->ResetVelocities();
    }
}

bool cHeliAI::LoadSwaySettings(const char* section)
{
    cHeliDriver* driver = GetHeliDriver();
    return driver && driver->LoadSway(section);
}

float cHeliAI::GetLandingSpeedLimit() const
{
    const cHeliClass* heliClass = GetHeliClass();
    return heliClass ? heliClass->mSpeedMax * heliClass->mLandingSpeedRatio : 0.0f;
}

void cHeliAI::ResetLandingHeightLimit()
{
    if (const cHeliClass* heliClass = GetHeliClass())
        mLandingHeightLimit = heliClass->mLandingHeightCheck;
}

void cHeliAI::EditorThinkFunction()
{
    cAiUnit::EditorThinkFunction();
    if (!mEditorPreview || !Vision::IsInEditor() || !mPathMove.IsActive())
        return;
    // Restarted at the saved progress each frame, so a stopped clock keeps the picture.
    mPathMove.RestartAtProgress(mPreviewParameter, mPreviewSpeed);
    const int mode = Vision::GetEditorMode();
    const float dt = (mode == 2 || mode == 3) && Vision::GetTimer() ? Vision::GetTimer()->GetTimeDifference() : 0.0f;
    mPathMove.Update(std::isfinite(dt) && dt > 0.0f ? dt : 0.0f);
    const VisVector_cl at = mPathMove.GetPosition();
    const VisVector_cl look = mPathMove.GetLookTarget();
    Teleport(at);
    if (look.x != at.x || look.y != at.y)
    {
        VisMatrix3x3_cl rotation;
        rotation.SetEuler(VisMath_cl::RadToDeg(std::atan2(look.y - at.y, look.x - at.x)), 0.0f, 0.0f);
        TeleportRotation(rotation);
    }
    mPathMove.GetProgress(mPreviewParameter, mPreviewSpeed);
}
