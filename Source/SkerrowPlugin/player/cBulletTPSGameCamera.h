#pragma once
#include "entities/cEntityHandle.h"
#include "player/cGameCamera.h"

#include "Vision/VisVector_cl.h"

class cRefTargetEntity;
class cSettingsDatabase;

// The camera that rides behind a bullet the player follows (a guided missile, a torpedo, an
// exploding shot) and, once it has ended, shows the explosion from further back while the view
// shakes, until the player's own view returns. A gunner's camera, named "BulletTPSCamera".
class cBulletTPSGameCamera : public cGameCamera
{
public:
    static constexpr int MODE_GUIDED = 0;
    static constexpr int MODE_TORPEDO = 1;
    static constexpr int MODE_EXPLODE = 2;
    static constexpr int MODE_COUNT = 3;

    // One mode's pose and how it follows its bullet (groups "Bullet.GuidedCamera",
    // "Bullet.TorpedoCamera", "Bullet.ExplodeCamera").
    struct cModeRecord
    {
        VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
        VisVector_cl mAngles{0.0f, 0.0f, 0.0f, 1.0f};   // yaw, pitch, roll
        VisVector_cl mTranslation{-300.0f, 0.0f, 50.0f, 1.0f};
        VisVector_cl mRotation{0.0f, 35.0f, 0.5f, 1.0f};
        float mPositionSpring = 0.9f;
        float mRotationSpring = 0.9f;
        float mVelocityWeight = 0.2f;
        float mOrientationWeight = 1.0f;
        VisVector_cl mLookAngles{0.0f, 0.0f, 0.0f, 1.0f};
    };

    explicit cBulletTPSGameCamera(cPlayer* owner = nullptr);
    ~cBulletTPSGameCamera() override;

    // The modes and "Bullet.Camera" from the settings; what is missing keeps its default.
    void ReadSettings(cSettingsDatabase& settings);
    // The followed bullet; a new one starts the camera afresh behind it, none lets it go.
    void SetBullet(const cRefTargetEntity* bullet);
    cRefTargetEntity* GetBullet() const { return mBullet.Get(); }
    // A mode outside 0..2 is refused.
    void SetMode(int mode);
    int GetMode() const { return mMode; }
    // The followed bullet has ended: the camera backs off from where it is and shakes.
    void StartHitView();
    // While a guided bullet is steered: the look offset by the mode's look ranges.
    void SetLookOffset(float turn, float pitch);
    // Leaves the bullet view when the bullet has flown long enough (the skip time, or at once
    // when forced); false when there is nothing to leave or the bullet refuses.
    [[nodiscard]] bool EndBulletView(bool force);
    // Following a bullet or showing its hit.
    bool IsViewing() const { return mBullet.Get() != nullptr || mHitTimer > 0.0f; }

    void Reset() override;
    void StepUpdate() override;
    void FrameUpdate() override;
    VisVector_cl GetPosition() const override { return mStepPosition; }
    VisVector_cl GetRenderPosition() const override;
    VisMatrix3x3_cl GetRotationMatrix() const override;
    VisVector_cl GetDirection() const override { return GetRotationMatrix().GetColumn(0); }
    VisVector_cl GetVelocity() const override;

    const cModeRecord& GetModeRecord(int mode) const { return mModes[mode < 0 || mode >= MODE_COUNT ? 0 : mode]; }
    const VisVector_cl& GetStepAngles() const { return mStepAngles; }
    float GetHitTimer() const { return mHitTimer; }
    float GetHitTime() const { return mHitTime; }
    float GetHitDistance() const { return mHitDistance; }
    float GetSkipTime() const { return mSkipTime; }
    float GetFov() const { return mFov; }
    // The field of view handed to the renderer in the last frame update.
    float GetViewFov() const { return mViewFov; }

private:
    void StepFollow(cModeRecord& record, const cRefTargetEntity& bullet) const;
    void ReturnOwner(bool atOnce);

    cEntityHandle mBullet;
    VisVector_cl mStepPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mPositions[2];                 // previous, current
    VisVector_cl mStepAngles{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mAngles[2];
    float mFov = 90.0f;
    float mFovs[2] = {90.0f, 90.0f};
    float mLookYaw = 0.0f;
    float mLookPitch = 0.0f;
    float mHitDistance = 500.0f;
    float mHitShake = 0.5f;
    float mHitTime = 3.0f;
    float mHitTimer = 0.0f;
    float mSkipTime = 1.0f;
    cModeRecord mModes[MODE_COUNT];
    int mMode = MODE_GUIDED;
    float mViewFov = 90.0f;
};

// The bullet-camera test of the destruction pacing: the bullet-follow camera of one local
// player is active. That player is player 0 when bit 1 of player 0's controller assignment
// is set (as in single-player play), else player 1.
[[nodiscard]] bool IsLocalBulletCameraActive();
