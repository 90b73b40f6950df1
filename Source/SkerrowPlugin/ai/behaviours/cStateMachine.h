#pragma once

// Base of the object-style state machines a cover behaviour attaches to its unit. The
// unit owns the attached machine and frees it with itself.
class cStateMachine
{
public:
    virtual ~cStateMachine() = default;
    // Enters the initial state.
    virtual void Start() {}
    // One behaviour period.
    virtual void Update() {}
    // The unit's driver was started with an empty route.
    virtual void OnRouteFinished() {}
};
