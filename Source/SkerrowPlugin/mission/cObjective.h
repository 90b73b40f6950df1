#pragma once

#include "Vision/VString.h"
#include "entities/cEntityHandle.h"

#include <vector>

// Objective states and marker kinds as the scripts see them.
enum eObjectiveState : int
{
    os_Inactive = 0,
    os_Active = 1,
    os_Completed = 2,
    os_Failed = 3,
    os_Cancelled = 4,
    os_Debug_Cancelled = 5,
    os_MAX = 6,
};

enum eObjectiveType : int
{
    OT_NONE = 0,
    OT_ENEMY = 1,
    OT_FRIENDLY = 2,
    OT_NEUTRAL = 3,
    OT_WARNING = 4,
};

// One registered objective; its index in the mission's list is its identity.
struct cObjective
{
    VString mIdentifier;
    int mState = os_Inactive;
    int mParent = -1;
    int mText = 0;
    int mDescription = 0;
    bool mPrimary = false;
    int mScore = 0;

    // One set of markers: the physics entities the key found when the set was added.
    struct cMarker
    {
        VString mEntityKey;
        int mType = OT_NONE;
        std::vector<cEntityHandle> mEntities;
        float mHeight = 0.0f;
    };
    std::vector<cMarker> mMarkers;
};
