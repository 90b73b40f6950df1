#pragma once
#include "Vision/IVFileInStream.h"
#include "cArchiveWriter.h"
#include "core/cTempDataDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Bytes for archive entries: `compressible` ones deflate to a fraction, the others hardly at
// all, so a streamed entry spans several compressed chunks.
inline std::vector<uint8_t> MakeEntryBytes(size_t size, uint32_t seed, bool compressible)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = compressible ? uint8_t((i / 7) % 61 + (random() % 4 == 0 ? random() % 3 : 0)) : uint8_t(random());
    return bytes;
}

// Writes the pair under the scratch root; `base` is the game's relative base ("archives\x").
inline void WriteArchive(const cTempDataDirectory& root, const char* base, const cArchiveWriter& writer)
{
    std::string relative = base;
    for (char& c : relative)
        c = c == '\\' ? '/' : c;
    std::string error;
    ASSERT_TRUE(writer.Write((root.GetRoot() / relative).string().c_str(), error)) << error;
}

inline std::filesystem::path ArchiveFile(const cTempDataDirectory& root, const char* base, const char* extension)
{
    std::string relative = base;
    for (char& c : relative)
        c = c == '\\' ? '/' : c;
    return root.GetRoot() / (relative + extension);
}

inline void ResizeFile(const std::filesystem::path& path, uintmax_t bytes)
{
    std::filesystem::resize_file(path, bytes);
}

// Reads in pieces of `step` bytes until the stream gives nothing more.
inline std::vector<uint8_t> ReadToEnd(IVFileInStream* stream, int step = 4096)
{
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> piece(size_t(step > 0 ? step : 1));
    for (int got; (got = stream->Read(piece.data(), step)) > 0;)
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + got);
    return bytes;
}

inline std::vector<uint8_t> TextBytes(const char* text)
{
    return std::vector<uint8_t>(text, text + std::char_traits<char>::length(text));
}
