// A weapon's fire sound: the player's plays the first-person event and loops until it is
// released, the computer's the third-person one, stopped outright; a playing sound goes with
// its gun and does not start again.
#include "weapons/WeaponTestSupport.h"

#include "Vision/VRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr const char* SETTINGS = R"(
Pod.BulletType = Rocket
Pod.Fire1P = "gunship/rockets_1p"
Pod.Fire3P = "gunship/rockets_3p"
)";

class cSoundingWeapon : public tTestWeapon<cWeaponRocket>
{
public:
    explicit cSoundingWeapon(cAiUnit* owner) : tTestWeapon<cWeaponRocket>(owner) {}
    using cWeapon::PlayFireSound;
};

class FireSound : public WeaponFixture
{
protected:
    FireSound() : WeaponFixture(SETTINGS) {}
};
}

TEST_F(FireSound, APlayersLoopIsReleasedAComputersSoundIsStoppedAndEitherFollowsItsGun)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(owner, nullptr);
    struct cCase
    {
        bool player;
        const char* event;
        bool keyedOff;
    };
    const cCase cases[] = {{true, "gunship/rockets_1p", true}, {false, "gunship/rockets_3p", false}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.event);
        cSoundingWeapon weapon(owner);
        weapon.Load("Pod");
        weapon.SetPlayerControlled(c.player);
        weapon.SetMuzzle(VisVector_cl(10.0f, 20.0f, 30.0f, 1.0f));
        const bool wasRecording = VRecorder::IsEnabled();
        VRecorder::SetEnabled(true);
        VRecorder::Clear();
        weapon.PlayFireSound();
        // The event sounds once, in the instance: no one-shot of it beside.
        int plays = 0;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            plays += std::strncmp(VRecorder::GetEntry(i), "Sound gunship/", 14) == 0 ? 1 : 0;
        VRecorder::SetEnabled(wasRecording);
        EXPECT_EQ(plays, 1);
        ASSERT_TRUE(weapon.IsFireSoundPlaying());
        EXPECT_STREQ(weapon.GetFireSoundInstance().GetEventName(), c.event);
        EXPECT_STREQ(weapon.GetFireSoundLoop().GetName(), "Loop");
        EXPECT_EQ(weapon.GetFireSoundLoop().GetInstance(), &weapon.GetFireSoundInstance());

        // The gun moved: the playing sound moves with it and is not started twice.
        weapon.SetMuzzle(VisVector_cl(110.0f, 20.0f, 30.0f, 1.0f));
        weapon.PlayFireSound();
        EXPECT_EQ(weapon.GetFireSoundInstance().GetStartCount(), 1);
        EXPECT_FLOAT_EQ(weapon.GetFireSoundInstance().GetPosition().x, 110.0f);

        weapon.StopFireSound();
        EXPECT_FALSE(weapon.IsFireSoundPlaying());
        EXPECT_FALSE(weapon.GetFireSoundInstance().IsStarted());
        EXPECT_EQ(weapon.GetFireSoundLoop().IsKeyedOff(), c.keyedOff);
    }
}
