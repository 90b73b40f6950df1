#pragma once
// The mission's script events as the level script receives them: the named Event_ handlers
// are wrapped (or defined, in a bare script when the mission has none) so each call appends
// "Event_Name|arg|arg..." (the mission, the first argument, left out) to a list the test
// reads back. A handler the level's script already has still runs after the record.
#include "mission/cMission.h"
#include "mission/cMissionScript.h"

#include "Vision/VScriptManager.h"

extern "C" {
#include <lua.h>
}

#include <initializer_list>
#include <string>
#include <vector>

class cScriptEventRecorder
{
public:
    // False when the mission has no script and none loads, or the recorders do not run.
    [[nodiscard]] bool Install(cMission& mission, std::initializer_list<const char*> events)
    {
        mMission = &mission;
        if (!mission.HasScript())
        {
            static constexpr char BARE[] = "-- records the events the test names\n";
            if (!mission.LoadScript("recorded_events.lua", BARE, sizeof(BARE) - 1))
                return false;
            mOwnsScript = true;
        }
        std::string code = "recorded_events = {}\n";
        for (const char* name : events)
            code += std::string("do\n  local previous = ") + name + "\n  function " + name +
                    "(...)\n"
                    "    local line = '" +
                    name +
                    "'\n"
                    "    for i = 2, select('#', ...) do line = line .. '|' .. tostring((select(i, ...))) end\n"
                    "    recorded_events[#recorded_events + 1] = line\n"
                    "    if previous then return previous(...) end\n"
                    "  end\n"
                    "end\n";
        return Run(code.c_str());
    }

    // Drops a script loaded here; the level's own script stays. Call before the mission goes.
    void Uninstall()
    {
        if (mOwnsScript && mMission && mMission->GetScript())
            mMission->GetScript()->Unload();
        mOwnsScript = false;
        mMission = nullptr;
    }

    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        if (!Run("_G.recorded_events_text = table.concat(recorded_events, '\\n')"))
            return {"<no recorder>"};
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "recorded_events_text");
        const std::string text = lua_tostring(state, -1) ? lua_tostring(state, -1) : "";
        lua_pop(state, 1);
        size_t start = 0;
        while (start < text.size())
        {
            const size_t end = text.find('\n', start);
            events.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return events;
    }

    // The events whose record starts with this text.
    int Count(const char* prefix) const
    {
        int count = 0;
        for (const std::string& event : Events())
            count += event.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    void Clear() const { (void)Run("recorded_events = {}"); }

private:
    bool Run(const char* code) const
    {
        return mMission && mMission->GetScript() && mMission->GetScript()->Run(code, "event recorder");
    }

    cMission* mMission = nullptr;
    bool mOwnsScript = false;
};
