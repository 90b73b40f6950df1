/*
 * Builds an archive in memory and writes it out as an index and a data file. Each added entry is
 * compressed, appended to the data bytes and described by one record appended to the index bytes,
 * so the two buffers grow in step. Adding a folder walks it, derives a game path for each file and
 * adds the files one by one. Nothing reaches the disk until Write.
 */
#include "cArchiveWriter.h"

#include "cArchiveReader.h"
#include "System/cReplacementFile.h"
#include "Vision/VPrintableText.h"
#include "core/cStringKey64.h"
#include "core/cZipIndexRecord.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

bool cArchiveWriter::AddEntry(const char* gamePath, const void* bytes, size_t size)
{
    constexpr uint64_t MAX_U32 = std::numeric_limits<uint32_t>::max();
    // Sizes and offsets are stored as 32-bit fields, so larger input is refused before any cast
    // could cut it short.
    if (size > MAX_U32)
        return false;
    // Goes into compress2 as the buffer's capacity and comes out as the packed length, which is
    // why the insert below copies only that many bytes.
    uLongf packedBytes = compressBound(uLong(size));
    std::vector<uint8_t> packed(packedBytes);
    if (compress2(packed.data(), &packedBytes, static_cast<const Bytef*>(bytes), uLong(size), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    // Checked before either buffer is touched, so a refused entry leaves the archive as it was.
    if (uint64_t(mData.size()) + packedBytes > MAX_U32)
        return false;

    cZipIndexRecord record;
    record.key = MakePathKey(gamePath);
    // The offset is taken before the insert: with 100 bytes held and 40 packed, the record says
    // offset 100, size 40, and the data grows to 140.
    record.offset = uint32_t(mData.size());
    record.uncompressedSize = uint32_t(size);
    record.compressedSize = uint32_t(packedBytes);
    mData.insert(mData.end(), packed.begin(), packed.begin() + std::ptrdiff_t(packedBytes));
    const size_t at = mIndex.size();
    mIndex.resize(at + cZipIndexRecord::BYTES);
    record.Write(mIndex.data() + at);
    return true;
}

// On failure the files added so far stay in the buffers, so a caller should drop the writer, as
// Pack does. Clashing keys are looked for within one call only, not against entries added earlier.
bool cArchiveWriter::AddFolder(const char* folder, const char* prefix, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure))
    {
        if (it->is_regular_file(failure))
            files.push_back(it->path());
    }
    if (failure)
    {
        error = "cannot walk " + VPrintableText(folder) + ": " + failure.message();
        return false;
    }
    // Directory iteration has no fixed order; sorting makes the same tree give the same entry
    // order.
    std::sort(files.begin(), files.end());

    std::vector<uint8_t> bytes;
    // The game's index keeps one entry a key and lets a later one win: two files whose paths
    // meet once letter case and separators are folded would leave one of them unreadable.
    std::map<cStringKey64, std::string> pathsByKey;
    for (const fs::path& file : files)
    {
        std::string gamePath = prefix;
        // Rebuilds the path with '\\' on any platform: prefix "data" and file
        // level/afg1/afg1.vscene give "data\level\afg1\afg1.vscene". An empty prefix adds no
        // leading separator.
        for (const fs::path& part : file.lexically_relative(folder))
        {
            if (!gamePath.empty())
                gamePath += '\\';
            gamePath += part.string();
        }
        if (gamePath.size() > size_t(MAX_PATH_KEY_CHARS))
        {
            error = "path too long for the game's keys: " + VPrintableText(gamePath);
            return false;
        }
        // try_emplace keeps the first path when the key is taken, so the message can name both
        // files.
        const auto [named, added] = pathsByKey.try_emplace(MakePathKey(gamePath.c_str()), gamePath);
        if (!added)
        {
            error = "the game takes " + VPrintableText(named->second) + " and " + VPrintableText(gamePath) +
                    " for one file";
            return false;
        }
        std::string readError;
        if (!cArchiveReader::ReadWholeFile(file.string(), bytes, readError))
        {
            error = "cannot read " + readError;
            return false;
        }
        if (!AddEntry(gamePath.c_str(), bytes.data(), bytes.size()))
        {
            error = "cannot compress " + VPrintableText(file.string()) + " (or the archive passes 4 GiB)";
            return false;
        }
    }
    return true;
}

bool cArchiveWriter::Write(const char* archiveBase, std::string& error) const
{
    const std::string base = archiveBase;
    std::error_code failure;
    const std::filesystem::path parent = std::filesystem::path(base).parent_path();
    // The result is not checked here; a folder that could not be made shows up when the files are
    // opened below.
    if (!parent.empty())
        std::filesystem::create_directories(parent, failure);
    // Both written whole before either is renamed into place; the data first, so the index
    // never names bytes the data file does not yet hold.
    cReplacementFile index;
    cReplacementFile data;
    const bool written = index.Open((base + ".index").c_str()) && data.Open((base + ".data").c_str()) &&
                         index.Write(mIndex.data(), mIndex.size()) && data.Write(mData.data(), mData.size()) &&
                         data.Commit() && index.Commit();
    if (!written)
    {
        error = "cannot write " + (index.GetError().empty() ? data.GetError() : index.GetError());
        return false;
    }
    return true;
}
