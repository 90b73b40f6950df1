// Sprite batches: stable slots over densely packed transforms, the growing bit set, the
// muzzle sprite's settings and its randomised flash, and the recorded instanced draw.
#include "render/cFakeMuzzleBatch.h"
#include "render/cFakeMuzzleSprite.h"

#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cBaseEntity.h"

#include "Vision/VisMeshBuffer_cl.h"
#include "Vision/VisTextureManager_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace
{
// Geometry is set up here so that each test starts with a batch ready to draw. The check is an
// EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<cFakeMuzzleBatch> MakeBatch(const char* texture = "data\\weapon\\Textures\\test_batch.dds")
{
    auto batch = std::make_unique<cFakeMuzzleBatch>("FakeMuzzle",
                                                    VisTextureManager_cl::GlobalManager().Load2DTexture(texture));
    EXPECT_TRUE(batch->SetUpSpriteGeometry());
    return batch;
}

// Every used slot and its dense place point at each other.
void ExpectMapsAgree(const cFakeMuzzleBatch& batch)
{
    for (int dense = 0; dense < batch.GetCount(); ++dense)
    {
        const int slot = batch.GetSlotAt(dense);
        // A failure here leaves only this helper, not the calling test. It stops a negative slot
        // from being passed on to GetDenseIndex.
        ASSERT_GE(slot, 0) << dense;
        EXPECT_EQ(batch.GetDenseIndex(slot), dense);
    }
    // The place just past the last used one must name no slot, which catches an entry left behind
    // by a release.
    EXPECT_EQ(batch.GetSlotAt(batch.GetCount()), -1);
}

// Axes are the columns of the matrix, so the length runs over the first three rows of one column;
// the translation is not part of it.
float AxisLength(const VisMatrix4x4_cl& m, int column)
{
    return std::sqrt(m(0, column) * m(0, column) + m(1, column) * m(1, column) + m(2, column) * m(2, column));
}
}

TEST(SpriteBatch, ReleasingTheLastOrAMiddleSlotKeepsBothMapsRight)
{
    struct cCase
    {
        const char* what;
        int released;       // which of the four slots goes
        int movedSlot;      // the slot whose transform moves into its place, -1 none
    };
    // Transforms stay packed by moving the last one into the gap. Releasing slot 1 of four moves
    // the transform of slot 3 to dense place 1, while slot 3 keeps its number. Releasing slot 3
    // itself leaves nothing to move.
    const cCase cases[] = {{"the last dense transform", 3, -1}, {"a middle one", 1, 3}, {"the first", 0, 3}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<cFakeMuzzleBatch> batch = MakeBatch();
        int slots[4];
        for (int i = 0; i < 4; ++i)
        {
            slots[i] = batch->AllocateSlot();
            ASSERT_EQ(slots[i], i);
            // Each transform is marked with ten times its slot number, so after a move its x tells
            // which slot it belongs to.
            batch->GetTransform(slots[i])->SetTranslation(VisVector_cl(10.0f * i, 0.0f, 0.0f));
        }
        // The dense place has to be read before the release, because afterwards the slot maps to
        // -1.
        const int place = batch->GetDenseIndex(slots[c.released]);
        // ReleaseSlot takes the handle by reference and overwrites it with -1. Working on a copy
        // keeps the number in slots for the checks that follow.
        int handle = slots[c.released];
        batch->ReleaseSlot(handle);
        EXPECT_EQ(handle, -1);
        EXPECT_EQ(batch->GetCount(), 3);
        EXPECT_EQ(batch->GetDenseIndex(slots[c.released]), -1);
        EXPECT_EQ(batch->GetTransform(slots[c.released]), nullptr);
        ExpectMapsAgree(*batch);
        if (c.movedSlot >= 0)
        {
            // The moved slot now maps to the vacated place, and the data there carries its mark:
            // for slot 3 an x of 30.
            EXPECT_EQ(batch->GetDenseIndex(c.movedSlot), place);
            EXPECT_FLOAT_EQ(batch->GetDenseTransform(place).GetTranslation().x, 10.0f * c.movedSlot);
        }
        // Every other sprite keeps its own transform behind its handle.
        for (int i = 0; i < 4; ++i)
            if (i != c.released)
            {
                EXPECT_FLOAT_EQ(batch->GetTransform(slots[i])->GetTranslation().x, 10.0f * i) << i;
            }
        EXPECT_EQ(batch->AllocateSlot(), slots[c.released]) << "the freed slot is the lowest clear one";
    }
}

TEST(SpriteBatch, AClearSlotOrOneOutsideIsIgnoredAndThe513thIsRefused)
{
    std::unique_ptr<cFakeMuzzleBatch> batch = MakeBatch();
    const int first = batch->AllocateSlot();
    // 5 is within the capacity but was never allocated, -1 lies below the range, 512 is the first
    // number past the last slot, and 600 is further out. None may change the count or the one slot
    // in use.
    for (int handle : {5, -1, 600, 512})
    {
        int copy = handle;
        batch->ReleaseSlot(copy);
        EXPECT_EQ(copy, handle) << "a slot not in use keeps its handle";
        EXPECT_EQ(batch->GetCount(), 1);
    }
    std::set<int> seen{first};
    // The first slot is already in the set, so counting starts at 1. Inserting fails if a slot is
    // handed out twice, which makes the loop prove that all slots differ.
    for (int i = 1; i < cFakeMuzzleBatch::CAPACITY; ++i)
        ASSERT_TRUE(seen.insert(batch->AllocateSlot()).second) << i;
    EXPECT_EQ(*seen.rbegin(), 511);
    EXPECT_EQ(batch->AllocateSlot(), -1) << "the 513th slot";
    EXPECT_EQ(batch->GetCount(), cFakeMuzzleBatch::CAPACITY);
    // In a full batch the released slot is the only clear one, so it must come back. Its transform
    // returns at the dense end, place 511, because the release closed the gap at 200; the maps are
    // then no longer in the same order.
    int middle = 200;
    batch->ReleaseSlot(middle);
    EXPECT_EQ(batch->AllocateSlot(), 200);
    ExpectMapsAgree(*batch);
}

TEST(SpriteBatch, TheBitSetGrowsWordByWordAndStopsAtSixteen)
{
    cFixedBitList16 bits;
    bits.mUsedWords = 1;
    bits.mWords[0] = 0xFFFFFFFFu;
    bits.mWords[1] = 0xDEADBEEFu;   // stale: a new word starts clear
    // All 32 bits of the only used word are set, so the search takes in a second word and answers
    // with its first bit, 32. The word must be cleared as it is added, or its stale bits would
    // count as taken.
    EXPECT_EQ(bits.FindFirstClear(), 32);
    EXPECT_EQ(bits.mUsedWords, 2);
    EXPECT_EQ(bits.mWords[1], 0u);
    // Bit 100 lies in word 3, as 100 / 32 is 3 with 4 left over, so the used words grow from 2 to
    // 4.
    EXPECT_TRUE(bits.SetBit(100, true));
    EXPECT_EQ(bits.mUsedWords, 4);
    EXPECT_TRUE(bits.IsSet(100));
    // Sixteen words of 32 bits hold bits 0 to 511, so 512 is the first one refused.
    EXPECT_FALSE(bits.SetBit(512, true));
    EXPECT_FALSE(bits.SetBit(-1, true));
    bits.Reset();
    // Reset clears the bits but leaves all sixteen words in use, rather than going back to a short
    // set.
    EXPECT_EQ(bits.mUsedWords, 16);
    EXPECT_FALSE(bits.IsSet(100));
}

TEST(SpriteBatch, AxisScaleSetsLengthsAndLeavesAZeroAxis)
{
    VisMatrix4x4_cl m;
    m(0, 0) = 2.0f;
    m(1, 1) = 0.0f;
    // With z set to 4 below, the third axis is (3, 0, 4) of length 5. Scaled to length 1 it
    // becomes (0.6, 0, 0.8), which is the 0.6 checked at the end.
    m(0, 2) = 3.0f;
    m(2, 2) = 4.0f;
    SetMatrixAxisScale(m, 10.0f, 7.0f, 1.0f);
    EXPECT_FLOAT_EQ(AxisLength(m, 0), 10.0f);
    // A zero axis has no direction to stretch, and dividing by its length would spoil the matrix,
    // so it is left alone even though 7 was asked for.
    EXPECT_FLOAT_EQ(AxisLength(m, 1), 0.0f) << "a zero axis stays";
    EXPECT_FLOAT_EQ(AxisLength(m, 2), 1.0f);
    EXPECT_FLOAT_EQ(m(0, 2), 0.6f) << "the direction is kept";
}

TEST(SpriteBatch, RenderRecordsOneInstancedDrawOfTheCrossedQuads)
{
    std::unique_ptr<cFakeMuzzleBatch> batch = MakeBatch("data\\weapon\\Textures\\draw_test.dds");
    // The log of draws is shared by all users of the render helper, so it is emptied before the
    // test and again after it.
    VisRenderLoopHelper_cl::ClearLog();
    batch->Render();
    EXPECT_TRUE(VisRenderLoopHelper_cl::GetLog().empty()) << "an empty batch draws nothing";
    const int slot = batch->AllocateSlot();
    batch->GetTransform(slot)->SetTranslation(VisVector_cl(5.0f, 6.0f, 7.0f));
    (void)batch->AllocateSlot();
    batch->Render();
    ASSERT_EQ(VisRenderLoopHelper_cl::GetLog().size(), 1u);
    const VisRecordedMeshDraw& draw = VisRenderLoopHelper_cl::GetLog()[0];
    EXPECT_STREQ(draw.mEffect.AsChar(), "SK_TrailEffect");
    EXPECT_STREQ(draw.mTexture.AsChar(), "data\\weapon\\Textures\\draw_test.dds");
    // Both allocated slots go out in the one draw, as two instances.
    EXPECT_EQ(draw.mInstanceCount, 2);
    EXPECT_EQ(draw.mPrimitiveType, VisRenderLoopHelper_cl::PRIMITIVE_INDEXED_TRIANGLES);
    // Three quads cross each other: two triangles each make 6 primitives, and four vertices each
    // make 12. These are the counts of a single sprite and do not grow with the instances.
    EXPECT_EQ(draw.mPrimitiveCount, 6);
    EXPECT_EQ(draw.mVertexCount, 12);
    EXPECT_EQ(draw.mTransparency, VCompiledShaderPass::TRANSPARENCY_ADDITIVE);
    EXPECT_EQ(draw.mStreamMask, cFakeMuzzleBatch::STREAM_MASK);
    // The instance data starts with the first slot's transform, so its translation of (5, 6, 7)
    // must show up in the record.
    EXPECT_FLOAT_EQ(draw.mFirstTranslation[0], 5.0f);
    EXPECT_FLOAT_EQ(draw.mFirstTranslation[2], 7.0f);
    VisRenderLoopHelper_cl::ClearLog();
}

class MuzzleSprite : public ::testing::Test
{
protected:
    // Batches live outside the sprites and stay after the last one hides, so they are destroyed
    // after each test. Otherwise the batch count would carry over into the next one.
    void TearDown() override { FakeMuzzles_DestroyAll(); }
};

TEST_F(MuzzleSprite, SettingsKeepDefaultsForMissingKeysAndAnEmptyTexture)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    cSettingsGroup& group = settings.GetGroup("MuzzleTestGun");
    group.SetString("FakeMuzzleEffect_Enable", "1");
    group.SetString("FakeMuzzleEffect_TextureFileName", "");
    // The three numbers split at the slashes into x, y and z, so z is 3. The base scale and the
    // position offset have no key here and must keep their defaults.
    group.SetString("FakeMuzzleEffect_RandomScale", "1/2/3");
    cFakeMuzzleSprite sprite;
    sprite.LoadSettings(group);
    EXPECT_TRUE(sprite.IsEnabled());
    EXPECT_STREQ(sprite.GetTextureFileName(), "data\\weapon\\Textures\\muzzle_add_1.dds");
    EXPECT_FLOAT_EQ(sprite.GetBaseScale().x, 20.0f);
    EXPECT_FLOAT_EQ(sprite.GetRandomScale().z, 3.0f);
    EXPECT_FLOAT_EQ(sprite.GetRandomPositionOffset().y, 1.0f);
}

TEST_F(MuzzleSprite, ShownTwiceTakesOneSlotAndAFlashIsTwentyToTwentyFiveLong)
{
    cBaseEntity owner;
    cFakeMuzzleSprite sprite(owner.GetHandle());
    sprite.LoadTexture();
    sprite.Show();
    // Showing a sprite that is already shown must keep its slot. A second slot would leave one
    // that Hide never gives back.
    sprite.Show();
    ASSERT_TRUE(sprite.IsShown());
    cFakeMuzzleBatch* batch = FakeMuzzles_Find(sprite.GetTexture());
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetCount(), 1);
    EXPECT_EQ(FakeMuzzles_GetBatchCount(), 1);

    // The fixed seed makes the 200 flashes the same in every run, so a failure can be repeated.
    cMersenneTwister random(1234u);
    const VisVector_cl muzzle(100.0f, 50.0f, 20.0f);
    for (int i = 0; i < 200; ++i)
    {
        // The direction has length 3 on purpose: it may only turn the sprite, and the axis lengths
        // checked below must not grow with it.
        sprite.Update(VisVector_cl(0.0f, 3.0f, 0.0f, 0.0f), muzzle, muzzle, 1.0f, random);
        const VisMatrix4x4_cl& m = *batch->GetTransform(sprite.GetSlot());
        ASSERT_GE(AxisLength(m, 0), 20.0f);
        ASSERT_LE(AxisLength(m, 0), 25.0f);
        for (int column : {1, 2})
        {
            ASSERT_GE(AxisLength(m, column), 5.0f);
            ASSERT_LE(AxisLength(m, column), 7.0f);
        }
        // The y share of the first axis divided by its length is 1 only when that axis points
        // straight along +y, the direction of fire.
        EXPECT_NEAR(m(1, 0) / AxisLength(m, 0), 1.0f, 1e-4f) << "the long axis follows the fire direction";
        const VisVector_cl at = m.GetTranslation();
        // The three offsets are added up as absolute values, so an offset of up to 1 on each axis
        // gives the bound of 3.
        ASSERT_LE(std::fabs(at.x - muzzle.x) + std::fabs(at.y - muzzle.y) + std::fabs(at.z - muzzle.z), 3.0f);
    }
    sprite.Hide();
    EXPECT_EQ(batch->GetCount(), 0);
    EXPECT_EQ(FakeMuzzles_GetBatchCount(), 1) << "batches stay until the scene goes";
}

TEST_F(MuzzleSprite, AGoneOwnerOrAGoneBatchOnlyClearsTheSlot)
{
    auto owner = std::make_unique<cBaseEntity>();
    cFakeMuzzleSprite sprite(owner->GetHandle());
    sprite.LoadTexture();
    sprite.Show();
    cFakeMuzzleBatch* batch = FakeMuzzles_Find(sprite.GetTexture());
    ASSERT_NE(batch, nullptr);
    // The sprite knows its owner only by handle. With the owner gone, the next Update has to
    // notice the dead handle and give the slot back, which the count of 0 confirms.
    owner.reset();
    cMersenneTwister random(5u);
    sprite.Update(VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f), VisVector_cl(), VisVector_cl(), 0.5f, random);
    EXPECT_FALSE(sprite.IsShown());
    EXPECT_EQ(batch->GetCount(), 0);

    cBaseEntity other;
    cFakeMuzzleSprite second(other.GetHandle());
    second.LoadTexture();
    second.Show();
    // This is the other order: the batch goes while the sprite still holds a slot number. Hide
    // must then clear the number without reaching for the batch. The pointer named batch must not
    // be used from here on either.
    FakeMuzzles_DestroyAll();
    second.Hide();
    EXPECT_FALSE(second.IsShown());
}
