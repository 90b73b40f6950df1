#pragma once
#include <cstdint>
#include "core/cStringKey64.h"

#include <map>

class cMission;

// Unit events waiting for the mission script: a fixed table the mission drains in post
// order. Names longer than a field are cut; a full table drops the new event.
class cScriptEventQueue
{
public:
    static constexpr int CAPACITY = 256;
    static constexpr int TEXT_CHARS = 64;

    struct cEvent
    {
        char mEntityName[TEXT_CHARS];
        char mEntityKey[TEXT_CHARS];
        char mEventName[TEXT_CHARS];
        char mParameter[TEXT_CHARS];
    };

    static cScriptEventQueue& Instance();

    // False when the table is full or the event has no name.
    [[nodiscard]] bool Push(const char* entityName, const char* entityKey, const char* eventName,
                            const char* parameter);
    int GetCount() const { return mCount; }
    const cEvent* Get(int index) const;    // null outside 0 .. count - 1
    void Clear() { mCount = 0; }
    // The queue and the cache of handled events (the level reset).
    void ClearAll();
    // An identifier whose "Event_" name fits 62 characters.
    static bool IsEventName(const char* eventName);
    // Whether the mission's script defines "Event_" + name; asked once a level, then cached.
    bool HasEventFunction(cMission& mission, const char* eventName);
    // Calls "Event_" + name ("*sss": script id, object key, parameter) for every entry in
    // post order, then empties the queue. Events posted by a handler wait for the next flush.
    void Flush(cMission& mission);

private:
    cEvent mEvents[CAPACITY] = {};
    int mCount = 0;
    std::map<cStringKey64, bool> mHandled;
};
