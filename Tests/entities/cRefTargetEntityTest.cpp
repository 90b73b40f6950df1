/*
 * Checks an engine entity that carries a save identifier: how it is created and swept, how the
 * identifier is loaded, saved, edited and reset, and how it stops its own thinking. LevelRecord
 * builds the saved bytes by hand and LoadRecord reads them into a new entity, so the tests compare
 * against a layout written apart from the class. Loading also files the entity in a list shared by
 * the whole class, which is why the tests that load clear that list.
 */
#include "entities/cRefTargetEntity.h"

#include "Vision/VArchive.h"
#include "Vision/VisVariable_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The saved data of an entity whose level file holds the given save identifier: the
// engine's part, as a plain engine entity writes it, then the identifier.
std::vector<uint8_t> LevelRecord(int32_t saveUID)
{
    // The engine's part must come first, because loading reads in the same order; swapped, the
    // identifier would land in the engine's fields.
    VisBaseEntity_cl engineEntity;
    engineEntity.SetObjectKey("Bridge_02");
    VArchive out;
    engineEntity.Serialize(out);
    out.WriteS32(saveUID);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

std::unique_ptr<cRefTargetEntity> LoadRecord(const std::vector<uint8_t>& bytes)
{
    auto entity = std::make_unique<cRefTargetEntity>();
    VArchive in(bytes.data(), bytes.size());
    entity->Serialize(in);
    EXPECT_FALSE(in.HasError());
    // Nothing left over means the load took the engine's part and the identifier, and stopped
    // there.
    EXPECT_EQ(in.GetRemaining(), 0u);
    return entity;
}
}

TEST(cRefTargetEntity, EngineCreatesItByNameReachableByHandle)
{
    ASSERT_EQ(cRefTargetEntity::GetClassTypeId()->GetParentType(), VisBaseEntity_cl::GetClassTypeId());
    VisGame_cl& game = Vision::Game();
    VisBaseEntity_cl* created = game.CreateEntity("cRefTargetEntity", VisVector_cl(5.0f, 6.0f, 7.0f));
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->IsOfType(cRefTargetEntity::GetClassTypeId()));
    auto* entity = static_cast<cRefTargetEntity*>(created);
    // The handle outlives the entity, so it can show when the entity is really gone; the raw
    // pointer must not be followed after the sweep.
    const cEntityHandle handle(entity);
    EXPECT_EQ(handle.Get(), entity);
    EXPECT_EQ(entity->GetGameSaveUID(), 0);

    entity->Free();
    EXPECT_EQ(handle.Get(), entity) << "a freed entity lives until the engine sweeps it";
    game.FreeRemovedEntities();
    EXPECT_EQ(handle.Get(), nullptr);
}

TEST(cRefTargetEntity, LoadsTheSaveIdentifierAndSavesItAsZero)
{
    cRefTargetEntity::ClearLoadedEntities();
    std::unique_ptr<cRefTargetEntity> entity = LoadRecord(LevelRecord(42));
    EXPECT_EQ(entity->GetGameSaveUID(), 42);
    EXPECT_STREQ(entity->GetObjectKey(), "Bridge_02");
    ASSERT_EQ(cRefTargetEntity::GetLoadedEntities().size(), 1u);
    EXPECT_EQ(cRefTargetEntity::GetLoadedEntities()[0].Get(), entity.get());

    VArchive out;
    entity->Serialize(out);
    // Saving zeroes the member as well as the written value, so the 42 is gone from the live
    // entity too.
    EXPECT_EQ(entity->GetGameSaveUID(), 0);
    const std::vector<uint8_t> saved(out.GetData(), out.GetData() + out.GetSize());
    EXPECT_EQ(saved, LevelRecord(0));

    cRefTargetEntity::ClearLoadedEntities();
    EXPECT_TRUE(cRefTargetEntity::GetLoadedEntities().empty());
}

TEST(cRefTargetEntity, SaveIdentifierIsAnEditorVariable)
{
    cRefTargetEntity entity;
    ASSERT_NE(entity.FindVariable("mGameSaveUID"), nullptr);
    EXPECT_STREQ(entity.FindVariable("mGameSaveUID")->GetDefaultValue(), "0");
    EXPECT_TRUE(entity.SetVariable("mGameSaveUID", "-17"));
    EXPECT_EQ(entity.GetGameSaveUID(), -17);
    EXPECT_TRUE(entity.ApplyVariableDefaults());
    EXPECT_EQ(entity.GetGameSaveUID(), 0);
}

TEST(cRefTargetEntity, EditorResetMessageClearsTheSaveIdentifierOnlyWhenAsked)
{
    struct Case
    {
        const char* name;
        int id;
        intptr_t paramA;
        int expected;
    };
    // The 42 becomes 0 only when the message matches and its first parameter is set; the other two
    // rows each break one of these conditions.
    const Case cases[] = {
        {"reset, null first parameter", VIS_MSG_EDITOR_RESET_SAVE_ID, 0, 42},
        {"reset, non-null first parameter", VIS_MSG_EDITOR_RESET_SAVE_ID, 1, 0},
        {"another message", VIS_MSG_EDITOR_RESET_SAVE_ID + 1, 1, 42},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cRefTargetEntity> entity = LoadRecord(LevelRecord(42));
        Vision::Game().SendMsg(entity.get(), c.id, c.paramA, 0);
        EXPECT_EQ(entity->GetGameSaveUID(), c.expected);
    }
    cRefTargetEntity::ClearLoadedEntities();
}

TEST(cRefTargetEntity, SwitchesItsOwnThinkingOff)
{
    cRefTargetEntity entity;
    ASSERT_TRUE(entity.GetThinkFunctionStatus());
    ASSERT_TRUE(entity.GetPreThinkFunctionStatus());
    // Each function clears its own flag only, so pre-thinking stays on until PreThinkFunction has
    // run as well.
    entity.ThinkFunction();
    EXPECT_FALSE(entity.GetThinkFunctionStatus());
    EXPECT_TRUE(entity.GetPreThinkFunctionStatus());
    entity.PreThinkFunction();
    EXPECT_FALSE(entity.GetPreThinkFunctionStatus());
}
