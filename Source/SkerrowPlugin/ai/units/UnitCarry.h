#pragma once

class cAiUnit;
class cRefTargetEntity;

// Level start: an object placed under the owner rides with it from now on, keeping its place
// relative to the unit. Trains, infantry, areas and a null owner are refused (false).
[[nodiscard]] bool CarryObject(cRefTargetEntity* entity, cAiUnit* owner);
