/*
 * Decodes a file whole by opening it as a stream, turning down one over the length limit before
 * its buffer is sized, and reading it in one go.
 */
#include "Sound/cSoundWave.h"

int DecodeSoundWave(const cSoundFileLayer& files, const char* path, cSoundWave& out)
{
    out = cSoundWave();
    cSoundStream stream;
    int result = stream.Open(files, path);
    if (result == SOUND_OK && stream.Frames() > (long long)stream.SampleRate() * cSoundSystem::MAX_WAVE_SECONDS)
        result = SOUND_ERR_FORMAT;
    if (result != SOUND_OK)
        return result;
    out.channels = stream.Channels();
    out.sampleRate = stream.SampleRate();
    out.samples.resize(size_t(stream.Frames()) * size_t(out.channels));
    out.frames = stream.Frames() > 0 ? stream.Read(out.samples.data(), int(stream.Frames())) : 0;
    // A read that gives fewer frames shrinks the buffer to match.
    out.samples.resize(size_t(out.frames) * size_t(out.channels));
    return SOUND_OK;
}
