/*
 * Checks how an entity is saved and loaded, and how it keeps its shader colour. The same placed
 * entity is written to bytes, and those bytes are then read back whole, cut short or patched. A
 * load either takes over the full state or reports an error through the archive and leaves the
 * entity at its defaults, never half filled. The tests that damage the data rely on the byte
 * layout spelled out in the round trip test, so a change of the format has to be carried into
 * their offsets.
 */
#include "Vision/VisBaseEntity_cl.h"

#include "Vision/VArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// A key and a placement whose floats survive the trip exactly.
VisBaseEntity_cl* MakePlaced(VisBaseEntity_cl& entity)
{
    // Eight characters long, which the expected size and the patch offsets below count on.
    entity.SetObjectKey("Tower_01");
    entity.SetPosition(VisVector_cl(-125.5f, 3000.25f, 12.0f));
    entity.SetRotationMatrix(VisMatrix3x3_cl(0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f));
    return &entity;
}

// Returns a copy of the bytes, because the archive that holds them ends with this function.
std::vector<uint8_t> Save(VisBaseEntity_cl& entity)
{
    VArchive out;
    entity.Serialize(out);
    EXPECT_FALSE(out.HasError());
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

// Compares with a new entity's state: empty key, zero position, identity rotation. Any field
// assigned before the load failed would show here.
void ExpectUntouched(const VisBaseEntity_cl& entity)
{
    EXPECT_STREQ(entity.GetObjectKey(), "");
    EXPECT_EQ(entity.GetPosition(), VisVector_cl());
    EXPECT_EQ(entity.GetRotationMatrix(), VisMatrix3x3_cl::Identity());
}
}

TEST(VisBaseEntity_cl, SavedDataLoadsBackIntoAnotherEntity)
{
    VisBaseEntity_cl saved;
    const std::vector<uint8_t> bytes = Save(*MakePlaced(saved));
    // Version byte, key (u32 count + 8 bytes), position (4 floats), rotation (9 floats).
    EXPECT_EQ(bytes.size(), 1u + 4u + 8u + 16u + 36u);

    VisBaseEntity_cl loaded;
    VArchive in(bytes.data(), bytes.size());
    loaded.Serialize(in);
    EXPECT_FALSE(in.HasError());
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_STREQ(loaded.GetObjectKey(), "Tower_01");
    EXPECT_STREQ(loaded.GetEntityKey(), "Tower_01");
    EXPECT_EQ(loaded.GetPosition(), saved.GetPosition());
    EXPECT_EQ(loaded.GetRotationMatrix(), saved.GetRotationMatrix());
}

TEST(VisBaseEntity_cl, TruncatedSavedDataLeavesTheEntityAsItWas)
{
    VisBaseEntity_cl saved;
    const std::vector<uint8_t> bytes = Save(*MakePlaced(saved));
    // Tries each length from 0 to 64 of the 65 bytes, so the data ends once inside or just before
    // each field. Length 0 lacks even the version byte.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        VisBaseEntity_cl loaded;
        VArchive in(bytes.data(), length);
        loaded.Serialize(in);
        EXPECT_TRUE(in.HasError());
        ExpectUntouched(loaded);
    }
}

TEST(VisBaseEntity_cl, RefusesSavedDataNoSaveWrites)
{
    VisBaseEntity_cl saved;
    const std::vector<uint8_t> good = Save(*MakePlaced(saved));
    // The position starts at byte 13 and the rotation at byte 29, after the version byte, the
    // key's count and its eight characters.
    const size_t positionAt = 1 + 4 + 8;
    const size_t rotationAt = positionAt + 16;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        size_t offset;
        std::vector<uint8_t> patch;
    };
    // Copies the float's bytes as they lie in memory, which has to match the order the archive
    // stores them in.
    auto asBytes = [](float value) {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    };
    // Position plus 4 is y and plus 12 is w; rotation plus 32 is the ninth and last float, so a
    // check that stops early is caught. The key case turns the count into 0x7FFFFFFF while only 60
    // bytes follow it.
    const Case cases[] = {
        {"unknown version", 0, {2}},
        {"version zero", 0, {0}},
        {"NaN position", positionAt + 4, asBytes(nan)},
        {"infinite position w", positionAt + 12, asBytes(inf)},
        {"NaN rotation", rotationAt + 32, asBytes(nan)},
        {"key longer than the data", 1, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<long>(c.offset));
        VisBaseEntity_cl loaded;
        VArchive in(bytes.data(), bytes.size());
        loaded.Serialize(in);
        EXPECT_TRUE(in.HasError());
        ExpectUntouched(loaded);
    }
}

// The shader colour is kept as given until cleared; a colour that is not a number is refused.
TEST(VisBaseEntity_cl, KeepsItsShaderColourAndRefusesBrokenOnes)
{
    VisBaseEntity_cl entity;
    EXPECT_FALSE(entity.HasShaderColor());
    entity.SetShaderColor(VisVector_cl(10.0f, 2.0f, 0.0f, 1.0f));
    ASSERT_TRUE(entity.HasShaderColor());
    EXPECT_FLOAT_EQ(entity.GetShaderColor().x, 10.0f);
    EXPECT_FLOAT_EQ(entity.GetShaderColor().y, 2.0f);
    const float broken[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (const float value : broken)
    {
        entity.SetShaderColor(VisVector_cl(value, 0.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(entity.GetShaderColor().x, 10.0f) << value;
        // The fourth component is checked as well as the first, and a refused colour leaves the
        // earlier one whole.
        entity.SetShaderColor(VisVector_cl(0.0f, 0.0f, 0.0f, value));
        EXPECT_FLOAT_EQ(entity.GetShaderColor().w, 1.0f) << value;
    }
    entity.ClearShaderColor();
    EXPECT_FALSE(entity.HasShaderColor());
    EXPECT_FLOAT_EQ(entity.GetShaderColor().x, 0.0f);
}
