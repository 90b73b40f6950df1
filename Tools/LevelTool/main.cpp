// valdrake-level: bakes a level's editor data into the record files its scene names.
#include "cLevelBaker.h"

#include "Vision/VPrintableText.h"

#include <cstdio>
#include <cstring>

namespace
{
// Returns the exit status for a command line that cannot be used, so callers end with `return
// Usage();`. A bake that fails exits with 1 instead, which lets a script tell the two apart.
int Usage()
{
    std::fprintf(stderr,
        "usage:\n"
        "  valdrake-level bake <scene> [--data <folder>]\n"
        "      <scene> is a scene file inside a level folder, e.g.\n"
        "      Data/levels/outpost/data/level/outpost/outpost.vscene; <folder> is the game's data\n"
        "      folder (holding data/settings.txt), found above the level folder when not given.\n"
        "      Rebuilds the wire links, plants the tree generators, generates the height maps and\n"
        "      writes the record of every entity whose description names one (\"record\").\n");
    return 2;
}

// One line naming the argument refused, then the usage.
int Refuse(const char* what, const char* argument)
{
    std::fprintf(stderr, "valdrake-level: %s %s\n", what, VPrintableText(argument, 64).c_str());
    return Usage();
}
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    if (std::strcmp(argv[1], "bake") != 0)
        return Refuse("unknown command", argv[1]);
    if (argc < 3)
        return Refuse("no scene after", argv[1]);
    const char* dataRoot = "";
    for (int i = 3; i < argc; ++i)
    {
        // A trailing `--data` has no value to take, so the bound check sends it on to the branch
        // that refuses it. When the option is repeated, the last folder wins.
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            dataRoot = argv[++i];
        else if (std::strcmp(argv[i], "--data") == 0)
            return Refuse("no folder after", argv[i]);
        else
            return Refuse("unknown argument", argv[i]);
    }
    // The scene is taken by position, whatever it looks like: `bake --data x` reads `--data` as
    // the scene and then refuses `x` as an unknown argument.
    cLevelBaker baker(argv[2], dataRoot);
    if (!baker.Bake())
    {
        std::fprintf(stderr, "valdrake-level: %s\n", baker.GetError().c_str());
        return 1;
    }
    // Reached after a successful bake, so a failed run prints no "baked" line.
    for (const auto& written : baker.GetWritten())
        std::printf("baked %s\n", VPrintableText(written.string()).c_str());
    return 0;
}
