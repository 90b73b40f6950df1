#include "mission/cMission.h"

namespace
{
const char* Text(const char* text) { return text ? text : ""; }
}

// The texts are plain string arguments of the handler: a name from the level is never run.
void cMission::RaiseHelicopterStartLanding(const char* scriptId, const char* objectKey, const char* areaName)
{
    (void)CallScriptFunction("Event_HelicopterStartLanding", "*sss", Text(scriptId), Text(objectKey), Text(areaName));
}

void cMission::RaiseHelicopterLanded(const char* scriptId, const char* objectKey)
{
    (void)CallScriptFunction("Event_HelicopterLanded", "*ss", Text(scriptId), Text(objectKey));
}

void cMission::RaiseHelicopterTakeOff(const char* scriptId, const char* objectKey)
{
    (void)CallScriptFunction("Event_HelicopterTakeOff", "*ss", Text(scriptId), Text(objectKey));
}
