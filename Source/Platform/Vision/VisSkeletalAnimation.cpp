#include "Vision/VisSkeletalAnimation.h"

#include "Vision/VModelTable.h"
#include "Vision/VRecorder.h"
#include "Vision/VisBaseEntity_cl.h"

#include <strings.h>

#include <cmath>
#include <map>
#include <string>

namespace
{
constexpr unsigned FLAG_LOOPED = 1;

std::map<std::string, float>& Sequences()
{
    static std::map<std::string, float> sequences;   // "model|name" -> seconds
    return sequences;
}

std::string KeyOf(const char* model, const char* name) { return std::string(model) + '|' + name; }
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
    const auto found = Sequences().find(KeyOf(model, name));
    if (found != Sequences().end())
        seconds = found->second;
    else if (const VModelInfo* info = VModelTable::Global().FindModel(model))
    {
        for (const VModelSequence& sequence : info->mSequences)
            if (strcasecmp(sequence.mName.AsChar(), name) == 0)
                seconds = sequence.mSeconds;
    }
    if (!(seconds > 0.0f))
        return nullptr;
    VRecorder::Record("SkeletalAnimation %s %s %d %g", model, name, (flags & FLAG_LOOPED) != 0 ? 1 : 0,
                      static_cast<double>(speed));
    return VSmartPtr<VisSkeletalAnimControl_cl>(
        new VisSkeletalAnimControl_cl(seconds, (flags & FLAG_LOOPED) != 0, speed));
}

bool VisSkeletalSequences_Register(const char* modelFile, const char* name, float lengthSeconds)
{
    if (!modelFile || !name || name[0] == '\0' || !std::isfinite(lengthSeconds) || lengthSeconds <= 0.0f)
        return false;
    Sequences()[KeyOf(modelFile, name)] = lengthSeconds;
    return true;
}

void VisSkeletalSequences_Clear() { Sequences().clear(); }
