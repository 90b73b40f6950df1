#pragma once

#include <string>

class cOutputTree;

// Makes a sound file from a JSON recipe: a list of layers (tone, noise, chirp) with an
// attack/release envelope, summed, at 48 kHz; mono unless "stereo" is set. The same recipe and
// seed always give the same samples, and the same file name the same bytes (an Ogg stream's serial
// number comes from the name). Written as WAV, or as Ogg Vorbis for a ".ogg" name.
// The build's sound tool and the tests use it; nothing it makes is kept in the source tree.
namespace cSoundRecipe
{
[[nodiscard]] bool Write(const std::string& recipeJson, const std::string& outputPath, std::string& error);
// The same at `relative` below the tree's folder, every folder on the way a real one of the tree.
[[nodiscard]] bool Write(const std::string& recipeJson, cOutputTree& tree, const std::string& relative,
                         std::string& error);
}
