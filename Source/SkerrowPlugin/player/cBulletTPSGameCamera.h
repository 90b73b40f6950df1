#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VisVector_cl.h"

// The camera that follows a guided shot. While its activity is positive the player watches
// the shot, not the battle: the game does not count as in live play.
class cBulletTPSGameCamera
{
public:
    static constexpr int MODE_COUNT = 3;

    // One pose: where the camera sits, the point it looks from behind, its Euler angles and
    // its timer.
    struct cPose
    {
        VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
        VisVector_cl mEyePoint{0.0f, 0.0f, 0.0f};
        VisVector_cl mEulerAngles{0.0f, 0.0f, 0.0f};
        float mTimer = 0.0f;
    };

    float GetActivity() const { return mActivity; }
    void SetActivity(float activity) { mActivity = activity; }

    // The follow mode the player chose (0, 1 or 2; others are refused); the pose history starts
    // again from the current pose.
    [[nodiscard]] bool Start(int mode);
    // The way back to the player's own camera begins: the pose at the followed entity becomes
    // the stored pose of the current mode, and the pad rumbles. Nothing without an entity.
    void BeginReturn();

    void SetFollowed(const cRefTargetEntity* entity) { mFollowed.Set(entity); }
    cRefTargetEntity* GetFollowed() const { return mFollowed.Get(); }
    // The offset from the followed entity (turned by the Euler angles) and the viewing distance.
    void SetView(const VisVector_cl& offset, const VisVector_cl& eulerAngles, float viewDistance)
    {
        mOffset = offset;
        mPose.mEulerAngles = eulerAngles;
        mViewDistance = viewDistance;
    }
    void SetTimer(float seconds) { mPose.mTimer = seconds; }
    int GetMode() const { return mMode; }
    const cPose& GetPose() const { return mPose; }
    const cPose& GetPreviousPose() const { return mPreviousPose; }
    const cPose& GetModePose(int mode) const { return mModePoses[mode < 0 || mode >= MODE_COUNT ? 0 : mode]; }

private:
    float mActivity = 0.0f;
    int mMode = 0;
    cEntityHandle mFollowed;
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f};
    float mViewDistance = 0.0f;
    cPose mPose;
    cPose mPreviousPose;
    cPose mModePoses[MODE_COUNT];
};

// The bullet-camera test of the destruction pacing: the bullet-follow camera of one local
// player is active. That player is player 0 when bit 1 of player 0's controller assignment
// is set (as in single-player play), else player 1.
[[nodiscard]] bool IsLocalBulletCameraActive();
