/*
 * Loads an archive's index into memory and inflates single entries from its data file on request.
 * Load must come first: it fills the record list and opens the data file, whose size every later
 * readability check compares against. Extract then takes one record, checks it, reads its packed
 * bytes and inflates them. Failures come back as false with a text, and a missing data file does
 * not fail Load.
 */
#include "cArchiveReader.h"

#include "Vision/VPrintableText.h"
#include "core/UncompressEntry.h"

#include <memory>

bool cArchiveReader::ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    cReadableFile file;
    if (file.Open(path.c_str()) && file.ReadAll(bytes, UINT32_MAX))
        return true;
    error = file.GetError();
    return false;
}

bool cArchiveReader::Load(const char* archiveBase, std::string& error)
{
    const std::string base = archiveBase ? archiveBase : "";
    // Everything from an earlier Load goes first, so a failed call leaves no old records paired
    // with a new archive name.
    mRecords.clear();
    mData.Close();
    mDataBytes = 0;
    mDataError.clear();
    cReadableFile index;
    if (!index.Open((base + ".index").c_str()))
    {
        error = "cannot read index: " + index.GetError();
        return false;
    }
    const uint64_t indexBytes = index.GetSize();
    // An empty index passes (0 % 24 is 0) and loads as no records; 50 bytes leave a remainder of 2
    // and are refused.
    if (indexBytes % cZipIndexRecord::BYTES != 0)
    {
        error = VPrintableText(base) + ".index is not a whole number of 24-byte records";
        return false;
    }
    if (indexBytes / cZipIndexRecord::BYTES > MAX_INDEX_RECORDS)
    {
        error = VPrintableText(base) + ".index claims " + std::to_string(indexBytes / cZipIndexRecord::BYTES) +
                " records, more than the " + std::to_string(MAX_INDEX_RECORDS) + " an archive may hold";
        return false;
    }
    uint8_t record[cZipIndexRecord::BYTES];
    for (uint64_t at = 0; at < indexBytes; at += cZipIndexRecord::BYTES)
    {
        uint64_t got = 0;
        // The size was taken before the loop, so a short read means the file no longer holds it:
        // with 72 bytes expected and 12 got at offset 48, the message says it ends after 60.
        if (!index.ReadAt(at, record, sizeof(record), got) || got != sizeof(record))
        {
            error = VPrintableText(base) + ".index ends after " + std::to_string(at + got) + " of its " + std::to_string(indexBytes) +
                    " bytes";
            mRecords.clear();
            return false;
        }
        mRecords.push_back(cZipIndexRecord::Read(record));
    }
    // Without its data every record reads as past the end; list still shows the index.
    mDataError.clear();
    if (mData.Open((base + ".data").c_str()))
        mDataBytes = mData.GetSize();
    else
        mDataError = mData.GetError();
    return true;
}

bool cArchiveReader::Extract(const cZipIndexRecord& record, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    if (!IsReadable(record))
    {
        error = "its record (offset " + std::to_string(record.offset) + ", " + std::to_string(record.compressedSize) +
                " bytes packed, " + std::to_string(record.uncompressedSize) + " bytes) does not fit the " +
                std::to_string(mDataBytes) + " bytes of data";
        return false;
    }
    // The packed bytes exist (the record fits the data), so reading them reserves nothing on trust.
    std::vector<uint8_t> packed(record.compressedSize);
    uint64_t got = 0;
    if (!mData.ReadAt(record.offset, packed.data(), packed.size(), got) || got != packed.size())
    {
        error = "its packed bytes cannot be read: " + mData.GetError();
        return false;
    }
    std::unique_ptr<uint8_t[]> inflated;
    uint64_t reservedBytes = 0;
    if (UncompressEntryGrowing(packed.data(), record.compressedSize, record.uncompressedSize, inflated,
            reservedBytes) != 0)
    {
        error = "damaged, or does not inflate to the " + std::to_string(record.uncompressedSize) +
                " bytes its record claims";
        return false;
    }
    // Copied only after inflating succeeded, so on failure the caller's vector stays empty from
    // the clear above.
    bytes.assign(inflated.get(), inflated.get() + record.uncompressedSize);
    return true;
}
