#pragma once

#include "Vision/VColorRef.h"

// A screen fade the mission's script asks for, handed to the screen-fade list.
struct cScreenFadeRequest
{
    int mType = 0;
    float mTimeIn = 0.0f;
    float mTimeOut = 0.0f;
    VColorRef mColour;
};

void ScreenFadeRequest_Add(int type, float timeIn, float timeOut, VColorRef colour);
// The latest request and how many were made.
const cScreenFadeRequest& ScreenFadeRequest_GetLast();
int ScreenFadeRequest_GetCount();
