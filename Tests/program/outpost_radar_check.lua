
-- The radar check, appended to a copy of the outpost's mission script: the gun emplacement
-- Gun1 watches the sky as the outpost's radar from the start of play, filling a 10 s meter
-- while the gunship flies above 100; the copy's key 6 shoots it down.
local RadarCheckInit = Init
function Init(mission)
    RadarCheckInit(mission)
    mission:InitRadarDetect(10, 1)
    mission:AddUnitToRadarDetect("Gun1", 100, 1)
end

function Event_RadarDetected(mission)
    print("radar detected")
end
