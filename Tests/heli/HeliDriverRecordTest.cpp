/*
 * Saves a helicopter driver to bytes, damages the end of the record in two ways and loads it back,
 * using the base maximum speed to show whether a failed load changed anything.
 */
#include "heli/HeliDriverFixture.h"

#include "Vision/VArchive.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
class HeliDriverRecord : public HeliDriverFixture
{
protected:
    std::vector<uint8_t> Saved()
    {
        VArchive out;
        mDriver->Serialize(out);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
    }
    void Load(const std::vector<uint8_t>& bytes)
    {
        VArchive in(bytes.data(), bytes.size());
        mDriver->Serialize(in);
    }
};
}

// The helicopter's part of the record follows the base driver's; a broken tail must not leave
// the base fields loaded and the rest not.
TEST_F(HeliDriverRecord, ABrokenTailKeepsTheBaseFieldsToo)
{
    mDriver->SetBaseMaxSpeed(700.0f);
    const std::vector<uint8_t> bytes = Saved();
    ASSERT_GE(bytes.size(), 60u);

    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 4);
    // Unlike the cut copy, this one keeps its full length, so only the NaN in its last four bytes
    // can give it away.
    std::vector<uint8_t> poisoned = bytes;
    const float nan = std::nanf("");
    std::memcpy(poisoned.data() + poisoned.size() - 4, &nan, 4);
    for (const std::vector<uint8_t>* broken : {&cut, &poisoned})
    {
        // Differs from the recorded 700, so a partial load would show.
        mDriver->SetBaseMaxSpeed(300.0f);
        Load(*broken);
        EXPECT_FLOAT_EQ(mDriver->GetBaseMaxSpeed(), 300.0f) << "nothing of a broken record is applied";
    }
    // Shows that the undamaged bytes do load, so the refusals above came from the damage.
    Load(bytes);
    EXPECT_FLOAT_EQ(mDriver->GetBaseMaxSpeed(), 700.0f) << "a whole record loads";
}
