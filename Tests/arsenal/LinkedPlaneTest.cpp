// A plane set on another entity stays with it and plays its animation sequence instead of
// flying its path, running while that entity is active; an airstrike's plane linked so plays
// its sequence for the pass.
#include "core/OutpostPlayFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "weapons/cWeaponAirstrike.h"

#include "Vision/VisSkeletalAnimation.h"

#include <gtest/gtest.h>

namespace
{
class cProbeStrike : public cWeaponAirstrike
{
public:
    explicit cProbeStrike(cAiUnit* owner) : cWeaponAirstrike(owner) {}
    using cWeaponAirstrike::Fire;
};

class LinkedPlane : public OutpostPlayFixture
{
protected:
    void SetUp() override
    {
        OutpostPlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        mPlane = dynamic_cast<cAirPlaneOnPath*>(ByKey("CargoPlane"));
        mCarrier = dynamic_cast<cAiUnit*>(ByKey("Raider"));
        ASSERT_NE(mPlane, nullptr);
        ASSERT_NE(mCarrier, nullptr);
        ASSERT_FALSE(mCarrier->IsActive()) << "the raiders wait for their wave";
        ASSERT_TRUE(VisSkeletalSequences_Register(mPlane->GetModelFileName(), "Idle", 2.0f));
        ASSERT_TRUE(mPlane->SetVariable("mSequenceName", "Idle"));
        ASSERT_TRUE(mPlane->SetVariable("mLoopAnimation", "TRUE"));
    }

    cAirPlaneOnPath* mPlane = nullptr;
    cAiUnit* mCarrier = nullptr;
};
}

TEST_F(LinkedPlane, ItPlaysItsSequenceWhereItStandsWhileItsEntityIsActive)
{
    ASSERT_TRUE(mPlane->IsRunning()) << "the cargo plane flies its route";
    ASSERT_TRUE(mPlane->AttachToParent(mCarrier));
    mPlane->OnDeserializationCallback();
    EXPECT_EQ(mPlane->GetLinkedEntity(), mCarrier);
    EXPECT_FALSE(mPlane->IsRunning()) << "it takes the sleeping raider's activity";
    EXPECT_EQ(mPlane->GetVisibleBitmask(), 0u);
    EXPECT_EQ(mPlane->GetSequenceControl(), nullptr);

    mCarrier->SetActive(true);
    mPlane->Start();
    ASSERT_TRUE(mPlane->IsRunning());
    EXPECT_NE(mPlane->GetVisibleBitmask(), 0u);
    const VisSkeletalAnimControl_cl* sequence = mPlane->GetSequenceControl();
    ASSERT_NE(sequence, nullptr);
    const VisVector_cl offset = mPlane->GetPosition() - mCarrier->GetPosition();
    PlayUntil([] { return false; }, 20);
    EXPECT_GT(sequence->GetTime(), 0.0f) << "the sequence plays on";
    const VisVector_cl nowOffset = mPlane->GetPosition() - mCarrier->GetPosition();
    EXPECT_LT((nowOffset - offset).GetLength(), 1.0f) << "it stays with its entity, off its route";

    // Its entity goes out of play: so does the plane, at its next think.
    mCarrier->SetActive(false);
    ASSERT_TRUE(PlayUntil([&] { return !mPlane->IsRunning(); }, 5));
    EXPECT_EQ(mPlane->GetVisibleBitmask(), 0u);
    EXPECT_EQ(mPlane->GetSequenceControl(), nullptr);
}

TEST_F(LinkedPlane, AnAirstrikesLinkedPlaneStaysWithItsEntityForThePass)
{
    cAiUnit* owner = dynamic_cast<cAiUnit*>(ByKey("PlayerEntity"));
    ASSERT_NE(owner, nullptr);
    mCarrier->SetActive(true);
    cProbeStrike strike(owner);
    strike.Load("");
    strike.SetTarget(ByKey("Warehouse"));
    strike.Fire();
    cAirPlaneOnPath* plane = strike.GetPlane();
    ASSERT_NE(plane, nullptr);
    ASSERT_TRUE(plane->IsRunning());
    const VisVector_cl passStart = plane->GetPosition();
    PlayUntil([] { return false; }, 10);
    ASSERT_GT(plane->GetPosition().GetDistanceTo(passStart), 10.0f) << "on its way along the pass";

    // Set on the raider, the next pass leaves it where it is rather than at the pass's start.
    plane->SetLinkedEntity(mCarrier);
    const VisVector_cl before = plane->GetPosition();
    strike.Fire();
    EXPECT_TRUE(plane->IsRunning());
    EXPECT_LT(plane->GetPosition().GetDistanceTo(before), 1.0f);
}
