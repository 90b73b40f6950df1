#pragma once

class VisVector_cl;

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

    // HUD elements switched on and off by the game: the rocket pod's malfunction warning.
    static constexpr int ELEMENT_ROCKET_MALFUNCTION = 4;
    static constexpr int ELEMENT_COUNT = 8;
    void SetElementShown(int element, bool shown)
    {
        if (element >= 0 && element < ELEMENT_COUNT)
            mElementsShown[element] = shown;
    }
    bool IsElementShown(int element) const { return element >= 0 && element < ELEMENT_COUNT && mElementsShown[element]; }

private:
    float mHitDirection = 0.0f;
    float mHitDirectionTime = -1.0f;
    bool mElementsShown[ELEMENT_COUNT] = {};

    // ---- World markers by slot: a position, a marker type (0 clears the slot) and a parameter.
public:
    static constexpr int MARKER_SLOTS = 64;
    struct cMarker
    {
        float mPosition[3] = {};
        int mType = 0;
        int mParameter = 0;
    };
    // A slot outside 0..63 is ignored.
    void SetMarker(int slot, const VisVector_cl& position, int type, int parameter);
    // Null outside 0..63.
    const cMarker* GetMarker(int slot) const { return slot >= 0 && slot < MARKER_SLOTS ? &mMarkers[slot] : nullptr; }

private:
    cMarker mMarkers[MARKER_SLOTS];
};
