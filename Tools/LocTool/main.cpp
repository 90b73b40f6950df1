// valdrake-loc SOURCE OUTPUT: writes the localisation table from our UTF-8 text list.
#include "cLocWriter.h"

#include "System/cReadableFile.h"
#include "System/cReplacementFile.h"
#include "Vision/VPrintableText.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

// Exits with 2 for a wrong argument count and 1 for any later failure. The output is not touched
// until the source has been converted and its size checked.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        if (argc > 3)
            std::fprintf(stderr, "valdrake-loc: one argument too many: %s\n", VPrintableText(argv[3]).c_str());
        std::fprintf(stderr, "usage: valdrake-loc SOURCE.txt OUTPUT.csv\n");
        return 2;
    }
    // The arguments as messages repeat them: their start, escaped.
    const std::string sourceShown = VPrintableText(argv[1]);
    cReadableFile in;
    std::vector<char> text;
    if (!in.Open(argv[1]) || !in.ReadAll(text, cLocWriter::MAX_SOURCE_BYTES))
    {
        std::fprintf(stderr, "valdrake-loc: cannot read %s\n", in.GetError().c_str());
        return 1;
    }
    // Built from the range, not from a C string, so a NUL inside the file survives and ReadSource
    // can report it.
    const std::string source(text.begin(), text.end());
    // The object holds its 2222 rows inline, so it goes on the heap rather than the stack.
    auto writer = std::make_unique<cLocWriter>();
    std::string error;
    if (!writer->ReadSource(source, error))
    {
        std::fprintf(stderr, "valdrake-loc: %s: %s\n", sourceShown.c_str(), error.c_str());
        return 1;
    }
    const std::vector<unsigned char> bytes = writer->Write();
    // The source limit alone does not ensure this: ASCII doubles in UTF-16, so 10 MB of it makes
    // about 20 MB.
    if (bytes.size() > cLocWriter::MAX_TABLE_BYTES)
    {
        std::fprintf(stderr, "valdrake-loc: %s: the table takes %zu bytes, over the %zu the game reads\n",
                     sourceShown.c_str(), bytes.size(), cLocWriter::MAX_TABLE_BYTES);
        return 1;
    }
    const std::filesystem::path output(argv[2]);
    // A folder that could not be created is not reported here; the write below then fails and
    // gives the reason.
    std::error_code ignored;
    if (output.has_parent_path())
        std::filesystem::create_directories(output.parent_path(), ignored);
    if (!cReplacementFile::WriteWhole(argv[2], bytes.data(), bytes.size(), error))
    {
        std::fprintf(stderr, "valdrake-loc: cannot write %s\n", error.c_str());
        return 1;
    }
    return 0;
}
