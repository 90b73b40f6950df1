#include "ground/TankDriverFixture.h"

#include "Vision/VArchive.h"

#include <algorithm>

namespace
{
class TankUnit : public TankDriverFixture
{
};
}

// The game state carries the winch state; a value that is no winch state changes nothing.
TEST_F(TankUnit, TheGameStateKeepsTheWinchState)
{
    cTankAI* source = MakeTank("TankTest");
    cTankAI* copy = MakeTank("TankTest", VisVector_cl(500.0f, 0.0f, 0.0f));
    ASSERT_TRUE(source && copy);
    source->OnWinchPickUp();
    source->OnWinchDrop();
    const uint32_t dropped = source->GetWinchState();
    ASSERT_GT(dropped, 100u);
    VArchive out;
    source->SerializeGameState(out);
    VArchive in(out.GetData(), out.GetSize());
    copy->SerializeGameState(in);
    EXPECT_FALSE(in.HasError());
    EXPECT_EQ(copy->GetWinchState(), dropped);

    for (const uint32_t broken : {50u, 100u, 134u, 0xFFFFFFFFu})
    {
        VArchive bytes;
        cTankAI* fresh = MakeTank("TankTest", VisVector_cl(900.0f, 0.0f, 0.0f));
        ASSERT_NE(fresh, nullptr);
        fresh->cBaseEntity::SerializeGameState(bytes);
        bytes << broken;
        VArchive read(bytes.GetData(), bytes.GetSize());
        fresh->SerializeGameState(read);
        EXPECT_EQ(fresh->GetWinchState(), 0u) << broken;
    }
}

// The running gear of a model without tracks leaves the track offsets alone (its wheels roll
// and steer as drawn: TankTurrets.TheRunningGearRollsEveryWheelBoneAndSteersTheFrontPair).
TEST_F(TankUnit, AModelWithoutTracksScrollsNone)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    tank->AnimateRunningGear(0.5f, 10.0f, 1.0f);
    tank->AnimateRunningGear(-0.5f, 10.0f, 1.0f);
    EXPECT_EQ(tank->GetTrackOffset(true), 0.0f) << "no tracks on this model";
    EXPECT_EQ(tank->GetTrackOffset(false), 0.0f);
}
