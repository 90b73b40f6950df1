#pragma once

// The local player's head-up display as the units see it: the indicator that shows where
// the last hit on the player's unit came from.
class cPlayerHud
{
public:
    // Degrees, 0 along +x and 90 along +y; shown for `seconds`. Broken values are refused.
    void SetHitDirection(float degrees, float seconds);
    float GetHitDirection() const { return mHitDirection; }
    float GetHitDirectionTime() const { return mHitDirectionTime; }
    bool IsHitDirectionShown() const { return mHitDirectionTime >= 0.0f; }
    // Once a frame: the indicator's time runs down while it is not below 0.
    void Update(float frameSeconds);

private:
    float mHitDirection = 0.0f;
    float mHitDirectionTime = -1.0f;
};
