// valdrake-archive: packs a folder into the game's archive pair, lists and extracts one.
#include "cArchiveReader.h"
#include "cArchiveWriter.h"

#include "System/cOutputTree.h"
#include "System/cReadableFile.h"
#include "Vision/VPrintableText.h"
#include "Vision/VisError_cl.h"
#include "core/cStringKey64.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Returns 2, the exit code for a wrong command line; the commands themselves return 0 for success
// and 1 for failure.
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

// Sixteen lowercase hex digits, eight for each half with leading zeros: 0x1A2B and 0xFF give
// "00001a2b000000ff". The fixed width keeps the list's column straight and gives unnamed entries a
// usable file name.
std::string KeyText(const cStringKey64& key)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%08" PRIx32 "%08" PRIx32, key.first, key.second);
    return text;
}

// A names file lists game paths, a few hundred kilobytes for the whole game.
constexpr uint64_t MAX_NAMES_FILE_BYTES = 64 * 1024 * 1024;

// Maps each path's key back to the path as written in the file. No names file at all counts as
// success with an empty map, so callers need no special case; a file that cannot be read is an
// error.
[[nodiscard]] bool ReadNames(const char* namesFile, std::map<cStringKey64, std::string>& names)
{
    names.clear();
    if (!namesFile)
        return true;
    cReadableFile file;
    std::vector<char> text;
    if (!file.Open(namesFile) || !file.ReadAll(text, MAX_NAMES_FILE_BYTES))
    {
        std::fprintf(stderr, "valdrake-archive: names file %s\n", file.GetError().c_str());
        return false;
    }
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = start;
        while (end < text.size() && text[end] != '\n')
            ++end;
        std::string line(text.data() + start, end - start);
        // Steps over the newline. For a last line without one, this lands one past the size, which
        // still ends the loop.
        start = end + 1;
        // Files with Windows line ends leave a '\r' on each line; kept, it would become part of
        // the path and change the key.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        // Blank and overlong lines are skipped without a message. So are lines with a zero byte:
        // the key is made from a C string and would cover only the part before it. When two lines
        // share a key, the later one wins.
        if (!line.empty() && line.size() <= size_t(MAX_PATH_KEY_CHARS) && line.find('\0') == std::string::npos)
            names[MakePathKey(line.c_str())] = line;
    }
    return true;
}

// Prints why an archive did not load. A missing data file is only a warning and still returns
// true, because the index can be listed without it; the entries are then judged against zero bytes
// of data.
bool LoadOrComplain(cArchiveReader& reader, const char* archiveBase)
{
    std::string error;
    if (reader.Load(archiveBase, error))
    {
        if (!reader.GetDataError().empty())
            std::fprintf(stderr, "valdrake-archive: data not read: %s\n", reader.GetDataError().c_str());
        return true;
    }
    std::fprintf(stderr, "valdrake-archive: %s\n", error.c_str());
    return false;
}

int Pack(const char* folder, const char* archiveBase)
{
    std::filesystem::path root = std::filesystem::path(folder).lexically_normal();
    // A trailing slash leaves the normalised path without a file name: "Data/data/" becomes
    // "Data/data", whose last part "data" is the prefix of the entries. Without this step the
    // prefix would be empty.
    if (!root.has_filename())
        root = root.parent_path();
    std::error_code failure;
    if (!std::filesystem::is_directory(root, failure))
    {
        std::fprintf(stderr, "valdrake-archive: %s is not a folder\n", VPrintableText(folder).c_str());
        return 1;
    }
    cArchiveWriter writer;
    std::string error;
    // The short circuit matters: when a file could not be added, Write is not reached and no
    // partial archive is written.
    if (!writer.AddFolder(root.string().c_str(), root.filename().string().c_str(), error) ||
        !writer.Write(archiveBase, error))
    {
        std::fprintf(stderr, "valdrake-archive: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d entries, %zu bytes of data\n", VPrintableText(archiveBase).c_str(), writer.GetEntryCount(),
                writer.DataBytes().size());
    return 0;
}

// Names an entry: its game path when the names file knows it (quoted, as every name read from a
// file is), else its key.
std::string EntryName(const cZipIndexRecord& record, const std::map<cStringKey64, std::string>& names)
{
    const auto named = names.find(record.key);
    return named != names.end() ? VPrintableText(named->second) : KeyText(record.key);
}

// Prints one table row for each record on stdout and a complaint for each unreadable one on
// stderr, so the table can be piped on its own. Unreadable entries do not stop the listing, but
// they make the exit code 1.
int List(const char* archiveBase, const char* namesFile)
{
    cArchiveReader reader;
    std::map<cStringKey64, std::string> names;
    if (!LoadOrComplain(reader, archiveBase) || !ReadNames(namesFile, names))
        return 1;
    int failures = 0;
    std::printf("%-16s %10s %10s %10s  %s\n", "key", "offset", "packed", "size", "name");
    for (const cZipIndexRecord& record : reader.GetRecords())
    {
        const bool readable = reader.IsReadable(record);
        // A nameless entry shows "-", as its key already stands in the first column. The temporary
        // strings behind the c_str() calls live until the printf is done.
        std::printf("%-16s %10" PRIu32 " %10" PRIu32 " %10" PRIu32 "  %s%s\n", KeyText(record.key).c_str(), record.offset,
            record.compressedSize, record.uncompressedSize,
            names.count(record.key) ? EntryName(record, names).c_str() : "-",
            readable ? "" : "  (unreadable: past the data's end or impossible sizes)");
        if (!readable)
        {
            std::fprintf(stderr, "valdrake-archive: %s: entry %s does not fit the archive's %llu bytes of data\n",
                VPrintableText(archiveBase).c_str(), EntryName(record, names).c_str(),
                (unsigned long long)reader.GetDataBytes());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int Extract(const char* archiveBase, const char* outFolder, const char* namesFile)
{
    cArchiveReader reader;
    std::map<cStringKey64, std::string> names;
    if (!LoadOrComplain(reader, archiveBase) || !ReadNames(namesFile, names))
        return 1;
    // Every entry lands in a real folder below the output folder: a link among them is refused.
    cOutputTree out;
    std::string openError;
    // Opened only after the archive and names have loaded, so bad input leaves the output folder
    // untouched.
    if (!out.Open(outFolder, openError))
    {
        std::fprintf(stderr, "valdrake-archive: cannot write into %s\n", openError.c_str());
        return 1;
    }
    // Failures are counted rather than returned at once: one damaged entry does not keep the rest
    // from being extracted, yet the exit code still tells of it.
    int failures = 0;
    std::vector<uint8_t> bytes;
    for (const cZipIndexRecord& record : reader.GetRecords())
    {
        // The key is the fallback name, used when no names file knows the entry or when its name
        // is refused below.
        std::filesystem::path relative = KeyText(record.key) + ".bin";
        const auto named = names.find(record.key);
        if (named != names.end())
        {
            std::string path = named->second;
            // Game paths use '\\', which is an ordinary character in file names outside Windows;
            // with '/' the path splits into folders on every platform.
            for (char& c : path)
                c = c == '\\' ? '/' : c;
            // Normalising folds inner "..", leaving any that climb out at the front:
            // "data/../../x" becomes "../x". That is why the check below looks for ".." in the
            // first part only.
            relative = std::filesystem::path(path).lexically_normal();
        }
        // A names file must not steer a write outside the output folder.
        if (relative.is_absolute() || relative.empty() || *relative.begin() == ".." || !relative.has_filename())
            relative = KeyText(record.key) + ".bin";
        std::string error;
        if (!reader.Extract(record, bytes, error))
        {
            std::fprintf(stderr, "valdrake-archive: %s: entry %s not extracted: %s\n", VPrintableText(archiveBase).c_str(),
                EntryName(record, names).c_str(), error.c_str());
            ++failures;
            continue;
        }
        std::string writeError;
        if (!out.WriteWhole(relative.generic_string(), bytes.data(), bytes.size(), writeError))
        {
            std::fprintf(stderr, "valdrake-archive: %s: entry %s not extracted: cannot write %s\n",
                VPrintableText(archiveBase).c_str(), EntryName(record, names).c_str(), writeError.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

// Picks the command by its word and exact argument count. argc includes the program's own name, so
// "pack" with its two arguments means 4. A mismatch in either falls through to the messages at the
// end.
int Run(int argc, char** argv)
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
    // One line naming what is refused, then the usage.
    const int most = std::strcmp(command, "extract") == 0 ? 5 : 4;
    // `most` is also the index of the first surplus argument: "list a b c" has argc 5, and argv[4]
    // is "c". The command is quoted only in the unknown case; in the other two it is known to be
    // one of the three words.
    if (std::strcmp(command, "pack") != 0 && std::strcmp(command, "list") != 0 && std::strcmp(command, "extract") != 0)
        std::fprintf(stderr, "valdrake-archive: unknown command %s\n", VPrintableText(command).c_str());
    else if (argc > most)
        std::fprintf(stderr, "valdrake-archive: %s: one argument too many: %s\n", command, VPrintableText(argv[most]).c_str());
    else
        std::fprintf(stderr, "valdrake-archive: %s needs more arguments\n", command);
    return Usage();
}
}

// The library calls above report by result; this only keeps an unforeseen throw (out of
// memory, a path the file system library rejects) from ending the tool without a word.
int main(int argc, char** argv)
{
    try
    {
        return Run(argc, argv);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "valdrake-archive: %s\n", VPrintableText(error.what(), VisError_cl::MAX_TEXT).c_str());
    }
    catch (...)
    {
        std::fprintf(stderr, "valdrake-archive: unexpected failure\n");
    }
    return 1;
}
