/*
 * Starts named animations on entities and remembers the last one started on each. A start takes
 * the length from the registered sequences or else from the model table, makes a control with it
 * and lists that control under the entity. The list is searched by entity address, and an entry
 * stays, even after its animation has ended, until another start on that entity or a call to
 * forget it.
 */
#include "Vision/VisSkeletalAnimation.h"

#include "Vision/VModelTable.h"
#include "Vision/VRecorder.h"
#include "Vision/VisBaseEntity_cl.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr unsigned FLAG_LOOPED = 1;

std::map<std::string, float>& Sequences()
{
    static std::map<std::string, float> sequences;   // "model|name" -> seconds
    return sequences;
}

std::string KeyOf(const char* model, const char* name) { return std::string(model) + '|' + name; }

// What each entity plays now, for drawing; the control is held so its time can be read.
struct cPlaying
{
    // Only compared, not followed, in this code. The entry has to be forgotten when the entity
    // goes, or a new entity at the same address would match it.
    const VisBaseEntity_cl* mEntity;
    VSmartPtr<VisSkeletalAnimControl_cl> mControl;
    VString mName;
};

std::vector<cPlaying>& Playing()
{
    static std::vector<cPlaying> playing;
    return playing;
}
}

VisSkeletalAnimControl_cl::VisSkeletalAnimControl_cl(float lengthSeconds, bool looped, float speed)
    : mControl(lengthSeconds, looped)
{
    mControl.SetSpeed(speed);
}

VSmartPtr<VisSkeletalAnimControl_cl> VisAnimConfig_StartSkeletalAnimation(VisBaseEntity_cl* entity, const char* name,
                                                                          unsigned flags, float speed)
{
    if (!entity || !name || name[0] == '\0' || !std::isfinite(speed))
        return nullptr;
    const char* model = entity->GetModelFileName();
    float seconds = 0.0f;
    // A registered length wins over the model table. This lookup is case-sensitive while the
    // table's names match in any case: with only "Run" registered, a start of "run" goes on to the
    // table.
    const auto found = Sequences().find(KeyOf(model, name));
    if (found != Sequences().end())
        seconds = found->second;
    else if (const VModelInfo* info = VModelTable::Global().FindModel(model))
    {
        // The loop runs on after a match, so of two sequences with the same name the later one's
        // length is used.
        for (const VModelSequence& sequence : info->mSequences)
            if (strcasecmp(sequence.mName.AsChar(), name) == 0)
                seconds = sequence.mSeconds;
    }
    // Zero means nothing was found. The negated test also refuses a NaN length, which "seconds <=
    // 0" would let through.
    if (!(seconds > 0.0f))
        return nullptr;
    VRecorder::Record("SkeletalAnimation %s %s %d %g", model, name, (flags & FLAG_LOOPED) != 0 ? 1 : 0,
                      static_cast<double>(speed));
    VSmartPtr<VisSkeletalAnimControl_cl> control(
        new VisSkeletalAnimControl_cl(seconds, (flags & FLAG_LOOPED) != 0, speed));
    // Dropping the old entry first keeps one entry per entity; the search returns the first match,
    // which would otherwise be the older animation.
    VisSkeletalAnimation_Forget(entity);
    Playing().push_back({entity, control, name});
    return control;
}

// The name is written only on a match. It and the control belong to the list entry, so use both
// before the next start or forget.
const VisSkeletalAnimControl_cl* VisSkeletalAnimation_FindPlaying(const VisBaseEntity_cl* entity, const char*& name)
{
    for (const cPlaying& playing : Playing())
        if (playing.mEntity == entity)
        {
            name = playing.mName.AsChar();
            return playing.mControl.GetPtr();
        }
    return nullptr;
}

void VisSkeletalAnimation_Forget(const VisBaseEntity_cl* entity)
{
    std::vector<cPlaying>& playing = Playing();
    playing.erase(std::remove_if(playing.begin(), playing.end(),
                                 [entity](const cPlaying& p) { return p.mEntity == entity; }),
                  playing.end());
}

bool VisSkeletalSequences_Register(const char* modelFile, const char* name, float lengthSeconds)
{
    if (!modelFile || !name || name[0] == '\0' || !std::isfinite(lengthSeconds) || lengthSeconds <= 0.0f)
        return false;
    Sequences()[KeyOf(modelFile, name)] = lengthSeconds;
    return true;
}

void VisSkeletalSequences_Clear() { Sequences().clear(); }
