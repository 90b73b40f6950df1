// valdrake-loc SOURCE OUTPUT: writes the localisation table from our UTF-8 text list.
#include "cLocWriter.h"

#include "Vision/VPrintableText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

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
    const std::string outputShown = VPrintableText(argv[2]);
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "valdrake-loc: cannot read %s\n", sourceShown.c_str());
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto writer = std::make_unique<cLocWriter>();
    std::string error;
    if (!writer->ReadSource(source, error))
    {
        std::fprintf(stderr, "valdrake-loc: %s: %s\n", sourceShown.c_str(), error.c_str());
        return 1;
    }
    const std::vector<unsigned char> bytes = writer->Write();
    if (bytes.size() > cLocWriter::MAX_TABLE_BYTES)
    {
        std::fprintf(stderr, "valdrake-loc: %s: the table takes %zu bytes, over the %zu the game reads\n",
                     sourceShown.c_str(), bytes.size(), cLocWriter::MAX_TABLE_BYTES);
        return 1;
    }
    const std::filesystem::path output(argv[2]);
    std::error_code ignored;
    if (output.has_parent_path())
        std::filesystem::create_directories(output.parent_path(), ignored);
    const std::filesystem::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
        {
            std::fprintf(stderr, "valdrake-loc: cannot write %s.tmp\n", outputShown.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temporary, output, ignored);
    if (ignored)
    {
        std::fprintf(stderr, "valdrake-loc: cannot replace %s\n", outputShown.c_str());
        return 1;
    }
    return 0;
}
