-- The take-off check, appended to a copy of the outpost's mission script whose key 6 calls
-- StartTakeOffCheck: the player's gunship lands where it hovers; the player's keys lift it again.
local OutpostHelicopterLanded = Event_HelicopterLanded
function Event_HelicopterLanded(mission, scriptId, objectKey)
    print("helicopter landed " .. scriptId)
    if OutpostHelicopterLanded then
        OutpostHelicopterLanded(mission, scriptId, objectKey)
    end
end

local OutpostHelicopterTakeOff = Event_HelicopterTakeOff
function Event_HelicopterTakeOff(mission, scriptId, objectKey)
    print("helicopter took off " .. scriptId)
    if OutpostHelicopterTakeOff then
        OutpostHelicopterTakeOff(mission, scriptId, objectKey)
    end
end

function StartTakeOffCheck(mission)
    mission:StartLanding("player_heli")
    print("take-off check: landing")
end
