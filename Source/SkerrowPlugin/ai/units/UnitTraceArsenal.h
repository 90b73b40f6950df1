#pragma once
#include <cstdio>

class cAiUnit;

// Lines of the unit trace about the guns that aim at aircraft: for each flak gun and each
// shell-firing lobbing weapon of the unit, "arsenal <time> <unit> <weapon> <turret pitch in
// degrees> <target or ->".
void UnitTrace_WriteArsenal(const cAiUnit& unit, float gameTime, FILE* out);
// For each weapon of the unit that has launched anything: "shots <time> <unit> <weapon> <bullet
// type or -> <shots>", counted at launch, fake shots left out.
void UnitTrace_WriteShots(const cAiUnit& unit, float gameTime, FILE* out);
// Once a block: "flak <time> <bursts so far> <x> <y> <z>" after new flak bursts (the last
// one's point), and "samlock <time> <sound> <seconds left>" while the first local player's lock
// warning sounds, and "incoming <time> <records>" with the active incoming-missile records of that
// player's HUD.
void UnitTrace_WriteCues(float gameTime, FILE* out);
