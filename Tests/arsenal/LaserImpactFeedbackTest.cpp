// What a machine-gun tracer's landing makes heard and felt: the shooter's own impacts sound,
// a hit on a player's unit takes one of the effect system's slots a second (none left: no
// sound, no effect) and shakes the players' views.
#include "weapons/WeaponTestSupport.h"
#include "Support/PlayerLevelStart.h"

#include "Support/ShakeTrace.h"

#include "MyGameManager.h"
#include "ai/ground/cArtilleryAI.h"
#include "msggen/msGenLaserBullet.h"
#include "physics/EffectEnums.h"
#include "physics/cEffectSystem.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cBulletClass.h"
#include "weapons/cLaserBulletManager.h"
#include "weapons/cWeaponLaser.h"

#include "Vision/VRecorder.h"
#include "Vision/VisParticleEffectFile_cl.h"
#include "Vision/VisParticleEffect_cl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr const char* SETTINGS = R"(
Emplacement.EntityClass = Unit_Artillery
Emplacement.Camera_1_Translation = -500/0/100
Emplacement.Camera_1_CameraShake = TankPart
)";

class LaserImpactFeedback : public WeaponFixture
{
protected:
    LaserImpactFeedback() : WeaponFixture(SETTINGS) {}

    void SetUp() override
    {
        WeaponFixture::SetUp();
        cLaserBulletManager::Instance().Reset();
        mBulletClass.mHitSound_Water = "impact/water";
        mBulletClass.mHitSound_Metal = "impact/metal";
        mBulletClass.mHitSound_Ground = "impact/ground";
        mWasRecording = VRecorder::IsEnabled();
        VRecorder::SetEnabled(true);
        VRecorder::Clear();
    }
    void TearDown() override
    {
        VRecorder::SetEnabled(mWasRecording);
        VRecorder::Clear();
        cEffectSystem::Get().mPlayerHitEffectMaxPerSec = 10;
        cLaserBulletManager::Instance().Reset();
        MyGameManager::GlobalManager().ClearPlayers();
        WeaponFixture::TearDown();
    }

    // A tracer that has just arrived, of a player's gun or a computer's.
    void Land(bool playersGun, int hitType, const cBaseEntity* hit = nullptr, bool primaryWeapon = true)
    {
        cLaserBullet* record = cLaserBulletManager::Instance().Add(mWeapon, playersGun);
        ASSERT_NE(record, nullptr);
        record->mPrimaryWeapon = primaryWeapon;
        record->mShooterIsPlayer = playersGun;
        record->mLocalPlayerWeapon = playersGun;
        record->mBulletClass = &mBulletClass;
        record->mHitType = hitType;
        record->mHitPosition = VisVector_cl(10.0f, 20.0f, 30.0f, 1.0f);
        record->mHitEntity = hit ? hit->GetHandle() : cEntityHandle();
        record->mTimeToHit = -0.01f;
        cLaserBulletManager::Instance().ProcessExpired();
        cLaserBulletManager::Instance().Update(0.02f);   // a rendered frame renews the hit budget
    }

    static int Heard(const char* sound)
    {
        const std::string wanted = std::string("Sound ") + sound + " at";
        int count = 0;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            count += std::string(VRecorder::GetEntry(i)).rfind(wanted, 0) == 0 ? 1 : 0;
        return count;
    }

    cBulletClass mBulletClass{"TestTracer"};
    cWeaponLaser mWeapon{nullptr};
    bool mWasRecording = false;
};
}

TEST_F(LaserImpactFeedback, APlayersImpactsSoundWhereTheyLandAComputersDoNot)
{
    struct cCase
    {
        bool playersGun;
        int hitType;
        const char* sound;
        int heard;
    };
    const cCase cases[] = {
        {true, cMsgLaserBullet::HIT_WATER, "impact/water", 1},
        {true, cMsgLaserBullet::HIT_PLANE_ON_PATH, "impact/metal", 1},
        {true, cMsgLaserBullet::HIT_SCENE, "impact/ground", 1},
        {false, cMsgLaserBullet::HIT_WATER, "impact/water", 0},   // unseen and not the player's
        {true, cMsgLaserBullet::HIT_NOTHING, "impact/ground", 0},
    };
    for (const cCase& test : cases)
    {
        VRecorder::Clear();
        Land(test.playersGun, test.hitType);
        EXPECT_EQ(Heard(test.sound), test.heard) << test.hitType << (test.playersGun ? " player" : " computer");
    }
}

TEST_F(LaserImpactFeedback, HitsOnAPlayersUnitTakeABudgetSlotAndShakeTheView)
{
    cUnitDesc desc;
    desc.className = "cArtilleryAI";
    desc.settingsKey = "Emplacement";
    cAiUnit* gun = MakeUnit(desc);
    ASSERT_NE(gun, nullptr);
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cPlayerTPSGameCamera* const flown = StartSinglePlayer(*player);
    ASSERT_NE(flown, nullptr);
    cPlayerTPSGameCamera& camera = *flown;

    // Nobody's unit: neither heard (it sounds only for a player's unit) nor felt.
    Land(true, cMsgLaserBullet::HIT_AI_UNIT, gun);
    EXPECT_EQ(Heard("impact/metal"), 0);
    EXPECT_EQ(camera.GetShakeCount(), 0);

    // Taken over, the gun's view shakes as its class's "TankPart" camera does: a primary
    // gun's hit 0.05 for 0.1 s (two steps), another gun's 1 for 0.5 s (ten steps).
    player->SetControlledUnit(gun, cPlayer::ROLE_ALL);
    ASSERT_TRUE(gun->IsControlledByLocalPlayer());
    ASSERT_EQ(camera.GetUnit(), gun);
    cEffectSystem::Get().mPlayerHitEffectMaxPerSec = 1000;   // slots other tests took this second stay free
    Land(true, cMsgLaserBullet::HIT_AI_UNIT, gun);
    EXPECT_EQ(Heard("impact/metal"), 1) << "a gun emplacement rings like metal";
    ASSERT_EQ(camera.GetShakeCount(), 1);
    EXPECT_EQ(TraceShake(camera, 0.05f, 0.1f).mSteps, 2);
    Land(true, cMsgLaserBullet::HIT_AI_UNIT, gun, false);
    ASSERT_EQ(camera.GetShakeCount(), 1);
    const cShakeTrace other = TraceShake(camera, 1.0f, 0.5f);
    EXPECT_EQ(other.mSteps, 10);
    EXPECT_LE(other.mPeakShare, 1.0f + 1e-4f);
    EXPECT_GT(other.mPeakShare, 0.5f);

    // With the second's slots used up the hit is neither shown nor heard.
    cEffectSystem::Get().mPlayerHitEffectMaxPerSec = 0;
    VRecorder::Clear();
    Land(true, cMsgLaserBullet::HIT_AI_UNIT, gun);
    EXPECT_EQ(Heard("impact/metal"), 0);
}

TEST_F(LaserImpactFeedback, ImpactSparksRideAlongOnAPlayersUnitOnly)
{
    cUnitDesc desc;
    desc.className = "cArtilleryAI";
    desc.settingsKey = "Emplacement";
    cAiUnit* gun = MakeUnit(desc);
    ASSERT_NE(gun, nullptr);
    mBulletClass.mImpactType = 1;   // any impact kind names an effect
    cEffectSystem::Get().mPlayerHitEffectMaxPerSec = 1000;
    // A lasting effect file under the name of each material's impact of that kind.
    for (int material = 1; material < em_Last; ++material)
    {
        cEffectDesc desc;
        desc.Set(EffectEnums::SOURCE_IMPACT, EffectEnums::KIND_NO_WORD, false, false, nullptr, material, 1, 0);
        char name[cEffectSystem::PATH_CHARS];
        ASSERT_TRUE(cEffectSystem::BuildEffectFileName(desc, name));
        auto* file = new VisParticleEffectFile_cl(name);
        VisParticleGroupDesc_cl group;
        group.mEndless = true;
        file->AddGroup(group);
        cEffectSystem::Get().SetCachedEffect(name, file);
    }
    auto attachedEffects = [gun]
    {
        int count = 0;
        for (int i = 0; i < gun->GetChildCount(); ++i)
            count += dynamic_cast<VisParticleEffect_cl*>(gun->GetChild(i)) ? 1 : 0;
        return count;
    };

    // Nobody's unit: the sparks stay where the tracer landed.
    Land(true, cMsgLaserBullet::HIT_AI_UNIT, gun);
    EXPECT_EQ(attachedEffects(), 0);

    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetControlledUnit(gun);
    const VisVector_cl before = gun->GetPosition();
    Land(true, cMsgLaserBullet::HIT_AI_UNIT, gun);
    ASSERT_EQ(attachedEffects(), 1);
    const auto* sparks = dynamic_cast<VisParticleEffect_cl*>(gun->GetChild(gun->GetChildCount() - 1));
    ASSERT_NE(sparks, nullptr);
    EXPECT_FLOAT_EQ(sparks->GetPosition().x, 10.0f) << "attached where the tracer landed";

    // The unit moves on: its sparks move with it.
    gun->SetPosition(before + VisVector_cl(100.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(sparks->GetPosition().x, 110.0f);

    // No slot left this second: no sparks at all.
    cEffectSystem::Get().mPlayerHitEffectMaxPerSec = 0;
    Land(true, cMsgLaserBullet::HIT_AI_UNIT, gun);
    EXPECT_EQ(attachedEffects(), 1);
}
