/*
 * Tests what reaches the player and the script when a helicopter's winch pulls an item in. The
 * fixture switches auto-winch off and puts the game in play with an empty event queue. Each test
 * then builds an item at the hook, winches it in, and reads the outcome from the player's
 * collectibles or score and from the queued script events. The item has to be built first, because
 * that step also lowers the rope which the winching step raises.
 */
#include "heli/HeliDriverFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliWinch.h"
#include "states/cGameState.h"
#include "core/cSettingsDatabase.h"
#include "entities/EntityClassRegistry.h"
#include "entities/cEntityClass.h"
#include "mission/cScriptEventQueue.h"
#include "player/cCollectibleManager.h"
#include "player/cPlayer.h"

#include <cstring>
#include <memory>
#include <string>

// What a helicopter gains from the items its winch pulls in.
namespace
{
class HeliWinchCollect : public HeliDriverFixture
{
protected:
    void SetUp() override
    {
        HeliDriverFixture::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it is checked
        // here before mHeli is used.
        if (HasFatalFailure())
            return;
        static constexpr const char* EXTRA = "AutoWinch.Enabled = 0\n";
        cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
        ASSERT_NE(settings, nullptr);
        settings->LoadText(EXTRA, std::strlen(EXTRA), "winch settings");
        ASSERT_NE(mHeli->GetActor(), nullptr);
        mPreviousState = cGameState::GetRequestedGameState();
        // The script hears of pick-ups only in play.
        cGameState::RequestGameState(cGameState::PLAY);
        // The queue is shared, so events left from earlier would upset the counts.
        cScriptEventQueue::Instance().Clear();
    }

    void TearDown() override
    {
        cScriptEventQueue::Instance().Clear();
        cGameState::RequestGameState(mPreviousState);
        // The rope goes before the base fixture tears down; mHeli may be null if set-up stopped
        // early.
        if (mHeli)
            mHeli->RemoveRope();
        HeliDriverFixture::TearDown();
    }

    // An item of the kind with its own class (its pick-up text and number), under the hook.
    cPhysXEntity* Item(int type, const char* objectKey, const char* classKey, const char* text, int number)
    {
        // The rope must be out before the hook position is read, or the item would not lie where
        // the lowered hook looks for it.
        mHeli->SetWinchDeployed(true);
        VisVector_cl at = mHeli->GetHookPosition();
        at.z -= 10.0f;
        auto* object = Create<cPhysXEntity>("cPhysXEntity", at);
        if (!object)
            return nullptr;
        if (classKey)
        {
            // A class is registered once per key: a later call with the same key reuses it and
            // ignores its own text and number.
            if (!EntityClassRegistry_Find(classKey))
            {
                auto configuration = std::make_unique<cEntityClass>(classKey);
                configuration->mPickupParamString = text;
                configuration->mPickupParamInt = number;
                // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that
                // returns a value.
                EXPECT_NE(EntityClassRegistry_Insert(std::move(configuration)), nullptr);
            }
            object->SetSettingsKey(classKey);
        }
        object->SetObjectKey(objectKey);
        (void)object->CreateRigidBody();
        object->SetBoxSize(VisVector_cl(10.0f, 10.0f, 10.0f, 0.0f));
        object->LoadPhysics();
        object->SetMass(40.0f);
        object->SetPickupType(type);
        return object;
    }

    // Hooked and pulled all the way in.
    void WinchIn(cPhysXEntity* object)
    {
        // One step is enough to hook an item lying at the hook.
        mHeli->UpdateWinch();
        ASSERT_EQ(mHeli->GetWinchedEntity(), object);
        // The item is collected within this call, so results can be checked right after it.
        mHeli->SetWinchDeployed(false);
        ASSERT_EQ(mHeli->GetWinchedEntity(), nullptr);
    }

    static int CountItemEvents(const char* parameter)
    {
        const cScriptEventQueue& queue = cScriptEventQueue::Instance();
        int count = 0;
        for (int i = 0; i < queue.GetCount(); ++i)
            if (std::strcmp(queue.Get(i)->mEventName, "ItemCollected") == 0 &&
                std::strcmp(queue.Get(i)->mParameter, parameter) == 0)
                ++count;
        return count;
    }

    static cPlayer& Driving() { return *MyGameManager::GlobalManager().GetPlayer(0); }

    eGameState mPreviousState = cGameState::NONE;
};
}

// Pulled in, a collectible is marked for the driving player by its key; a key that names no
// index 0-24 marks nothing. Every item tells the script.
TEST_F(HeliWinchCollect, ACollectibleWinchedInIsMarkedAndTheScriptHearsOfIt)
{
    // 24 is the last valid index and 25 the first invalid one. The class number is 0 in each case,
    // so the index can only come from the key.
    const struct
    {
        const char* key;
        bool marked;
    } cases[] = {
        {"Collectible7", true},
        {"Collectible24", true},
        {"Collectible25", false},
        {"CollectibleX", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        ASSERT_FALSE(Driving().GetCollectibleManager().IsCollected(c.key));
        cPhysXEntity* item = Item(cPhysXEntity::PICKUP_COLLECTIBLE, c.key, "CollectibleItem", "", 0);
        ASSERT_NE(item, nullptr);
        WinchIn(item);
        EXPECT_EQ(Driving().GetCollectibleManager().IsCollected(c.key), c.marked);
        // Events pile up over the loop; the distinct keys keep each count at 1.
        EXPECT_EQ(CountItemEvents(c.key), 1);
    }
    EXPECT_FALSE(Driving().GetCollectibleManager().IsCollected("Collectible8")) << "only the keys pulled in";
}

// A score item pays the helicopter's first controlling player; an item without a class of
// its own does nothing and tells nobody.
TEST_F(HeliWinchCollect, AScoreItemPaysThePilotAndAnItemWithoutClassDoesNothing)
{
    cPlayer& pilot = Driving();
    mHeli->SetControllingPlayer1(&pilot);
    const int before = pilot.GetScoreCounter();
    // The class number, 250, is the amount paid.
    cPhysXEntity* score = Item(7, "Bonus", "ScoreItem", "", 250);
    ASSERT_NE(score, nullptr);
    WinchIn(score);
    EXPECT_EQ(pilot.GetScoreCounter(), before + 250);
    EXPECT_EQ(CountItemEvents("Bonus"), 1);

    // Index 3 is valid, so only the missing class can explain that nothing is marked.
    cPhysXEntity* bare = Item(cPhysXEntity::PICKUP_COLLECTIBLE, "Collectible3", nullptr, "", 0);
    ASSERT_NE(bare, nullptr);
    WinchIn(bare);
    EXPECT_FALSE(pilot.GetCollectibleManager().IsCollected("Collectible3"));
    EXPECT_EQ(CountItemEvents("Collectible3"), 0);
    mHeli->SetControllingPlayer1(nullptr);
}
