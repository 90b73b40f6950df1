#pragma once
#include <cstdint>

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

private:
    cEvent mEvents[CAPACITY] = {};
    int mCount = 0;
};
