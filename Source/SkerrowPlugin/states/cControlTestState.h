#pragma once

#include "states/cGameState.h"
#include "entities/cEntityHandle.h"

#include "Vision/VString.h"

#include <memory>

class VInputMap;

// Game state 7, the controller test: the first local player drives the level's
// "PlayerEntity" unit. Only a request that names it creates it.
class cControlTestState : public cGameState
{
public:
    static constexpr const char* PLAYER_ENTITY_KEY = "PlayerEntity";

    cControlTestState();
    ~cControlTestState() override;

    void Init(bool inEditor) override;
    void DeInit() override;

    const char* GetLevelScene() const { return mLevelScene.AsChar(); }
    // The level's player unit, resolved now; null when the level has none.
    cRefTargetEntity* GetPlayerUnit() const { return mPlayerUnit.Get(); }

private:
    cEntityHandle mPlayerUnit;
    std::unique_ptr<VInputMap> mInputMap;
    VString mLevelScene;
};
