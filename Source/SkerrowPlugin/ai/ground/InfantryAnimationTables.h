#pragma once
#include <cstdint>

// The process-wide tables behind infantry behaviour and animation: which AI main states a
// behaviour may switch to in a situation, which animations a behaviour picks from in a
// situation, and the sequence name of every animation id in each of the four animation sets
// (0 civil, 1 gun, 2 bazooka, 3 Molotov).

// Fills the behaviour action table once; later calls do nothing.
void BuildBehaviourActionTable();
// A random candidate main state for the behaviour in the situation; 0 when the table has none.
int32_t InfantryBehaviourAction(int32_t behaviour, int32_t situation);
// The candidate count of (behaviour, situation); 0 without an entry.
int32_t InfantryBehaviourActionCount(int32_t behaviour, int32_t situation);

// A random animation of the behaviour's pool for the situation; 0 for an empty pool or a
// behaviour without pools (nothing is drawn then).
int32_t InfantryPoolAnimation(int32_t behaviour, int32_t situation);
// The pool itself: its size, with up to `capacity` entries copied out.
int32_t InfantryPool(int32_t behaviour, int32_t situation, int32_t* out, int32_t capacity);

// Fills the animation name table once (at plug-in start).
void BuildInfantryAnimationNames();
// The sequence name of the animation in the set; null when the set has none.
const char* InfantryAnimationName(int32_t animationSet, int32_t animationId);
int32_t InfantryAnimationNameCount();

// The cache of resolved sequences: (set, id) -> the sequence name found on the model, or
// null. `hasSequence` says whether the model has a sequence of that name.
const char* ResolveInfantryAnimation(int32_t animationSet, int32_t animationId,
                                     bool (*hasSequence)(const char* name, const void* model), const void* model);
int32_t InfantryAnimationCacheSize();
void ClearInfantryAnimCache();
