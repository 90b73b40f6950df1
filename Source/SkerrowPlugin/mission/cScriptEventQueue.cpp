/*
 * Holds posted events in a fixed table and later calls the matching script function for each. Push
 * copies the texts, so callers need not keep them alive; Flush takes the waiting entries out of
 * the table before the first handler runs. HasEventFunction keeps its own cache of answers, which
 * outlives a flush and is emptied by ClearAll.
 */
#include "mission/cScriptEventQueue.h"

#include "mission/cMission.h"
#include "mission/cMissionScript.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
// A null text becomes an empty one; longer texts keep their first 63 characters and stay
// terminated.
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

// The pointer leads into the live table, so a later Push may overwrite the entry once the queue
// has been emptied.
const cScriptEventQueue::cEvent* cScriptEventQueue::Get(int index) const
{
    return index >= 0 && index < mCount ? &mEvents[index] : nullptr;
}

void cScriptEventQueue::ClearAll()
{
    mCount = 0;
    mHandled.clear();
}

bool cScriptEventQueue::IsEventName(const char* eventName)
{
    if (!eventName || !(std::isalpha(static_cast<unsigned char>(eventName[0])) || eventName[0] == '_'))
        return false;
    const size_t length = std::strlen(eventName);
    // "Event_" takes 6 characters, so a name may have up to 56: 56 + 6 = 62 passes, 57 fails.
    if (length + 6 > 62)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (!(std::isalnum(static_cast<unsigned char>(eventName[i])) || eventName[i] == '_'))
            return false;
    return true;
}

bool cScriptEventQueue::HasEventFunction(cMission& mission, const char* eventName)
{
    if (!IsEventName(eventName) || !mission.GetScript())
        return false;
    char function[64];
    std::snprintf(function, sizeof(function), "Event_%s", eventName);
    const cStringKey64 key(function);
    const auto cached = mHandled.find(key);
    if (cached != mHandled.end())
        return cached->second;
    // A "no" is cached as well, so a function defined after the first question goes unnoticed
    // until ClearAll.
    const bool handled = mission.GetScript()->HasFunction(function);
    mHandled[key] = handled;
    return handled;
}

void cScriptEventQueue::Flush(cMission& mission)
{
    // Handlers may post again: those entries wait for the next flush.
    const int count = mCount;
    static cEvent events[CAPACITY];   // main thread only; too big for the stack
    std::memcpy(events, mEvents, sizeof(cEvent) * static_cast<size_t>(count));
    // Emptied before the calls, so a handler's Push starts at slot 0 of the table while the loop
    // reads the copy.
    mCount = 0;
    // Room for the longest stored name: 6 + 63 characters and the terminator make 70 of 72.
    char function[TEXT_CHARS + 8];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(function, sizeof(function), "Event_%s", events[i].mEventName);
        (void)mission.CallScriptFunction(function, "*sss", events[i].mEntityName, events[i].mEntityKey,
                                         events[i].mParameter);
    }
}
