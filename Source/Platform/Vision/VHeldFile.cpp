/*
 * Reads at given offsets within a size fixed at construction, and reports a read that falls short
 * of it once per object.
 */
#include "Vision/VHeldFile.h"

#include "Vision/VLoadFailure.h"
#include "Vision/VPrintableText.h"

#include <utility>

VHeldFile::VHeldFile(const char* name, cReadableFile&& file, uint64_t size)
    : mName(name), mFile(std::move(file)), mSize(size)
{
}

uint64_t VHeldFile::ReadAt(uint64_t offset, void* destination, uint64_t count)
{
    if (!destination || offset >= mSize)
        return 0;
    // Subtracting avoids the overflow offset + count could cause: size 1000, offset 950, count 100
    // gives 50.
    const uint64_t wanted = count < mSize - offset ? count : mSize - offset;
    uint64_t got = 0;
    const bool readable = mFile.ReadAt(offset, destination, wanted, got);
    // A short read without a read error means the file shrank; otherwise the file's own error is
    // told.
    if (got < wanted && !mToldChanged)
    {
        mToldChanged = true;
        if (readable)
            VLoadFailure::FileRefusedOnce("File '%s' not read: %s: it changed on disk while being read",
                                          VPrintableText(mName.AsChar()).c_str(),
                                          VPrintableText(mFile.GetPath()).c_str());
        else
            VLoadFailure::FileRefusedOnce("File '%s' not read: %s", VPrintableText(mName.AsChar()).c_str(),
                                          mFile.GetError().c_str());
    }
    return got;
}
