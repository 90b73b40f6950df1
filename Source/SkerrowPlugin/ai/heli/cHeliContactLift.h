#pragma once

// What stands under a player's helicopter where it stands, as its shapes meet it, its body taken
// to stand at `height`.
class iHeliRestUnder
{
public:
    static constexpr float NO_REST = -1.0e30f;

    // The lowest height the body may take sinking by at most `sink`: where it meets what bears it
    // (the ground, a building, a vehicle, a tree); NO_REST when it meets nothing.
    virtual float LowestHeight(float height, float sink) = 0;

protected:
    ~iHeliRestUnder() = default;
};

// How far the collisions' bounces have lifted a player's helicopter above where its flight (the
// player's keys and the flight's assists) put it, and the way back down. The driver owns one and steps it once a fixed step, before it places the body. What the
// physics moved the body up or down since the last placement is dropped: a contact pushes a
// helicopter aside, never up. Key or no key, the lift goes back down at RETURN_SPEED as far as
// what is under the body allows: what holds the body up keeps it up while it does, and lets it
// back down as soon as it no longer does.
class cHeliContactLift
{
public:
    static constexpr float RETURN_SPEED = 40.0f;   // per second
    // Farther in one step than any contact pushes a body: the body was put there.
    static constexpr float PUSH_MAX = 50.0f;

    struct cMove
    {
        float mStart = 0.0f;      // where the step took the body from
        float mHeight = 0.0f;     // where the step leaves the body
        float mReturned = 0.0f;   // of the way there, the lift given back rather than flown
        bool mStopped = false;    // what is under the body stopped its sink
    };

    // Nothing is known of the body: the next step starts from where it stands, lifted by nothing.
    void Forget();
    // One step of `seconds`. `height` is where the body stands, `flight` the flight's own climb (or
    // sink, below 0) and `bounce` what a collision's bounce adds to it this step; the way back
    // never goes under `floor`. A body farther from where the last step placed it than any contact
    // pushes was put there, and starts afresh.
    [[nodiscard]] cMove Step(float height, float flight, float bounce, float floor, float seconds,
                             iHeliRestUnder& under);
    // Where the step placed the body.
    void Placed(float height) { mPlacedHeight = height; }
    float GetLift() const { return mLift; }

private:
    static constexpr float UNPLACED = iHeliRestUnder::NO_REST;

    float mPlacedHeight = UNPLACED;
    float mLift = 0.0f;
};
