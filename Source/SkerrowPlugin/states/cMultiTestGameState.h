#pragma once

#include "states/cGameState.h"
#include "player/cPlayer.h"

#include <memory>

class VInputMap;

// Game state 8, the network test on the prototype level, with two player records of its own.
// Only a request that names it creates it.
class cMultiTestGameState : public cGameState
{
public:
    static constexpr const char* PROTOTYPE_SCENE = "data\\level\\prototype";

    cMultiTestGameState();
    ~cMultiTestGameState() override;

    void Init(bool inEditor) override;

private:
    cPlayer mPlayers[2];
    std::unique_ptr<VInputMap> mInputMap;
};
