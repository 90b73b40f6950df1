#pragma once
#include "entities/cBaseEntityClass.h"

#include "Vision/VisVector_cl.h"

// A pole kind's configuration: up to four points in the pole's frame where cables hang.
class cWireNodeClass : public cBaseEntityClass
{
public:
    static constexpr int MAX_POINTS = 4;

    explicit cWireNodeClass(const char* settingsKey);
    ~cWireNodeClass() override;

    // "WireNode_1" .. "WireNode_4" as x/y/z; an absent key leaves the point at zero, and a
    // point at zero holds no cable.
    void Load(cSettingsDatabase& settings) override;

    VisVector_cl mPoints[MAX_POINTS];
    int mPointCount = 0;
};
