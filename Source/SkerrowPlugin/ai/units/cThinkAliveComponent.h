#pragma once
#include "entities/tComponentRecord2.h"

class cAiUnit;

// The think records that make a unit think, one manager per life state: a unit is in the
// manager of its state only while it is active. Each calls its owner's think every step.
struct cThinkAliveComponent : tComponentRecord2<cAiUnit>
{
    void Update(float dtSeconds);
};

struct cThinkDyingComponent : tComponentRecord2<cAiUnit>
{
    void Update(float dtSeconds);
};

// Until the body is removed.
struct cThinkDeadComponent : tComponentRecord2<cAiUnit>
{
    void Update(float dtSeconds);
};

// Steps the unit's behaviour state machine while it is active and alive.
struct cFSMComponent : tComponentRecord2<cAiUnit>
{
    void Update(float dtSeconds);
};

// Runs the unit's driver while it has one and rides on no parent; a dead unit's record
// removes itself.
struct cDriverComponent : tComponentRecord2<cAiUnit>
{
    void Update(float dtSeconds);
};
