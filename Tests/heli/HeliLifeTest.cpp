/*
 * Takes helicopters through their life in a running mission: collisions, death and wreck fires,
 * respawn, changes of configuration and pilot, saved state, deactivation, carried objects and the
 * alarm. The tests create their helicopters through one helper, which picks a settings group from
 * the text below, and mostly call the collision and think methods directly instead of waiting for
 * the physics. Effects, pad vibration and the first player are shared beyond a single test, so
 * counts are compared with a starting value and what was attached is taken off again at the end.
 */
#include "ai/units/UnitLifeFixture.h"

#include "core/ConsoleActions.h"
#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliVisuals.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "mission/cMission.h"
#include "physics/cEffectSystem.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"
#include "weapons/cWeapon.h"
#include "ui/cGuiOverlay.h"

#include "Physics/vPhysXContactReport.h"
#include "Vision/VArchive.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"

#include <cmath>

namespace
{
// Each line is group.key = value, and the group is what a helicopter names as its settings key.
// FastHeli has no EntityClass because no helicopter is created from it; it serves only as the
// target of a configuration change. A velocity such as 300/200/100 fills x, y and z in that order.
// SprayHeli gets its spray weapon through Hose, whose bullet type is Spray.
constexpr const char* SETTINGS = R"(
LifeHeli.EntityClass = Unit_Helicopter
LifeHeli.mHP = 300
LifeHeli.mLinearVelocityMax = 300/200/100
FastHeli.mLinearVelocityMax = 600/400/200
FastHeli.mHeliID = 7
Hose.WeaponCategory = Ballistic
Hose.BulletType = Spray
SprayHeli.EntityClass = Unit_Helicopter
SprayHeli.mWeaponNamePrimary = Hose
AlarmHeli.EntityClass = Unit_Helicopter
AlarmHeli.mAlarmSwitch = 1
AlarmHeli.mAlarmRange = 500
AlarmHeli.mAlarmBuildings = no_such_tower
)";

// A helicopter of the level at 300, its own driver, in a running mission.
class HeliLife : public UnitLifeFixture
{
protected:
    HeliLife() : UnitLifeFixture(SETTINGS) {}

    // The game's own effect files.
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be asked for here before going on.
        UnitLifeFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
    }

    void TearDown() override
    {
        // The base fixture is taken down first and the effects are released after it; the data
        // directory added in SetUp goes last, once no effect is left to need its files.
        UnitLifeFixture::TearDown();
        cEffectSystem::Get().Release();
        VisFile_cl::Get().RemoveAllDataDirectories();
    }

    // The script id doubles as the object key, by which the console finds a helicopter, so a test
    // that needs two of them passes different ids. The result is null if no unit was created or it
    // is of another class, which is why the callers assert it.
    cHeliAI* Heli(const char* scriptId = "life_heli", const char* settingsKey = "LifeHeli")
    {
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.settingsKey = settingsKey;
        desc.scriptId = scriptId;
        desc.objectKey = scriptId;
        desc.position = VisVector_cl(0.0f, 0.0f, 300.0f);
        return dynamic_cast<cHeliAI*>(Live(desc));
    }

    // Reports a fresh touch; a test that wants a lasting one clears mTouchBegins itself.
    static vPhysXContactReport Contact(const VisVector_cl& point, const VisVector_cl& normal, float impulse)
    {
        vPhysXContactReport contact;
        contact.mPoint = point;
        contact.mNormal = normal;
        contact.mImpulse = impulse;
        contact.mTouchBegins = true;
        return contact;
    }
};
}

TEST_F(HeliLife, OnlyALocalPlayersHelicopterCallsOutItsCollisions)
{
    cGuiOverlay overlay;
    // The game keeps one outside the editor.
    ASSERT_NE(cPadVibration::Instance(), nullptr);
    cPadVibration& vibration = *cPadVibration::Instance();
    // The vibration object is shared with whatever ran before, so its count need not start at 0
    // and the checks below are relative to this value.
    const int started = vibration.GetStartCount();
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    // 2500 is enough for a call-out but far below the 50000 above which the pad rumbles, so the
    // two reactions can be told apart.
    const vPhysXContactReport contact = Contact(heli->GetPosition(), VisVector_cl(0.0f, 0.0f, 1.0f), 2500.0f);

    heli->OnTerrainCollision(contact);
    EXPECT_EQ(overlay.GetVoiceEventRequests(2), 0) << "an AI helicopter hits the ground unheard";
    EXPECT_EQ(vibration.GetStartCount(), started);

    cPlayer player;
    // The same contact is reported again with a player attached; the player is the only difference
    // from the silent case above.
    heli->SetControllingPlayer1(&player);
    heli->OnTerrainCollision(contact);
    EXPECT_EQ(overlay.GetVoiceEventRequests(2), 1);
    EXPECT_EQ(vibration.GetStartCount(), started) << "the damage rumble wants a harder blow";
    heli->OnTerrainCollision(Contact(heli->GetPosition(), VisVector_cl(0.0f, 0.0f, 1.0f), 60000.0f));
    EXPECT_EQ(overlay.GetVoiceEventRequests(2), 2);
    EXPECT_EQ(vibration.GetStartCount(), started + 1) << "a blow above 50000 rumbles";
    // Resting on the ground afterwards is the same touch: no second call-out, no rumble.
    vPhysXContactReport resting = Contact(heli->GetPosition(), VisVector_cl(0.0f, 0.0f, 1.0f), 60000.0f);
    // The force stays at 60000, which would rumble on a new touch, so only the cleared flag keeps
    // these three contacts quiet.
    resting.mTouchBegins = false;
    for (int step = 0; step < 3; ++step)
        heli->OnTerrainCollision(resting);
    EXPECT_EQ(overlay.GetVoiceEventRequests(2), 2);
    EXPECT_EQ(vibration.GetStartCount(), started + 1);

    // A contact whose force is no number does not rumble.
    heli->OnTerrainCollision(Contact(heli->GetPosition(), VisVector_cl(0.0f, 0.0f, 1.0f), NAN));
    // This touch is a new one, so it is the force alone that holds the rumble back: NaN is not
    // greater than 50000, nor than anything else.
    EXPECT_EQ(vibration.GetStartCount(), started + 1);
    heli->DetachPlayer(&player);
}

TEST_F(HeliLife, AWreckBurnsWhereItHitsAndTheGroundBurnsWhereItSlides)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    (void)heli->SetLifeState(cAiUnit::LIFE_DYING);
    // Dying alone lights nothing; the fire waits for the impact.
    EXPECT_EQ(heli->GetDeathFireEffect(), nullptr);

    const VisVector_cl hit(40.0f, 0.0f, 250.0f);
    // A wall facing -x. This first hit turns dying into dead and lights the wreck, but leaves no
    // fire on the ground yet.
    heli->OnBuildingCollision(Contact(hit, VisVector_cl(-1.0f, 0.0f, 0.0f), 100.0f));
    EXPECT_EQ(heli->GetLifeState(), cAiUnit::LIFE_DEAD) << "the building ends the fall";
    EXPECT_NE(heli->GetDeathFireEffect(), nullptr) << "the wreck burns";
    // Kept to show further down that the second contact moves this same effect instead of creating
    // another.
    VisParticleEffect_cl* crash = heli->GetCrashEffect();
    ASSERT_NE(crash, nullptr);
    EXPECT_EQ(crash->GetParent(), heli);
    EXPECT_EQ(heli->GetCrashGroundEffectCount(), 0);

    const VisVector_cl slid(60.0f, 0.0f, 240.0f);
    // Now the wreck is already dead and the surface faces up. The crash fire moves to x = 60 and
    // turns to 90 degrees, and one ground fire is added where it touched.
    heli->OnBuildingCollision(Contact(slid, VisVector_cl(0.0f, 0.0f, 1.0f), 100.0f));
    EXPECT_EQ(heli->GetCrashEffect(), crash) << "one crash fire follows the wreck";
    EXPECT_FLOAT_EQ(crash->GetPosition().x, 60.0f);
    EXPECT_FLOAT_EQ(crash->GetOrientationAngles().y, 90.0f) << "pointed along the upward normal";
    EXPECT_EQ(heli->GetCrashGroundEffectCount(), 1);

    heli->OnBuildingCollision(Contact(VisVector_cl(NAN, 0.0f, 0.0f), VisVector_cl(0.0f, 0.0f, 1.0f), 100.0f));
    EXPECT_EQ(heli->GetCrashGroundEffectCount(), 1) << "a contact that is no place spawns nothing";
}

TEST_F(HeliLife, ARespawnedHelicopterFliesWholeWithoutItsOldFires)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    cHeliDriver* driver = heli->GetHeliDriver();
    ASSERT_NE(driver, nullptr);
    // The speed here and the ten dying steps below leave an old flight and a dying time behind, so
    // that the zeros checked after the respawn mean something.
    driver->SetLocalVelocity(VisVector_cl(120.0f, 0.0f, 0.0f, 1.0f));
    (void)heli->SetLifeState(cAiUnit::LIFE_DYING);
    for (int i = 0; i < 10; ++i)
        heli->ThinkDying();
    heli->OnBuildingCollision(Contact(heli->GetPosition(), VisVector_cl(-1.0f, 0.0f, 0.0f), 100.0f));
    VisParticleEffect_cl* crash = heli->GetCrashEffect();
    VisParticleEffect_cl* fire = heli->GetDeathFireEffect();
    ASSERT_NE(crash, nullptr);
    ASSERT_NE(fire, nullptr);
    // The respawn makes the helicopter give up both effects. The extra references keep the objects
    // valid, so they can still be asked whether they finished; they are returned at the end of the
    // test.
    crash->AddRef();
    fire->AddRef();

    VisMatrix3x3_cl facing;
    facing.SetEuler(45.0f, 0.0f, 0.0f);
    heli->Respawn(VisVector_cl(500.0f, 500.0f, 400.0f), facing);
    // The velocity is already zero when Respawn returns; the other results are checked after
    // Deliver.
    EXPECT_FLOAT_EQ(driver->GetLocalVelocity().GetLength(), 0.0f) << "the old flight is forgotten";
    Deliver();
    EXPECT_TRUE(heli->IsAlive());
    EXPECT_FLOAT_EQ(heli->GetHP(), heli->GetMaxHP());
    EXPECT_EQ(heli->GetCrashEffect(), nullptr);
    EXPECT_EQ(heli->GetDeathFireEffect(), nullptr);
    EXPECT_TRUE(crash->IsFinished());
    EXPECT_TRUE(fire->IsFinished());
    // The dying time grows while the helicopter falls, so a leftover value would start the next
    // fall part of the way through.
    EXPECT_FLOAT_EQ(heli->GetDyingTime(), 0.0f) << "a second death brakes its fall from the start";
    EXPECT_EQ(heli->GetLandedState(), 1) << "back in the air";
    EXPECT_EQ(heli->GetTargetEntity(), nullptr);
    EXPECT_TRUE(heli->AreCollisionsOn());
    crash->Release();
    fire->Release();
}

TEST_F(HeliLife, AConfigurationChangeRewritesTheFlightOfTheClass)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    // Fetched once and read again after each change: the new values show through the same pointer,
    // so the class object is rewritten in place and whoever holds it sees the change.
    const cHeliClass* heliClass = heli->GetHeliClass();
    ASSERT_NE(heliClass, nullptr);
    ASSERT_FLOAT_EQ(heliClass->mLinearVelocityMax.x, 300.0f);

    // An unknown name, an empty one and a null pointer are all refused with false, and none of
    // them disturbs the 300 already loaded.
    EXPECT_FALSE(heli->ChangeConfig("NoSuchGroup"));
    EXPECT_FALSE(heli->ChangeConfig(""));
    EXPECT_FALSE(heli->ChangeConfig(nullptr));
    EXPECT_FLOAT_EQ(heliClass->mLinearVelocityMax.x, 300.0f) << "an unknown group changes nothing";

    // The console's "changeconfig" reaches the helicopter by its object key.
    cConsoleServices& services = ConsoleActions_Services();
    // The service is a function pointer in a table, so it has to be filled in before it can be
    // called.
    ASSERT_NE(services.ChangeHeliConfig, nullptr);
    services.ChangeHeliConfig("life_heli", "FastHeli", 1);
    EXPECT_FLOAT_EQ(heliClass->mLinearVelocityMax.x, 600.0f);
    EXPECT_EQ(heliClass->mHeliID, 7);
    // A key that no helicopter bears changes nothing: the speed stays at 600 and does not go back
    // to LifeHeli's 300.
    services.ChangeHeliConfig("nobody", "LifeHeli", 1);
    EXPECT_FLOAT_EQ(heliClass->mLinearVelocityMax.x, 600.0f);
}

TEST_F(HeliLife, TheGameStateKeepsTheFlyStateAndRotorAndRefusesABrokenRecord)
{
    cHeliAI* saved = Heli("saved");
    cHeliAI* restored = Heli("restored");
    ASSERT_TRUE(saved && restored);
    saved->SetFlyState(cHeliAI::FLY_LANDING);
    saved->SetRotorSpeed(0.6f);
    VArchive out;
    // One method serves both directions: an empty archive is written to, and one opened on
    // existing bytes is read from.
    saved->SerializeGameState(out);
    VArchive in(out.GetData(), out.GetSize());
    restored->SerializeGameState(in);
    EXPECT_FALSE(in.HasError());
    EXPECT_EQ(restored->GetFlyState(), cHeliAI::FLY_LANDING);
    EXPECT_FLOAT_EQ(restored->GetRotorSpeed(), 0.6f);

    struct cRecord
    {
        int32_t flyState;
        float rotor;
        int32_t expectedState;
        float expectedRotor;
        const char* what;
    };
    // The first record leaves state 1 and rotor 1.0, the very values expected after each of the
    // others. A refused record is refused whole: with state 3 the rotor of 0.5 is not taken
    // either, although 0.5 alone would be valid.
    const cRecord records[] = {
        {1, 2.5f, 1, 1.0f, "a rotor beyond full runs at full"},
        {3, 0.5f, 1, 1.0f, "no such fly state"},
        {-1, 0.5f, 1, 1.0f, "no such fly state either"},
        {0, NAN, 1, 1.0f, "a rotor that is no number"},
    };
    for (const cRecord& record : records)
    {
        VArchive written;
        // Written by hand in the order and widths the reader expects: hit points, one byte, a
        // 32-bit fly state, then the rotor as a float. A change to the saved layout has to be
        // repeated here and in the short record below.
        written << restored->GetHP() << static_cast<uint8_t>(0) << record.flyState << record.rotor;
        VArchive read(written.GetData(), written.GetSize());
        restored->SerializeGameState(read);
        EXPECT_EQ(restored->GetFlyState(), record.expectedState) << record.what;
        EXPECT_FLOAT_EQ(restored->GetRotorSpeed(), record.expectedRotor) << record.what;
    }
    VArchive truncated;
    // The fly state 2 is complete here and only the rotor is missing, so the state must not be
    // applied before the whole record has been read.
    truncated << restored->GetHP() << static_cast<uint8_t>(0) << int32_t{2};
    VArchive read(truncated.GetData(), truncated.GetSize());
    restored->SerializeGameState(read);
    EXPECT_EQ(restored->GetFlyState(), 1) << "a record cut short changes nothing";
}

// A change of pilot builds the body again in the living helicopter's shape; a wreck without a
// model to take its shape from keeps its box and its body.
TEST_F(HeliLife, AChangeOfPilotRebuildsTheBodyAndAWreckWithoutAModelKeepsItsBox)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(heli->GetRigidBody(), nullptr);
    ASSERT_NE(heli->GetActor(), nullptr);
    ASSERT_EQ(heli->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_BOX);

    // Left in a wreck's shape by hand: a new pilot gets the flying body back.
    heli->SetRigidBodyGeometry(cPhysXRigidBody::GEOM_RENDER_MODEL);
    // An offset that the flying body does not have, so its return to 0 shows that the body was
    // really built again.
    heli->SetLocalOffset(VisVector_cl(5.0f, 5.0f, 5.0f));
    cPlayer pilot;
    heli->SetControllingPlayer1(&pilot);
    // Setting the player is followed by this call, which does the rebuilding; the same pair of
    // steps is repeated when the pilot leaves.
    heli->OnControllerChanged();
    EXPECT_EQ(heli->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_BOX);
    EXPECT_EQ(heli->GetRigidBody()->mLocalOffset.x, 0.0f) << "no model: the box sits on the helicopter";
    EXPECT_NE(heli->GetActor(), nullptr);
    heli->DetachPlayer(&pilot);
    heli->OnControllerChanged();
    EXPECT_EQ(heli->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_BOX);

    // A wreck without a model to take its shape from keeps its box, and a body.
    cHeliAI* bare = Heli("bare_heli");
    ASSERT_NE(bare, nullptr);
    (void)bare->SetLifeState(cAiUnit::LIFE_DYING);
    // Runs one dying step as well, so the box has to outlast both the change of state and the
    // think that follows it.
    bare->ThinkDying();
    EXPECT_EQ(bare->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_BOX);
    EXPECT_NE(bare->GetActor(), nullptr);
}

// A deactivated helicopter has no body, engine, rope or rotor heads; activated again it gets
// its body back, flying.
TEST_F(HeliLife, DeactivationTakesTheBodyAwayAndActivationBuildsItAgain)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(heli->GetActor(), nullptr);

    heli->SetActive(false);
    ASSERT_FALSE(heli->IsActive());
    EXPECT_EQ(heli->GetActor(), nullptr);
    EXPECT_FALSE(heli->GetEngineSound().IsStarted());
    // A rotor may have no head entity, so the pointer is tested first; a visible bitmask of 0
    // hides the head from every view.
    for (const cHeliRotor* rotor : {&heli->GetVisuals().mMain, &heli->GetVisuals().mTail})
    {
        if (rotor->mHead)
        {
            EXPECT_EQ(rotor->mHead->GetVisibleBitmask(), 0u);
        }
    }

    heli->SetActive(true);
    ASSERT_TRUE(heli->IsActive());
    EXPECT_NE(heli->GetActor(), nullptr);
    EXPECT_EQ(heli->GetLandedState(), 1) << "placed in the air, it flies";
}

// A new behaviour begins from the path flight with its default tuning, whatever flew before.
TEST_F(HeliLife, ANewBehaviourStartsThePathFlightAgain)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    cHeliDriver* driver = heli->GetHeliDriver();
    ASSERT_NE(driver, nullptr);
    // Sets up the two things a new behaviour must undo: another maneuver in flight, and a named
    // tuning on the path follower. Configuring a maneuver does not start it, so stay-and-look goes
    // on flying. Both are asserted first, or the checks at the end would prove nothing.
    driver->StartManeuver(cHeliDriver::MANEUVER_STAY_AND_LOOK, 0, true);
    driver->ConfigureManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, "Tuned", true);
    ASSERT_EQ(driver->GetManeuverType(), cHeliDriver::MANEUVER_STAY_AND_LOOK);
    ASSERT_FALSE(driver->GetManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER)->GetSettingsName().IsEmpty());

    ASSERT_TRUE(heli->SetStateMachine(1));
    EXPECT_EQ(driver->GetManeuverType(), cHeliDriver::MANEUVER_PATH_FOLLOWER);
    EXPECT_TRUE(driver->GetManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER)->GetSettingsName().IsEmpty());
}

// What hangs under the helicopter hides and shows with it.
TEST_F(HeliLife, TheCarriedObjectFollowsActivation)
{
    const struct
    {
        const char* settingsKey;
        bool spray;
    } cases[] = {{"SprayHeli", true}, {"LifeHeli", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settingsKey);
        // The settings key also serves as the id, which keeps the helicopters of the two rounds
        // apart.
        cHeliAI* heli = Heli(c.settingsKey, c.settingsKey);
        ASSERT_NE(heli, nullptr);
        auto* crate = dynamic_cast<cRefTargetEntity*>(Vision::Game().CreateEntity("cPhysXEntity", VisVector_cl(0, 0, 250)));
        auto* rider = dynamic_cast<cRefTargetEntity*>(Vision::Game().CreateEntity("cPhysXEntity", VisVector_cl(0, 0, 260)));
        ASSERT_TRUE(crate && rider);
        // The same pair is carried twice on purpose: the object is then held twice and the rider
        // stands in the list twice.
        heli->CarryEntity(crate, rider);
        heli->CarryEntity(crate, rider);

        heli->SetActive(false);
        EXPECT_EQ(crate->GetVisibleBitmask(), 0u);
        heli->SetActive(true);
        // Switching on again enables the spray weapon only where the settings give one, while the
        // crate comes back in both cases.
        EXPECT_EQ(heli->HasEnabledSprayWeapon(), c.spray);
        EXPECT_EQ(crate->GetVisibleBitmask(), 1u);

        // Two carries: the first release keeps the object, the second lets it go.
        heli->ReleaseCarriedEntity(rider);
        EXPECT_EQ(heli->GetCarriedObject(), crate);
        EXPECT_TRUE(heli->GetCarriedList().empty()) << "every occurrence of the rider leaves the list";
        // The rider has already left the list, yet this call still counts: the hold on the object
        // is kept apart from the list and ends with the second release.
        heli->ReleaseCarriedEntity(rider);
        EXPECT_EQ(heli->GetCarriedObject(), nullptr);
        EXPECT_EQ(heli->GetCarriedObjectCount(), 0);
    }
}

// Each living step the helicopter runs its alarm check against the first player's unit: in
// range, with no alarm building standing, it turns to fighting (behaviour 1).
TEST_F(HeliLife, TheAliveThinkChecksThePlayersUnitAgainstTheAlarmRange)
{
    cHeliAI* heli = Heli("alarm_heli", "AlarmHeli");
    ASSERT_NE(heli, nullptr);
    // Starts in a behaviour other than 1, so that the alarm's change to 1 can be seen.
    ASSERT_TRUE(heli->SetStateMachine(5));
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);

    heli->ThinkAlive();
    EXPECT_EQ(heli->GetStateMachine(), 5) << "no player's unit, no alarm";
    cAiUnit* near = Soldier();
    ASSERT_NE(near, nullptr);
    player->SetControlledUnit(near);
    heli->ThinkAlive();
    EXPECT_EQ(heli->GetStateMachine(), 1);
    // This player belongs to the global manager and outlives the test, so it must not keep a unit
    // that goes away with the level.
    player->SetControlledUnit(nullptr);
}
