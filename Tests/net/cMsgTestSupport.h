/*
 * Replaces the three static hooks of cMsgStream with a map from ids to entities and a clock set by
 * hand, and turns stream bytes and VString text into standard containers that tests can compare.
 * The hooks are plain function pointers, so the lambdas capture nothing and find their data
 * through the static sActive. One scope at a time may therefore be alive.
 */
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"
#include "net/cMsgStream.h"

// Stands in for the network entity table and the connection clock while a test runs;
// puts back whatever hooks were set before.
class cMsgHookScope
{
public:
    cMsgHookScope()
        : mNetIdOf(cMsgStream::sNetIdOfEntity), mEntityOf(cMsgStream::sEntityOfNetId),
          mTime(cMsgStream::sCurrentTimeMs)
    {
        sActive = this;
        cMsgStream::sNetIdOfEntity = [](const VisBaseEntity_cl* entity) -> uint32_t {
            // Searches by value, so an entity registered under several ids gets the lowest one; 0
            // stands for an entity that is not registered.
            for (const auto& [id, registered] : sActive->mEntities)
                if (registered == entity)
                    return id;
            return 0;
        };
        cMsgStream::sEntityOfNetId = [](uint32_t id) -> VisBaseEntity_cl* {
            const auto found = sActive->mEntities.find(id);
            return found == sActive->mEntities.end() ? nullptr : found->second;
        };
        cMsgStream::sCurrentTimeMs = []() -> uint32_t { return sActive->mTimeMs; };
    }
    ~cMsgHookScope()
    {
        cMsgStream::sNetIdOfEntity = mNetIdOf;
        cMsgStream::sEntityOfNetId = mEntityOf;
        cMsgStream::sCurrentTimeMs = mTime;
        // Cleared last, once the old hooks are back and the lambdas that dereference it are no
        // longer installed.
        sActive = nullptr;
    }
    cMsgHookScope(const cMsgHookScope&) = delete;
    cMsgHookScope& operator=(const cMsgHookScope&) = delete;

    void Register(uint32_t netId, VisBaseEntity_cl* entity) { mEntities[netId] = entity; }
    void Unregister(uint32_t netId) { mEntities.erase(netId); }
    void SetTimeMs(uint32_t timeMs) { mTimeMs = timeMs; }

private:
    static inline cMsgHookScope* sActive = nullptr;
    std::map<uint32_t, VisBaseEntity_cl*> mEntities;
    uint32_t mTimeMs = 0;
    uint32_t (*mNetIdOf)(const VisBaseEntity_cl*);
    VisBaseEntity_cl* (*mEntityOf)(uint32_t);
    uint32_t (*mTime)();
};

inline std::vector<uint8_t> WrittenBytes(const cMsgStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetWritePos());
}

inline std::string AsString(const VString& text)
{
    return std::string(text.AsChar(), static_cast<size_t>(text.GetLength()));
}
