#pragma once
#include "System/cReadableFile.h"
#include "core/cZipIndexRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads an archive pair for listing and extraction, record by record in file order. The
// game's own mount rules apply: an index that is not whole records holds nothing, and a
// record that passes the data file's end or claims impossible sizes is unreadable. The data
// stays on disk; each entry's packed bytes are read when it is extracted.
class cArchiveReader
{
public:
    // More records than any archive the packer writes for the game.
    static constexpr uint32_t MAX_INDEX_RECORDS = 1u << 20;

    // False (with `error` set) when the ".index" cannot be read or is not whole records.
    [[nodiscard]] bool Load(const char* archiveBase, std::string& error);

    const std::vector<cZipIndexRecord>& GetRecords() const { return mRecords; }
    uint64_t GetDataBytes() const { return mDataBytes; }
    // Why the ".data" could not be opened; empty when it was.
    const std::string& GetDataError() const { return mDataError; }
    bool IsReadable(const cZipIndexRecord& record) const { return record.IsPlausible(mDataBytes); }

    // A regular file's bytes (no more than 4 GiB, the most an entry can hold).
    [[nodiscard]] static bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

    // Inflates one record; false with `error` set for an unreadable record or a damaged stream.
    [[nodiscard]] bool Extract(const cZipIndexRecord& record, std::vector<uint8_t>& bytes, std::string& error);

private:
    std::vector<cZipIndexRecord> mRecords;
    cReadableFile mData;
    uint64_t mDataBytes = 0;
    std::string mDataError;
};
