#pragma once

#include <cstdint>

#include "Vision/VRefCounter.h"

// Seek modes of the engine's streams. END counts back from the end: the new
// position is size - offset, as every stream of the game expects.
enum VFileSeekMode_e : int
{
    VFS_SETPOS_SET = 0,
    VFS_SETPOS_CURRENT = 1,
    VFS_SETPOS_END = 2,
};

// A file opened for reading. It comes with one reference for the caller, who
// gives it back with Close.
class IVFileInStream : public VRefCounter
{
public:
    // Bytes copied: fewer than asked near the end, 0 at or past it, for a null
    // buffer or a count below 1.
    virtual int Read(void* buffer, int byteCount) = 0;
    // False, position unchanged, for an unknown mode or a position before the
    // start. A position past the end is allowed; reads there give 0.
    [[nodiscard]] virtual bool Seek(int64_t offset, int mode) = 0;
    virtual int64_t GetPos() const = 0;
    virtual int64_t GetSize() const = 0;
    virtual const char* GetFileName() const = 0;  // the name as opened, "" when none
    virtual bool IsEOF() const { return GetPos() >= GetSize(); }
    // Drops the caller's reference; the stream must not be used afterwards.
    virtual void Close() { Release(); }
};
