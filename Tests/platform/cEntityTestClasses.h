#pragma once
#include "Vision/VisBaseEntity_cl.h"

#include <cstdint>
#include <vector>

// An engine entity that records what the engine calls on it.
class cRecordingTestEntity : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cRecordingTestEntity)

public:
    struct cMessage
    {
        int mId;
        intptr_t mParamA;
        intptr_t mParamB;
    };

    cRecordingTestEntity() { ++sLiveCount; }
    ~cRecordingTestEntity() override;

    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    void InitFunction() override { ++mInitCount; }
    void EditorThinkFunction() override { ++mEditorThinkCount; }
    void PreThinkFunction() override { ++mPreThinkCount; }
    // Makes another entity on its first think, as spawning code does.
    void ThinkFunction() override;

    static int sLiveCount;

    std::vector<cMessage> mMessages;
    int mInitCount = 0;
    int mEditorThinkCount = 0;
    int mPreThinkCount = 0;
    int mThinkCount = 0;
    bool mSpawnOnThink = false;
    VisBaseEntity_cl* mFreeOnDestroy = nullptr;      // freed by this entity's destructor
    VisBaseEntity_cl* mDeleteOnDestroy = nullptr;    // deleted outright by it
};

// An entity whose constructor cannot give it what it needs.
class cRefusingTestEntity : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cRefusingTestEntity)

public:
    cRefusingTestEntity() { ++sLiveCount; RefuseCreation(); }
    ~cRefusingTestEntity() override { --sLiveCount; }

    static int sLiveCount;
};

// An entity class that cannot be created by name.
class cNoFactoryTestEntity : public VisBaseEntity_cl
{
    V_DECLARE_DYNAMIC(cNoFactoryTestEntity)
};
