#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Builds an archive pair in the game's format: a ".index" of 24-byte records keyed by the
// game path's key and a ".data" of zlib streams. Used by the archive tool and by the tests
// that need real archives.
class cArchiveWriter
{
public:
    // Compresses `bytes` under the game path (e.g. "data\level\afg1\afg1.vscene"). False when
    // zlib fails or the data file would pass the format's 4 GiB.
    [[nodiscard]] bool AddEntry(const char* gamePath, const void* bytes, size_t size);

    // Every regular file under `folder`, in path order, named `prefix` + "\" + its relative
    // path with '\' separators. False (with `error` set) when a file cannot be read, or when
    // two files' game paths have one key (they differ only in letter case or separators).
    [[nodiscard]] bool AddFolder(const char* folder, const char* prefix, std::string& error);

    // Writes base + ".index" and base + ".data", creating missing parent folders.
    [[nodiscard]] bool Write(const char* archiveBase, std::string& error) const;

    int GetEntryCount() const { return int(mIndex.size() / 24); }
    std::vector<uint8_t>& IndexBytes() { return mIndex; }     // open for tests that damage archives
    std::vector<uint8_t>& DataBytes() { return mData; }

private:
    std::vector<uint8_t> mIndex;
    std::vector<uint8_t> mData;
};
