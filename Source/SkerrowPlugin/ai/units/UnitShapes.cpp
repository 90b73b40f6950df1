// The editor shapes of the units and the path-flying plane.
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/ground/cArtilleryAI.h"
#include "ai/ground/cCritterAI.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cMine.h"
#include "ai/ground/cOilField.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTrainAI.h"
#include "entities/EditorShape.h"

// Pairs an editor shape name with each placeable unit class. The names do not always follow the
// classes: Unit_Infantry stands for cMachineGunAI and Unit_LandVehicle for cTankAI, so a class has
// to be looked up here.
V_EDITOR_SHAPE(Unit_AirPlaneOnPath, cAirPlaneOnPath)
V_EDITOR_SHAPE(Unit_Artillery, cArtilleryAI)
V_EDITOR_SHAPE(Unit_Helicopter, cHeliAI)
V_EDITOR_SHAPE(Unit_Infantry, cMachineGunAI)
V_EDITOR_SHAPE(Unit_Critter, cCritterAI)
V_EDITOR_SHAPE(Unit_LandVehicle, cTankAI)
V_EDITOR_SHAPE(Unit_Train, cTrainAI)
V_EDITOR_SHAPE(Unit_Mine, cMine)
V_EDITOR_SHAPE(Unit_OilField, cOilField)
