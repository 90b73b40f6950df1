/*
 * Gives libsndfile and whole-file readers one view of a sound file, whether it comes from the
 * caller's callbacks or from the disk. cSoundLayerFile keeps the size and position and does the
 * reads and seeks; the Vio functions pass libsndfile's requests to it. cSoundStream owns one such
 * file with the decoder on top, and must close the decoder before the file. ReadSoundFile uses the
 * same type for a single read of the whole file.
 */
#include "Sound/cSoundStream.h"

#include "System/cReadableFile.h"

#include <sndfile.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

// One opened file seen through the layer's callbacks, or read from the disk as every outside file
// is (never waiting on a pipe) when none are set.
struct cSoundLayerFile
{
    // Borrowed, not copied: the layer must outlive this file.
    const cSoundFileLayer* files = nullptr;
    void* handle = nullptr;
    void* user = nullptr;
    cReadableFile disk;   // without a layer: the file itself, refused unless a regular file
    bool onDisk = false;
    sf_count_t size = 0;
    sf_count_t position = 0;

    // The presence of an open callback decides between layer and disk for the file's whole life.
    // On failure nothing needs closing.
    int Open(const cSoundFileLayer& layer, const char* path)
    {
        files = &layer;
        if (!layer.open)
        {
            if (!disk.Open(path))
                return SOUND_ERR_FILE_NOTFOUND;
            onDisk = true;
            size = disk.GetSize() > uint64_t(INT64_MAX) ? INT64_MAX : sf_count_t(disk.GetSize());
            return SOUND_OK;
        }
        unsigned fileSize = 0;
        const int result = layer.open(path, 0, &fileSize, &handle, &user);
        if (result != SOUND_OK)
            return result;
        // A layer that reports success without a handle is treated as having no such file.
        if (!handle)
            return SOUND_ERR_FILE_NOTFOUND;
        size = fileSize;
        return SOUND_OK;
    }
    void Close()
    {
        if (onDisk)
            disk.Close();
        else if (handle && files->close)
            files->close(handle, user);
        onDisk = false;
        handle = nullptr;
    }
    sf_count_t Read(void* buffer, sf_count_t count)
    {
        if (count <= 0)
            return 0;
        if (onDisk)
        {
            uint64_t got = 0;
            if (!disk.ReadAt(uint64_t(position), buffer, uint64_t(count), got))
                return 0;
            position += sf_count_t(got);
            return sf_count_t(got);
        }
        unsigned got = 0;
        // The callback counts in unsigned, so a larger request is cut to 2^31 - 1 bytes and comes
        // back short.
        const unsigned want = count > 0x7fffffff ? 0x7fffffffu : unsigned(count);
        const int result = files->read ? files->read(handle, buffer, want, &got, user) : SOUND_ERR_INVALID_PARAM;
        // An end-of-file result may still carry bytes, so it is not an error here.
        if (result != SOUND_OK && result != SOUND_ERR_FILE_EOF)
            return 0;
        if (got > want)
            got = want;   // a layer never hands back more than was asked for
        position += got;
        return got;
    }
    sf_count_t Seek(sf_count_t offset, int whence)
    {
        // The target is kept within 0 and size: in a 100-byte file SEEK_END by +5 lands on 100.
        sf_count_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? position + offset : size + offset;
        if (target < 0)
            target = 0;
        if (target > size)
            target = size;
        // Disk reads pass their own offset, so they need no real seek. When a layer refuses, the
        // old position stays and is returned.
        if (!onDisk && (!files->seek || files->seek(handle, unsigned(target), user) != SOUND_OK))
            return position;
        position = target;
        return position;
    }
};

namespace
{
sf_count_t VioLength(void* user) { return static_cast<cSoundLayerFile*>(user)->size; }
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) { return static_cast<cSoundLayerFile*>(user)->Seek(offset, whence); }
sf_count_t VioRead(void* buffer, sf_count_t count, void* user) { return static_cast<cSoundLayerFile*>(user)->Read(buffer, count); }
// Files are opened for reading, so writes report nothing written.
sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return static_cast<cSoundLayerFile*>(user)->position; }
} // namespace

int ReadSoundFile(const cSoundFileLayer& files, const char* path, std::vector<char>& bytes, size_t maxBytes)
{
    bytes.clear();
    cSoundLayerFile file;
    const int opened = file.Open(files, path ? path : "");
    if (opened != SOUND_OK)
        return opened;
    // The size is tested before memory is taken, so a huge file costs no allocation.
    if (file.size < 0 || size_t(file.size) > maxBytes)
    {
        file.Close();
        return SOUND_ERR_FORMAT;
    }
    bytes.resize(size_t(file.size));
    const sf_count_t got = file.Read(bytes.data(), file.size);
    file.Close();
    // A short read is still SOUND_OK; the vector shrinks to the bytes that arrived.
    bytes.resize(size_t(got));
    return SOUND_OK;
}

cSoundStream::cSoundStream() = default;

cSoundStream::~cSoundStream() { Close(); }

void cSoundStream::Close()
{
    // The decoder goes first because it may still call back into mFile while closing.
    if (mSound)
        sf_close(static_cast<SNDFILE*>(mSound));
    mSound = nullptr;
    if (mFile)
        mFile->Close();
    mFile.reset();
    mFrames = 0;
    mChannels = 0;
    mSampleRate = 0;
    mAtEnd = true;
}

int cSoundStream::Open(const cSoundFileLayer& files, const char* path)
{
    Close();
    // libsndfile holds the file's address: it must not move while the stream is open.
    std::unique_ptr<cSoundLayerFile> file(new cSoundLayerFile());
    const int opened = file->Open(files, path ? path : "");
    if (opened != SOUND_OK)
        return opened;
    SF_VIRTUAL_IO io = {VioLength, VioSeek, VioRead, VioWrite, VioTell};
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, file.get());
    // The rate is checked before the division that uses it, so a rate of 0 cannot divide. The last
    // test limits the length to 4294967 whole seconds, since LengthMs reports in an unsigned.
    if (!sound || info.channels < 1 || info.channels > 2 || info.samplerate < 8000 || info.samplerate > 192000 ||
        info.frames < 0 || info.frames / info.samplerate > sf_count_t(UINT_MAX / 1000u))
    {
        if (sound)
            sf_close(sound);
        file->Close();
        return SOUND_ERR_FORMAT;
    }
    // Moving the unique_ptr leaves the object where it is, so the address libsndfile holds stays
    // good.
    mFile = std::move(file);
    mSound = sound;
    mFrames = info.frames;
    mChannels = info.channels;
    mSampleRate = info.samplerate;
    mAtEnd = false;
    return SOUND_OK;
}

int cSoundStream::Read(int16_t* out, int frames)
{
    if (!mSound || mAtEnd || !out || frames <= 0)
        return 0;
    const sf_count_t got = sf_readf_short(static_cast<SNDFILE*>(mSound), out, frames);
    // Short of what was asked: the end, or a file that breaks off; either way nothing follows.
    if (got < frames)
        mAtEnd = true;
    return got > 0 ? int(got) : 0;
}

bool cSoundStream::Rewind()
{
    if (!mSound)
        return false;
    // sf_seek returns the new position, so 0 is success. After a failure the stream counts as
    // ended and Read gives 0.
    mAtEnd = sf_seek(static_cast<SNDFILE*>(mSound), 0, SEEK_SET) != 0;
    return !mAtEnd;
}

unsigned cSoundStream::LengthMs() const { return mSampleRate > 0 ? unsigned(mFrames * 1000 / mSampleRate) : 0u; }
