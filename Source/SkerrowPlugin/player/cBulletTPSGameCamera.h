#pragma once

// The camera that follows a guided shot. While its activity is positive the player watches
// the shot, not the battle: the game does not count as in live play.
class cBulletTPSGameCamera
{
public:
    float GetActivity() const { return mActivity; }
    void SetActivity(float activity) { mActivity = activity; }

private:
    float mActivity = 0.0f;
};

// The bullet-camera test of the destruction pacing: the bullet-follow camera of one local
// player is active. That player is player 0 when bit 1 of player 0's controller assignment
// is set (as in single-player play), else player 1.
[[nodiscard]] bool IsLocalBulletCameraActive();
