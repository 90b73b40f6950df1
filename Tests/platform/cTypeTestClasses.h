#pragma once
#include "Vision/VColorRef.h"
#include "Vision/VModule.h"
#include "Vision/VString.h"
#include "Vision/VTypedObject.h"
#include "Vision/VisVector_cl.h"

// The plug-in module the test classes name.
extern VModule gTypeTestModule;

// Three levels of typed objects, each with its own variables, so that together they
// hold a member of every variable kind. Constructor values differ from the defaults.
class cTypeTestBase : public VTypedObject
{
    V_DECLARE_DYNCREATE(cTypeTestBase)
    V_DECLARE_VARTABLE(cTypeTestBase)

public:
    int mSaveId = 99;
    unsigned int mSeed = 99;
};

class cTypeTestMiddle : public cTypeTestBase
{
    V_DECLARE_DYNCREATE(cTypeTestMiddle)
    V_DECLARE_VARTABLE(cTypeTestMiddle)

public:
    float mRadius = 99.0f;
    int mTeam = 99;
    int mActive = 99;           // 32-bit boolean
    bool mLooping = true;       // 1-byte boolean
};

class cTypeTestLeaf : public cTypeTestMiddle
{
    V_DECLARE_DYNCREATE(cTypeTestLeaf)
    V_DECLARE_VARTABLE(cTypeTestLeaf)

public:
    void OnVariableValueChanged(VisVariable_cl* variable, const char* value) override;

    VisVector_cl mRotationStrength{9.0f, 9.0f, 9.0f, 1.0f};
    float mAxis[3] = {9.0f, 9.0f, 9.0f};
    VString mSettingsKey = "constructed";
    VString mBirthBuilding = "constructed";   // a variable without a default
    char mEffectName[8] = "ctor";
    char mGuard[4] = {'G', 'G', 'G', 'G'};     // must survive every write to mEffectName
    VColorRef mDebugColor{9, 9, 9, 9};

    int mChangeCount = 0;
    VString mLastChangedName;
};

// An editor shape: a thin subclass with its own record and table, listing exactly
// the leaf's variables.
class cTypeTestShape : public cTypeTestLeaf
{
    V_DECLARE_DYNCREATE(cTypeTestShape)
    V_DECLARE_VARTABLE(cTypeTestShape)
};

// A class with a record but no factory: it cannot be created by name.
class cTypeTestNoFactory : public cTypeTestBase
{
    V_DECLARE_DYNAMIC(cTypeTestNoFactory)
};

// A serialisable class (schema 0) with no variable table.
class cTypeTestSerial : public VTypedObject
{
    V_DECLARE_DYNCREATE(cTypeTestSerial)
};
