/*
 * Stores a driver's state inside a unit's record as a mark, a version, a byte count and the bytes.
 * Read only extracts the bytes, and Apply later feeds them to a driver, so the two steps can
 * happen at different times.
 */
#include "ai/units/UnitDriverRecord.h"

#include "ai/nav/cDriver.h"

#include "Vision/VArchive.h"

namespace UnitDriverRecord
{
void Write(VArchive& archive, cDriver* driver)
{
    archive << MARK << VERSION;
    if (!driver)
    {
        archive << uint32_t{0};
        return;
    }
    // Serialized into its own archive first, because the size has to be written ahead of the
    // bytes.
    VArchive own;
    driver->Serialize(own);
    archive << static_cast<uint32_t>(own.GetSize());
    archive.WriteBytes(own.GetData(), own.GetSize());
}

bool Read(VArchive& archive, std::vector<uint8_t>& driverBytes)
{
    driverBytes.clear();
    // Too few bytes for a mark counts as "no driver record": true with an empty list, unless the
    // archive had already failed.
    if (archive.HasError() || archive.GetRemaining() < sizeof(uint32_t))
        return !archive.HasError();
    // Peeks without moving: an old record opens with its first text's length.
    VArchive peek(archive.GetData() + archive.GetPosition(), archive.GetRemaining());
    uint32_t first = 0;
    if (!peek.ReadU32(first) || first != MARK)
        return true;
    uint32_t mark = 0;
    uint32_t version = 0;
    uint32_t count = 0;
    if (!archive.ReadU32(mark) || !archive.ReadU32(version))
        return false;
    // An unknown version or an oversized count marks the archive as failed, since the end of the
    // block is then unknown.
    if (version == 0 || version > VERSION || !archive.ReadCount(count, 1) || count > MAX_DRIVER_BYTES)
    {
        archive.SetError();
        return false;
    }
    driverBytes.resize(count);
    if (count > 0 && !archive.ReadBytes(driverBytes.data(), count))
    {
        driverBytes.clear();
        return false;
    }
    return true;
}

void Apply(const std::vector<uint8_t>& driverBytes, cDriver* driver)
{
    if (!driver || driverBytes.empty())
        return;
    VArchive in(driverBytes.data(), driverBytes.size());
    driver->Serialize(in);
}
}
