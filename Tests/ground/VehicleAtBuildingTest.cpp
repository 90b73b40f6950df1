// A land vehicle driven at a building stops short of its wall, as it stops at a unit's body it
// cannot push: a living AI vehicle is moved kinematically, so nothing else would hold it.
#include "core/OutpostPlayFixture.h"

#include "MyGameManager.h"
#include "ai/units/cUnitRegistry.h"

#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankDriver.h"
#include "ai/nav/cRoutePointList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float PI = 3.14159265358979f;

class VehicleAtBuilding : public OutpostPlayFixture
{
protected:

    // How far the entity's placed model box reaches along the level's axis (0 x, 1 y): its low
    // and high ends.
    static void Reach(const cPhysXEntity& entity, int axis, float& low, float& high)
    {
        const VisVector_cl& lo = entity.GetModelBoxMin();
        const VisVector_cl& hi = entity.GetModelBoxMax();
        const VisMatrix3x3_cl rotation = entity.GetRotationMatrix();
        low = INFINITY;
        high = -INFINITY;
        for (int corner = 0; corner < 8; ++corner)
        {
            const VisVector_cl local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
            const float at = (entity.GetPosition() + rotation * local)[axis];
            low = std::fmin(low, at);
            high = std::fmax(high, at);
        }
    }
};
}  // namespace

TEST_F(VehicleAtBuilding, ADrivenTankStopsShortOfTheWallOnItsRoute)
{
    struct cCase
    {
        const char* building;
        float startX, startY;  // where the tank starts, facing the building
        float heading;         // radians
        float goalX, goalY;    // its route's one point, inside the building
        int axis;              // the level's axis it drives along
    };
    // The warehouse's north wall from the motor pool (the building turned a quarter), the barn's
    // east wall from the squad's post.
    const cCase cases[] = {
        {"Warehouse", 1200.0f, 2800.0f, -0.5f * PI, 1200.0f, 600.0f, 1},
        {"Barn", -700.0f, 900.0f, PI, -2600.0f, 900.0f, 0},
    };
    auto* tank = dynamic_cast<cTankAI*>(cUnitRegistry::Instance()->FindEntityByScriptId("convoy_tank_1"));
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(tank->GetTankDriver(), nullptr);
    cTankDriver& driver = *tank->GetTankDriver();
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.building);
        const cBaseEntity* building = ByKey(c.building);
        ASSERT_NE(building, nullptr);
        const vPhysXActor* body = building->GetActor();
        ASSERT_TRUE(body && !body->IsDynamic()) << "a standing body";
        // The building's face toward the tank: its drawn box's end on the tank's side.
        float wallLow = 0.0f, wallHigh = 0.0f;
        Reach(*building, c.axis, wallLow, wallHigh);
        const bool fromHigh = (c.axis == 0 ? c.startX : c.startY) > wallHigh;
        const float wall = fromHigh ? wallHigh : wallLow;

        tank->Teleport(VisVector_cl(c.startX, c.startY, MyGameManager::GlobalManager().GetTerrainHeight(
                                                            VisVector_cl(c.startX, c.startY, 0.0f))));
        VisMatrix3x3_cl facing;
        facing.SetEuler(c.heading * 180.0f / PI, 0.0f, 0.0f);
        tank->TeleportRotation(facing);
        driver.Stop(true);
        driver.GetRoute().Clear();
        cRoutePoint point;
        point.mPosition = VisVector_cl(c.goalX, c.goalY, 40.0f);
        ASSERT_TRUE(driver.GetRoute().AddPoint(point));
        driver.StartRoute(false);

        // The end of the tank's box nearest the wall, at its closest over the drive.
        float nearest = fromHigh ? INFINITY : -INFINITY;
        float stillSeconds = 0.0f;
        const VisVector_cl start = tank->GetPosition();
        for (int frame = 0; frame < 160 && stillSeconds < 3.0f; ++frame)
        {
            const VisVector_cl before = tank->GetPosition();
            PlayFrame();
            float low = 0.0f, high = 0.0f;
            Reach(*tank, c.axis, low, high);
            nearest = fromHigh ? std::fmin(nearest, low) : std::fmax(nearest, high);
            const VisVector_cl moved = tank->GetPosition() - before;
            stillSeconds = std::hypot(moved.x, moved.y) < 1.0f ? stillSeconds + static_cast<float>(FRAME_SECONDS) : 0.0f;
        }
        const VisVector_cl end = tank->GetPosition();
        EXPECT_GT(std::hypot(end.x - start.x, end.y - start.y), 200.0f) << "it drove toward the building";
        EXPECT_GE(stillSeconds, 3.0f) << "it came to a stop";
        // It never entered the wall, and it stopped right at it, not far before.
        if (fromHigh)
        {
            EXPECT_GE(nearest, wall - 0.5f) << "its front went into the wall";
            EXPECT_LT(nearest, wall + 40.0f) << "it stopped short of where the wall is";
        }
        else
        {
            EXPECT_LE(nearest, wall + 0.5f) << "its front went into the wall";
            EXPECT_GT(nearest, wall - 40.0f) << "it stopped short of where the wall is";
        }
    }
}
