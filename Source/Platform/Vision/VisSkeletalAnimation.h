#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VTransitionStateMachine.h"

class VisBaseEntity_cl;

// A skeletal animation the engine started on an entity, counted: whoever started it holds
// it. Headless nothing draws it, so its holder steps it once a game step.
class VisSkeletalAnimControl_cl : public VRefCounter
{
public:
    VisSkeletalAnimControl_cl(float lengthSeconds, bool looped, float speed);

    void Advance(float seconds) { mControl.Advance(seconds); }
    // A one-shot animation has played to its end (or, played backwards, its start).
    bool IsFinished() const { return mControl.IsEndReached(); }
    float GetTime() const { return mControl.GetTime(); }
    float GetLength() const { return mControl.GetLength(); }
    float GetSpeed() const { return mControl.GetSpeed(); }

private:
    VisAnimControl_cl mControl;
};

// The engine's start of a named skeletal animation on an entity (flags 0: played once).
// Null when the entity's model holds no sequence of that name.
VSmartPtr<VisSkeletalAnimControl_cl> VisAnimConfig_StartSkeletalAnimation(VisBaseEntity_cl* entity, const char* name,
                                                                          unsigned flags, float speed);

// The animation last started on the entity, which the renderer poses it by, and its name;
// null when none was. Forgotten when the entity goes.
const VisSkeletalAnimControl_cl* VisSkeletalAnimation_FindPlaying(const VisBaseEntity_cl* entity, const char*& name);
void VisSkeletalAnimation_Forget(const VisBaseEntity_cl* entity);

// The sequences a model file holds, as model loading reads them: name and length. A length
// that is not a positive number, or an empty name, is refused.
[[nodiscard]] bool VisSkeletalSequences_Register(const char* modelFile, const char* name, float lengthSeconds);
void VisSkeletalSequences_Clear();
