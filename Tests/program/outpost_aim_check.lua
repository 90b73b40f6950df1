
-- The aim check, appended to a copy of the outpost's mission script whose key 6 calls
-- StartAimCheck: the player's gunship, made invulnerable, hovers west of the warehouse facing its
-- west wall (which stands 1200 ahead, from 600 south to 1800 north of the gunship's line).
local AIM_CHECK_HELI = Vision.VisVector_cl(-1200, 600, 450)
local aimCheckRunning = false

local OutpostEntityKilled = Event_EntityKilled
function Event_EntityKilled(mission, scriptId, objectKey, parameter)
    if not aimCheckRunning then
        OutpostEntityKilled(mission, scriptId, objectKey, parameter)
    end
end

function StartAimCheck(mission)
    aimCheckRunning = true
    mission:SetInvulnerable("player_heli", 1)
    mission:TeleportUnit("player_heli", AIM_CHECK_HELI)
    print("aim check started")
end
