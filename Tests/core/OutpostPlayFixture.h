#pragma once
// The outpost played as the program plays it: bodies, contacts and thinks run in each step,
// which the bare walk leaves out. The base entities' set-HP and kill handlers are set for the
// run and the earlier ones put back after it.
#include "core/GameWalkFixture.h"

#include "entities/cBaseEntity.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cstring>

class OutpostPlayFixture : public GameWalkFixture
{
protected:
    void SetUp() override
    {
        vPhysXModule::Install();
        GameWalkFixture::SetUp();
        if (HasFatalFailure())
            return;
        mPreviousSetHP = cMsgSetHP::sHandler;
        mPreviousKill = cMsgKill::sHandler;
        BaseEntity_RegisterMessageHandlers();
        RegisterHandlers();
        StartFirstLevelAsHost();
        EnterPlay();
    }

    void TearDown() override
    {
        GameWalkFixture::TearDown();
        vPhysXModule::Uninstall();
        cMsgSetHP::sHandler = mPreviousSetHP;
        cMsgKill::sHandler = mPreviousKill;
    }

    // The suite's own handlers, set before the level starts.
    virtual void RegisterHandlers() {}

    // A frame, then the think and physics passes of its steps.
    void PlayFrame()
    {
        RunFrame();
        vPhysXModule* physics = vPhysXModule::GetInstance();
        for (int step = 0; step < 5; ++step)
        {
            Vision::Game().RunThink();
            if (physics)
            {
                physics->Step(STEP_SECONDS);
                physics->FetchResults();
            }
        }
    }

    template <class tPredicate>
    bool PlayUntil(tPredicate done, int maxFrames)
    {
        for (int frame = 0; frame < maxFrames && !done(); ++frame)
            PlayFrame();
        return done();
    }

    static cBaseEntity* ByKey(const char* key)
    {
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (auto* entity = dynamic_cast<cBaseEntity*>(Vision::Game().GetEntity(i)))
                if (entity->GetObjectKey() && std::strcmp(entity->GetObjectKey(), key) == 0)
                    return entity;
        return nullptr;
    }

private:
    cMsgSetHP::tHandler mPreviousSetHP = nullptr;
    cMsgKill::tHandler mPreviousKill = nullptr;
};
