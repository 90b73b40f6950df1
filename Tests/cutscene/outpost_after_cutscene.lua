
-- The tests' copy tells when the after-cutscene command runs.
local OutpostIntroOverOnce = OutpostIntroOver
function OutpostIntroOver(mission)
    print("after the cutscene")
    OutpostIntroOverOnce(mission)
end
