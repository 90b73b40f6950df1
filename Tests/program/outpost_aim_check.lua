
-- The aim check, appended to a copy of the outpost's mission script whose key 6 calls
-- StartAimCheck: the player's gunship, made invulnerable, hovers low west of the warehouse facing
-- its west wall: south of the barn's line, so that neither its tail nor the chase view behind it
-- reaches into the barn, and low enough that every seat's crosshair stands on the wall below the
-- eave, not on the roof's slope, which the gun under the view cannot see past the eave. Every other
-- unit is switched off, so that nothing the crosshair passes is locked.
-- A second key 6, a second after the first, sets the outpost's tank, invulnerable, on the open
-- ground 800 ahead of where the gunship really hovers, for the crosshair to lock on.
local AIM_CHECK_HELI = Vision.VisVector_cl(-1200, -100, 150)
local AIM_CHECK_IDLE = "guard_1;guard_2;guard_3;guard_4;villager_1;villager_2;Gun1;squad_1;squad_2;" ..
    "train_loco;supply_truck;reinforcement_1;cargo_plane;corridor_walker;heli_patrol;heli_circler;Critter1;" ..
    "soldier_1;soldier_2;soldier_3;soldier_4;convoy_tank_1;convoy_tank_2;traffic_car_1;node_walker;" ..
    "raider_1;raider_2;flak_nest;yard_soldier;enemy_tank"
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
    mission:DeactivateUnit(AIM_CHECK_IDLE)
    mission:TeleportUnit("player_heli", AIM_CHECK_HELI)
    mission:DelayedCall(1, [[self:DebugKeyPress("6", "PlaceAimCheckTank(self)")]])
    print("aim check started")
end

function PlaceAimCheckTank(mission)
    local heli = mission:FindEntity("player_heli")
    if not heli then
        return
    end
    local at = heli:GetPosition()
    mission:ActivateUnit("enemy_tank")
    mission:SetInvulnerable("enemy_tank", 1)
    mission:TeleportUnit("enemy_tank", Vision.VisVector_cl(at.x + 800, at.y, 30))
    print("aim check tank placed")
end
