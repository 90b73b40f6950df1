/*
 * Checks the effect entity's starting values and that its saved record survives a trip through
 * VArchive. One entity is written to bytes, and fresh ones then read them back, whole or cut
 * short.
 */
#include "physics/DestructibleChild_KillEffect.h"

#include "Vision/VArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Serialize both writes and reads, and an archive made without data is one to write to. The bytes
// are copied out because the archive ends with this function.
std::vector<uint8_t> Save(DestructibleChild_KillEffect& entity)
{
    VArchive out;
    entity.Serialize(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}
} // namespace

TEST(DestructibleChild_KillEffect, StartsDetachedUntilTheEditorDefaultsApply)
{
    DestructibleChild_KillEffect effect;
    EXPECT_FALSE(effect.IsAttachedToEntity());
    EXPECT_TRUE(effect.GetEffectName().IsEmpty());
    EXPECT_TRUE(effect.ApplyVariableDefaults());
    EXPECT_TRUE(effect.IsAttachedToEntity());
}

TEST(DestructibleChild_KillEffect, LevelRecordLoadsBackAndABrokenOneChangesNothing)
{
    DestructibleChild_KillEffect placed;
    placed.SetObjectKey("BunkerFire");
    ASSERT_TRUE(placed.SetVariable("mEffectName", "data\\effect\\fire_big.xml"));
    ASSERT_TRUE(placed.SetVariable("mAttachToEntity", "TRUE"));
    const std::vector<uint8_t> record = Save(placed);

    DestructibleChild_KillEffect loaded;
    VArchive in(record.data(), record.size());
    loaded.Serialize(in);
    EXPECT_FALSE(in.HasError());
    // Nothing left over shows that reading takes exactly the bytes that writing made.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_STREQ(loaded.GetObjectKey(), "BunkerFire");
    EXPECT_STREQ(loaded.GetEffectName().AsChar(), "data\\effect\\fire_big.xml");
    EXPECT_TRUE(loaded.IsAttachedToEntity());

    // The attach value cut short: the archive reports it and the entity keeps its own fields.
    DestructibleChild_KillEffect truncated;
    // The effect name is still whole in these bytes, so finding it empty afterwards shows that no
    // field is set until the full record has been read.
    VArchive cut(record.data(), record.size() - 2);
    truncated.Serialize(cut);
    EXPECT_TRUE(cut.HasError());
    EXPECT_TRUE(truncated.GetEffectName().IsEmpty());
    EXPECT_FALSE(truncated.IsAttachedToEntity());
}
