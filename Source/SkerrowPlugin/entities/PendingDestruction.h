#pragma once
#include "entities/cEntityHandle.h"

// Killed base entities waiting for their visible destruction. Deaths append their handle;
// once a step the mission drains the list a few at a time, farthest from the camera first,
// only for entities the renderer has seen and only while the frame rate allows.
// Main thread only.

constexpr int PENDING_DESTRUCTION_CAPACITY = 512;
constexpr int PENDING_DESTRUCTIONS_PER_STEP = 7;
// Average frame time above which the running game holds destructions back.
constexpr float PENDING_DESTRUCTION_SLOW_FRAME_SECONDS = 0.0625f;

// False when the list is full: the death then shows no destruction (reported once until
// the list has room again).
[[nodiscard]] bool PendingDestruction_Add(const cEntityHandle& handle);
// The step's destructions; see above.
void PendingDestruction_Process();
// A level change: every entry, the frame-time average and its clock reading go.
void PendingDestruction_Clear();

int PendingDestruction_GetCount();
cEntityHandle PendingDestruction_GetHandle(int row);    // empty outside the list
float PendingDestruction_GetAverageFrameSeconds();

// Seconds from a steady clock; null restores the engine's (the wall clock in real time).
void PendingDestruction_SetClock(double (*nowSeconds)());
// Whether the game runs (play state, no change pending, the overlay's first flag clear);
// null restores that test. Only the running game holds destructions back.
void PendingDestruction_SetRunningGameQuery(bool (*isRunningGame)());
