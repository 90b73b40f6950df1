#include "mission/cScriptEventQueue.h"

#include <cstdio>

namespace
{
void CopyText(char (&target)[cScriptEventQueue::TEXT_CHARS], const char* text)
{
    std::snprintf(target, sizeof(target), "%s", text ? text : "");
}
}

cScriptEventQueue& cScriptEventQueue::Instance()
{
    static cScriptEventQueue queue;
    return queue;
}

bool cScriptEventQueue::Push(const char* entityName, const char* entityKey, const char* eventName,
                             const char* parameter)
{
    if (mCount >= CAPACITY || !eventName || eventName[0] == '\0')
        return false;
    cEvent& event = mEvents[mCount++];
    CopyText(event.mEntityName, entityName);
    CopyText(event.mEntityKey, entityKey);
    CopyText(event.mEventName, eventName);
    CopyText(event.mParameter, parameter);
    return true;
}

const cScriptEventQueue::cEvent* cScriptEventQueue::Get(int index) const
{
    return index >= 0 && index < mCount ? &mEvents[index] : nullptr;
}
