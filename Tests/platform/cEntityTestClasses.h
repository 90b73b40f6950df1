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

    static int sLiveCount;

    std::vector<cMessage> mMessages;
    int mInitCount = 0;
    int mEditorThinkCount = 0;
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
