#pragma once
#include "Vision/IVFileInStream.h"
#include "Vision/VString.h"

#include <cstdint>

// A plain file read through a read-only mapping; made by cWin32FileSystem.
class cWin32InStream : public IVFileInStream
{
public:
    cWin32InStream(const char* name, void* view, uint32_t size);
    ~cWin32InStream() override;

    int Read(void* buffer, int byteCount) override;
    // From the end the position is size - offset with no lower bound: an offset past the size
    // lands far past the end, where reads give 0.
    [[nodiscard]] bool Seek(int64_t offset, int mode) override;
    int64_t GetPos() const override { return mPosition; }
    int64_t GetSize() const override { return mSize; }
    const char* GetFileName() const override { return mName.AsChar(); }
    bool IsEOF() const override { return mEndOfFile; }

private:
    bool mEndOfFile = false;
    VString mName;
    const uint8_t* mData;
    uint32_t mSize;
    uint32_t mPosition = 0;
    void* mView;                  // what to unmap
};
