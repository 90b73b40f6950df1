#pragma once
#include "core/cZipIndexRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads an archive pair for listing and extraction, record by record in file order. The
// game's own mount rules apply: an index that is not whole records holds nothing, and a
// record that passes the data file's end or claims impossible sizes is unreadable.
class cArchiveReader
{
public:
    // False (with `error` set) when the ".index" cannot be read or is not whole records.
    [[nodiscard]] bool Load(const char* archiveBase, std::string& error);

    const std::vector<cZipIndexRecord>& GetRecords() const { return mRecords; }
    uint64_t GetDataBytes() const { return mData.size(); }
    bool IsReadable(const cZipIndexRecord& record) const { return record.IsPlausible(mData.size()); }

    static bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

    // Inflates one record; false for an unreadable record or a damaged stream.
    [[nodiscard]] bool Extract(const cZipIndexRecord& record, std::vector<uint8_t>& bytes) const;

private:
    std::vector<cZipIndexRecord> mRecords;
    std::vector<uint8_t> mData;
};
