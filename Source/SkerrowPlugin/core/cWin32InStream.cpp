#include "core/cWin32InStream.h"

#include "core/ReadFromMemory.h"

#include <sys/mman.h>

cWin32InStream::cWin32InStream(const char* name, void* view, uint32_t size)
    : mName(name), mData(static_cast<const uint8_t*>(view)), mSize(size), mView(view)
{
}

cWin32InStream::~cWin32InStream()
{
    if (mView)
        munmap(mView, mSize);
}

int cWin32InStream::Read(void* buffer, int byteCount)
{
    return ReadFromMemory(mData, mSize, mPosition, mEndOfFile, buffer, byteCount);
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
