#pragma once
#include <cstddef>
#include <cstdint>

// What the editor's status line above a unit shows.
struct cUnitStatus
{
    int mBehaviour = 0;
    int mBehaviourStep = 0;
    const char* mObjectKey = "";
    const char* mScriptId = "";
    const char* mSettingsKey = "";
    int mTeam = 0;
    uint32_t mNetId = 0;
    int mFlyState = 0;             // a helicopter's: 1 taking off, another non-zero landing
    float mRotorSpeed = 0.0f;
};

// The debug name of a behaviour id; "?" outside the table.
const char* UnitStatus_GetBehaviourName(int behaviour);

// Writes the line into the buffer, cut to fit (the terminator always included); the
// length written. The texts are copied as they are, never read as formats.
size_t UnitStatus_Format(char* buffer, size_t size, const cUnitStatus& status);
