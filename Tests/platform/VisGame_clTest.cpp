/*
 * Checks the game's entity table: creation by class name, removal, the think passes and messages.
 * Free only marks an entity; it stays in the table, and its pointer stays valid, until
 * FreeRemovedEntities deletes it. Deleting an entity directly takes it out at once. The table
 * belongs to the one process-wide game and may already hold entities, so the tests look only at
 * the entries past the count taken in SetUp. Test entities count their own calls and living
 * instances, and the recorder shows which calls the game received.
 */
#include "Vision/VisGame_cl.h"

#include "Vision/VRecorder.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/Vision.h"
#include "platform/cEntityTestClasses.h"
#include "core/cWarningCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Confines each test to the entities it made itself, and checks at the end that the table and the
// live count are back where they were.
class EntityListFixture : public ::testing::Test
{
protected:
    void SetUp() override { mCountBefore = mGame.GetEntityCount(); }

    void TearDown() override
    {
        // Free leaves the entry in the table, so neither the count nor the indices shift during
        // this loop. Entities a test has already freed can be freed again.
        for (int i = mCountBefore; i < mGame.GetEntityCount(); ++i)
            mGame.GetEntity(i)->Free();
        // The marked entities are deleted here; until then they would still be counted by the
        // checks that follow.
        mGame.FreeRemovedEntities();
        EXPECT_EQ(mGame.GetEntityCount(), mCountBefore);
        EXPECT_EQ(cRecordingTestEntity::sLiveCount, 0);
        // The recorder is shared by the whole process, so entries left here would upset the next
        // test that counts them.
        VRecorder::SetEnabled(false);
        VRecorder::Clear();
    }

    cRecordingTestEntity* Create(float x = 0.0f)
    {
        VisBaseEntity_cl* entity = mGame.CreateEntity("cRecordingTestEntity", VisVector_cl(x, 0.0f, 0.0f));
        // Holds only because the name asked for is this very class. A null result stays null,
        // which the tests check.
        return static_cast<cRecordingTestEntity*>(entity);
    }

    // The entities this test created, in table order.
    std::vector<VisBaseEntity_cl*> Listed() const
    {
        std::vector<VisBaseEntity_cl*> listed;
        for (int i = mCountBefore; i < mGame.GetEntityCount(); ++i)
            listed.push_back(mGame.GetEntity(i));
        return listed;
    }

    VisGame_cl& mGame = Vision::Game();
    int mCountBefore = 0;
};
}

TEST_F(EntityListFixture, CreatesEntitiesByClassNamePlacedAndInitialised)
{
    VisBaseEntity_cl* entity = mGame.CreateEntity("cRecordingTestEntity", VisVector_cl(1.0f, 2.0f, 3.0f));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetTypeId(), cRecordingTestEntity::GetClassTypeId());
    EXPECT_TRUE(entity->IsOfType(VisBaseEntity_cl::GetClassTypeId()));
    EXPECT_EQ(entity->GetPosition(), VisVector_cl(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(static_cast<cRecordingTestEntity*>(entity)->mInitCount, 1);
    EXPECT_TRUE(entity->GetThinkFunctionStatus());
    EXPECT_FALSE(entity->IsRemoved());

    VisBaseEntity_cl* plain = mGame.CreateEntity("VisBaseEntity_cl", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTypeId(), VisBaseEntity_cl::GetClassTypeId());

    // New entities are added at the end, so the table order is the order of creation.
    EXPECT_EQ(Listed(), (std::vector<VisBaseEntity_cl*>{entity, plain}));
    // An index outside the table, on either side, gives null.
    EXPECT_EQ(mGame.GetEntity(-1), nullptr);
    EXPECT_EQ(mGame.GetEntity(mGame.GetEntityCount()), nullptr);
}

TEST_F(EntityListFixture, RefusesWhatIsNoCreatableEntity)
{
    const char* const classNames[] = {
        nullptr, "", "NoSuchClass", "recordingtestentity",
        "VTypedObject",            // no factory, no entity
        "cTypeTestBase",           // creatable, but no entity
        "VisObject3D_cl",          // a scene object, but no entity
        "cNoFactoryTestEntity",
        "cRefusingTestEntity",     // built, then refused by its constructor
    };
    for (const char* className : classNames)
    {
        SCOPED_TRACE(className ? className : "(null)");
        // Made anew for each name, so exactly one warning is expected for each refusal.
        cWarningCounter warnings;
        EXPECT_EQ(mGame.CreateEntity(className, VisVector_cl(0.0f, 0.0f, 0.0f)), nullptr);
        EXPECT_EQ(warnings.GetCount(), 1);
        EXPECT_EQ(mGame.GetEntityCount(), mCountBefore);
        // An entity refused after it was built has to be destroyed again, not just left out of the
        // table.
        EXPECT_EQ(cRefusingTestEntity::sLiveCount, 0);
    }
}

TEST_F(EntityListFixture, FreedEntitiesStayUntilFreeRemovedEntities)
{
    cRecordingTestEntity* first = Create(1.0f);
    cRecordingTestEntity* second = Create(2.0f);
    cRecordingTestEntity* third = Create(3.0f);
    ASSERT_TRUE(first && second && third);

    second->Free();
    // Freed twice on purpose: the single pass below must still delete it only once, taking the
    // live count from 3 to 2.
    second->Free();
    EXPECT_TRUE(second->IsRemoved());
    EXPECT_EQ(cRecordingTestEntity::sLiveCount, 3);
    EXPECT_EQ(Listed(), (std::vector<VisBaseEntity_cl*>{first, second, third}));

    VRecorder::SetEnabled(true);
    mGame.FreeRemovedEntities();
    // The recorder was switched on just before the pass, so the call itself is the one entry; the
    // deletion adds none.
    EXPECT_EQ(VRecorder::GetCount(), 1);
    EXPECT_STREQ(VRecorder::GetEntry(0), "FreeRemovedEntities");
    EXPECT_EQ(cRecordingTestEntity::sLiveCount, 2);
    EXPECT_EQ(Listed(), (std::vector<VisBaseEntity_cl*>{first, third}));

    // With nothing marked, a second pass changes nothing.
    mGame.FreeRemovedEntities();
    EXPECT_EQ(cRecordingTestEntity::sLiveCount, 2);
}

TEST_F(EntityListFixture, EntitiesFreedOrDeletedByDestructorsGoInTheSamePass)
{
    cRecordingTestEntity* freesAnother = Create();
    cRecordingTestEntity* deletedDirectly = Create();
    cRecordingTestEntity* freedByDestructor = Create();
    cRecordingTestEntity* survivor = Create();
    ASSERT_TRUE(freesAnother && deletedDirectly && freedByDestructor && survivor);
    // Not freed by the test itself. It is marked only while the pass is running, from the
    // destructor of another entity, and must still go in that pass.
    freesAnother->mFreeOnDestroy = freedByDestructor;
    freesAnother->mDeleteOnDestroy = deletedDirectly;   // freed too: must not be deleted twice
    deletedDirectly->Free();
    freesAnother->Free();

    mGame.FreeRemovedEntities();
    // Three of the four are gone. A double delete would lower the count too far, and an entity
    // left for the next pass would keep it too high.
    EXPECT_EQ(cRecordingTestEntity::sLiveCount, 1);
    EXPECT_EQ(Listed(), std::vector<VisBaseEntity_cl*>{survivor});
}

TEST_F(EntityListFixture, DeletingAnEntityOutrightUnlistsIt)
{
    cRecordingTestEntity* first = Create();
    cRecordingTestEntity* second = Create();
    cRecordingTestEntity* third = Create();
    ASSERT_TRUE(first && second && third);
    // No Free and no pass: the destructor itself must take the entity out of the table, or a
    // dangling pointer would stay behind.
    delete second;
    EXPECT_EQ(Listed(), (std::vector<VisBaseEntity_cl*>{first, third}));

    // Directly constructed entities are listed as well.
    auto* direct = new cRecordingTestEntity();
    // Since the constructor lists it, TearDown finds and frees this one as well; the test needs no
    // delete of its own.
    EXPECT_EQ(mGame.GetEntity(mGame.GetEntityCount() - 1), direct);
    EXPECT_EQ(direct->mInitCount, 0) << "only creation by class name initialises";
}

TEST_F(EntityListFixture, EditorThinkReachesLiveEntitiesOnly)
{
    cRecordingTestEntity* live = Create();
    cRecordingTestEntity* freed = Create();
    ASSERT_TRUE(live && freed);
    freed->Free();

    VRecorder::SetEnabled(true);
    for (int i = 0; i < mGame.GetEntityCount(); ++i)
        mGame.RunEditorThink(i);
    // Neither index has an entity. The calls must do no harm, yet they are recorded like the
    // others.
    mGame.RunEditorThink(-1);
    mGame.RunEditorThink(mGame.GetEntityCount());
    EXPECT_EQ(live->mEditorThinkCount, 1);
    EXPECT_EQ(freed->mEditorThinkCount, 0);
    // One entry for each index of the loop and two for the calls out of range. The freed entity's
    // call is recorded too, although its function does not run.
    EXPECT_EQ(VRecorder::GetCount(), mGame.GetEntityCount() + 2);
    const std::string expected = "EditorThink " + std::to_string(mCountBefore);
    // The loop started at 0 and each call made one entry, so the entry number equals the entity's
    // index.
    EXPECT_EQ(VRecorder::GetEntry(mCountBefore), expected);
}

TEST_F(EntityListFixture, ThinkPassesReachLiveEntitiesWithTheirFunctionSwitchedOn)
{
    cRecordingTestEntity* live = Create();
    cRecordingTestEntity* freed = Create();
    cRecordingTestEntity* idle = Create();
    cRecordingTestEntity* spawner = Create();
    ASSERT_TRUE(live && freed && idle && spawner);
    freed->Free();
    idle->SetThinkFunctionStatus(false);
    idle->SetPreThinkFunctionStatus(false);
    // Makes a further entity from inside its think function, so the table grows while the pass
    // goes over it.
    spawner->mSpawnOnThink = true;

    mGame.RunPreThink();
    mGame.RunThink();
    EXPECT_EQ(live->mPreThinkCount, 1);
    EXPECT_EQ(live->mThinkCount, 1);
    EXPECT_EQ(freed->mThinkCount + freed->mPreThinkCount, 0);
    EXPECT_EQ(idle->mThinkCount + idle->mPreThinkCount, 0);
    // The four made above and the spawned one, which sits behind them at offset 4.
    ASSERT_EQ(mGame.GetEntityCount(), mCountBefore + 5);
    auto* spawned = static_cast<cRecordingTestEntity*>(mGame.GetEntity(mCountBefore + 4));
    EXPECT_EQ(spawned->mThinkCount, 0) << "made during the pass, it thinks from the next one";
    mGame.RunThink();
    EXPECT_EQ(spawned->mThinkCount, 1);
    EXPECT_EQ(live->mThinkCount, 2);
}

TEST_F(EntityListFixture, SendMsgReachesTheEntitysOwnMessageFunction)
{
    cRecordingTestEntity* entity = Create();
    ASSERT_NE(entity, nullptr);
    // Sent through the base class pointer, as the engine would, so the message has to reach the
    // derived class's own function.
    VisBaseEntity_cl* asEngineEntity = entity;

    mGame.SendMsg(asEngineEntity, VIS_MSG_EDITOR_RESET_SAVE_ID, 1, -2);
    // The largest value a pointer-sized integer holds shows that the second parameter is not
    // narrowed on the way.
    mGame.SendMsg(asEngineEntity, 10000, 0, INTPTR_MAX);
    // Sending to null is ignored: only two messages have arrived afterwards.
    mGame.SendMsg(nullptr, 10000, 0, 0);
    ASSERT_EQ(entity->mMessages.size(), 2u);
    EXPECT_EQ(entity->mMessages[0].mId, 11008);
    EXPECT_EQ(entity->mMessages[0].mParamA, 1);
    EXPECT_EQ(entity->mMessages[0].mParamB, -2);
    EXPECT_EQ(entity->mMessages[1].mId, 10000);
    EXPECT_EQ(entity->mMessages[1].mParamB, INTPTR_MAX);
}
