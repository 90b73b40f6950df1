#include "Sound/cSoundRecipe.h"

#include "Sound/cSoundSystem.h"
#include "System/cOutputTree.h"
#include "System/cReplacementFile.h"
#include "Vision/VJsonFile.h"
#include "Vision/VPrintableText.h"

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
constexpr double PI = 3.14159265358979323846;
constexpr int MAX_LAYERS = 16;
constexpr double MAX_SECONDS = 120.0;

double Number(const nlohmann::json& object, const char* key, double fallback, double lo, double hi)
{
    if (!object.contains(key) || !object[key].is_number())
        return fallback;
    const double value = object[key].get<double>();
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}

// Mixes the recipe and writes it into the file `open` opens; `outputPath` names it in messages.
bool WriteRecipe(const std::string& recipeJson, const std::string& outputPath,
                 const std::function<bool(cReplacementFile&, std::string&)>& open, std::string& error)
{
    nlohmann::json recipe;
    if (!VJsonFile::Parse(recipeJson.data(), recipeJson.size(), recipe, error))
        return false;
    if (!recipe.is_object() || !recipe.contains("layers") || !recipe["layers"].is_array() ||
        recipe["layers"].size() > size_t(MAX_LAYERS))
    {
        error = "a recipe is an object with up to 16 layers";
        return false;
    }
    const double seconds = Number(recipe, "seconds", 1.0, 0.01, MAX_SECONDS);
    const bool stereo = recipe.value("stereo", false) == true;
    const int frames = int(seconds * SOUND_SAMPLE_RATE);
    const int channels = stereo ? 2 : 1;
    std::vector<float> mix(size_t(frames) * size_t(channels), 0.0f);
    std::mt19937 random(uint32_t(Number(recipe, "seed", 1.0, 0.0, 4294967295.0)));
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (const nlohmann::json& layer : recipe["layers"])
    {
        if (!layer.is_object() || !layer.contains("kind") || !layer["kind"].is_string())
        {
            error = "a layer needs a kind";
            return false;
        }
        const std::string kind = layer["kind"].get<std::string>();
        const double gain = Number(layer, "gain", 0.5, 0.0, 1.0);
        const double start = Number(layer, "start", 0.0, 0.0, seconds);
        const double length = Number(layer, "seconds", seconds - start, 0.0, seconds - start);
        const double attack = Number(layer, "attack", 0.005, 0.0, length);
        const double release = Number(layer, "release", 0.005, 0.0, length);
        const double from = Number(layer, "hz", 440.0, 1.0, 20000.0);
        const double to = Number(layer, "toHz", from, 1.0, 20000.0);
        const double pan = Number(layer, "pan", 0.0, -1.0, 1.0);
        if (kind != "tone" && kind != "noise" && kind != "chirp")
        {
            error = "unknown layer kind " + VPrintableText(kind);
            return false;
        }
        double phase = 0.0;
        const int first = int(start * SOUND_SAMPLE_RATE);
        const int count = int(length * SOUND_SAMPLE_RATE);
        for (int i = 0; i < count && first + i < frames; ++i)
        {
            const double t = double(i) / SOUND_SAMPLE_RATE;
            double envelope = 1.0;
            if (attack > 0.0 && t < attack)
                envelope = t / attack;
            if (release > 0.0 && length - t < release)
                envelope = std::min(envelope, (length - t) / release);
            const double hz = kind == "chirp" ? from + (to - from) * (t / std::max(length, 1e-6)) : from;
            phase += 2.0 * PI * hz / SOUND_SAMPLE_RATE;
            const double sample = kind == "noise" ? noise(random) : std::sin(phase);
            const float value = float(sample * gain * envelope);
            const size_t at = size_t(first + i) * size_t(channels);
            if (stereo)
            {
                mix[at] += value * float(std::min(1.0, 1.0 - pan));
                mix[at + 1] += value * float(std::min(1.0, 1.0 + pan));
            }
            else
                mix[at] += value;
        }
    }
    for (float& sample : mix)
        sample = std::clamp(sample, -1.0f, 1.0f);
    const bool ogg = outputPath.size() > 4 && outputPath.compare(outputPath.size() - 4, 4, ".ogg") == 0;
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.samplerate = SOUND_SAMPLE_RATE;
    info.channels = channels;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Written beside the target and renamed over it when whole: no link or pipe at the name is
    // written through.
    cReplacementFile out;
    if (!open(out, error))
    {
        error = "cannot write " + error;
        return false;
    }
    SNDFILE* file = sf_open_fd(out.GetDescriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file)
    {
        error = "cannot write " + VPrintableText(outputPath) + ": " + sf_strerror(nullptr);
        return false;
    }
    const sf_count_t written = sf_writef_float(file, mix.data(), frames);
    const bool closed = sf_close(file) == 0;
    if (written != frames || !closed)
    {
        error = "short write to " + VPrintableText(outputPath);
        return false;
    }
    if (!out.Commit())
    {
        error = "cannot write " + out.GetError();
        return false;
    }
    return true;
}
} // namespace

bool cSoundRecipe::Write(const std::string& recipeJson, const std::string& outputPath, std::string& error)
{
    return WriteRecipe(recipeJson, outputPath, [&](cReplacementFile& out, std::string& reason) {
        reason = out.Open(outputPath.c_str()) ? std::string() : out.GetError();
        return reason.empty();
    }, error);
}

bool cSoundRecipe::Write(const std::string& recipeJson, cOutputTree& tree, const std::string& relative,
                         std::string& error)
{
    return WriteRecipe(recipeJson, tree.PathOf(relative), [&](cReplacementFile& out, std::string& reason) {
        std::string name;
        const int folder = tree.EnterFolderOf(relative, name, reason);
        if (folder < 0)
            return false;
        reason = out.OpenAt(folder, name.c_str(), tree.PathOf(relative).c_str()) ? std::string() : out.GetError();
        return reason.empty();
    }, error);
}
