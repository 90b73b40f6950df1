#pragma once
#include "Vision/IVFileInStream.h"
#include "Vision/VHeldFile.h"
#include "Vision/VString.h"

#include <cstdint>

class cReadableFile;

// A plain file read as it is asked for; made by cWin32FileSystem. A file cut or rewritten on disk
// while the stream is open reads short, and the stream is at its end until a seek.
class cWin32InStream : public IVFileInStream
{
public:
    cWin32InStream(const char* name, cReadableFile&& file, uint32_t size);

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
    VHeldFile mFile;
    uint32_t mSize;
    uint32_t mPosition = 0;
};
