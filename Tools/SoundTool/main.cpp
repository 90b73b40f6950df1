// Makes the game's sound files from the JSON recipes: valdrake-sound RECIPES OUTDIR [STAMP].
// Each entry of the recipe file names a file below OUTDIR and the recipe that makes it.
#include "Sound/cSoundRecipe.h"
#include "System/cOutputTree.h"
#include "System/cReadableFile.h"
#include "System/cReplacementFile.h"
#include "Vision/VJsonFile.h"
#include "Vision/VPrintableText.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The whole sample set's recipes take a few kilobytes.
constexpr uint64_t MAX_RECIPE_FILE_BYTES = 16 * 1024 * 1024;
}

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4)
    {
        if (argc > 4)
            std::fprintf(stderr, "valdrake-sound: one argument too many: %s\n", VPrintableText(argv[4]).c_str());
        std::fprintf(stderr, "usage: valdrake-sound RECIPES OUTDIR [STAMP]\n");
        return 2;
    }
    // Arguments repeated in messages: their start, escaped.
    const std::string recipesShown = VPrintableText(argv[1]);
    cReadableFile in;
    std::vector<char> text;
    if (!in.Open(argv[1]) || !in.ReadAll(text, MAX_RECIPE_FILE_BYTES))
    {
        std::fprintf(stderr, "%s\n", in.GetError().c_str());
        return 1;
    }
    const std::string source(text.begin(), text.end());
    nlohmann::json recipes;
    std::string error;
    if (!VJsonFile::Parse(source.data(), source.size(), recipes, error) || !recipes.is_object())
    {
        std::fprintf(stderr, "%s: %s\n", recipesShown.c_str(),
                     error.empty() ? "not an object of recipes" : error.c_str());
        return 1;
    }
    // Every sound lands in a real folder below the output folder: a link among them is refused.
    cOutputTree out;
    if (!out.Open(argv[2], error))
    {
        std::fprintf(stderr, "cannot write into %s\n", error.c_str());
        return 1;
    }
    int made = 0;
    for (auto it = recipes.begin(); it != recipes.end(); ++it)
    {
        const std::string& name = it.key();
        if (name.empty() || name.find("..") != std::string::npos || name[0] == '/')
        {
            std::fprintf(stderr, "%s: %s is no file below the output folder\n", recipesShown.c_str(),
                         VPrintableText(name).c_str());
            return 1;
        }
        if (!cSoundRecipe::Write(it.value().dump(), out, name, error))
        {
            std::fprintf(stderr, "%s: %s\n", VPrintableText(name).c_str(), error.c_str());
            return 1;
        }
        ++made;
    }
    if (argc > 3)
    {
        const std::string stamp = std::to_string(made) + " sounds\n";
        if (!cReplacementFile::WriteWhole(argv[3], stamp.data(), stamp.size(), error))
        {
            std::fprintf(stderr, "cannot write %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
