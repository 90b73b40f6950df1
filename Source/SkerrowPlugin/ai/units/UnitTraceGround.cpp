/*
 * Writes the drawn wheel angles of land vehicles to the unit trace, and nothing for other units or
 * a null file.
 */
#include "ai/units/UnitTraceGround.h"

#include "ai/ground/cTankAI.h"

void UnitTrace_WriteGround(const cAiUnit& unit, float gameTime, FILE* out)
{
    const auto* tank = dynamic_cast<const cTankAI*>(&unit);
    if (!tank || !out)
        return;
    float roll = 0.0f;
    float steer = 0.0f;
    if (tank->GetDrawnWheelAngles(roll, steer))
        fprintf(out, "wheels %.2f %s %.1f %.1f\n", gameTime, unit.GetObjectKey(), roll, steer);
}
