#pragma once
#include <vector>

class cTankAI;
class cTrafficComponent;

// Cars of settings key "BenchCar", each on its own square loop of four traffic nodes 1000 a
// side, six loops a row 2000 apart, the first at x = originX. The caller's settings hold the key.
void MakeTrafficCarLoops(int cars, float originX, std::vector<cTankAI*>& outCars,
                         std::vector<cTrafficComponent*>& outTraffic);
