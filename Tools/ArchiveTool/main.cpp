// valdrake-archive: packs a folder into the game's archive pair, lists and extracts one.
#include "cArchiveReader.h"
#include "cArchiveWriter.h"

#include "core/cStringKey64.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr,
        "usage:\n"
        "  valdrake-archive pack <folder> <archive-base>\n"
        "      every file under <folder> becomes an entry named <folder's name>\\<relative path>,\n"
        "      e.g. packing Data/data gives \"data\\level\\afg1\\afg1.vscene\"\n"
        "  valdrake-archive list <archive-base> [names-file]\n"
        "  valdrake-archive extract <archive-base> <out-folder> [names-file]\n"
        "archives store keys, not paths: a names file (one game path a line) puts names back;\n"
        "entries without a name are extracted as <key>.bin\n");
    return 2;
}

std::string KeyText(const cStringKey64& key)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%08" PRIx32 "%08" PRIx32, key.first, key.second);
    return text;
}

std::map<cStringKey64, std::string> ReadNames(const char* namesFile)
{
    std::map<cStringKey64, std::string> names;
    if (!namesFile)
        return names;
    std::ifstream in(namesFile);
    for (std::string line; std::getline(in, line);)
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty() && line.size() <= size_t(MAX_PATH_KEY_CHARS))
            names[MakePathKey(line.c_str())] = line;
    }
    return names;
}

bool LoadOrComplain(cArchiveReader& reader, const char* archiveBase)
{
    std::string error;
    if (reader.Load(archiveBase, error))
        return true;
    std::fprintf(stderr, "valdrake-archive: %s\n", error.c_str());
    return false;
}

int Pack(const char* folder, const char* archiveBase)
{
    std::filesystem::path root = std::filesystem::path(folder).lexically_normal();
    if (!root.has_filename())
        root = root.parent_path();
    if (!std::filesystem::is_directory(root))
    {
        std::fprintf(stderr, "valdrake-archive: %s is not a folder\n", folder);
        return 1;
    }
    cArchiveWriter writer;
    std::string error;
    if (!writer.AddFolder(root.string().c_str(), root.filename().string().c_str(), error) ||
        !writer.Write(archiveBase, error))
    {
        std::fprintf(stderr, "valdrake-archive: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d entries, %zu bytes of data\n", archiveBase, writer.GetEntryCount(), writer.DataBytes().size());
    return 0;
}

int List(const char* archiveBase, const char* namesFile)
{
    cArchiveReader reader;
    if (!LoadOrComplain(reader, archiveBase))
        return 1;
    const std::map<cStringKey64, std::string> names = ReadNames(namesFile);
    std::printf("%-16s %10s %10s %10s  %s\n", "key", "offset", "packed", "size", "name");
    for (const cZipIndexRecord& record : reader.GetRecords())
    {
        const auto named = names.find(record.key);
        std::printf("%-16s %10" PRIu32 " %10" PRIu32 " %10" PRIu32 "  %s%s\n", KeyText(record.key).c_str(), record.offset,
            record.compressedSize, record.uncompressedSize, named != names.end() ? named->second.c_str() : "-",
            reader.IsReadable(record) ? "" : "  (unreadable: past the data's end or impossible sizes)");
    }
    return 0;
}

int Extract(const char* archiveBase, const char* outFolder, const char* namesFile)
{
    cArchiveReader reader;
    if (!LoadOrComplain(reader, archiveBase))
        return 1;
    const std::map<cStringKey64, std::string> names = ReadNames(namesFile);
    int failures = 0;
    std::vector<uint8_t> bytes;
    for (const cZipIndexRecord& record : reader.GetRecords())
    {
        std::filesystem::path relative = KeyText(record.key) + ".bin";
        const auto named = names.find(record.key);
        if (named != names.end())
        {
            std::string path = named->second;
            for (char& c : path)
                c = c == '\\' ? '/' : c;
            relative = std::filesystem::path(path).lexically_normal();
        }
        // A names file must not steer a write outside the output folder.
        if (relative.is_absolute() || relative.empty() || *relative.begin() == "..")
            relative = KeyText(record.key) + ".bin";
        const std::filesystem::path target = std::filesystem::path(outFolder) / relative;
        std::error_code ignored;
        std::filesystem::create_directories(target.parent_path(), ignored);
        std::ofstream out;
        if (reader.Extract(record, bytes))
            out.open(target, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            std::fprintf(stderr, "valdrake-archive: cannot extract %s\n", relative.string().c_str());
            ++failures;
            continue;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return failures == 0 ? 0 : 1;
}
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const char* command = argv[1];
    if (std::strcmp(command, "pack") == 0 && argc == 4)
        return Pack(argv[2], argv[3]);
    if (std::strcmp(command, "list") == 0 && (argc == 3 || argc == 4))
        return List(argv[2], argc == 4 ? argv[3] : nullptr);
    if (std::strcmp(command, "extract") == 0 && (argc == 4 || argc == 5))
        return Extract(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    return Usage();
}
