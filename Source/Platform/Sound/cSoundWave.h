#pragma once

#include "Sound/cSoundStream.h"

#include <cstdint>
#include <vector>

// A decoded wave: interleaved 16-bit samples, mono or stereo.
struct cSoundWave
{
    std::vector<int16_t> samples;
    int frames = 0;
    int channels = 0;
    int sampleRate = 0;
    unsigned LengthMs() const { return sampleRate > 0 ? unsigned(int64_t(frames) * 1000 / sampleRate) : 0u; }
};

// Decodes a whole file through the file layer: SOUND_OK, SOUND_ERR_FILE_NOTFOUND, or
// SOUND_ERR_FORMAT for anything libsndfile refuses, more than two channels, an odd rate or a
// wave longer than the system's limit.
int DecodeSoundWave(const cSoundFileLayer& files, const char* path, cSoundWave& out);
