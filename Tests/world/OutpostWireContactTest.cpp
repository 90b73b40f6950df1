/*
 * Flies the gunship into a power line pole by keyboard input and checks that the pole dies, the
 * gunship survives and the pole's cables are flagged as falling. The order matters: find both,
 * place the gunship short of the pole, run one frame without input, then hold W until the pole
 * breaks or 60 frames have passed.
 */
#include "core/cOutpostHostFixture.h"

#include "ai/cHeliAI.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "render/cWireNode.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class OutpostWireContact : public OutpostHostFixture
{
protected:
    OutpostWireContact() : OutpostHostFixture(eStart::AFTER_CUTSCENE) {}

    // A failed assertion in here returns from this helper only; the test that called it goes on.
    static void Key(int key, bool down) { ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, down)); }

    static cWireNode* FindPole(const char* key)
    {
        for (cWireNode* node : cWireNode::GetAllNodes())
            if (node && std::strcmp(node->GetObjectKey(), key) == 0)
                return node;
        return nullptr;
    }
};
}

TEST_F(OutpostWireContact, TheGunshipFlownIntoThePowerLinesPoleBreaksItAndItsCablesFall)
{
    auto* heli = dynamic_cast<cHeliAI*>(Player().GetControlledUnit());
    cWireNode* pole = FindPole("WirePole1");
    ASSERT_TRUE(heli && pole);
    ASSERT_TRUE(pole->IsAlive());
    // Halfway up the pole and west of it, the gunship's nose (700 ahead of its middle) 300 short
    // of it: the gunship faces east as the level starts.
    const VisMatrix3x3_cl rotation = heli->GetRotationMatrix();
    ASSERT_GT(rotation.m[0], 0.9f) << "facing east";
    const VisVector_cl at = pole->GetPosition();
    Mission().TeleportUnit(heli->GetScriptId().AsChar(), VisVector_cl(at.x - 1000.0f, at.y, at.z + 150.0f));
    RunFrame();
    EXPECT_TRUE(pole->IsAlive()) << "nothing touched it yet, the traffic passing by included; the gunship at "
                                 << heli->GetPosition().x << " " << heli->GetPosition().y << " " << heli->GetPosition().z;

    Key(CT_KB_W, true);
    const bool broken = RunFramesUntil([pole] { return !pole->IsAlive(); }, 60);
    // Released before the result is asserted, so a failed run does not leave the key held down.
    Key(CT_KB_W, false);
    ASSERT_TRUE(broken) << "the gunship at " << heli->GetPosition().x << " " << heli->GetPosition().y << " "
                        << heli->GetPosition().z;
    EXPECT_TRUE(heli->IsAlive());
    // Its cables tear loose as a shot pole's do.
    ASSERT_FALSE(pole->GetCables().empty());
    // Either end falling is enough for a cable; the check for an empty list above keeps this loop
    // from passing without looking at one.
    for (const cCableSegment& cable : pole->GetCables())
        EXPECT_NE(cable.mFlags & (cCableSegment::FLAG_A_FALLS | cCableSegment::FLAG_B_FALLS), 0);
}
