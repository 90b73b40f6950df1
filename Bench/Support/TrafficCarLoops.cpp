/*
 * Builds a ready-made traffic scene: for each car it creates four linked nodes, then a tank that
 * stands at the first of them. The outputs are appended to, with a car and its traffic component
 * at the same index.
 */
#include "TrafficCarLoops.h"

#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankDriver.h"
#include "ai/nav/cTrafficComponent.h"
#include "ai/nav/cTrafficNode.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <string>

void MakeTrafficCarLoops(int cars, float originX, std::vector<cTankAI*>& outCars,
                         std::vector<cTrafficComponent*>& outTraffic)
{
    const float corners[4][2] = {{0.0f, 0.0f}, {1000.0f, 0.0f}, {1000.0f, 1000.0f}, {0.0f, 1000.0f}};
    for (int car = 0; car < cars; ++car)
    {
        // Car 7, for example, starts at x = originX + 2000, y = 2000.
        const float x0 = originX + static_cast<float>(car % 6) * 2000.0f;
        const float y0 = static_cast<float>(car / 6) * 2000.0f;
        std::vector<cTrafficNode*> loop;
        for (int k = 0; k < 4; ++k)
        {
            auto* node = static_cast<cTrafficNode*>(Vision::Game().CreateEntity(
                "Traffic_Node", VisVector_cl(x0 + corners[k][0], y0 + corners[k][1], 0.0f)));
            // IDs run on from car to car and each node links to the next, the fourth back to the
            // first: car 1 has 5 to 8, and 8 links to 5.
            node->mID = static_cast<unsigned>(car * 4 + k + 1);
            node->mLinkList = std::to_string(car * 4 + (k + 1) % 4 + 1).c_str();
            loop.push_back(node);
        }
        auto* tank = static_cast<cTankAI*>(Vision::Game().CreateEntity("cTankAI", VisVector_cl(x0, y0, 0.0f)));
        (void)tank->SetVariable("mSettingsKey", "BenchCar");
        tank->OnSceneVariablesApplied();
        tank->OnDeserializationCallback();
        tank->GetTankDriver()->Stop(true);
        cTrafficComponent* traffic = tank->AddTrafficComponent();
        traffic->SetCurrentNode(loop[0]);
        outCars.push_back(tank);
        outTraffic.push_back(traffic);
    }
    // Links name nodes by ID, some made later than the node that names them, so they are rebuilt
    // once all nodes exist.
    cTrafficNode::RebuildLinks();
}
