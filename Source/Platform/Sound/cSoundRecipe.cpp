/*
 * Turns a JSON recipe into an encoded sound file. WriteRecipe parses and checks the recipe, sums
 * its layers into one float buffer, clamps that, and lets libsndfile encode it into a cEncodedFile
 * through the Encoded callbacks. For an Ogg name StampOggSerial then rewrites the pages in memory,
 * and the finished bytes go to the caller's write function. The two Write overloads differ in that
 * function and in how the output path is formed. Every failure returns false with a reason in
 * error, and none before the write function is called touches the disk.
 */
#include "Sound/cSoundRecipe.h"

#include "Sound/cSoundSystem.h"
#include "System/cOutputTree.h"
#include "System/cReplacementFile.h"
#include "Vision/VJsonFile.h"
#include "Vision/VPrintableText.h"

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <algorithm>
#include <array>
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

// A missing, non-numeric or non-finite value gives the fallback, and others are clamped: "seconds"
// of 500 becomes 120. The fallback itself is not clamped, so a layer of 0.002 s without "attack"
// still gets 0.005. lo must not exceed hi, which is why start is read before the ranges that
// depend on it.
double Number(const nlohmann::json& object, const char* key, double fallback, double lo, double hi)
{
    if (!object.contains(key) || !object[key].is_number())
        return fallback;
    const double value = object[key].get<double>();
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}

// The encoded file, kept in memory: its Ogg pages are stamped before a byte reaches the disk.
struct cEncodedFile
{
    std::vector<unsigned char> bytes;
    // Where the next read or write happens. It may lie past the end after a seek; a write there
    // makes the vector grow, and resize fills the gap with zeros.
    sf_count_t at = 0;
};

sf_count_t EncodedLength(void* user) { return sf_count_t(static_cast<cEncodedFile*>(user)->bytes.size()); }

// A target before the start is refused with -1 and the position stays. With at = 100, SEEK_CUR by
// -100 lands on 0, while -101 is refused.
sf_count_t EncodedSeek(sf_count_t offset, int whence, void* user)
{
    cEncodedFile& file = *static_cast<cEncodedFile*>(user);
    const sf_count_t from = whence == SEEK_CUR ? file.at : whence == SEEK_END ? sf_count_t(file.bytes.size()) : 0;
    if (offset < -from)
        return -1;
    file.at = from + offset;
    return file.at;
}

// Hands out no more than what is left; a position at or past the end yields 0.
sf_count_t EncodedRead(void* out, sf_count_t count, void* user)
{
    cEncodedFile& file = *static_cast<cEncodedFile*>(user);
    const sf_count_t left = std::max<sf_count_t>(0, sf_count_t(file.bytes.size()) - file.at);
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, left);
    if (taken > 0)
        std::memcpy(out, file.bytes.data() + file.at, size_t(taken));
    file.at += taken;
    return taken;
}

// Overwrites in place and grows the vector just when the write runs past its end. That lets the
// encoder seek back and patch a header it has already written: 4 bytes at offset 4 of a 100-byte
// file leave the size at 100.
sf_count_t EncodedWrite(const void* in, sf_count_t count, void* user)
{
    cEncodedFile& file = *static_cast<cEncodedFile*>(user);
    if (count <= 0)
        return 0;
    const size_t end = size_t(file.at) + size_t(count);
    if (end > file.bytes.size())
        file.bytes.resize(end);
    std::memcpy(file.bytes.data() + file.at, in, size_t(count));
    file.at = sf_count_t(end);
    return count;
}

sf_count_t EncodedTell(void* user) { return static_cast<cEncodedFile*>(user)->at; }

// An Ogg page: "OggS", the stream's serial number at byte 14, the page's checksum at 22 (taken
// over the page with those four bytes zero), the segment count at 26 and the segments' lengths.
constexpr size_t OGG_HEADER_BYTES = 27;
constexpr size_t OGG_SERIAL_AT = 14;
constexpr size_t OGG_CHECKSUM_AT = 22;
constexpr size_t OGG_SEGMENTS_AT = 26;

// The CRC-32 that Ogg uses: polynomial 0x04C11DB7, highest bit first, starting from 0 and with no
// final inversion, so the common zip CRC-32 does not match it. The table is built on the first
// call. For a single byte 0x01, the value reaches 0x80000000 after seven shifts and the eighth
// leaves 0x04C11DB7.
uint32_t OggChecksum(const unsigned char* page, size_t count)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> made{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            made[i] = r;
        }
        return made;
    }();
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = (sum << 8) ^ table[((sum >> 24) ^ page[i]) & 0xFF];
    return sum;
}

// The bytes 78 56 34 12 give 0x12345678. Each byte is widened before its shift, so the top one
// cannot run into an int's sign bit.
uint32_t ReadLittle32(const unsigned char* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void WriteLittle32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The encoder numbers its stream at random; every page gets SERIAL instead, so the same recipe
// makes the same bytes. False for bytes that are not whole pages whose checksums hold.
bool StampOggSerial(std::vector<unsigned char>& bytes, uint32_t serial)
{
    size_t at = 0;
    while (at < bytes.size())
    {
        unsigned char* page = bytes.data() + at;
        const size_t left = bytes.size() - at;
        if (left < OGG_HEADER_BYTES || std::memcmp(page, "OggS", 4) != 0)
            return false;
        // The header and its segment table come first. They must be known to fit before the table
        // is read for the body's length. Two segments of 255 and 10 bytes make a page of 27 + 2 +
        // 265 = 294 bytes.
        size_t length = OGG_HEADER_BYTES + page[OGG_SEGMENTS_AT];
        if (left < length)
            return false;
        for (size_t i = 0; i < page[OGG_SEGMENTS_AT]; ++i)
            length += page[OGG_HEADER_BYTES + i];
        if (left < length)
            return false;
        // Kept before the field is zeroed, since the sum is defined over a page whose checksum
        // bytes are zero. On a mismatch the page is left with a zeroed field, so a caller must
        // drop the bytes after a false, as WriteRecipe does.
        const uint32_t written = ReadLittle32(page + OGG_CHECKSUM_AT);
        WriteLittle32(page + OGG_CHECKSUM_AT, 0);
        if (OggChecksum(page, length) != written)
            return false;
        // The serial is covered by the checksum, so it goes in first. The checksum field is still
        // zero while the new sum is computed.
        WriteLittle32(page + OGG_SERIAL_AT, serial);
        WriteLittle32(page + OGG_CHECKSUM_AT, OggChecksum(page, length));
        at += length;
    }
    // An empty buffer holds no page and counts as a failure.
    return at > 0;
}

// FNV-1a of the file's own name: its folder may differ from run to run.
uint32_t StreamSerial(const std::string& outputPath)
{
    // With no slash the whole path is hashed. "a/hit.ogg" and "b/hit.ogg" give the same serial.
    const size_t slash = outputPath.find_last_of('/');
    uint32_t hash = 2166136261u;
    for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < outputPath.size(); ++i)
        hash = (hash ^ static_cast<unsigned char>(outputPath[i])) * 16777619u;
    return hash;
}

// Mixes the recipe and hands the encoded bytes to `write`; `outputPath` names the file in messages
// and gives an Ogg stream its serial.
bool WriteRecipe(const std::string& recipeJson, const std::string& outputPath,
                 const std::function<bool(const std::vector<unsigned char>&, std::string&)>& write, std::string& error)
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
    // At most 120 s x 48000 = 5,760,000 frames, well inside an int.
    const int frames = int(seconds * SOUND_SAMPLE_RATE);
    const int channels = stereo ? 2 : 1;
    std::vector<float> mix(size_t(frames) * size_t(channels), 0.0f);
    // One generator serves the whole recipe and is drawn from by noise layers alone, so adding or
    // reordering noise layers changes the noise of those that follow.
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
        // A layer cannot outlast the recipe: with 2 s in total and a start of 1.5, "seconds" is
        // limited to 0.5.
        const double length = Number(layer, "seconds", seconds - start, 0.0, seconds - start);
        const double attack = Number(layer, "attack", 0.005, 0.0, length);
        const double release = Number(layer, "release", 0.005, 0.0, length);
        const double from = Number(layer, "hz", 440.0, 1.0, 20000.0);
        const double to = Number(layer, "toHz", from, 1.0, 20000.0);
        const double pan = Number(layer, "pan", 0.0, -1.0, 1.0);
        // Checked before the layer adds a sample; one unknown kind refuses the whole recipe.
        if (kind != "tone" && kind != "noise" && kind != "chirp")
        {
            error = "unknown layer kind " + VPrintableText(kind);
            return false;
        }
        // Phase is accumulated step by step rather than computed from t, so a chirp's changing
        // frequency bends the wave without jumps.
        double phase = 0.0;
        const int first = int(start * SOUND_SAMPLE_RATE);
        const int count = int(length * SOUND_SAMPLE_RATE);
        // Start and length are cut to whole frames separately, so the second condition keeps the
        // layer inside the buffer.
        for (int i = 0; i < count && first + i < frames; ++i)
        {
            const double t = double(i) / SOUND_SAMPLE_RATE;
            // The lower of the two ramps wins where they overlap. With attack 0.1 and release 0.1
            // in a 0.15 s layer, t = 0.08 gives min(0.8, 0.7) = 0.7.
            double envelope = 1.0;
            if (attack > 0.0 && t < attack)
                envelope = t / attack;
            if (release > 0.0 && length - t < release)
                envelope = std::min(envelope, (length - t) / release);
            // A chirp moves linearly: from 200 to 600 Hz over 2 s it is at 300 Hz when t = 0.5.
            const double hz = kind == "chirp" ? from + (to - from) * (t / std::max(length, 1e-6)) : from;
            phase += 2.0 * PI * hz / SOUND_SAMPLE_RATE;
            const double sample = kind == "noise" ? noise(random) : std::sin(phase);
            const float value = float(sample * gain * envelope);
            const size_t at = size_t(first + i) * size_t(channels);
            if (stereo)
            {
                // Panning lowers the far side and never raises the near one: pan 0.5 gives left
                // 0.5 and right 1.0, and the centre keeps both at full level.
                mix[at] += value * float(std::min(1.0, 1.0 - pan));
                mix[at + 1] += value * float(std::min(1.0, 1.0 + pan));
            }
            else
                mix[at] += value;
        }
    }
    // Clamped after all layers are summed, so layers of opposite sign can still cancel before
    // anything is cut off. Two peaks of 0.8 together end at 1.0.
    for (float& sample : mix)
        sample = std::clamp(sample, -1.0f, 1.0f);
    // The match is case-sensitive and needs something before the suffix; any other name is written
    // as WAV.
    const bool ogg = outputPath.size() > 4 && outputPath.compare(outputPath.size() - 4, 4, ".ogg") == 0;
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.samplerate = SOUND_SAMPLE_RATE;
    info.channels = channels;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SF_VIRTUAL_IO io{EncodedLength, EncodedSeek, EncodedRead, EncodedWrite, EncodedTell};
    // libsndfile keeps this address until sf_close, so it must outlive the handle.
    cEncodedFile encoded;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &encoded);
    if (!file)
    {
        error = "cannot write " + VPrintableText(outputPath) + ": " + sf_strerror(nullptr);
        return false;
    }
    const sf_count_t written = sf_writef_float(file, mix.data(), frames);
    // Closed before the count is judged: the handle is freed on both paths, and the encoder's last
    // bytes and header updates reach the buffer during the close.
    const bool closed = sf_close(file) == 0;
    if (written != frames || !closed)
    {
        error = "short write to " + VPrintableText(outputPath);
        return false;
    }
    if (ogg && !StampOggSerial(encoded.bytes, StreamSerial(outputPath)))
    {
        error = "cannot write " + VPrintableText(outputPath) + ": the encoder's pages are not whole Ogg pages";
        return false;
    }
    // Written beside the target and renamed over it when whole: no link or pipe at the name is
    // written through.
    if (!write(encoded.bytes, error))
    {
        // The write function has left its own reason in error; it is prefixed here.
        error = "cannot write " + error;
        return false;
    }
    return true;
}
} // namespace

bool cSoundRecipe::Write(const std::string& recipeJson, const std::string& outputPath, std::string& error)
{
    return WriteRecipe(recipeJson, outputPath, [&](const std::vector<unsigned char>& bytes, std::string& reason) {
        return cReplacementFile::WriteWhole(outputPath.c_str(), bytes.data(), bytes.size(), reason);
    }, error);
}

// The joined path is used for messages, format and serial, while the write itself goes through the
// tree with the relative name.
bool cSoundRecipe::Write(const std::string& recipeJson, cOutputTree& tree, const std::string& relative,
                         std::string& error)
{
    return WriteRecipe(recipeJson, tree.PathOf(relative), [&](const std::vector<unsigned char>& bytes, std::string& reason) {
        return tree.WriteWhole(relative, bytes.data(), bytes.size(), reason);
    }, error);
}
