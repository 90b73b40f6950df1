/*
 * Inflates an entry piece by piece and serves reads from a window of its output. Read asks
 * InflateTo for a range; that makes room through EnsureOutput and calls InflateSome until the
 * range is there, while FillInput supplies compressed bytes from the archive. The end of the
 * output window always marks where the inflater stands, so a target before the window's start
 * forces Restart. Seek only moves the position, leaving the work to the next Read.
 */
#include "core/cZipInStream2.h"

#include "core/cZipArchive.h"
#include "core/cZipInStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// Rounds up in 64 bits, so sizes near the 32-bit top cannot wrap: 1 gives 0x40000 and 0x40001
// gives 0x80000.
uint64_t RoundUpToChunk(uint64_t bytes)
{
    return (bytes + cZipInStream2::CHUNK_BYTES - 1) / cZipInStream2::CHUNK_BYTES * cZipInStream2::CHUNK_BYTES;
}

// Null when the size does not fit a window or the memory is not there.
uint8_t* NewWindow(uint64_t bytes)
{
    return bytes > UINT32_MAX ? nullptr : new (std::nothrow) uint8_t[bytes];
}
}

cZipInStream2::cZipInStream2(cZipArchive* archive, const char* name, const cZipIndexRecord& record)
    : mArchive(archive), mRecord(record), mInflater(new z_stream_s{}),
      mName(name)
{
    Restart();
    // The first start is not a restart, so the count begins at 0 again.
    mRestartCount = 0;
}

cZipInStream2::~cZipInStream2()
{
    if (mInflaterReady)
        inflateEnd(mInflater.get());
}

void cZipInStream2::Restart()
{
    ++mRestartCount;
    // The old inflater state must be released before the struct is zeroed below, which would lose
    // the pointer to it.
    if (mInflaterReady)
        inflateEnd(mInflater.get());
    mInflaterReady = false;
    mOutput.reset();
    mOutputStart = mOutputCapacity = mOutputFilled = 0;
    mInput.reset(NewWindow(CHUNK_BYTES));
    mInputStart = mInputFilled = 0;
    mInputCapacity = mInput ? CHUNK_BYTES : 0;

    *mInflater = z_stream_s{};
    const int64_t at = FillInput(0, CHUNK_BYTES);
    if (at >= 0)
    {
        mInflater->next_in = mInput.get() + at;
        mInflater->avail_in = mInputFilled - uint32_t(at);
    }
    // zlib wants next_in, avail_in and the allocator fields set before inflateInit; the zeroed
    // allocator fields select its default ones. If the first read failed, avail_in is 0 and
    // InflateSome tries it again.
    mInflaterReady = inflateInit(mInflater.get()) == Z_OK;
}

int64_t cZipInStream2::FillInput(uint32_t offset, uint32_t length)
{
    // Also keeps the subtraction below from wrapping.
    if (offset >= mRecord.compressedSize)
        return -1;
    length = std::min(length, mRecord.compressedSize - offset);
    if (offset >= mInputStart && uint64_t(offset) + length <= uint64_t(mInputStart) + mInputFilled)
        return offset - mInputStart;
    if (mInputCapacity < length)
    {
        const uint64_t capacity = RoundUpToChunk(length);
        mInput.reset(NewWindow(capacity));
        mInputCapacity = mInput ? uint32_t(capacity) : 0;
        mInputStart = offset;
        mInputFilled = 0;
        if (!mInput)
            return -1;
    }
    // Too little room behind the filled part: the buffer starts over at this offset. Otherwise the
    // bytes are appended, which is right only if offset follows directly on the filled part, as it
    // does for InflateSome.
    if (mInputCapacity - mInputFilled < length)
    {
        mInputStart = offset;
        mInputFilled = 0;
    }
    const uint32_t at = mInputFilled;
    if (!mArchive->ReadCompressed(mRecord, mInput.get() + at, offset, length))
        return -1;
    mInputFilled += length;
    return at;
}

bool cZipInStream2::OutputCovers(uint64_t target, uint64_t length) const
{
    return target >= mOutputStart && target + length <= uint64_t(mOutputStart) + mOutputFilled;
}

bool cZipInStream2::EnsureOutput(uint32_t target, uint32_t length)
{
    const uint64_t windowEnd = uint64_t(mOutputStart) + mOutputFilled;
    // Also true for a target beyond the window's end; InflateTo then inflates its way there.
    if (mOutput && mOutputCapacity - mOutputFilled >= length && target >= mOutputStart)
        return true;
    if (target < mOutputStart || target >= windowEnd)
    {
        // Nothing kept: the window starts over where inflation stands.
        mOutputStart = uint32_t(windowEnd);
        mOutputFilled = 0;
        if (!mOutput || mOutputCapacity < length)
        {
            const uint64_t capacity = RoundUpToChunk(length);
            mOutput.reset(NewWindow(capacity));
            mOutputCapacity = mOutput ? uint32_t(capacity) : 0;
        }
        return mOutput != nullptr;
    }
    // The target lies inside the window, so its tail is carried over instead of being inflated
    // again. With a full window 0 to 0x40000, target 0x3f000 and length 0x2000, 0x1000 bytes are
    // kept and the new window starts at 0x3f000. If the allocation fails the old window is
    // untouched.
    const uint32_t keptBytes = uint32_t(windowEnd - target);
    const uint64_t capacity = RoundUpToChunk(uint64_t(length) + keptBytes);
    uint8_t* window = NewWindow(capacity);
    if (!window)
        return false;
    std::memcpy(window, mOutput.get() + (target - mOutputStart), keptBytes);
    mOutput.reset(window);
    mOutputCapacity = uint32_t(capacity);
    mOutputStart = target;
    mOutputFilled = keptBytes;
    return true;
}

bool cZipInStream2::InflateSome(uint32_t limit)
{
    if (!mInflaterReady || limit == 0)
        return false;
    // New input is fetched only once the old is used up, so replacing or refilling the buffer
    // never pulls bytes from under next_in.
    if (mInflater->avail_in == 0)
    {
        const int64_t at = FillInput(mInputStart + mInputFilled, CHUNK_BYTES);
        if (at < 0)
            return false;   // the entry's bytes are used up, or could not be read
        mInflater->next_in = mInput.get() + at;
        mInflater->avail_in = mInputFilled - uint32_t(at);
    }
    const uInt inputBefore = mInflater->avail_in;
    mInflater->next_out = mOutput.get() + mOutputFilled;
    mInflater->avail_out = limit;
    const int result = inflate(mInflater.get(), Z_SYNC_FLUSH);
    const uint32_t produced = limit - mInflater->avail_out;
    const uint32_t consumed = inputBefore - mInflater->avail_in;
    // Counted before the result is checked, so output made ahead of an error can still be read.
    mOutputFilled += produced;
    if (mInflater->avail_in == 0)
    {
        // Moves the start past the used input, so the next fill has the whole buffer and still
        // asks for the following byte.
        mInputStart += mInputFilled;
        mInputFilled = 0;
    }
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        return false;   // a damaged stream stays damaged
    // No progress at all means false, which ends the loops in InflateTo when the stream finishes
    // short of its target.
    return produced > 0 || consumed > 0;
}

bool cZipInStream2::InflateTo(uint32_t target, uint32_t length)
{
    if (target < mOutputStart)
        Restart();
    else if (OutputCovers(target, length))
        return true;
    if (!EnsureOutput(target, length))
        return false;

    // Skips forward to the target. The window is dropped once half full, which leaves room for the
    // next call; zlib keeps its own history, so later back-references still resolve. Capping the
    // output at the missing bytes stops the skip exactly at the target: for 0x50000 and a 0x40000
    // window, at most 0x10000 bytes remain after the first full window.
    while (uint64_t(mOutputStart) + mOutputFilled < target)
    {
        if (mOutputFilled >= mOutputCapacity / 2)
        {
            mOutputStart += mOutputFilled;
            mOutputFilled = 0;
        }
        const uint64_t missing = target - (uint64_t(mOutputStart) + mOutputFilled);
        if (!InflateSome(uint32_t(std::min<uint64_t>(mOutputCapacity - mOutputFilled, missing))))
            return false;
    }
    // Skipping may have used up the room that the first EnsureOutput found.
    if (!OutputCovers(target, length) && !EnsureOutput(target, length))
        return false;
    while (uint64_t(mOutputStart) + mOutputFilled < uint64_t(target) + length)
    {
        // Fills all the free room, not just the requested length, so small reads that follow are
        // served from the window.
        if (!InflateSome(mOutputCapacity - mOutputFilled))
            return false;
    }
    return true;
}

int cZipInStream2::Read(void* buffer, int byteCount)
{
    const uint32_t size = mRecord.uncompressedSize;
    if (mEndOfFile || mPosition >= size || !buffer || byteCount < 1)
        return 0;
    uint32_t count = std::min(uint32_t(byteCount), size - mPosition);
    if (!InflateTo(mPosition, count))
    {
        // Hand out what did inflate; the rest of the entry is damaged or missing.
        const uint64_t windowEnd = uint64_t(mOutputStart) + mOutputFilled;
        // If 1000 bytes are wanted at 500 and the window ends at 1200, 700 are handed out. A
        // position outside the window gives 0.
        count = mPosition >= mOutputStart && mPosition < windowEnd
            ? uint32_t(std::min<uint64_t>(count, windowEnd - mPosition)) : 0;
    }
    if (count > 0)
        std::memcpy(buffer, mOutput.get() + (mPosition - mOutputStart), count);
    mPosition += count;
    // A short read leaves this false, so a damaged entry shows by its count and not by the
    // end-of-file flag.
    mEndOfFile = mPosition >= size;
    return int(count);
}

bool cZipInStream2::Seek(int64_t offset, int mode)
{
    uint32_t position = 0;
    if (!ResolveZipSeek(offset, mode, mPosition, mRecord.uncompressedSize, position))
        return false;
    mPosition = position;
    if (mPosition < mRecord.uncompressedSize)
        mEndOfFile = false;
    return true;
}
