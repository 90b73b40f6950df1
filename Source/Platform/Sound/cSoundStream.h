#pragma once

#include "Sound/cSoundSystem.h"

#include <cstdint>
#include <memory>
#include <vector>

// The file callbacks the system was given; without them files are read from disk.
struct cSoundFileLayer
{
    SoundFileOpenFn open = nullptr;
    SoundFileCloseFn close = nullptr;
    SoundFileReadFn read = nullptr;
    SoundFileSeekFn seek = nullptr;
};

// Reads a whole file through the file layer: SOUND_OK, SOUND_ERR_FILE_NOTFOUND, or
// SOUND_ERR_FORMAT when it is larger than `maxBytes`.
int ReadSoundFile(const cSoundFileLayer& files, const char* path, std::vector<char>& bytes, size_t maxBytes);

// A sound file kept open and decoded a piece at a time through the file layer (libsndfile: WAV,
// Ogg) into interleaved 16-bit frames. A file that breaks off or fails to read mid-way simply
// ends there.
struct cSoundLayerFile;

class cSoundStream
{
public:
    cSoundStream();
    ~cSoundStream();
    cSoundStream(const cSoundStream&) = delete;
    cSoundStream& operator=(const cSoundStream&) = delete;

    // SOUND_OK, the layer's refusal (SOUND_ERR_FILE_NOTFOUND), or SOUND_ERR_FORMAT for what
    // libsndfile refuses, more than two channels, an odd rate or a length beyond 2^32 ms.
    int Open(const cSoundFileLayer& files, const char* path);
    // Up to `frames` frames into `out` (frames x channels samples); 0 at the end.
    int Read(int16_t* out, int frames);
    bool Rewind();
    bool AtEnd() const { return mAtEnd; }

    long long Frames() const { return mFrames; }   // as the file's header gives it
    int Channels() const { return mChannels; }
    int SampleRate() const { return mSampleRate; }
    unsigned LengthMs() const;

private:
    void Close();
    std::unique_ptr<cSoundLayerFile> mFile;
    void* mSound = nullptr;   // SNDFILE
    long long mFrames = 0;
    int mChannels = 0;
    int mSampleRate = 0;
    bool mAtEnd = true;
};
