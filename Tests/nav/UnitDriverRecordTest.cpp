/*
 * Saves a train with unusual driver values and loads the bytes into a fresh train, once as written
 * and then with the driver's opening cut out or damaged. FindOpening locates that opening in the
 * saved bytes so that the tests can edit it in place. The path key is stored after the opening, so
 * reading it back correctly shows that the loader consumed exactly the right number of bytes.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/units/UnitDriverRecord.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cTrainAI.h"

#include "Vision/VArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
class UnitDriverRecords : public AiUnitFixture
{
protected:
    UnitDriverRecords() : AiUnitFixture("") {}

    cTrainAI* Train()
    {
        cTrainAI* train = Create<cTrainAI>("cTrainAI", VisVector_cl(100.0f, 200.0f, 0.0f));
        if (train)
            train->SetObjectKey("Car");
        return train;
    }

    // A saved train whose driver runs at 40 x 0.5, off the terrain, running.
    std::vector<uint8_t> SavedTrain()
    {
        cTrainAI* source = Train();
        EXPECT_NE(source, nullptr);
        if (!source || !source->GetDriver())
            return {};
        cDriver& driver = *source->GetDriver();
        driver.SetBaseMaxSpeed(40.0f);
        driver.SetSpeedMultiplier(0.5f);
        driver.SetCanFollowTerrain(false);
        driver.SetRunning(true);
        EXPECT_TRUE(source->SetVariable("mPathKey", "RailX"));
        return Save(*source);
    }

    // Where the unit's opening (mark, version, driver bytes) sits in the saved record.
    static std::vector<uint8_t>::iterator FindOpening(std::vector<uint8_t>& bytes, size_t& length)
    {
        // The pattern is written by the archive itself, so it has the same byte layout as the
        // record. Mark and version take 4 bytes each and the driver's byte count sits at offset 8,
        // which makes 12 bytes before the driver's own. A driver block of 30 bytes would give a
        // length of 42.
        VArchive mark;
        mark << UnitDriverRecord::MARK << UnitDriverRecord::VERSION;
        auto found = std::search(bytes.begin(), bytes.end(), mark.GetData(), mark.GetData() + mark.GetSize());
        length = 0;
        if (found == bytes.end() || bytes.end() - found < 12)
            return bytes.end();
        VArchive count(&*found + 8, 4);
        uint32_t driverBytes = 0;
        EXPECT_TRUE(count.ReadU32(driverBytes));
        length = 12 + driverBytes;
        return found;
    }
};
}

TEST_F(UnitDriverRecords, TheDriverTravelsInTheUnitRecordAndLoadsBack)
{
    std::vector<uint8_t> bytes = SavedTrain();
    size_t length = 0;
    ASSERT_NE(FindOpening(bytes, length), bytes.end());
    EXPECT_GT(length, 12u);

    cTrainAI* copy = Train();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetDriver(), nullptr);
    Load(*copy, bytes);
    const cDriver& driver = *copy->GetDriver();
    EXPECT_FLOAT_EQ(driver.GetBaseMaxSpeed(), 40.0f);
    EXPECT_FLOAT_EQ(driver.GetSpeedMultiplier(), 0.5f);
    // Not set on the source directly: 40 x 0.5 = 20.
    EXPECT_FLOAT_EQ(driver.GetActMaxSpeed(), 20.0f);
    EXPECT_FALSE(driver.GetCanFollowTerrain());
    EXPECT_TRUE(driver.IsRunning());
    EXPECT_STREQ(copy->GetPathKey().AsChar(), "RailX") << "the fields after the opening stay in step";
}

TEST_F(UnitDriverRecords, ARecordOfTheFirstFormatLoadsWithItsDriverUntouched)
{
    std::vector<uint8_t> bytes = SavedTrain();
    size_t length = 0;
    auto opening = FindOpening(bytes, length);
    ASSERT_NE(opening, bytes.end());
    // Without mark, version and driver bytes the record looks like one of the first format. The
    // loader has to notice the missing mark and go straight on to the path key.
    bytes.erase(opening, opening + static_cast<std::ptrdiff_t>(length));

    cTrainAI* copy = Train();
    ASSERT_NE(copy, nullptr);
    Load(*copy, bytes);
    // The default of a new driver, not the 0.5 of the saved one.
    EXPECT_FLOAT_EQ(copy->GetDriver()->GetSpeedMultiplier(), 1.0f);
    EXPECT_TRUE(copy->GetDriver()->GetCanFollowTerrain());
    EXPECT_STREQ(copy->GetPathKey().AsChar(), "RailX");
}

TEST_F(UnitDriverRecords, BrokenOpeningsAreArchiveErrorsAndChangeNothing)
{
    struct cCase
    {
        const char* name;
        uint32_t version;
        uint32_t count;   // written in place of the driver's byte count
    };
    const cCase cases[] = {
        {"a later version", UnitDriverRecord::VERSION + 1, 0},
        {"version 0", 0, 0},
        {"a count past the record", UnitDriverRecord::VERSION, 0x7FFFFFFFu},
        {"a count past the limit", UnitDriverRecord::VERSION, UnitDriverRecord::MAX_DRIVER_BYTES + 1},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = SavedTrain();
        size_t length = 0;
        auto opening = FindOpening(bytes, length);
        ASSERT_NE(opening, bytes.end());
        // The patch goes in at 4 bytes past this, leaving the mark intact: the opening is still
        // recognised and it is the version or the count that gets refused.
        const size_t at = static_cast<size_t>(opening - bytes.begin());
        VArchive patch;
        patch << c.version << c.count;
        std::copy(patch.GetData(), patch.GetData() + patch.GetSize(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        if (c.count > UnitDriverRecord::MAX_DRIVER_BYTES && c.count != 0x7FFFFFFFu)
            bytes.resize(bytes.size() + c.count, 0);   // enough bytes: only the limit refuses it

        cTrainAI* copy = Train();
        ASSERT_NE(copy, nullptr);
        VArchive in(bytes.data(), bytes.size());
        copy->Serialize(in);
        EXPECT_TRUE(in.HasError());
        // All three differ from the saved 0.5, false and "RailX", so a load that stopped halfway
        // would show here.
        EXPECT_FLOAT_EQ(copy->GetDriver()->GetSpeedMultiplier(), 1.0f);
        EXPECT_TRUE(copy->GetDriver()->GetCanFollowTerrain());
        EXPECT_STREQ(copy->GetPathKey().AsChar(), "");
    }
}
