#include "cArchiveReader.h"

#include "core/UncompressEntry.h"

#include <fstream>
#include <iterator>

bool cArchiveReader::ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool cArchiveReader::Load(const char* archiveBase, std::string& error)
{
    const std::string base = archiveBase;
    mRecords.clear();
    mData.clear();
    std::vector<uint8_t> index;
    if (!ReadWholeFile(base + ".index", index))
    {
        error = "cannot read " + base + ".index";
        return false;
    }
    if (index.size() % cZipIndexRecord::BYTES != 0)
    {
        error = base + ".index is not a whole number of 24-byte records";
        return false;
    }
    for (size_t at = 0; at < index.size(); at += cZipIndexRecord::BYTES)
        mRecords.push_back(cZipIndexRecord::Read(index.data() + at));
    if (!ReadWholeFile(base + ".data", mData))
        mData.clear();   // every record then reads as past the end
    return true;
}

bool cArchiveReader::Extract(const cZipIndexRecord& record, std::vector<uint8_t>& bytes) const
{
    if (!IsReadable(record))
        return false;
    bytes.assign(record.uncompressedSize, 0);
    return UncompressEntry(mData.data() + record.offset, record.compressedSize, bytes.data(), record.uncompressedSize) == 0;
}
