#include "core/cWin32InStream.h"

#include <utility>

cWin32InStream::cWin32InStream(const char* name, cReadableFile&& file, uint32_t size)
    : mName(name), mFile(name, std::move(file), size), mSize(size)
{
}

int cWin32InStream::Read(void* buffer, int byteCount)
{
    if (mEndOfFile || mPosition >= mSize || !buffer || byteCount < 1)
        return 0;
    const uint32_t wanted = uint32_t(byteCount) < mSize - mPosition ? uint32_t(byteCount) : mSize - mPosition;
    const uint32_t count = uint32_t(mFile.ReadAt(mPosition, buffer, wanted));
    mPosition += count;
    // A file that ended early ends the stream there too, so a reader waiting for the end stops.
    mEndOfFile = mPosition >= mSize || count < wanted;
    return int(count);
}

bool cWin32InStream::Seek(int64_t offset, int mode)
{
    int64_t position = 0;
    if (mode == VFS_SETPOS_SET)
        position = offset;
    else if (mode == VFS_SETPOS_CURRENT && offset > -(int64_t(1) << 40) && offset < (int64_t(1) << 40))
        position = int64_t(mPosition) + offset;
    else if (mode == VFS_SETPOS_END)
        position = int64_t(uint32_t(uint64_t(mSize) - uint64_t(offset)));   // 32-bit wrap, as the file API counts
    else
        return false;   // an unknown mode, or a move from here far beyond any 32-bit position
    if (position < 0 || position > int64_t(UINT32_MAX))
        return false;
    mPosition = uint32_t(position);
    mEndOfFile = mPosition >= mSize;
    return true;
}
