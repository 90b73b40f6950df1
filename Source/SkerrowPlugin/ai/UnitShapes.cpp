// The editor shapes of the units and the path-flying plane.
#include "ai/cAirPlaneOnPath.h"
#include "ai/cArtilleryAI.h"
#include "ai/cCritterAI.h"
#include "ai/cHeliAI.h"
#include "ai/cMachineGunAI.h"
#include "ai/cMine.h"
#include "ai/cOilField.h"
#include "ai/cTankAI.h"
#include "ai/cTrainAI.h"
#include "entities/EditorShape.h"

// Each line pairs an editor shape name with an entity class, and the two need not read alike:
// Unit_Infantry stands for cMachineGunAI and Unit_LandVehicle for cTankAI, so look here before
// renaming either side.
V_EDITOR_SHAPE(Unit_AirPlaneOnPath, cAirPlaneOnPath)
V_EDITOR_SHAPE(Unit_Artillery, cArtilleryAI)
V_EDITOR_SHAPE(Unit_Helicopter, cHeliAI)
V_EDITOR_SHAPE(Unit_Infantry, cMachineGunAI)
V_EDITOR_SHAPE(Unit_Critter, cCritterAI)
V_EDITOR_SHAPE(Unit_LandVehicle, cTankAI)
V_EDITOR_SHAPE(Unit_Train, cTrainAI)
V_EDITOR_SHAPE(Unit_Mine, cMine)
V_EDITOR_SHAPE(Unit_OilField, cOilField)
