#include "core/cOutpostHostFixture.h"

#include "ai/cHeliAI.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "render/cWireNode.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

namespace
{
class OutpostWireContact : public OutpostHostFixture
{
protected:
    OutpostWireContact() : OutpostHostFixture(eStart::AFTER_CUTSCENE) {}

    static void Key(int key, bool down) { ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, down)); }
};
}

TEST_F(OutpostWireContact, TheGunshipFlownIntoThePowerLinesPoleBreaksItAndItsCablesFall)
{
    auto* heli = dynamic_cast<cHeliAI*>(Player().GetControlledUnit());
    auto* pole = dynamic_cast<cWireNode*>(Mission().FindEntity("WirePole1"));
    ASSERT_TRUE(heli && pole);
    ASSERT_TRUE(pole->IsAlive());
    // Halfway up the pole, a little short of it along the gunship's nose.
    const VisMatrix3x3_cl rotation = heli->GetRotationMatrix();
    VisVector_cl forward(rotation.m[0], rotation.m[3], 0.0f, 0.0f);
    ASSERT_GT(forward.Normalize(), 0.0f);
    const VisVector_cl at = pole->GetPosition();
    Mission().TeleportUnit(heli->GetScriptId().AsChar(),
                           VisVector_cl(at.x - 250.0f * forward.x, at.y - 250.0f * forward.y, at.z + 150.0f));
    RunFrame();
    EXPECT_TRUE(pole->IsAlive()) << "nothing touched it yet";

    Key(CT_KB_W, true);
    const bool broken = RunFramesUntil([pole] { return !pole->IsAlive(); }, 60);
    Key(CT_KB_W, false);
    ASSERT_TRUE(broken) << "the gunship at " << heli->GetPosition().x << " " << heli->GetPosition().y << " "
                        << heli->GetPosition().z;
    EXPECT_TRUE(heli->IsAlive());
    // Its cables tear loose as a shot pole's do.
    ASSERT_FALSE(pole->GetCables().empty());
    for (const cCableSegment& cable : pole->GetCables())
        EXPECT_NE(cable.mFlags & (cCableSegment::FLAG_A_FALLS | cCableSegment::FLAG_B_FALLS), 0);
}
