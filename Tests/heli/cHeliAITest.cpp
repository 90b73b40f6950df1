/*
 * Drives a helicopter through take-off, landing, sound, smoke, bounces and its fall as a wreck,
 * and compares the resulting state with worked numbers. The fixture loads the settings text,
 * brings a helicopter to life and records the script events that reach the mission. Many effects
 * travel as messages, so a test has to call Deliver or run steps before it reads health or events.
 * Message handlers and update methods are also called directly, which keeps the outcome apart from
 * the rest of a simulation step. The bounce tests add contact reports and a faked flight velocity.
 */
#include "Support/cScriptEventRecorder.h"
#include "ai/units/UnitLifeFixture.h"
#include "ai/nav/cAiCircleArea.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/units/cUnitImpulseComponent.h"
#include "audio/cSoundTemplate.h"
#include "entities/cStaticBaseEntity.h"
#include "mission/cMission.h"
#include "msggen/msGenLandingEvent.h"
#include "msggen/msGenSetHeliFlyState.h"

#include "Physics/vPhysXContactReport.h"
#include "Vision/VisParticleEffect_cl.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The expected values below rest on these groups: 300 health for the damage and smoke numbers,
// 1000 for the hangar. QuietHeli names an event but switches the sound off, while HumHeli has the
// hum but names no event, so the two reasons for silence are tested apart.
constexpr const char* SETTINGS = R"(
TestHeli.EntityClass = Unit_Helicopter
TestHeli.mHP = 300
TestHeli.Engine3P = heli/engine_3p
TestHeli.Engine1P = heli/engine_1p
TestHeli.mTakeoffHeight = 100000
QuietHeli.EntityClass = Unit_Helicopter
QuietHeli.Engine3P = heli/engine_3p
QuietHeli.EngineSoundEnabled = 0
HumHeli.EntityClass = Unit_Helicopter
HumHeli.mEngineRPM_ExtraFrequency = 2
HumHeli.mEngineRPM_ExtraAmplitude = 0.1
Hangar.EntityClass = Destructible_Static
Hangar.mHP = 1000
)";

// Base for the helicopter tests that need a living unit. It adds the script event recorder to the
// life fixture and a shortcut for creating helicopters.
class HeliUnit : public UnitLifeFixture
{
protected:
    HeliUnit() : UnitLifeFixture(SETTINGS) {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a half-built world.
        if (HasFatalFailure())
            return;
        cMission* mission = MyGameManager::GlobalManager().GetMission();
        ASSERT_NE(mission, nullptr);
        // The recorder goes in before a test creates a helicopter, so the counts cover its whole
        // life. The tests count these three names.
        ASSERT_TRUE(mEvents.Install(*mission, {"Event_HelicopterStartLanding", "Event_HelicopterLanded",
                                               "Event_HelicopterTakeOff"}));
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the recorder lets go before the base fixture
        // tears down.
        mEvents.Uninstall();
        UnitLifeFixture::TearDown();
    }

    // Builds a description and brings the unit to life. The result is null when the cast finds
    // another type or nothing, so callers assert on it. The script id doubles as object key, which
    // is why recorded events read heli_1|heli_1. A test with two helicopters passes different ids.
    cHeliAI* Heli(const char* settingsKey = "TestHeli", const char* scriptId = "heli_1")
    {
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.settingsKey = settingsKey;
        desc.scriptId = scriptId;
        desc.objectKey = scriptId;
        desc.position = VisVector_cl(0.0f, 0.0f, 300.0f);
        return dynamic_cast<cHeliAI*>(Live(desc));
    }

    int CountEvents(const char* name) const { return mEvents.Count(name); }

    // What the level script's landing handlers received: script id, object key (and area).
    cScriptEventRecorder mEvents;
};

// The take-off has two phases: the rotor runs up to the hold value and waits there, then the
// go-ahead lets it run to full speed and the state becomes steady.
TEST_F(HeliUnit, ATakeOffHoldsTheRotorUntilTheGoAheadThenAnnouncesItOnce)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    EXPECT_EQ(heli->GetLandedState(), 1);   // placed in the air
    EXPECT_FLOAT_EQ(heli->GetRotorSpeed(), 1.0f);
    // Puts the helicopter on the ground with the rotor at 0, the starting point that the run-up
    // needs.
    heli->SetAirborne(false, false);
    EXPECT_EQ(heli->GetLandedState(), 2);
    EXPECT_FLOAT_EQ(heli->GetRotorSpeed(), 0.0f);
    EXPECT_EQ(heli->GetCollisionGroup(), cHeliAI::ROTOR_COLLISION_GROUP);

    heli->SetFlyState(cHeliAI::FLY_TAKING_OFF);
    // Long enough for the rotor to reach the hold value and stay there. A take-off that went on
    // without the go-ahead would show up here as a changed state or an early event.
    Steps(200);
    EXPECT_EQ(heli->GetFlyState(), cHeliAI::FLY_TAKING_OFF);
    EXPECT_FLOAT_EQ(heli->GetRotorSpeed(), cHeliAI::ROTOR_HOLD);
    EXPECT_EQ(heli->GetCollisionGroup(), cHeliAI::ROTOR_COLLISION_GROUP);
    EXPECT_EQ(CountEvents("Event_HelicopterTakeOff"), 0);

    heli->SetFlyStateGoAhead(true);
    // The remaining 0.1 takes 0.1 / 0.0125 = 8 steps, and one more notices the full rotor, so 9
    // are expected. The bounds of 8 and 10 leave room for float rounding.
    const int steps = StepsUntil([heli] { return heli->GetFlyState() == cHeliAI::FLY_STEADY; }, 100);
    // 0.9 to 1 in steps of 0.0125, then the step that finds it full.
    EXPECT_GE(steps, 8);
    EXPECT_LE(steps, 10);
    EXPECT_FLOAT_EQ(heli->GetRotorSpeed(), 1.0f);
    // The go-ahead is used up by the take-off, so a later change of state has to wait for a new
    // one.
    EXPECT_FALSE(heli->GetFlyStateGoAhead());
    EXPECT_NE(heli->GetCollisionGroup(), cHeliAI::ROTOR_COLLISION_GROUP);
    // Further steps give a repeated announcement time to appear, so the count of 1 also proves
    // that steady flight does not send it again.
    Steps(40);
    EXPECT_EQ(CountEvents("Event_HelicopterTakeOff"), 1);
    EXPECT_EQ(mEvents.Events().back(), "Event_HelicopterTakeOff|heli_1|heli_1");
}

// Follows a landing from the area request to the still rotor. The start event belongs to the
// request and the landed event to the end, and the area's behavior decides that health comes back.
TEST_F(HeliUnit, ALandingInAnAreaAnnouncesItsStartAndEndAndRestoresTheHealth)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    // Far below: the landing pilot does not touch down before the test gives the go-ahead.
    auto* area = Create<cAiCircleArea>("Area_Circle", VisVector_cl(0.0f, 0.0f, -100000.0f));
    ASSERT_NE(area, nullptr);
    area->SetObjectKey("Helipad");
    ASSERT_TRUE(area->SetVariable("mAreaLandingBehavior", "Restore_Hp"));
    // Health is lowered to 100 of 300 first, since a full helicopter could not show the restoring.
    // The change is a message, so it counts after Deliver.
    heli->SendSetHP(100.0f);
    Deliver();
    ASSERT_FLOAT_EQ(heli->GetHP(), 100.0f);

    heli->StartLandingInArea(area);
    EXPECT_EQ(heli->GetLandingArea(), area);
    heli->SetFlyState(cHeliAI::FLY_LANDING);
    Steps(30);
    // Landing holds the rotor at the same value as take-off, again until the go-ahead.
    EXPECT_FLOAT_EQ(heli->GetRotorSpeed(), cHeliAI::ROTOR_HOLD);
    heli->SetFlyStateGoAhead(true);
    // More than 80 steps for the way from 0.9 to 0 means an average loss below 0.9 / 80 = 0.01125
    // per step, slower than the 0.0125 gained in take-off.
    EXPECT_GT(StepsUntil([heli] { return heli->GetFlyState() == cHeliAI::FLY_STEADY; }, 200), 80);
    EXPECT_FLOAT_EQ(heli->GetRotorSpeed(), 0.0f);
    Steps(10);
    EXPECT_EQ(CountEvents("Event_HelicopterStartLanding"), 1);
    EXPECT_EQ(CountEvents("Event_HelicopterLanded"), 1);
    EXPECT_FLOAT_EQ(heli->GetHP(), heli->GetMaxHP());
    EXPECT_FLOAT_EQ(heli->GetLandingHeightLimit(), 100.0f);

    // On the ground with the rotor still, no area takes it.
    auto* other = Create<cAiCircleArea>("Area_Circle", VisVector_cl(500.0f, 0.0f, 0.0f));
    // The request is refused and the earlier area stays stored, so a caller cannot take the call
    // itself as proof that a landing began.
    heli->StartLandingInArea(other);
    EXPECT_EQ(heli->GetLandingArea(), area);
}

// A fly state goes out when three things hold: there is another player, the frame number is past
// 0, and the state really changes. The test lifts these conditions one after another.
TEST_F(HeliUnit, OtherPeersHearOfAFlyStateOnlyInARunningNetworkGame)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    // Without a second player nothing would be sent at all, and the zero counts below would prove
    // nothing about the frame or the state.
    ASSERT_NE(Net().GetPlayerManager()->AddPlayer(1), nullptr);
    ASSERT_EQ(Net().GetFrameNumber(), 0u);
    uint32_t before = Net().GetOutgoingCount();
    heli->SetFlyState(cHeliAI::FLY_LANDING);   // frame 0: the level is only starting
    EXPECT_EQ(Net().GetOutgoingCount(), before);

    // Moves the frame number off 0. The count is read again afterwards because the steps may send
    // messages of their own.
    Steps(2);
    ASSERT_NE(Net().GetFrameNumber(), 0u);
    before = Net().GetOutgoingCount();
    // The call in frame 0 did set the state although it sent nothing, so this one finds no change.
    heli->SetFlyState(cHeliAI::FLY_LANDING);   // the state it has: nothing goes out
    EXPECT_EQ(Net().GetOutgoingCount(), before);
    heli->SetFlyState(cHeliAI::FLY_TAKING_OFF);
    EXPECT_EQ(Net().GetOutgoingCount(), before + 1);
}

// The counterpart with no second player: the message is neither sent nor put in the waiting list,
// so nothing piles up during a solo game.
TEST_F(HeliUnit, ASinglePlayerHelicopterAnnouncesNoFlyState)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    Steps(2);
    ASSERT_NE(Net().GetFrameNumber(), 0u);
    const uint32_t before = Net().GetOutgoingCount();
    heli->SetFlyState(cHeliAI::FLY_LANDING);
    EXPECT_EQ(Net().GetOutgoingCount(), before);
    EXPECT_EQ(heli->GetPendingSendCount(), 0);
}

// When no message can be had, the change waits in the helicopter and is retried by UpdateFlyState,
// so an exhausted pool delays a state but does not lose it.
TEST_F(HeliUnit, AFlyStateWhosePoolIsEmptyGoesOutTheNextStep)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(Net().GetPlayerManager()->AddPlayer(1), nullptr);
    Steps(2);
    std::vector<cMsgSetHeliFlyState*> taken;
    // Creating until null empties the pool. The pointers are kept because every one of these
    // messages must be released again below.
    while (cMsgSetHeliFlyState* msg = CreateMsgSetHeliFlyState())
        taken.push_back(msg);
    heli->SetFlyState(cHeliAI::FLY_LANDING);
    EXPECT_EQ(heli->GetPendingSendCount(), 1);
    for (cMsgSetHeliFlyState* msg : taken)
        msg->Release();
    const uint32_t before = Net().GetOutgoingCount();
    // Called directly instead of through a step, so the difference of 1 in the outgoing count
    // comes from this retry alone.
    heli->UpdateFlyState();
    EXPECT_EQ(heli->GetPendingSendCount(), 0);
    EXPECT_EQ(Net().GetOutgoingCount(), before + 1);
}

// Landing events share the waiting list with fly states, but need no second player: this test adds
// none and still sees a message go out, since the local script has to hear of it.
TEST_F(HeliUnit, ALandingEventWhosePoolIsEmptyGoesOutTheNextStepInItsTurn)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    auto* pad = Create<cAiCircleArea>("Area_Circle", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(pad, nullptr);
    pad->SetObjectKey("Pad");
    std::vector<cMsgLandingEvent*> taken;
    while (cMsgLandingEvent* msg = CreateMsgLandingEvent())
        taken.push_back(msg);
    heli->StartLandingInArea(pad);
    EXPECT_EQ(heli->GetPendingSendCount(), 1);
    const uint32_t before = Net().GetOutgoingCount();
    // A failed retry must leave the entry in place and must not add a second one, hence still 1
    // pending and an unchanged outgoing count.
    heli->UpdateFlyState();   // still no message free: it keeps waiting
    EXPECT_EQ(heli->GetPendingSendCount(), 1);
    EXPECT_EQ(Net().GetOutgoingCount(), before);
    for (cMsgLandingEvent* msg : taken)
        msg->Release();
    heli->UpdateFlyState();
    EXPECT_EQ(heli->GetPendingSendCount(), 0);
    EXPECT_EQ(Net().GetOutgoingCount(), before + 1);
    Deliver();
    // Comparing the whole list shows that the wait caused no duplicate. The area's object key is
    // the last field.
    EXPECT_EQ(mEvents.Events(), std::vector<std::string>{"Event_HelicopterStartLanding|heli_1|heli_1|Pad"});
}

// Feeds messages straight into the handlers. Bad values are either clamped or make the whole
// message drop, depending on the field.
TEST_F(HeliUnit, ReceivedFlyStatesAndLandingEventsAreCheckedBeforeTheyAct)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    const uint32_t netId = heli->GetNetId();
    // The cases run in order on one helicopter, so a dropped message is expected to leave what the
    // last accepted one set: state 1 and rotor 1 after the second case.
    struct tFlyCase
    {
        const char* name;
        // Out of range is clamped to 0..1, so 1.7 becomes 1 and -4 becomes 0. NaN cannot be
        // clamped by comparison, so that message is dropped, state included.
        uint8_t state;
        float rotor;
        // True marks the message as coming from peer 2, which does not run this helicopter. Its
        // values are valid, so the sender is the sole reason for the drop.
        bool foreign;
        int wantState;
        float wantRotor;
    } const flyCases[] = {
        {"landing", 2, 0.5f, false, 2, 0.5f},
        {"rotor clamped", 1, 1.7f, false, 1, 1.0f},
        {"state out of range", 3, 0.2f, false, 1, 1.0f},
        {"rotor not a number", 0, std::numeric_limits<float>::quiet_NaN(), false, 1, 1.0f},
        {"from a peer that does not run it", 0, 0.3f, true, 1, 1.0f},
        {"negative rotor clamped", 0, -4.0f, false, 0, 0.0f},
    };
    for (const tFlyCase& c : flyCases)
    {
        SCOPED_TRACE(c.name);
        cMsgSetHeliFlyState* msg = CreateMsgSetHeliFlyState();
        ASSERT_NE(msg, nullptr);
        msg->mFlyState = c.state;
        msg->mRotorSpeed = c.rotor;
        msg->mNetId = netId;
        msg->mIsLocal = !c.foreign;
        msg->mSenderPeer = c.foreign ? 2 : 0;
        cMsgSetHeliFlyState::sHandler(*msg, heli);
        msg->Release();
        EXPECT_EQ(heli->GetFlyState(), c.wantState);
        EXPECT_FLOAT_EQ(heli->GetRotorSpeed(), c.wantRotor);
    }

    struct tEventCase
    {
        // 1 is the start of a landing, 2 the landing, 3 the take-off. 0 and 4 lie just outside and
        // must raise nothing.
        uint8_t kind;
        // An empty key adds no fourth field to the event. Quotes and brackets in a key must arrive
        // unchanged as one argument.
        const char* area;
        const char* wantEvent;   // null: none
    } const eventCases[] = {
        {0, "", nullptr},
        {4, "", nullptr},
        {1, "pad'); os.exit(", "Event_HelicopterStartLanding|heli_1|heli_1|pad'); os.exit("},
        {2, "", "Event_HelicopterLanded|heli_1|heli_1"},
        {3, "", "Event_HelicopterTakeOff|heli_1|heli_1"},
    };
    for (const tEventCase& c : eventCases)
    {
        SCOPED_TRACE(c.kind);
        // Each case compares the full list, so events from the case before must go first.
        mEvents.Clear();
        cMsgLandingEvent* msg = CreateMsgLandingEvent();
        ASSERT_NE(msg, nullptr);
        msg->mEventType = c.kind;
        msg->mAreaObjectKey = c.area;
        msg->mNetId = netId;
        msg->mIsLocal = true;
        cMsgLandingEvent::sHandler(*msg, heli);
        msg->Release();
        if (!c.wantEvent)
            EXPECT_TRUE(mEvents.Events().empty());
        else
            EXPECT_EQ(mEvents.Events(), std::vector<std::string>{c.wantEvent});
    }
}

// The inputs are mixed into two values, w for the engine speed and g for the load, and the rotor
// passes through as the startup value.
TEST_F(HeliUnit, TheEngineSoundFollowsRotorInputsSpeedAndHealth)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    // The rotor is at full speed from the start, so one step is enough to start the sound, with
    // the 3P event.
    Step();
    EXPECT_TRUE(heli->GetEngineSound().IsStarted());
    EXPECT_STREQ(heli->GetEngineSound().GetEventName(), "heli/engine_3p");

    struct tCase
    {
        const char* name;
        float controls[4];
        VisVector_cl velocity;
        float rotor;
        // At full rotor the numbers fit 6000 + 3000 w: hovering gives 6000 + 3000 * 0.375 = 7125.
        float rpm;
        // The numbers fit 0.75 + 0.25 g: hovering gives 0.75 + 0.25 * 0.375 = 0.84375.
        float load;
    } const cases[] = {
        // a = b = 0.5: w = g = 0.375.
        {"hovering", {0, 0, 0, 0}, {0, 0, 0}, 1.0f, 7125.0f, 0.84375f},
        // Both mixes saturate at 1.
        {"climbing forward", {1, 0, 1, 0}, {0, 0, 400}, 1.0f, 9000.0f, 1.0f},
        // a = b = 0: w = 0.25 * (-200 / 400), clamped to 0; g likewise.
        {"falling, stick pulled down", {0, 0, -1, 0}, {0, 0, -200}, 0.5f, 3500.0f, 0.75f},
        // a = sqrt(0.05) + 0.5, w = 0.75 a = 0.5427; b = sqrt(0.3) + 0.5, g = 0.75 b = 0.7858.
        {"sliding", {0, 1, 0, 0}, {0, 0, 0}, 1.0f, 7628.1153f, 0.946448f},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        heli->SetRotorSpeed(c.rotor);
        // The last argument is the time for the hum. TestHeli sets no hum frequency, so 3 leaves
        // the engine speed alone.
        heli->UpdateEngineSound(c.controls, c.velocity, 3.0f);
        EXPECT_NEAR(heli->GetEngineRpm().GetValue(), c.rpm, 0.05f);
        EXPECT_NEAR(heli->GetEngineLoad().GetValue(), c.load, 1e-4f);
        EXPECT_FLOAT_EQ(heli->GetEngineStartup().GetValue(), c.rotor);
        EXPECT_FLOAT_EQ(heli->GetEngineDamage().GetValue(), 0.0f);
    }
    heli->SendSetHP(75.0f);
    Deliver();
    const float still[4] = {0, 0, 0, 0};
    heli->UpdateEngineSound(still, VisVector_cl(0, 0, 0), 0.0f);
    // Damage is the lost share of health: 1 - 75 / 300 = 0.75.
    EXPECT_FLOAT_EQ(heli->GetEngineDamage().GetValue(), 0.75f);

    // The rotor stopping stops the sound.
    heli->SetAirborne(false, false);
    Step();
    EXPECT_FALSE(heli->GetEngineSound().IsStarted());
}

// Hum and playback are independent: the engine values are still computed for a helicopter whose
// sound is off.
TEST_F(HeliUnit, TheEngineHumsOnlyWithAFrequencyAndPlaysOnlyWhenEnabled)
{
    cHeliAI* hum = Heli("HumHeli", "hum");
    cHeliAI* quiet = Heli("QuietHeli", "quiet");
    ASSERT_TRUE(hum && quiet);
    const float still[4] = {0, 0, 0, 0};
    // sin(2 pi 0.5 / 2) = 1: 10 % more.
    hum->UpdateEngineSound(still, VisVector_cl(0, 0, 0), 0.5f);
    // The time is divided by the setting, which thus acts as a period of 2 seconds. Multiplied,
    // the sine would be sin(2 pi) = 0 and the value would stay at 7125.
    EXPECT_NEAR(hum->GetEngineRpm().GetValue(), 7125.0f * 1.1f, 0.05f);
    quiet->UpdateEngineSound(still, VisVector_cl(0, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(quiet->GetEngineRpm().GetValue(), 7125.0f);
    Steps(3);
    EXPECT_FALSE(quiet->GetEngineSound().IsStarted());
    // A start count of 0 rules out a sound that started and was stopped again within the three
    // steps.
    EXPECT_EQ(quiet->GetEngineSound().GetStartCount(), 0);
    // No event named for the class: nothing to play.
    EXPECT_FALSE(hum->GetEngineSound().IsStarted());
}

// BrakeFall scales a falling speed by 1 - 0.5 * (|speed| - 100) / (c - 100), with the fraction
// capped at 1, so a call takes off at most half. As c grows with the seconds, the same speed is
// braked less later on.
TEST(HeliFall, TheDyingBrakeIsStrongFirstAndLeavesSlowFallsAlone)
{
    struct tCase
    {
        // Negative is downwards. Falls up to 100 and climbs come back unchanged.
        float speed;
        float seconds;
        float want;
    } const cases[] = {
        {-2000.0f, 0.05f, -1000.0f},   // c = 1002: halved
        {-90.0f, 0.05f, -90.0f},
        {-100.0f, 0.05f, -100.0f},
        {-551.0f, 0.05f, -413.25f},    // 1 - 0.5 * 451 / 902
        {-2000.0f, 2.0f, -1536.585f},  // c = 4200: 1 - 0.5 * 1900 / 4100
        {50.0f, 0.05f, 50.0f},
    };
    for (const tCase& c : cases)
        EXPECT_NEAR(cHeliAI::BrakeFall(c.speed, c.seconds), c.want, 0.01f) << c.speed << " " << c.seconds;
}

TEST_F(HeliUnit, TheDamageSmokeShowsBelowTwoThirdsOfTheHealth)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    struct tCase
    {
        float hp;
        int alpha;
    } const cases[] = {{300.0f, 0}, {200.0f, 0}, {100.0f, 63}, {0.5f, 253}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.hp);
        heli->SendSetHP(c.hp);
        Deliver();
        heli->UpdateDamageSmoke();
        EXPECT_EQ(heli->GetDamageSmokeAlpha(), c.alpha);
        // The effect may not exist, so the pause state is checked just when there is one. The
        // alpha is checked in both cases.
        if (VisParticleEffect_cl* smoke = heli->GetDamageSmoke())
        {
            EXPECT_EQ(smoke->IsPaused(), c.alpha == 0);
        }
    }
}

// Contacts as the physics reports them: the helicopter first, pushed along the normal.
class HeliBounce : public HeliUnit
{
protected:
    // Fills the fields a bounce needs, with the helicopter as partner 0. The normal points the way
    // the helicopter is pushed, so it opposes the flight direction in these tests.
    vPhysXContactReport Contact(const cHeliAI& heli, const VisVector_cl& normal, float impulse)
    {
        vPhysXContactReport contact;
        contact.mPartners[0].mActor = heli.GetActor();
        contact.mNormal = normal;
        contact.mImpulse = impulse;
        contact.mPoint = heli.GetPosition();
        return contact;
    }

    // The helicopter flies at the velocity for the step.
    static void Fly(cHeliAI& heli, const VisVector_cl& velocity)
    {
        // Velocity is faked through the position history: the reset drops the earlier flight, then
        // one step of 0.05 s is tracked. A velocity of 40 becomes a move of 2 units.
        const VisVector_cl at = heli.GetPosition();
        heli.ResetPositionHistory(at);
        heli.TrackPosition(at + velocity * 0.05f);
    }

};

// Three bounces on the same hangar: at the minimum speed, well above it, and again within the
// ignore time. The order matters, since the second one starts the timer that the third relies on.
TEST_F(HeliBounce, ASlowBouncePushesWithoutDamageAndAFastOneDamagesBothOnce)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(heli->GetActor(), nullptr);
    auto* hangar = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(100.0f, 0.0f, 300.0f));
    ASSERT_NE(hangar, nullptr);
    // The key comes before the two load callbacks, and the assertion on the maximum health below
    // confirms that the Hangar group was taken.
    ASSERT_TRUE(hangar->SetVariable("mSettingsKey", "Hangar"));
    hangar->OnSceneVariablesApplied();
    hangar->OnDeserializationCallback();
    const float hangarHP = hangar->GetHP();
    ASSERT_GT(hangar->GetMaxHP(), 0.0f);

    // Slow: w = 40 of speed max 400 is 0.1, at the minimum: a push only.
    Fly(*heli, VisVector_cl(40.0f, 0.0f, 0.0f));
    vPhysXContactReport contact = Contact(*heli, VisVector_cl(-1.0f, 0.0f, 0.0f), 10.0f);
    heli->ApplyBounceDamage(&contact, hangar, cHeliAI::BOUNCE_ENTITY);
    EXPECT_NE(heli->GetImpulseComponent(), nullptr);
    // A bounce without damage does not start the ignore time, so a hard hit right after a light
    // touch still counts.
    EXPECT_FLOAT_EQ(heli->GetBounceIgnoreTimer(), 0.0f);
    Deliver();
    EXPECT_FLOAT_EQ(heli->GetHP(), 300.0f);
    EXPECT_FLOAT_EQ(hangar->GetHP(), hangarHP);

    // Fast: w = 200 is 0.5 of speed max: self (0.5 - 0.1) / 0.7, other (0.5 - 0.1) / 0.5.
    Fly(*heli, VisVector_cl(200.0f, 0.0f, 0.0f));
    heli->ApplyBounceDamage(&contact, hangar, cHeliAI::BOUNCE_ENTITY);
    EXPECT_FLOAT_EQ(heli->GetBounceIgnoreTimer(), 0.25f);
    Deliver();
    // The share is 0.4 / 0.7 = 0.571 of 80, so about 45.7 is lost and 254.3 remains.
    EXPECT_NEAR(heli->GetHP(), 300.0f - 80.0f * 0.4f / 0.7f, 0.01f);
    // trunc(-100 * 120 * 0.8 / 1000) - 1 = -10 percent.
    EXPECT_NEAR(hangar->GetHP(), hangarHP - 0.10f * hangar->GetMaxHP(), 0.01f);

    // Within the ignore time: pushed, no damage to either side.
    const float heliHP = heli->GetHP();
    const float hangarAfter = hangar->GetHP();
    // No step runs between the two hits, so the 0.25 s have not passed.
    heli->ApplyBounceDamage(&contact, hangar, cHeliAI::BOUNCE_ENTITY);
    Deliver();
    EXPECT_FLOAT_EQ(heli->GetHP(), heliHP);
    EXPECT_FLOAT_EQ(hangar->GetHP(), hangarAfter);
}

// Two separate guards: an invulnerable partner is spared while the helicopter still pays for the
// hit, and a rotor below the needed speed turns off the push as well as the damage.
TEST_F(HeliBounce, NoDamageReachesTheInvulnerableAndNothingHappensWithASlowRotor)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    auto* hangar = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(100.0f, 0.0f, 300.0f));
    ASSERT_NE(hangar, nullptr);
    ASSERT_TRUE(hangar->SetVariable("mSettingsKey", "Hangar"));
    hangar->OnSceneVariablesApplied();
    hangar->OnDeserializationCallback();
    hangar->SetInvulnerable(true);
    const float hangarHP = hangar->GetHP();
    vPhysXContactReport contact = Contact(*heli, VisVector_cl(-1.0f, 0.0f, 0.0f), 10.0f);

    // 300 of 400 is 0.75, far above the 0.1 minimum, so the unchanged hangar is not explained by a
    // weak hit.
    Fly(*heli, VisVector_cl(300.0f, 0.0f, 0.0f));
    heli->ApplyBounceDamage(&contact, hangar, cHeliAI::BOUNCE_ENTITY);
    Deliver();
    EXPECT_FLOAT_EQ(hangar->GetHP(), hangarHP);
    EXPECT_LT(heli->GetHP(), 300.0f);

    cHeliAI* landed = Heli("TestHeli", "landed");
    ASSERT_NE(landed, nullptr);
    // This unit is also placed in the air; the slower rotor is what sets it apart. It hits at 300
    // too, so the speed would be enough for damage.
    landed->SetRotorSpeed(0.85f);
    vPhysXContactReport touch = Contact(*landed, VisVector_cl(0.0f, 0.0f, 1.0f), 10.0f);
    Fly(*landed, VisVector_cl(0.0f, 0.0f, -300.0f));
    // Terrain has no partner entity, hence the null.
    landed->ApplyBounceDamage(&touch, nullptr, cHeliAI::BOUNCE_TERRAIN);
    Deliver();
    EXPECT_EQ(landed->GetImpulseComponent(), nullptr);
    EXPECT_FLOAT_EQ(landed->GetHP(), 300.0f);
}

// The wreck is moved down by hand and ThinkDead is called after each move. The water at 100 is
// crossed between 101 and 96, and the positions further below must not splash again.
TEST_F(HeliUnit, AWreckSplashesOnceWhenItFallsThroughTheWater)
{
    cHeliAI* heli = Heli();
    ASSERT_NE(heli, nullptr);
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    mission->mWaterHeight = 100.0f;
    const float heights[] = {160.0f, 130.0f, 101.0f, 96.0f, 80.0f, 60.0f};
    for (float z : heights)
    {
        heli->SetPosition(VisVector_cl(0.0f, 0.0f, z));
        heli->ThinkDead();
    }
    EXPECT_EQ(heli->GetWaterSplashCount(), 1);
}
}  // namespace
