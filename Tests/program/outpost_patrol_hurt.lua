
-- The patrol-helicopter burst check: once the opening cutscene is over the script watches the
-- patrol helicopter's health and says so the first time it falls.
local PatrolCheckCutsceneFinished = Event_CutsceneFinished
function Event_CutsceneFinished(mission, identifier)
    PatrolCheckCutsceneFinished(mission, identifier)
    mission:CheckUnitHealth("patrol", "heli_patrol", 99.99)
end

function UnitHealth_patrol(mission)
    print("patrol helicopter hurt")
end
