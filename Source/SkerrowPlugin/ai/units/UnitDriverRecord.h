#pragma once
#include <cstdint>
#include <vector>

class VArchive;
class cDriver;

// The unit record opens with a mark and its version, then the driver's own record with its
// byte count; a record without the mark is of the first format and carries no driver.
namespace UnitDriverRecord
{
constexpr uint32_t MARK = 0xFFFFFFFFu;   // never the length of the text that opened old records
constexpr uint32_t VERSION = 1;
// Above any driver record a unit writes; a larger count is refused.
constexpr uint32_t MAX_DRIVER_BYTES = 4096;

void Write(VArchive& archive, cDriver* driver);
// Reads the opening; the driver's bytes (empty for none or an old record) go to `driverBytes`.
// False, with the archive in error, for an unknown version or a broken count.
[[nodiscard]] bool Read(VArchive& archive, std::vector<uint8_t>& driverBytes);
// Loads the driver from the bytes read; a broken driver record changes nothing.
void Apply(const std::vector<uint8_t>& driverBytes, cDriver* driver);
}
