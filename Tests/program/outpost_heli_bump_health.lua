
-- The helicopters' bump check: once the opening cutscene is over the script watches the player's
-- gunship and the circling helicopter and says each time one's health falls, and what is left.
local BumpCheckCutsceneFinished = Event_CutsceneFinished
function Event_CutsceneFinished(mission, identifier)
    BumpCheckCutsceneFinished(mission, identifier)
    mission:CheckUnitHealth("gunship", "player_heli", 99.999)
    mission:CheckUnitHealth("circler", "heli_circler", 99.999)
end

local function BumpCheckHealth(mission, name, unit)
    local percent = mission:GetRelativeHealth(unit)
    print(string.format("health %s %.3f", name, percent))
    mission:CheckUnitHealth(name, unit, percent - 0.001)
end

function UnitHealth_gunship(mission)
    BumpCheckHealth(mission, "gunship", "player_heli")
end

function UnitHealth_circler(mission)
    BumpCheckHealth(mission, "circler", "heli_circler")
end
