#pragma once

// A game camera as the mission switches between them: the player's view, the free
// camera, a cutscene camera. Activating one makes it drive the main view.
class cGameCamera
{
public:
    virtual ~cGameCamera() = default;
    virtual void Activate() = 0;
};
