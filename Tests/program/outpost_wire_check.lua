-- The power-line check, appended to a copy of the outpost's mission script whose key 6 calls
-- StartWireCheck: the player's gunship (1400 long), facing east as it starts, is put west of the line's
-- first pole, halfway up it; the player's forward key flies it into the pole.
function StartWireCheck(mission)
    mission:TeleportUnit("player_heli", Vision.VisVector_cl(-3900, -1650, 195))
    print("wire check: in front of the pole")
end
