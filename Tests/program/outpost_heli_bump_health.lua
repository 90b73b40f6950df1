-- The helicopters' bump check: once the opening cutscene is over the script watches the player's
-- gunship and the circling helicopter and says each time one's health falls, and what is left.
-- At most one health watch fires a look, so the other one's fall at the same meeting would be
-- heard a look later: each firing says both helicopters' health as it reads at that look.
local BumpCheckCutsceneFinished = Event_CutsceneFinished
function Event_CutsceneFinished(mission, identifier)
    BumpCheckCutsceneFinished(mission, identifier)
    mission:CheckUnitHealth("gunship", "player_heli", 99.999)
    mission:CheckUnitHealth("circler", "heli_circler", 99.999)
end

local function BumpCheckHealth(mission, name, unit, otherName, otherUnit)
    local percent = mission:GetRelativeHealth(unit)
    print(string.format("health %s %.3f", name, percent))
    print(string.format("health %s %.3f", otherName, mission:GetRelativeHealth(otherUnit)))
    mission:CheckUnitHealth(name, unit, percent - 0.001)
end

function UnitHealth_gunship(mission)
    BumpCheckHealth(mission, "gunship", "player_heli", "circler", "heli_circler")
end

function UnitHealth_circler(mission)
    BumpCheckHealth(mission, "circler", "heli_circler", "gunship", "player_heli")
end
