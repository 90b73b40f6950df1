/*
 * The tests send transport messages through the network manager and watch them execute in later
 * frames. SetUp swaps the state message's static handler for RecordState, which calls the original
 * and then logs the outcome in gExecuted; TearDown puts the original back. For a timed send, Sent
 * marks the current step and log position, and StepsUntilExecuted then runs frames until the
 * wanted state appears behind that mark. The two reports are followed through the script event
 * queue instead.
 */
#include "ai/units/OutpostAiFixture.h"

#include "ai/nav/cAiArea.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "mission/cMission.h"
#include "msggen/msGenAllSoldiersInTransporter.h"
#include "msggen/msGenHeliTransportCompleted.h"
#include "msggen/msGenSetHeliTransportState.h"
#include "net/cNetEntityTable.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cstring>
#include <vector>

// The helicopter-transport messages on the outpost: the two reports reach the script when
// they execute; a transport state only ever changes an existing record, and only when its
// delayed copy executes.
namespace
{
// The step at which each transport state executed, as the handler saw it.
struct cExecuted
{
    int32_t state;
    uint32_t step;
    bool recordHad;   // the record held that state right after the handler
};
// File-wide because RecordState is a free function with no fixture to write to; SetUp empties it
// for each test.
std::vector<cExecuted> gExecuted;
decltype(cMsgSetHeliTransportState::sHandler) gOriginal = nullptr;

// The original handler acts first, so recordHad tells whether the record already shows the state
// when that handler returns. An entity that is null or no cHeliAI is still logged, with recordHad
// false.
void RecordState(cMsgSetHeliTransportState& msg, VisBaseEntity_cl* entity)
{
    gOriginal(msg, entity);
    auto* heli = dynamic_cast<cHeliAI*>(entity);
    const cHeliTransportComponent* record = heli ? heli->GetTransportRecord() : nullptr;
    gExecuted.push_back({msg.mTransportState, MyGameManager::GlobalManager().GetStepCount(),
                         record && record->mState == msg.mTransportState});
}

class OutpostHeliTransportMessages : public OutpostAiFixture
{
protected:
    // The helicopter gets its object key and then its place in the network entity table, where an
    // id of 0 would mean it was not registered. Returns null when the entity cannot be created, so
    // callers assert on the result.
    cHeliAI* Transporter()
    {
        auto* heli = dynamic_cast<cHeliAI*>(
            Vision::Game().CreateEntity("cHeliAI", VisVector_cl(1500.0f, 1900.0f, 600.0f)));
        if (!heli)
            return nullptr;
        heli->SetObjectKey("Transporter");
        EXPECT_NE(cNetworkManager::Instance()->GetEntityTable()->Register(heli), 0u);
        return heli;
    }

    // A delay of zero or less goes out as a plain send; only a positive one takes the delayed
    // route.
    static void SendState(cHeliAI& heli, int32_t state, float delaySeconds)
    {
        cMsgSetHeliTransportState* msg = CreateMsgSetHeliTransportState();
        ASSERT_NE(msg, nullptr);
        msg->mTransportState = state;
        if (delaySeconds > 0.0f)
            cNetworkManager::Instance()->SendDelayed(&heli, msg, cNetworkManager::TARGET_ALL, delaySeconds);
        else
            cNetworkManager::Instance()->Send(&heli, msg, cNetworkManager::TARGET_ALL);
    }

    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        gExecuted.clear();
        // The real handler must be saved before the overwrite. In the other order gOriginal would
        // hold RecordState, which would then call itself without end.
        gOriginal = cMsgSetHeliTransportState::sHandler;
        cMsgSetHeliTransportState::sHandler = &RecordState;
    }

    void TearDown() override
    {
        // The handler is static and outlives the test, so without this later tests would still run
        // through RecordState.
        if (gOriginal)
            cMsgSetHeliTransportState::sHandler = gOriginal;
        gOriginal = nullptr;
        OutpostAiFixture::TearDown();
    }

    // Steps from the last send until the state executed after it; -1 when it does not
    // within 40 frames.
    int StepsUntilExecuted(int32_t state)
    {
        // The log is searched before each frame, so an entry already waiting behind the cursor is
        // found without stepping the game.
        for (int frame = 0; frame <= 40; ++frame)
        {
            for (size_t i = mCursor; i < gExecuted.size(); ++i)
                if (gExecuted[i].state == state)
                {
                    // The cursor moves past the match and everything before it, so a second wait
                    // for the same state needs a fresh execution.
                    mCursor = i + 1;
                    if (mExpectRecord)
                    {
                        EXPECT_TRUE(gExecuted[i].recordHad) << "the record took the state at once";
                    }
                    // Steps count from the last Sent, even when this is the second wait since
                    // then.
                    return static_cast<int>(gExecuted[i].step - mSentAt);
                }
            RunFrame();
        }
        return -1;
    }

    // Call this straight after the send. Whatever is logged by now falls before the cursor and
    // cannot satisfy the next wait.
    void Sent(bool expectRecord)
    {
        mSentAt = StepCount();
        mCursor = gExecuted.size();
        mExpectRecord = expectRecord;
    }

    uint32_t mSentAt = 0;
    size_t mCursor = 0;
    bool mExpectRecord = false;
};
}

TEST_F(OutpostHeliTransportMessages, ExecutedReportsRaiseTheirScriptEvents)
{
    EnterPlay();
    cHeliAI* heli = Transporter();
    ASSERT_NE(heli, nullptr);
    // The counts below are totals over the queue, so events left from entering play have to go
    // first.
    cScriptEventQueue::Instance().Clear();

    cMsgHeliTransportCompleted* completed = CreateMsgHeliTransportCompleted();
    ASSERT_NE(completed, nullptr);
    completed->mObjectKey = "Transporter";
    completed->mUnitScriptId = "transporter_1";
    cNetworkManager::Instance()->Send(heli, completed, cNetworkManager::TARGET_HOST);
    cMsgAllSoldiersInTransporter* allIn = CreateMsgAllSoldiersInTransporter();
    ASSERT_NE(allIn, nullptr);
    allIn->mObjectKey = "Transporter";
    allIn->mUnitScriptId = "transporter_1";
    allIn->mSoldierObjectKey = "guard_3";
    cNetworkManager::Instance()->Send(heli, allIn, cNetworkManager::TARGET_HOST);
    // No frame has run since the two sends, so an event here would mean a report acted at send
    // time.
    EXPECT_EQ(CountEvents("Event_HeliTransportCompleted"), 0) << "nothing before they execute";
    EXPECT_EQ(CountEvents("Event_AllSoldiersInTransporter"), 0);

    // Waiting for the report sent second gives the first one time to execute as well.
    ASSERT_TRUE(RunFramesUntil([] { return CountEvents("Event_AllSoldiersInTransporter") > 0; }, 10));
    EXPECT_EQ(CountEvents("Event_HeliTransportCompleted"), 1);
    EXPECT_EQ(CountEvents("Event_AllSoldiersInTransporter"), 1);
    const cScriptEventQueue& queue = cScriptEventQueue::Instance();
    // The two events carry different fields of their messages: the completion passes the unit's
    // script id, the boarding report the soldier's object key.
    for (int i = 0; i < queue.GetCount(); ++i)
    {
        const cScriptEventQueue::cEvent* event = queue.Get(i);
        if (std::strcmp(event->mEventName, "Event_HeliTransportCompleted") == 0)
        {
            EXPECT_STREQ(event->mParameter, "transporter_1");
        }
        if (std::strcmp(event->mEventName, "Event_AllSoldiersInTransporter") == 0)
        {
            EXPECT_STREQ(event->mParameter, "guard_3");
        }
    }
}

TEST_F(OutpostHeliTransportMessages, AStateChangesOnlyAnExistingRecordAndTwoStepsLate)
{
    EnterPlay();
    cHeliAI* heli = Transporter();
    ASSERT_NE(heli, nullptr);
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    auto* area = dynamic_cast<cAiArea*>(mission->FindEntity("GuardPost"));
    ASSERT_NE(area, nullptr);

    // No record: the state executes with nothing to change and makes no record.
    SendState(*heli, 3, 0.0f);
    // With no record there is nothing to hold the state, so the recordHad check is switched off
    // for this wait.
    Sent(false);
    EXPECT_GE(StepsUntilExecuted(3), 0);
    EXPECT_EQ(heli->GetTransportRecord(), nullptr);

    // A record that stays landed (state 5, no soldiers): the same change sent plainly and
    // delayed by the transport's 0.1 s executes two steps apart.
    ASSERT_TRUE(heli->StartTransport(area, etm_LandDontStopRotor, 0.0f));
    // No SendState precedes this mark: the state 5 awaited here comes from the transport that
    // StartTransport began.
    Sent(true);
    EXPECT_GE(StepsUntilExecuted(5), 0);
    SendState(*heli, 6, 0.0f);
    Sent(true);
    const int plain = StepsUntilExecuted(6);
    ASSERT_GE(plain, 0);
    // The transport returns to 5 without a send from the test. Waiting for it lets the delayed
    // send start from the same state as the plain one.
    EXPECT_GE(StepsUntilExecuted(5), 0) << "back to rest";
    SendState(*heli, 6, 0.1f);
    Sent(true);
    // Comparing with the plain send cancels the ordinary delivery time: if that took 1 step, the
    // delayed copy must take 3.
    EXPECT_EQ(StepsUntilExecuted(6), plain + 2);
    EXPECT_GE(StepsUntilExecuted(5), 0);
    // Values beyond the states change nothing.
    SendState(*heli, 9, 0.0f);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    ASSERT_NE(heli->GetTransportRecord(), nullptr);
    EXPECT_EQ(heli->GetTransportRecord()->mState, 5);
}
